#pragma once

#include <QHostAddress>
#include <QJsonObject>
#include <QObject>

#include <functional>

class QTimer;
class QUdpSocket;
class RequestLog;
class SimRoutes;
class SimSettings;

// What a device sends unasked, from its own address: "iAmTambrel" announcements and its events
// (PTP, "updateRoute", "updateActive") to 239.0.0.188:9996, and SAP announcements of its
// multicast transmit streams to 239.255.255.255:9875.
//
// Record keys (all optional): "announce" (true: send with the default periods below), and the
// periods in ms, each of which also works alone (0 = never): "announceMs" (2000), "ptpMs" (2000),
// "sapMs" (3000), "updateRouteMs" and "updateActiveMs" (never by default), "blinkMs" (the
// identify request "devReqGuiBlink"; never by default). Without any of them a
// device sends nothing unasked. Announced values: "port" (9991), "model" ("kvr1616"),
// "phyChNumRx", "phyChNumTx" (2), "myClkId", "gmClkId"; the counts are those of SimRoutes; the
// name, sample rate and width, frames per packet, DSCP and delay are what the device is set to
// now (SimSettings), and so are the rate and packet time of its streams' SAP descriptions.
// "trailingNul" (true) ends every datagram, replies included, with a NUL byte. "announceAsStarted"
// (true): the name and width announced stay those it started with.
class SimAnnouncer : public QObject
{
    Q_OBJECT

public:
    SimAnnouncer(const QJsonObject &record, const QString &devId, const QHostAddress &ip,
                 const SimRoutes *routes, const SimSettings *settings, RequestLog *log,
                 QObject *parent = nullptr);

    // Binds the sending socket and starts the timers; false with a message on failure.
    bool start(QString *error);

    void announce();
    void sendEvent(const QJsonObject &event);
    void sendPtpEvents();
    void sendSap();
    // The name its datagrams are logged under (the device's id unless set).
    void setLogName(const QString &name) { m_logName = name; }

    static const QHostAddress kDeviceGroup; // 239.0.0.188
    static const QHostAddress kSapGroup;    // 239.255.255.255
    static constexpr quint16 kDevicePort = 9996;
    static constexpr quint16 kSapPort = 9875;

private:
    void send(const QByteArray &data, const QHostAddress &group, quint16 port);
    void every(const char *key, int defaultMs, const std::function<void()> &action);
    QByteArray sapPacket(int index) const;

    QJsonObject m_record;
    QString m_devId;
    QString m_logName;
    QHostAddress m_ip;
    const SimRoutes *m_routes;
    const SimSettings *m_settings;
    QString m_startedName; // "announceAsStarted": what it announces (null until the first)
    QString m_startedWidth;
    RequestLog *m_log;
    QUdpSocket *m_socket = nullptr;
    int m_ptpCount = 0;
};
