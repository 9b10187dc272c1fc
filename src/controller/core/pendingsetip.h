#pragma once

#include "core/deviceasks.h"

#include <QString>

// The "setIp" requests of ours still waiting for their reply, by device id. A "setIp" reply may
// come from any address (the device answers from its new one), so it is believed only while a
// request of ours for the device it names is pending; anyone can write "succ". A view of the
// waits kept with the devices' accounts (DeviceAsks): the wait outlives the old address's account,
// and their number is bounded.
class PendingSetIp
{
public:
    static constexpr int kWindowMs = DeviceAsks::kSetIpWindowMs;

    // A "setIp" for devId was sent: its reply is taken for the next windowMs.
    static void expect(const QString &devId, int windowMs = kWindowMs);
    // Whether a reply naming devId is to be taken; a "succ" ends the wait for that device.
    static bool take(const QString &devId, bool succeeded);
    static void clear();
};
