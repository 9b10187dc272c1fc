#pragma once

#include <QString>

// The "setIp" requests of ours still waiting for their reply, by device id. A "setIp" reply may
// come from any address (the device answers from its new one), so it is believed only while a
// request of ours for the device it names is pending; anyone can write "succ".
class PendingSetIp
{
public:
    static constexpr int kWindowMs = 5000;

    // A "setIp" for devId was sent: its reply is taken for the next windowMs.
    static void expect(const QString &devId, int windowMs = kWindowMs);
    // Whether a reply naming devId is to be taken; a "succ" ends the wait for that device.
    static bool take(const QString &devId, bool succeeded);
    static void clear();
};
