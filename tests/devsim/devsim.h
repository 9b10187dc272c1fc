#pragma once

#include "requestlog.h"

#include <QList>
#include <QObject>

class QHostAddress;
class QUdpSocket;
class SimDevice;
class SimImpersonator;

// The simulator: builds the devices of a configuration and the shared wildcard sockets of the
// ports that receive broadcasts, which hand each datagram to every device.
// A record with "dormant": true is not started until a "wake" command.
class DevSim : public QObject
{
    Q_OBJECT

public:
    explicit DevSim(QObject *parent = nullptr);

    bool start(const QJsonObject &config, const QString &logPath, QString *error);

    // A command line from the test: "move <devId> <address> [<ms>]" (the device leaves its address
    // and starts again at the other one, as a device given a new address by its network does; like
    // "vanish", "wake" and "swap", it keeps what it was set to, SimDevice::currentRecord; with ms,
    // its old address announces on that long and answers nothing, as firmware that keeps it a
    // moment, logged as an impersonator there) or
    // "wake <devId> [<address>]" (a dormant record starts, at the address if one is given) or
    // "vanish <devId>" (the device falls silent and frees its address; its record is dormant) or
    // "swap <devId> <devId>" (the two devices leave their addresses and start again at each
    // other's, at once) or "impersonate <devId> <address>" (another host announces the device's
    // id from that address until "unimpersonate <devId> <address>"; see SimImpersonator) or
    // "hold <devId> <ops> <other ops>" (from now on the answers to the device's table reads of the
    // first "ops" are kept until it receives a request of the second, and then leave after their
    // own delay; once) or "release <devId>" (the answers its "holdAnswers" keeps leave now). False
    // with a message when it cannot be done.
    bool command(const QByteArray &line, QString *error);

private:
    bool startDevice(const QJsonObject &record, QString *error);
    int indexOf(const QString &devId) const;
    bool swap(const QString &a, const QString &b, QString *error);
    bool impersonate(const QString &devId, const QHostAddress &at, QString *error);

    RequestLog m_log;
    QList<SimDevice *> m_devices;
    QList<QJsonObject> m_dormant;
    QList<QUdpSocket *> m_broadcastSockets;
    QList<SimImpersonator *> m_impersonators;
};
