#pragma once

#include "core/devicesend.h"

#include <QByteArray>
#include <QString>

#include <cstdint>

// One datagram for a device: its bytes, IPv4 address (host order) and UDP port.
struct DeviceDatagram
{
    QByteArray data;
    DeviceTarget target; // the device it is for (empty for a broadcast "setIp")
    uint32_t ip = 0;
    uint16_t port = 0;
    QString setIpFor; // the device a "setIp" names; its reply is awaited (empty for other requests)
    uint32_t setIpTo = 0; // the fixed address that "setIp" gives it, 0 for none
};

// The windows' one outgoing door: a page's request (compact JSON naming the device by "devId"
// and the operation by "ops") becomes the device's own request on the port fixed for it.
class RequestDispatcher
{
public:
    // Builds the datagram for a request; false when nothing is to be sent (not a JSON object,
    // unknown device, or a request name the controller does not send this way).
    static bool build(const QString &text, DeviceDatagram *out);
    // build() and, when it gives a datagram, sends it, to a device by its id (DeviceSend: a
    // change of page's given up is told over page's window). The send result is not looked at.
    static void dispatch(const QString &text, QObject *page = nullptr);
};
