/*
 * Reads the kernel's receive stamps through SIOCGSTAMP; lastMs must run before the socket's next
 * read, which replaces the stamp.
 */
#include "arrivaltime.h"

#include <QDateTime>
#include <QUdpSocket>

#include <linux/sockios.h>
#include <sys/ioctl.h>
#include <sys/time.h>

void ArrivalTime::enable(QUdpSocket *socket)
{
    // The first query turns stamping on (and finds no stamp yet).
    timeval tv{};
    ::ioctl(static_cast<int>(socket->socketDescriptor()), SIOCGSTAMP, &tv);
}

double ArrivalTime::lastMs(QUdpSocket *socket)
{
    timeval tv{};
    if (::ioctl(static_cast<int>(socket->socketDescriptor()), SIOCGSTAMP, &tv) != 0)
        return double(QDateTime::currentMSecsSinceEpoch());
    // Microseconds stay as the fraction: 2 s and 1500 us give 2001.5 ms.
    return double(tv.tv_sec) * 1000.0 + double(tv.tv_usec) / 1000.0;
}
