/*
 * Ties each wait to a shared life and to the address the device had when the wait began. open()
 * gives its token a strong reference to the life while the table keeps a weak one, so a life
 * disappears with its last token and a sweep clears the slot. A departure or a real move marks the
 * life ended, forgets what was asked at the old addresses and then emits the signal. The
 * registry's lock and this mutex are never held together.
 */
#include "devicewaitscope.h"

#include "core/deviceasks.h"
#include "core/deviceregistry.h"
#include "pvo_lib/DevManager.h"

#include <QDebug>
#include <QLoggingCategory>
#include <QMutexLocker>
#include <QReadLocker>

namespace {

Q_LOGGING_CATEGORY(lcWaits, "tl.waits")

struct Addresses
{
    bool present = false;
    uint32_t ip = 0;
};

Addresses addressesOf(const QString &devId)
{
    Addresses a;
    QReadLocker locker(&g_deviceRegistry->lock);
    const int i = g_deviceRegistry->indexOfDevId(devId);
    if (i < 0)
        return a;
    a.present = true;
    a.ip = g_deviceRegistry->devDetailList.at(i).ip;
    return a;
}

} // namespace

DeviceWaitScope *deviceWaitScope()
{
    static DeviceWaitScope *scope = new DeviceWaitScope;
    return scope;
}

// Needs the mutex held. With 50 slots left the next sweep comes at 100, with 10 left at the
// minimum of 64.
void DeviceWaitScope::sweepLocked() const
{
    for (auto it = m_lives.begin(); it != m_lives.end();) {
        if (it->expired())
            it = m_lives.erase(it);
        else
            ++it;
    }
    // With 10 slots left, a capacity above 104 is given back.
    if (m_lives.capacity() > 4 * m_lives.size() + 64)
        m_lives.squeeze();
    // Amortised: the next sweep once as many entries again came in.
    m_sweepAt = qMax(64, 2 * int(m_lives.size()));
}

int DeviceWaitScope::tracked() const
{
    QMutexLocker locker(&m_mutex);
    sweepLocked();
    return m_lives.size();
}

DeviceWaitScope::Token DeviceWaitScope::open(const QString &devId) const
{
    const Addresses a = addressesOf(devId);
    if (!a.present || devId.isEmpty())
        return Token();
    Token t;
    t.devId = devId;
    t.deviceIp = a.ip;
    QMutexLocker locker(&m_mutex);
    // A new slot and one whose tokens are all gone both lock to null, and either gets a fresh
    // life.
    std::weak_ptr<Life> &slot = m_lives[devId];
    t.life = slot.lock();
    if (!t.life) {
        t.life = std::make_shared<Life>();
        slot = t.life;
    }
    // The token already holds its life, so the sweep cannot drop this slot, but it may move the
    // table: slot must not be used afterwards.
    if (m_lives.size() >= m_sweepAt)
        sweepLocked();
    return t;
}

bool DeviceWaitScope::alive(const Token &token) const
{
    if (token.isNull() || !token.life)
        return false;
    {
        QMutexLocker locker(&m_mutex);
        if (token.life->ended)
            return false;
    }
    // A move not reported yet counts as one all the same.
    const Addresses a = addressesOf(token.devId);
    return a.present && a.ip == token.deviceIp;
}

void DeviceWaitScope::end(const QString &devId, uint32_t oldIp, uint32_t oldCompanionIp)
{
    if (devId.isEmpty())
        return;
    {
        QMutexLocker locker(&m_mutex);
        // A device nobody waits for leaves nothing behind; a later wait gets a new life.
        const auto it = m_lives.find(devId);
        if (it != m_lives.end()) {
            // Null when no token is left to be told.
            if (const std::shared_ptr<Life> life = it->lock())
                life->ended = true;
            m_lives.erase(it);
        }
    }
    // What the program asked of the device at its old address waits no more.
    DeviceAsks::forgetAddress(oldIp);
    if (oldCompanionIp != oldIp)
        DeviceAsks::forgetAddress(oldCompanionIp);
    // Emitted with the mutex released, so a directly connected slot may call open() or alive()
    // without deadlock.
    emit signal_waitsEnded(devId);
}

void DeviceWaitScope::deviceGone(const QString &devId, uint32_t lastIp, uint32_t companionIp)
{
    qCDebug(lcWaits).noquote() << "waits of" << devId << "end: the device went";
    end(devId, lastIp, companionIp);
}

void DeviceWaitScope::deviceMoved(const QString &devId, uint32_t oldIp, uint32_t newIp)
{
    if (oldIp == newIp)
        return;
    qCDebug(lcWaits).noquote() << "waits of" << devId << "end: the device moved from" << ipToText(oldIp)
                               << "to" << ipToText(newIp);
    end(devId, oldIp);
}
