#pragma once

class QUdpSocket;

// When the kernel received the datagram last read from a socket, in ms since the epoch. With
// several ports, a simulator slowed down reads waiting datagrams in socket order; these times
// keep the order in which they came.
namespace ArrivalTime {
// Asks the kernel to stamp what the socket receives from now on.
void enable(QUdpSocket *socket);
// The stamp of the datagram just read; the current time when there is none.
double lastMs(QUdpSocket *socket);
} // namespace ArrivalTime
