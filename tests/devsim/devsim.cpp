#include "devsim.h"

#include "arrivaltime.h"
#include "simdevice.h"
#include "simimpersonator.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QNetworkDatagram>
#include <QPointer>
#include <QTimer>
#include <QUdpSocket>

#include <algorithm>

namespace {

// Ports each device listens on, and the subset that also receives broadcasts.
const QList<quint16> kDevicePorts = {9999, 9996};
const QList<quint16> kBroadcastPorts = {9999, 9994, 9996};

// The bed's device network is a /24. An unknown destination (no packet information) counts as a
// broadcast.
bool isBroadcast(const QHostAddress &to)
{
    if (to.isNull() || to.isMulticast() || to == QHostAddress(QHostAddress::Broadcast))
        return true;
    bool ok = false;
    const quint32 v4 = to.toIPv4Address(&ok);
    return ok && (v4 & 0xffu) == 0xffu;
}

} // namespace

DevSim::DevSim(QObject *parent)
    : QObject(parent)
{}

bool DevSim::start(const QJsonObject &config, const QString &logPath, QString *error)
{
    if (!logPath.isEmpty() && !m_log.open(logPath)) {
        *error = QStringLiteral("cannot write the log %1").arg(logPath);
        return false;
    }
    const QJsonArray devices = config.value(QLatin1String("devices")).toArray();
    for (const QJsonValue &v : devices) {
        const QJsonObject record = v.toObject();
        if (record.value(QLatin1String("dormant")).toBool())
            m_dormant.append(record);
        else if (!startDevice(record, error))
            return false;
    }
    // On Linux a unicast datagram reaches one socket only (the one bound to the device's address
    // wins), so the wildcard sockets see broadcasts, unicasts to a device's second address, and
    // unicasts to an address no device holds at that moment (one moving or swapping): those reach
    // no device, as on a network where nobody answers there.
    for (quint16 port : kBroadcastPorts) {
        auto *socket = new QUdpSocket(this);
        if (!socket->bind(QHostAddress::AnyIPv4, port,
                          QUdpSocket::ShareAddress | QUdpSocket::ReuseAddressHint)) {
            *error =
                QStringLiteral("cannot bind the broadcast port %1: %2").arg(port).arg(socket->errorString());
            return false;
        }
        ArrivalTime::enable(socket);
        connect(socket, &QUdpSocket::readyRead, this, [this, socket, port] {
            while (socket->hasPendingDatagrams()) {
                const QNetworkDatagram d = socket->receiveDatagram();
                const double arrived = ArrivalTime::lastMs(socket);
                const QHostAddress to = d.destinationAddress();
                const bool broadcast = isBroadcast(to);
                bool taken = false;
                for (SimDevice *device : qAsConst(m_devices)) {
                    // A unicast here reaches only a device whose second address it is.
                    if (!broadcast && device->secondAddress() != to)
                        continue;
                    taken = true;
                    device->handleDatagram(port, d.data(), d.senderAddress(),
                                           static_cast<quint16>(d.senderPort()), arrived);
                }
                if (!taken)
                    m_log.write("lost", QString(), port, d.senderAddress(),
                                static_cast<quint16>(d.senderPort()), d.data(), arrived);
            }
        });
        m_broadcastSockets.append(socket);
    }
    return true;
}

bool DevSim::startDevice(const QJsonObject &record, QString *error)
{
    auto *device = new SimDevice(record, &m_log, this);
    m_devices.append(device);
    // Queued: the move deletes the device that asks for it.
    connect(
        device, &SimDevice::signal_moveTo, this,
        [this, devId = device->devId()](const QString &address) {
            QString why;
            if (!command("move " + devId.toUtf8() + ' ' + address.toLatin1(), &why))
                qWarning("devsim: %s cannot move to %s: %s", qPrintable(devId), qPrintable(address),
                         qPrintable(why));
        },
        Qt::QueuedConnection);
    if (device->devId().isEmpty() || device->address().isNull()) {
        *error = QStringLiteral("a device record needs \"devId\" and \"ip\"");
        return false;
    }
    return device->bindPorts(kDevicePorts + device->queryPorts(), error) && device->startJson(error);
}

bool DevSim::command(const QByteArray &line, QString *error)
{
    const QList<QByteArray> words = line.simplified().split(' ');
    const QByteArray verb = words.value(0);
    const QString devId = QString::fromUtf8(words.value(1));
    if (verb == "move" && (words.size() == 3 || words.size() == 4)) {
        bool lingerOk = true;
        const int lingerMs = words.size() == 4 ? words.at(3).toInt(&lingerOk) : 0;
        if (!lingerOk || lingerMs < 0 || lingerMs > 600000) {
            *error = QStringLiteral("not a time in ms");
            return false;
        }
        for (int i = 0; i < m_devices.size(); ++i) {
            if (m_devices.at(i)->devId() != devId)
                continue;
            // It keeps what it was set to; its sockets, links and timers go with it, so the
            // address is free at once.
            QJsonObject record = m_devices.at(i)->currentRecord();
            const QHostAddress old = m_devices.at(i)->address();
            delete m_devices.takeAt(i);
            record.insert(QStringLiteral("ip"), QString::fromLatin1(words.at(2)));
            if (!startDevice(record, error))
                return false;
            if (lingerMs == 0)
                return true;
            // Firmware that keeps its old address a moment: announced from there too, then silent.
            if (!impersonate(devId, old, error))
                return false;
            QPointer<SimImpersonator> lingering = m_impersonators.last();
            QTimer::singleShot(lingerMs, this, [this, lingering] {
                if (lingering) {
                    m_impersonators.removeAll(lingering.data());
                    delete lingering.data();
                }
            });
            return true;
        }
    } else if (verb == "swap" && words.size() == 3) {
        return swap(devId, QString::fromUtf8(words.at(2)), error);
    } else if (verb == "impersonate" && words.size() == 3) {
        return impersonate(devId, QHostAddress(QString::fromLatin1(words.at(2))), error);
    } else if (verb == "unimpersonate" && words.size() == 3) {
        const QHostAddress at(QString::fromLatin1(words.at(2)));
        for (int i = 0; i < m_impersonators.size(); ++i) {
            if (m_impersonators.at(i)->devId() == devId && m_impersonators.at(i)->address() == at) {
                delete m_impersonators.takeAt(i);
                return true;
            }
        }
        *error = QStringLiteral("no such impersonator");
        return false;
    } else if (verb == "hold" && words.size() == 4) {
        for (SimDevice *device : qAsConst(m_devices)) {
            if (device->devId() == devId) {
                device->holdAnswers(QString::fromUtf8(words.at(2)), QString::fromUtf8(words.at(3)));
                return true;
            }
        }
    } else if (verb == "release" && words.size() == 2) {
        for (SimDevice *device : qAsConst(m_devices)) {
            if (device->devId() == devId) {
                device->releaseHeld();
                return true;
            }
        }
    } else if (verb == "vanish" && words.size() == 2) {
        for (int i = 0; i < m_devices.size(); ++i) {
            if (m_devices.at(i)->devId() != devId)
                continue;
            // Silent from now on, its address free; "wake" brings it back as it was set.
            m_dormant.append(m_devices.at(i)->currentRecord());
            delete m_devices.takeAt(i);
            return true;
        }
    } else if (verb == "wake" && (words.size() == 2 || words.size() == 3)) {
        for (int i = 0; i < m_dormant.size(); ++i) {
            if (m_dormant.at(i).value(QLatin1String("devId")).toString() != devId)
                continue;
            QJsonObject record = m_dormant.takeAt(i);
            if (words.size() == 3)
                record.insert(QStringLiteral("ip"), QString::fromLatin1(words.at(2)));
            return startDevice(record, error);
        }
    } else {
        *error = QStringLiteral("unknown command");
        return false;
    }
    *error = QStringLiteral("no such device");
    return false;
}

int DevSim::indexOf(const QString &devId) const
{
    for (int i = 0; i < m_devices.size(); ++i) {
        if (m_devices.at(i)->devId() == devId)
            return i;
    }
    return -1;
}

bool DevSim::swap(const QString &a, const QString &b, QString *error)
{
    const int i = indexOf(a);
    const int j = indexOf(b);
    if (i < 0 || j < 0 || i == j) {
        *error = QStringLiteral("no such pair of devices");
        return false;
    }
    QJsonObject first = m_devices.at(i)->currentRecord();
    QJsonObject second = m_devices.at(j)->currentRecord();
    const QJsonValue ip = first.value(QLatin1String("ip"));
    first.insert(QStringLiteral("ip"), second.value(QLatin1String("ip")));
    second.insert(QStringLiteral("ip"), ip);
    // Both leave before either starts again, so each finds the other's address free; the later
    // index goes first so that the earlier stays where it is.
    for (const int k : {std::max(i, j), std::min(i, j)})
        delete m_devices.takeAt(k);
    return startDevice(first, error) && startDevice(second, error);
}

bool DevSim::impersonate(const QString &devId, const QHostAddress &at, QString *error)
{
    if (at.isNull()) {
        *error = QStringLiteral("not an address");
        return false;
    }
    // The device's record as it is now gives what is announced; a dormant device's will do.
    QJsonObject record;
    const int i = indexOf(devId);
    if (i >= 0) {
        record = m_devices.at(i)->currentRecord();
    } else {
        for (const QJsonObject &r : qAsConst(m_dormant)) {
            if (r.value(QLatin1String("devId")).toString() == devId)
                record = r;
        }
    }
    if (record.isEmpty()) {
        *error = QStringLiteral("no such device");
        return false;
    }
    auto *host = new SimImpersonator(record, at, &m_log, this);
    m_impersonators.append(host);
    return host->start(error);
}
