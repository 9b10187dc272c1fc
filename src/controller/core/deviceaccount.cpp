#include "deviceaccount.h"

#include <QMutexLocker>

#include <algorithm>

namespace {

constexpr int32_t kSilentMs = 8000;     // an address unheard this long is silent whatever the period
constexpr int32_t kShortestMoveMs = 1500;
constexpr int32_t kShortestPeriodMs = 250; // closer announcements are one sent on both groups

int32_t since(int32_t nowMs, int32_t thenMs)
{
    return int32_t(uint32_t(nowMs) - uint32_t(thenMs));
}

} // namespace

DeviceAccounts &DeviceAccounts::self()
{
    static DeviceAccounts one;
    return one;
}

int32_t DeviceAccounts::moveAfterMs(int32_t periodMs, bool disputed)
{
    if (disputed || periodMs <= 0 || periodMs > kSilentMs)
        return kSilentMs;
    return std::clamp(periodMs * 2 + 500, kShortestMoveMs, kSilentMs);
}

void DeviceAccounts::setOther(const QString &devId, Account &a, uint32_t ip)
{
    if (a.other == ip)
        return;
    if (a.other != 0)
        m_questioners.remove(a.other, devId);
    a.other = ip;
    if (ip != 0)
        m_questioners.insert(ip, devId);
}

void DeviceAccounts::takeAddress(const QString &devId, Account &a, uint32_t ip, int32_t nowMs, Verdict *v)
{
    a.ip = ip;
    a.heardMs = nowMs;
    a.state = State::Heard;
    if (a.expected == ip)
        a.expected = 0;
    setOther(devId, a, 0);
    m_holders.insert(ip, devId);
    v->taken = true;
}

void DeviceAccounts::release(uint32_t ip, const QString &newcomer, int32_t nowMs, Verdict *v)
{
    const QString holder = m_holders.take(ip);
    auto it = m_accounts.find(holder);
    if (it == m_accounts.end())
        return;
    Account &h = *it;
    uint32_t to = 0;
    // Heard elsewhere just now, where nobody else is: that is where it went (two devices that
    // swap addresses each end at the other's).
    if (h.state != State::Heard && h.other != 0 && h.other != ip && !m_holders.contains(h.other) &&
        since(nowMs, h.otherHeardMs) <= moveAfterMs(h.periodMs, false))
        to = h.other;
    const int32_t heardThere = h.otherHeardMs;
    setOther(holder, h, 0);
    h.state = State::Heard;
    h.before = 0;
    h.ip = to;
    if (to != 0) {
        h.heardMs = heardThere;
        m_holders.insert(to, holder);
    }
    Q_UNUSED(newcomer)
    v->others.append({holder, ip, to});
}

DeviceAccounts::Verdict DeviceAccounts::heard(const QString &devId, uint32_t ip, int32_t nowMs)
{
    DeviceAccounts &s = self();
    QMutexLocker locker(&s.m_mutex);
    Verdict v;
    if (ip == 0 || devId.isEmpty())
        return v;

    // The address announces another id than its holder's: it is no longer the holder's.
    const QString holder = s.m_holders.value(ip);
    if (!holder.isEmpty() && holder != devId)
        s.release(ip, devId, nowMs, &v);
    // Those heard here besides their own address are not here: this address is devId's.
    const QList<QString> questioners = s.m_questioners.values(ip);
    for (const QString &q : questioners) {
        if (q == devId)
            continue;
        auto it = s.m_accounts.find(q);
        if (it == s.m_accounts.end())
            continue;
        s.setOther(q, *it, 0);
        if (it->state != State::Heard) {
            it->state = State::Heard;
            v.others.append({q, it->ip, it->ip});
        }
    }

    auto it = s.m_accounts.find(devId);
    if (it == s.m_accounts.end()) {
        it = s.m_accounts.insert(devId, Account());
        s.takeAddress(devId, *it, ip, nowMs, &v);
        return v;
    }
    Account &a = *it;
    if (a.ip == ip) {
        const int32_t gap = since(nowMs, a.heardMs);
        if (gap >= kShortestPeriodMs && gap <= kSilentMs)
            a.periodMs = gap;
        a.heardMs = nowMs;
        v.atOwn = true;
        if (a.state == State::Questioned) {
            // Heard at both: another host names it. Requests stay here.
            a.state = State::Disputed;
            v.stateChanged = true;
        } else if (a.state == State::Disputed && since(nowMs, a.otherHeardMs) > kSilentMs) {
            a.state = State::Heard;
            s.setOther(devId, a, 0);
            v.stateChanged = true;
        }
        return v;
    }
    if (a.ip == 0) {
        s.takeAddress(devId, a, ip, nowMs, &v);
        return v;
    }

    const uint32_t own = a.ip;
    if (ip == a.before) {
        // Back where it was before another host took its record: it takes it back, and while
        // that host still names it the two are in dispute.
        const int32_t heardThere = a.heardMs;
        const bool otherStillHeard = since(nowMs, heardThere) <= kSilentMs;
        s.m_holders.remove(own);
        a.before = 0;
        s.takeAddress(devId, a, ip, nowMs, &v);
        v.left = own;
        if (otherStillHeard) {
            s.setOther(devId, a, own);
            a.otherHeardMs = heardThere;
            a.state = State::Disputed;
            v.stateChanged = true;
        }
        return v;
    }

    s.setOther(devId, a, ip);
    a.otherHeardMs = nowMs;
    const bool asked = ip == a.expected;
    if (asked || since(nowMs, a.heardMs) > moveAfterMs(a.periodMs, a.state == State::Disputed)) {
        // Its own address has fallen silent: it moved (or restarted while another host names
        // it; heard at its own address again, it takes it back).
        s.m_holders.remove(own);
        a.before = asked ? 0 : own;
        a.expected = 0;
        s.takeAddress(devId, a, ip, nowMs, &v);
        v.left = own;
        return v;
    }
    if (a.state == State::Heard) {
        a.state = State::Questioned;
        v.stateChanged = true;
    }
    return v;
}

void DeviceAccounts::expectMove(const QString &devId, uint32_t ip)
{
    DeviceAccounts &s = self();
    QMutexLocker locker(&s.m_mutex);
    auto it = s.m_accounts.find(devId);
    if (it != s.m_accounts.end() && it->ip != ip)
        it->expected = ip;
}

void DeviceAccounts::forget(const QString &devId)
{
    DeviceAccounts &s = self();
    QMutexLocker locker(&s.m_mutex);
    auto it = s.m_accounts.find(devId);
    if (it == s.m_accounts.end())
        return;
    if (it->ip != 0 && s.m_holders.value(it->ip) == devId)
        s.m_holders.remove(it->ip);
    s.setOther(devId, *it, 0);
    s.m_accounts.erase(it);
}

void DeviceAccounts::clear()
{
    DeviceAccounts &s = self();
    QMutexLocker locker(&s.m_mutex);
    s.m_accounts.clear();
    s.m_holders.clear();
    s.m_questioners.clear();
}

void DeviceAccounts::backdate(const QString &devId, int32_t ms)
{
    DeviceAccounts &s = self();
    QMutexLocker locker(&s.m_mutex);
    auto it = s.m_accounts.find(devId);
    if (it != s.m_accounts.end())
        it->heardMs = int32_t(uint32_t(it->heardMs) - uint32_t(ms));
}

uint32_t DeviceAccounts::sendAddress(const QString &devId)
{
    DeviceAccounts &s = self();
    QMutexLocker locker(&s.m_mutex);
    const auto it = s.m_accounts.constFind(devId);
    if (it == s.m_accounts.constEnd() || it->state == State::Questioned)
        return 0;
    return it->ip;
}

bool DeviceAccounts::lookUp(const QString &devId, uint32_t *sendTo)
{
    DeviceAccounts &s = self();
    QMutexLocker locker(&s.m_mutex);
    const auto it = s.m_accounts.constFind(devId);
    if (it == s.m_accounts.constEnd())
        return false;
    *sendTo = it->state == State::Questioned ? 0 : it->ip;
    return true;
}

uint32_t DeviceAccounts::heldAddress(const QString &devId)
{
    DeviceAccounts &s = self();
    QMutexLocker locker(&s.m_mutex);
    return s.m_accounts.value(devId).ip;
}

DeviceAccounts::State DeviceAccounts::state(const QString &devId)
{
    DeviceAccounts &s = self();
    QMutexLocker locker(&s.m_mutex);
    return s.m_accounts.value(devId).state;
}

uint32_t DeviceAccounts::otherAddress(const QString &devId)
{
    DeviceAccounts &s = self();
    QMutexLocker locker(&s.m_mutex);
    return s.m_accounts.value(devId).other;
}

QString DeviceAccounts::holderOf(uint32_t ip)
{
    DeviceAccounts &s = self();
    QMutexLocker locker(&s.m_mutex);
    return s.m_holders.value(ip);
}
