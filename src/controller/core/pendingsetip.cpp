#include "pendingsetip.h"

#include <QDeadlineTimer>
#include <QHash>
#include <QMutex>
#include <QMutexLocker>

namespace {

// Written by the GUI thread (requests), read by the receive thread (replies).
QMutex s_lock;
QHash<QString, QDeadlineTimer> s_pending;

} // namespace

void PendingSetIp::expect(const QString &devId, int windowMs)
{
    if (devId.isEmpty())
        return;
    QMutexLocker locker(&s_lock);
    s_pending.insert(devId, QDeadlineTimer(windowMs));
}

bool PendingSetIp::take(const QString &devId, bool succeeded)
{
    QMutexLocker locker(&s_lock);
    for (auto it = s_pending.begin(); it != s_pending.end();) {
        if (it.value().hasExpired())
            it = s_pending.erase(it);
        else
            ++it;
    }
    const auto it = s_pending.find(devId);
    if (devId.isEmpty() || it == s_pending.end())
        return false;
    if (succeeded)
        s_pending.erase(it);
    return true;
}

void PendingSetIp::clear()
{
    QMutexLocker locker(&s_lock);
    s_pending.clear();
}
