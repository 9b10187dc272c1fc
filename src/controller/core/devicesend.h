#pragma once

#include <QByteArray>
#include <QHash>
#include <QHostAddress>
#include <QPointer>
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

    bool isEmpty() const { return devId.isEmpty(); }
    bool operator==(const DeviceTarget &o) const { return board == o.board && devId == o.devId; }
    bool operator!=(const DeviceTarget &o) const { return !(*this == o); }
    bool operator<(const DeviceTarget &o) const
    {
        return devId == o.devId ? int(board) < int(o.board) : devId < o.devId;
    }
};

inline uint qHash(const DeviceTarget &t, uint seed = 0)
{
    return qHash(t.devId, seed) ^ uint(t.board);
}

namespace DeviceSend {

// Where a datagram to the board goes at this moment; 0 when nothing may go there (the device is
// not held, has no address or is in question; a board whose address another device announces
// from).
uint32_t addressOf(const DeviceTarget &target);

// Whether a datagram to the board may leave now (a page's check before it marks a change as
// sent); the address itself stays here.
bool reachable(const DeviceTarget &target);

// Sends data to the board's port from the receive thread's unicast socket. False when nothing
// was sent (no address now, or the socket refused it). A datagram that has to wait leaves only
// if its board still holds the same address when its turn comes; a change of the user's given up
// then is told over page (the page that made it), when it still exists.
bool send(const DeviceTarget &target, quint16 port, const QByteArray &data, QObject *page = nullptr);

// One blocking request and answer on a socket of its own (see sendUdpRequestSync), addressed
// when it leaves; the answer counts only while the board still holds the address it came from.
// UdpRequestSync::kSendFail when the board has no address now.
QString exchange(const DeviceTarget &target, quint16 port, const QString &text,
                 const QHostAddress &localAddress = QHostAddress(QHostAddress::AnyIPv4),
                 int timeoutMs = 2000);

// The board and page of the datagram send() hands to the socket on this thread; null outside it.
struct Sending
{
    DeviceTarget target;
    QPointer<QObject> page;
};
const Sending *sending();

} // namespace DeviceSend
