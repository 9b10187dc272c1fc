#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QString>

#include <cstdint>

// Requests name their device, never its address: the address is looked up here, as the datagram
// leaves, and only here. A device that moved, went or is in question gets nothing.
enum class DeviceBoard {
    Own,       // the device itself
    Companion, // its companion board (models with a second address)
    HostUnit,  // a large matrix's host unit
    ExtUnit,   // a large matrix's extension unit
};

struct DeviceTarget
{
    QString devId;
    DeviceBoard board = DeviceBoard::Own;
};

namespace DeviceSend {

// Where a datagram to the board goes at this moment; 0 when nothing may go there.
uint32_t addressOf(const DeviceTarget &target);

// Sends data to the board's port from the receive thread's unicast socket. False when nothing
// was sent (no address now, or the socket refused it).
bool send(const DeviceTarget &target, quint16 port, const QByteArray &data);

// One blocking request and answer on a socket of its own (see sendUdpRequestSync), addressed
// when it leaves; the answer counts only while the board still holds the address it came from.
// UdpRequestSync::kSendFail when the board has no address now.
QString exchange(const DeviceTarget &target, quint16 port, const QString &text,
                 const QHostAddress &localAddress = QHostAddress(QHostAddress::AnyIPv4),
                 int timeoutMs = 2000);

} // namespace DeviceSend
