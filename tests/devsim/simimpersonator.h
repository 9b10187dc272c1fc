#pragma once

#include <QHostAddress>
#include <QJsonObject>
#include <QList>
#include <QObject>

#include "simsettings.h"

class QTcpServer;
class QUdpSocket;
class RequestLog;
class SimAnnouncer;
class SimRoutes;

// Another host that announces a device's id (with the device's name and counts) from an address
// of its own, every period of the device's record, and answers nothing. What reaches it is
// logged under "<devId>@<address>": "in" for datagrams on the device's ports and "tcp-open" for
// connections to its DSP port, so a test sees whether anything meant for the device went there.
class SimImpersonator : public QObject
{
    Q_OBJECT

public:
    SimImpersonator(const QJsonObject &record, const QHostAddress &ip, RequestLog *log,
                    QObject *parent = nullptr);
    ~SimImpersonator() override;

    // Binds its sockets and starts announcing; false with a message on failure.
    bool start(QString *error);

    QString devId() const { return m_devId; }
    QHostAddress address() const { return m_ip; }

private:
    QJsonObject m_record;
    SimSettings m_settings; // the name and values it announces
    QString m_devId;
    QString m_logName;
    QHostAddress m_ip;
    RequestLog *m_log;
    SimRoutes *m_routes = nullptr;
    SimAnnouncer *m_announcer = nullptr;
    QList<QUdpSocket *> m_sockets;
    QTcpServer *m_dspServer = nullptr;
};
