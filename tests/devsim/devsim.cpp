#include "devsim.h"

#include "arrivaltime.h"
#include "simdevice.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QNetworkDatagram>
#include <QUdpSocket>

namespace {

// Ports each device listens on, and the subset that also receives broadcasts.
const QList<quint16> kDevicePorts = {9999, 9996};
const QList<quint16> kBroadcastPorts = {9999, 9994, 9996};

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
        auto *device = new SimDevice(v.toObject(), &m_log, this);
        if (device->devId().isEmpty() || device->address().isNull()) {
            *error = QStringLiteral("a device record needs \"devId\" and \"ip\"");
            return false;
        }
        if (!device->bindPorts(kDevicePorts + device->queryPorts(), error) || !device->startJson(error))
            return false;
        m_devices.append(device);
    }
    // On Linux a unicast datagram reaches one socket only (the one bound to the device's address
    // wins), so the wildcard sockets see broadcasts and nothing else.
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
                for (SimDevice *device : qAsConst(m_devices))
                    device->handleDatagram(port, d.data(), d.senderAddress(),
                                           static_cast<quint16>(d.senderPort()), arrived);
            }
        });
        m_broadcastSockets.append(socket);
    }
    return true;
}
