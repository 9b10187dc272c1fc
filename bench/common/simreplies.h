#pragma once

// The simulated devices' side of the benchmarks that stand in for the receive thread: the
// controller's datagrams as the send hook kept them, and their answers handed to the controller
// the way the receive thread hands a unicast datagram on.

#include "core/mythread.h"
#include "pvo_lib/DevManager.h"

#include "simdevices.h"

#include <QByteArray>
#include <QVector>

#include <cstdint>

namespace SimDevices {

struct Request
{
    uint32_t ip;
    QByteArray text;
};

inline void deliverUnicast(const QByteArray &reply, uint32_t ip)
{
    userCallLib_handleUdp_gui(reply.constData(), reply.size(), ip);
    MyThread::handleUdpUnicast(reply.constData(), reply.size(), ip, 9998);
}

// Each request to one of the first `devices` devices gets that device's answer.
inline void answerRequests(const QVector<Request> &requests, int devices)
{
    for (const Request &r : requests) {
        const int dev = deviceOf(r.ip);
        if (dev < 0 || dev >= devices)
            continue;
        deliverUnicast(answer(dev, devices, r.text), r.ip);
    }
}

} // namespace SimDevices
