/*
 * Passes each call straight to DeviceAsks and keeps no state here; clear() names the SetIp waits.
 */
#include "pendingsetip.h"

void PendingSetIp::expect(const QString &devId, int windowMs)
{
    DeviceAsks::expectSetIp(devId, windowMs);
}

bool PendingSetIp::take(const QString &devId, bool succeeded)
{
    return DeviceAsks::takeSetIp(devId, succeeded);
}

void PendingSetIp::clear()
{
    DeviceAsks::clear(DeviceAsks::SetIp);
}
