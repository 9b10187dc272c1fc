#pragma once

#include "requestlog.h"

#include <QList>
#include <QObject>

class QUdpSocket;
class SimDevice;

// The simulator: builds the devices of a configuration and the shared wildcard sockets of the
// ports that receive broadcasts, which hand each datagram to every device.
class DevSim : public QObject
{
    Q_OBJECT

public:
    explicit DevSim(QObject *parent = nullptr);

    bool start(const QJsonObject &config, const QString &logPath, QString *error);

private:
    RequestLog m_log;
    QList<SimDevice *> m_devices;
    QList<QUdpSocket *> m_broadcastSockets;
};
