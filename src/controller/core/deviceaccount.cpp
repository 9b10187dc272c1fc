#include "deviceaccount.h"

#include <QMutexLocker>

#include <algorithm>

namespace {

constexpr int32_t kSilentMs = 8000;     // an address unheard this long is silent whatever the period
constexpr int32_t kShortestMoveMs = 1500;
constexpr int32_t kShortestPeriodMs = 250; // closer announcements are one sent on both groups
constexpr int32_t kLongestPeriodMs = 30000;
// In dispute, a device silent this long at its own address is gone: the other host takes its record.
constexpr int32_t kGoneMs = 60000;
// A second host first heard within one period (and this) of the first may have announced all along.
constexpr int32_t kJitterMs = 100;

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

int32_t DeviceAccounts::followAfterMs(int32_t periodMs)
{
    if (periodMs <= 0 || periodMs > kSilentMs)
        return kSilentMs;
    return std::clamp(periodMs + 500, kShortestMoveMs, kSilentMs);
}

int32_t DeviceAccounts::silentAfterMs(int32_t periodMs)
{
    if (periodMs <= 0 || periodMs > kLongestPeriodMs)
        return kSilentMs;
    return std::clamp(periodMs * 2 + 500, kShortestMoveMs, kGoneMs);
}

namespace {

bool twoHosts(DeviceAccounts::State s)
{
    return s == DeviceAccounts::State::Disputed || s == DeviceAccounts::State::Unclear;
}

// Within [0, limit] ms since thenMs: a time from before a wrap of the clock counts as long ago.
bool within(int32_t nowMs, int32_t thenMs, int32_t limitMs)
{
    const int32_t d = since(nowMs, thenMs);
    return d >= 0 && d <= limitMs;
}

} // namespace

bool DeviceAccounts::wasOtherHost(const Account &a, uint32_t ip, int32_t nowMs)
{
    return ip != 0 && a.formerOther == ip && within(nowMs, a.formerOtherMs, kGoneMs);
}

void DeviceAccounts::endMark(Account &a)
{
    a.restarting = false;
    a.readdressed = false;
    a.markedAt = 0;
    a.markedFrom = 0;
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
    if (ip != 0 && ip != a.otherSinceAt) {
        a.otherSinceAt = ip;
        a.otherSinceMs = m_nowMs;
    }
}

bool DeviceAccounts::thirdHost(Account &a, uint32_t ip, int32_t nowMs)
{
    // In question at a new address heard lately, another address naming it is another host: the
    // address it was already heard at is where it may have gone, never the later one.
    if (a.state != State::Questioned || a.other == 0 || a.other == ip || ip == a.expected ||
        !within(nowMs, a.otherHeardMs, moveAfterMs(a.periodMs, false)))
        return false;
    a.formerOther = ip;
    a.formerOtherMs = nowMs;
    return true;
}

void DeviceAccounts::takeAddress(const QString &devId, Account &a, uint32_t ip, int32_t nowMs, Verdict *v)
{
    a.ip = ip;
    a.heardMs = nowMs;
    a.state = State::Heard;
    a.undecided = false;
    a.userChose = false;
    if (a.sinceAt != ip) {
        a.sinceAt = ip;
        a.sinceMs = nowMs;
        a.answeredAt = 0;
    }
    if (a.expected == ip && a.restarting) {
        // Where we asked it to go, before its restart: that is where it comes back, and until it
        // is heard there after its silence, another host elsewhere is not it.
        a.markedAt = ip;
        a.markedHeardMs = nowMs;
    }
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
    if (twoHosts(h.state)) {
        // Another host names it: that host is not where it went. It holds no address until it is
        // heard at one of its own, and this one is the address it had before the other appeared.
        if (h.before == 0) {
            h.before = ip;
            h.beforeLeftMs = nowMs;
        }
        h.ip = 0;
        h.ownSilent = false;
        v->others.append({holder, ip, 0});
        return;
    }
    uint32_t to = 0;
    // Heard elsewhere just now, where nobody else is: that is where it went (two devices that
    // swap addresses each end at the other's).
    // The host it was in dispute with lately is not where it went, however lately heard: the
    // device still announces from here, and this datagram is another's.
    if (h.state != State::Heard && h.other != 0 && h.other != ip && !m_holders.contains(h.other) &&
        since(nowMs, h.otherHeardMs) <= moveAfterMs(h.periodMs, false) && !wasOtherHost(h, h.other, nowMs))
        to = h.other;
    const int32_t heardThere = h.otherHeardMs;
    setOther(holder, h, 0);
    h.state = State::Heard;
    h.undecided = false;
    h.before = 0;
    h.ip = to;
    if (to != 0) {
        h.heardMs = heardThere;
        m_holders.insert(to, holder);
    }
    Q_UNUSED(newcomer)
    v->others.append({holder, ip, to});
}

void DeviceAccounts::holdingNone(const QString &devId, Account &a, uint32_t ip, int32_t nowMs, Verdict *v)
{
    // Given a fixed address, back where it was before: its own (once the address it took is silent).
    // (Last heard at another address: the one it took.)
    const bool backFromFixed = a.restarting && a.readdressed && a.expected != 0 && ip == a.markedFrom &&
                               ip != a.expected && a.before != 0 && a.before != ip &&
                               !within(nowMs, a.heardMs, followAfterMs(a.periodMs));
    const bool itsOwn = (a.before != 0 && ip == a.before) || (a.expected != 0 && ip == a.expected) ||
                        (a.restarting && ip == a.markedAt) || backFromFixed;
    if (backFromFixed) {
        v->notTaken = a.expected;
        a.expected = 0;
        endMark(a);
    }
    if (!itsOwn && thirdHost(a, ip, nowMs))
        return;
    if (!itsOwn && wasOtherHost(a, ip, nowMs) && !(twoHosts(a.state) && a.other != 0)) {
        // The host it was in dispute with lately, heard again while it holds no address: not it.
        setOther(devId, a, ip);
        a.otherHeardMs = nowMs;
        a.state = State::Disputed;
        a.undecided = false;
        v->stateChanged = true;
    }
    // Given a new address automatically: a new address heard is it once the old one has missed
    // an announcement; until then nothing is sent (another host may name it while it is there).
    const bool followNew = a.restarting && a.readdressed && a.expected == 0 && !itsOwn &&
                           !(twoHosts(a.state) && a.other != 0) && !wasOtherHost(a, ip, nowMs);
    if (followNew) {
        if (within(nowMs, a.markedHeardMs, followAfterMs(a.periodMs))) {
            setOther(devId, a, ip);
            a.otherHeardMs = nowMs;
            a.undecided = false;
            if (a.state != State::Questioned) {
                a.state = State::Questioned;
                v->stateChanged = true;
            }
            return;
        }
        if (a.state != State::Heard)
            v->stateChanged = true;
        a.state = State::Heard;
        setOther(devId, a, 0);
    }
    if (a.restarting && !followNew && !itsOwn && !(twoHosts(a.state) && a.other != 0) &&
        (a.expected != 0 || within(nowMs, a.markedHeardMs, silentAfterMs(a.periodMs)))) {
        // Our change is under way: a host that names it elsewhere while it still announced, or
        // elsewhere than where we asked it to go, is another host, as in a dispute.
        setOther(devId, a, ip);
        a.otherHeardMs = nowMs;
        a.state = State::Disputed;
        a.undecided = false;
        v->stateChanged = true;
    }
    const uint32_t other = a.other;
    const int32_t otherHeardMs = a.otherHeardMs;
    // Heard at its old address again after a new one named it: two hosts name it.
    const bool backFromNew = itsOwn && a.state == State::Questioned && a.readdressed && other != 0;
    const bool disputed = (twoHosts(a.state) && other != 0) || backFromNew;
    if (disputed && ip == other) {
        // The other host: the device is still away (restarting, switched off) until it has been
        // silent long enough to be gone.
        a.otherHeardMs = nowMs;
        if (within(nowMs, a.heardMs, kGoneMs))
            return;
        a.remembered = false;
        takeAddress(devId, a, ip, nowMs, v);
        v->stateChanged = true;
        return;
    }
    const bool otherHeard = disputed && within(nowMs, otherHeardMs, kSilentMs);
    a.remembered = false;
    a.ownSilent = false;
    takeAddress(devId, a, ip, nowMs, v);
    if (itsOwn || !otherHeard)
        a.before = 0;
    if (otherHeard) {
        // Back where it was, or where we asked it to go, it is itself; at a new address while the
        // other host still announces, neither can be told for it.
        setOther(devId, a, other);
        a.otherHeardMs = otherHeardMs;
        a.state = itsOwn ? State::Disputed : State::Unclear;
        v->stateChanged = true;
    }
}

void DeviceAccounts::remember(const QString &devId, Account &a)
{
    if (a.remembered)
        return;
    if (a.ip != 0 && m_holders.value(a.ip) == devId)
        m_holders.remove(a.ip);
    if (a.before == 0 || !within(m_nowMs, a.beforeLeftMs, kGoneMs)) {
        a.before = a.ip;
        a.beforeLeftMs = m_nowMs;
    }
    a.ip = 0;
    a.ownSilent = false;
    a.remembered = true;
    a.rememberedAs = ++m_rememberedCount;
    m_remembered.enqueue({devId, a.rememberedAs});
    while (m_remembered.size() > kMaxRemembered) {
        const QPair<QString, quint64> oldest = m_remembered.dequeue();
        auto it = m_accounts.find(oldest.first);
        if (it == m_accounts.end() || !it->remembered || it->rememberedAs != oldest.second)
            continue;
        setOther(oldest.first, *it, 0);
        m_accounts.erase(it);
    }
}

DeviceAccounts::Verdict DeviceAccounts::heard(const QString &devId, uint32_t ip, int32_t nowMs)
{
    DeviceAccounts &s = self();
    QMutexLocker locker(&s.m_mutex);
    Verdict v;
    if (ip == 0 || devId.isEmpty())
        return v;

    s.m_nowMs = nowMs;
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
        if (twoHosts(it->state) && it->other == ip) {
            it->formerOther = ip;
            it->formerOtherMs = nowMs;
        }
        s.setOther(q, *it, 0);
        it->ownSilent = false;
        it->undecided = false;
        it->userChose = false;
        if (it->state != State::Heard) {
            it->state = State::Heard;
            if (!it->remembered)
                v.others.append({q, it->ip, it->ip});
        }
    }

    if (!s.m_heardAny) {
        s.m_heardAny = true;
        s.m_firstHeardMs = nowMs;
    }
    auto it = s.m_accounts.find(devId);
    if (it == s.m_accounts.end()) {
        it = s.m_accounts.insert(devId, Account());
        it->lastFrom = ip;
        s.takeAddress(devId, *it, ip, nowMs, &v);
        return v;
    }
    Account &a = *it;
    a.lastFrom = ip;
    // The address it left is no longer its a while after it left (it may have moved for good).
    if (a.before != 0 && !within(nowMs, a.beforeLeftMs, kGoneMs))
        a.before = 0;
    if (a.restarting && !within(nowMs, a.markedHeardMs, kGoneMs))
        s.endMark(a);
    bool changeDone = false;
    if (a.restarting && ip == a.markedAt) {
        // Back where it was (or where we asked it to go) after a silence: our change is done.
        // Heard on without one, it is not.
        changeDone = !within(nowMs, a.markedHeardMs, silentAfterMs(a.periodMs));
        a.markedHeardMs = nowMs;
    }
    s.hear(devId, a, ip, nowMs, &v);
    if (changeDone) {
        if (a.readdressed && a.expected != 0 && a.expected != ip && ip == a.markedFrom) {
            v.notTaken = a.expected;
            a.expected = 0;
        }
        s.endMark(a);
        if (a.expected == ip)
            a.expected = 0;
    }
    return v;
}

void DeviceAccounts::hear(const QString &devId, Account &a, uint32_t ip, int32_t nowMs, Verdict *out)
{
    DeviceAccounts &s = *this;
    Verdict &v = *out;
    if (!twoHosts(a.state))
        a.chosen = 0;
    if (a.ip == ip) {
        const int32_t gap = since(nowMs, a.heardMs);
        if (gap >= kShortestPeriodMs && gap <= kLongestPeriodMs)
            a.periodMs = gap;
        a.heardMs = nowMs;
        a.ownSilent = false;
        v.atOwn = true;
        // Heard on where we asked it to go, with no restart of ours under way: it has moved.
        if (a.expected == ip && !a.restarting)
            a.expected = 0;
        if (a.state == State::Questioned) {
            // Heard at both: another host names it. Requests stay here, unless nothing tells
            // which of the two is the device.
            a.state = a.undecided ? State::Unclear : State::Disputed;
            v.stateChanged = true;
        } else if (a.state == State::Unclear && a.chosen == ip) {
            // The user chose this one.
            a.state = State::Disputed;
            a.undecided = false;
            a.chosen = 0;
            a.userChose = true;
            v.stateChanged = true;
        } else if (twoHosts(a.state) && !within(nowMs, a.otherHeardMs, kSilentMs)) {
            a.state = State::Heard;
            a.undecided = false;
            a.userChose = false;
            s.setOther(devId, a, 0);
            v.stateChanged = true;
        }
        if (a.chosen == ip)
            a.chosen = 0;
        return;
    }
    if (a.ip == 0) {
        s.holdingNone(devId, a, ip, nowMs, &v);
        return;
    }

    const uint32_t own = a.ip;
    if (twoHosts(a.state) && a.chosen == ip && ip == a.other) {
        // The user chose the other host: the device is there, the one it held is the other now.
        const int32_t heldHeardMs = a.heardMs;
        s.m_holders.remove(own);
        a.before = 0;
        a.chosen = 0;
        a.ownSilent = false;
        s.takeAddress(devId, a, ip, nowMs, &v);
        v.left = own;
        s.setOther(devId, a, own);
        a.otherHeardMs = heldHeardMs;
        a.state = State::Disputed;
        a.userChose = true;
        v.stateChanged = true;
        return;
    }
    if (ip == a.before || (a.restarting && ip == a.markedAt)) {
        // Back where it was before another host took its record: it takes it back, and while
        // that host still names it the two are in dispute (held at a new address, the host it
        // was in dispute with stays the other).
        const bool keepOther = twoHosts(a.state) && a.other != 0;
        const uint32_t otherHost = keepOther ? a.other : own;
        const int32_t heardThere = keepOther ? a.otherHeardMs : a.heardMs;
        const bool otherStillHeard = within(nowMs, heardThere, kSilentMs);
        s.m_holders.remove(own);
        a.before = 0;
        a.ownSilent = false;
        s.takeAddress(devId, a, ip, nowMs, &v);
        v.left = own;
        if (otherStillHeard) {
            s.setOther(devId, a, otherHost);
            a.otherHeardMs = heardThere;
            a.state = State::Disputed;
            v.stateChanged = true;
        }
        return;
    }

    if (twoHosts(a.state)) {
        const bool asked = a.expected != 0 && ip == a.expected;
        if (ip == a.other) {
            // The other host: requests stay with the device's own address, and wait while that is
            // silent (it restarts); silent long, it is gone and the other host takes its record.
            a.otherHeardMs = nowMs;
            // Nothing told the two apart: the one heard alone a while is the device.
            const bool heldSilent = a.undecided && !within(nowMs, a.heardMs, kSilentMs);
            // Heard at both only a few seconds before its own fell silent: it moved there, unless
            // our restart (it comes back where it was) or a fixed address of ours is under way,
            // the user chose, or this host was the other of an earlier dispute.
            const bool movedHere =
                a.state == State::Disputed && !a.userChose && !a.undecided && a.expected == 0 &&
                !(a.restarting && !a.readdressed) && a.otherSinceAt == ip &&
                since(a.heardMs, a.otherSinceMs) <= kMoveOverlapMs &&
                !within(nowMs, a.heardMs, moveAfterMs(a.periodMs, false)) && !wasOtherHost(a, ip, nowMs);
            if (!heldSilent && !movedHere && within(nowMs, a.heardMs, kGoneMs)) {
                if (!within(nowMs, a.heardMs, silentAfterMs(a.periodMs)))
                    a.ownSilent = true;
                return;
            }
        } else if (!asked && within(nowMs, a.heardMs, moveAfterMs(a.periodMs, false))) {
            // A third address while its own still announces: yet another host.
            return;
        }
        // Gone to the other host, or moved (asked or not) while the other host names it.
        const uint32_t other = a.other;
        const int32_t otherHeardMs = a.otherHeardMs;
        const bool toOther = ip == other;
        s.m_holders.remove(own);
        if (a.before == 0 && !asked && !a.undecided) {
            a.before = own;
            a.beforeLeftMs = nowMs;
        }
        a.ownSilent = false;
        s.takeAddress(devId, a, ip, nowMs, &v);
        v.left = own;
        v.stateChanged = true;
        if (asked)
            a.before = 0;
        if (!toOther && within(nowMs, otherHeardMs, kSilentMs)) {
            s.setOther(devId, a, other);
            a.otherHeardMs = otherHeardMs;
            a.state = asked ? State::Disputed : State::Unclear;
        }
        return;
    }

    if (thirdHost(a, ip, nowMs))
        return;
    s.setOther(devId, a, ip);
    a.otherHeardMs = nowMs;
    const bool asked = ip == a.expected;
    if (!asked && wasOtherHost(a, ip, nowMs)) {
        // The host it was in dispute with, heard again: the dispute again, requests stay here.
        a.state = State::Disputed;
        a.undecided = false;
        v.stateChanged = true;
        return;
    }
    if (!asked && a.restarting && a.readdressed && a.expected != 0 && ip == a.markedFrom) {
        // Given a fixed address, back where it was before (the address was not kept): where it
        // is heard is where it is, once the address it took has missed an announcement.
        if (since(nowMs, a.heardMs) > followAfterMs(a.periodMs)) {
            s.m_holders.remove(own);
            a.before = 0;
            v.notTaken = a.expected;
            a.expected = 0;
            s.endMark(a);
            s.takeAddress(devId, a, ip, nowMs, &v);
            v.left = own;
            v.stateChanged = true;
            return;
        }
        if (a.state != State::Questioned) {
            a.state = State::Questioned;
            v.stateChanged = true;
        }
        a.undecided = false;
        return;
    }
    if (!asked && a.restarting && a.readdressed && a.expected == 0) {
        // Given a new address automatically, it may take it without a restart: heard at a new
        // address once its own has missed an announcement, it is there; heard at both, two
        // hosts name it (its own address again: the dispute, above).
        if (since(nowMs, a.heardMs) > followAfterMs(a.periodMs)) {
            s.m_holders.remove(own);
            a.before = own;
            a.beforeLeftMs = nowMs;
            s.takeAddress(devId, a, ip, nowMs, &v);
            v.left = own;
            v.stateChanged = true;
            return;
        }
        if (a.state != State::Questioned) {
            a.state = State::Questioned;
            v.stateChanged = true;
        }
        a.undecided = false;
        return;
    }
    if (!asked && a.restarting) {
        const bool heldHeard = within(nowMs, a.heardMs, silentAfterMs(a.periodMs));
        if (a.ip != a.markedAt && heldHeard) {
            // Back at a new address and heard at another: it may be moving on by itself (a
            // link-local address, then its lease) and is followed once the first falls silent;
            // heard at both, neither can be told.
            if (a.state != State::Questioned) {
                a.state = State::Questioned;
                v.stateChanged = true;
            }
            a.undecided = true;
            return;
        }
        if (heldHeard || a.expected != 0) {
            // Named elsewhere while it still announces, or away from where we asked it to go.
            a.state = State::Disputed;
            a.undecided = false;
            a.ownSilent = !heldHeard;
            v.stateChanged = true;
            return;
        }
        // Silent where it was and named nowhere else: the device back at a new address.
        s.m_holders.remove(own);
        a.before = 0;
        s.takeAddress(devId, a, ip, nowMs, &v);
        v.left = own;
        return;
    }
    if (asked || since(nowMs, a.heardMs) > moveAfterMs(a.periodMs, a.state == State::Disputed)) {
        // Its own address has fallen silent: it moved (or restarted while another host names
        // it; heard at its own address again, it takes it back).
        s.m_holders.remove(own);
        a.before = asked ? 0 : own;
        a.beforeLeftMs = nowMs;
        if (!asked)
            a.expected = 0;
        s.takeAddress(devId, a, ip, nowMs, &v);
        v.left = own;
        return;
    }
    if (a.state == State::Heard) {
        a.state = State::Questioned;
        // Heard since the program started listening, the first host may have shared the id with
        // the second all along (heard within a period of it), or the device may have been switched
        // on beside a host already naming it: being heard first tells nothing unless that host
        // has answered us.
        a.undecided = within(a.sinceMs, s.m_firstHeardMs, kSilentMs) &&
                      (a.periodMs <= 0 || since(nowMs, a.sinceMs) <= a.periodMs + kJitterMs ||
                       a.answeredAt != a.ip);
        v.stateChanged = true;
    }
}

void DeviceAccounts::expectMove(const QString &devId, uint32_t ip)
{
    DeviceAccounts &s = self();
    QMutexLocker locker(&s.m_mutex);
    auto it = s.m_accounts.find(devId);
    if (it != s.m_accounts.end() && it->ip != ip) {
        it->expected = ip;
        it->askedFrom = it->ip;
    }
}

void DeviceAccounts::restarting(const QString &devId)
{
    DeviceAccounts &s = self();
    QMutexLocker locker(&s.m_mutex);
    auto it = s.m_accounts.find(devId);
    if (it == s.m_accounts.end())
        return;
    Account &a = *it;
    a.restarting = true;
    // Where it is now is where it comes back: an address it left before is not its any more.
    if (a.ip != 0) {
        a.markedAt = a.ip;
        if (a.state == State::Heard)
            a.before = 0;
    } else {
        a.markedAt = a.before;
    }
    // Heard where we asked it to go before its answer came, it was elsewhere before that.
    a.markedFrom = a.expected != 0 && a.askedFrom != 0 ? a.askedFrom : a.markedAt;
    a.markedHeardMs = a.heardMs;
}

void DeviceAccounts::readdressed(const QString &devId)
{
    restarting(devId);
    DeviceAccounts &s = self();
    QMutexLocker locker(&s.m_mutex);
    auto it = s.m_accounts.find(devId);
    if (it != s.m_accounts.end())
        it->readdressed = true;
}

void DeviceAccounts::moveRefused(const QString &devId)
{
    DeviceAccounts &s = self();
    QMutexLocker locker(&s.m_mutex);
    auto it = s.m_accounts.find(devId);
    if (it != s.m_accounts.end())
        it->expected = 0;
}

bool DeviceAccounts::choose(const QString &devId, uint32_t ip)
{
    DeviceAccounts &s = self();
    QMutexLocker locker(&s.m_mutex);
    auto it = s.m_accounts.find(devId);
    if (it == s.m_accounts.end() || it->remembered || ip == 0 || (ip != it->ip && ip != it->other))
        return false;
    const bool again = it->state == State::Disputed && it->userChose;
    if (it->state != State::Unclear && !again)
        return false;
    it->chosen = again && ip == it->ip ? 0 : ip;
    return true;
}

bool DeviceAccounts::chosenByUser(const QString &devId)
{
    DeviceAccounts &s = self();
    QMutexLocker locker(&s.m_mutex);
    const auto it = s.m_accounts.constFind(devId);
    return it != s.m_accounts.constEnd() && !it->remembered && it->state == State::Disputed && it->userChose &&
           it->other != 0;
}

void DeviceAccounts::answered(const QString &devId, uint32_t ip)
{
    DeviceAccounts &s = self();
    QMutexLocker locker(&s.m_mutex);
    auto it = s.m_accounts.find(devId);
    if (it != s.m_accounts.end() && !it->remembered && ip != 0 && it->ip == ip)
        it->answeredAt = ip;
}

void DeviceAccounts::forget(const QString &devId)
{
    DeviceAccounts &s = self();
    QMutexLocker locker(&s.m_mutex);
    auto it = s.m_accounts.find(devId);
    if (it != s.m_accounts.end())
        s.remember(devId, *it);
}

void DeviceAccounts::clear()
{
    DeviceAccounts &s = self();
    QMutexLocker locker(&s.m_mutex);
    s.m_accounts.clear();
    s.m_holders.clear();
    s.m_questioners.clear();
    s.m_remembered.clear();
    s.m_heardAny = false;
}

void DeviceAccounts::backdate(const QString &devId, int32_t ms)
{
    DeviceAccounts &s = self();
    QMutexLocker locker(&s.m_mutex);
    auto it = s.m_accounts.find(devId);
    if (it != s.m_accounts.end())
        it->heardMs = int32_t(uint32_t(it->heardMs) - uint32_t(ms));
}

void DeviceAccounts::establish(const QString &devId, int32_t periodMs)
{
    DeviceAccounts &s = self();
    QMutexLocker locker(&s.m_mutex);
    auto it = s.m_accounts.find(devId);
    if (it == s.m_accounts.end() || it->ip == 0 || periodMs <= 0)
        return;
    it->periodMs = periodMs;
    it->sinceAt = it->ip;
    it->sinceMs = int32_t(uint32_t(it->heardMs) - uint32_t(periodMs) * 3u);
}

uint32_t DeviceAccounts::sendAddress(const QString &devId)
{
    DeviceAccounts &s = self();
    QMutexLocker locker(&s.m_mutex);
    const auto it = s.m_accounts.constFind(devId);
    if (it == s.m_accounts.constEnd() || !it->sendable())
        return 0;
    return it->ip;
}

bool DeviceAccounts::lookUp(const QString &devId, uint32_t *sendTo)
{
    DeviceAccounts &s = self();
    QMutexLocker locker(&s.m_mutex);
    const auto it = s.m_accounts.constFind(devId);
    if (it == s.m_accounts.constEnd() || it->remembered)
        return false;
    *sendTo = it->sendable() ? it->ip : 0;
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

uint32_t DeviceAccounts::lastHeardAt(const QString &devId)
{
    DeviceAccounts &s = self();
    QMutexLocker locker(&s.m_mutex);
    return s.m_accounts.value(devId).lastFrom;
}

int32_t DeviceAccounts::heardBesideOtherMs(const QString &devId)
{
    DeviceAccounts &s = self();
    QMutexLocker locker(&s.m_mutex);
    const auto it = s.m_accounts.constFind(devId);
    if (it == s.m_accounts.constEnd() || !twoHosts(it->state) || it->other == 0 || it->otherSinceAt != it->other)
        return 0;
    return std::max<int32_t>(0, since(it->heardMs, it->otherSinceMs));
}

QString DeviceAccounts::holderOf(uint32_t ip)
{
    DeviceAccounts &s = self();
    QMutexLocker locker(&s.m_mutex);
    return s.m_holders.value(ip);
}
