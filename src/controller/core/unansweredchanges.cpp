/*
 * Keeps the changes waiting for an answer in one queue per address, all under one lock. noteSent()
 * filters what was sent and passes changes to expect(); heard() moves an address's silence limit,
 * and answered(), unnote() and withdraw() end waits early. takeDue() collects what has waited too
 * long and moves it to a second list, where answered() can still recognise a late reply. The
 * caller has to call takeDue() again: nothing here runs on a timer.
 */
#include "unansweredchanges.h"

#include "core/destinationpacing.h"
#include "core/devicesend.h"
#include "core/sendnotices.h"

#include <QDeadlineTimer>
#include <QHash>
#include <QMutex>
#include <QMutexLocker>

#include <algorithm>
#include <atomic>
#include <deque>

namespace {

struct Address
{
    std::deque<UnansweredChanges::Change> changes; // oldest first
    int64_t heardMs = 0; // last heard since its oldest change left
};

QMutex s_lock;
QHash<uint32_t, Address> s_addresses;
// Total of the changes in all queues, changed only under the lock. It is atomic so that heard()
// can look at it without locking.
std::atomic<int> s_count{0};
QList<UnansweredChanges::Change> s_givenUp; // past the bounds, told at the next look
// Appended in the order of telling, so the front is the first to expire.
std::deque<UnansweredChanges::Change> s_told; // told as not answered, oldest first; sentMs: when told
std::atomic<int64_t> s_lostMs{UnansweredChanges::kLostMs};

bool isDspTag(const QString &tag)
{
    return tag == QLatin1String("dspUiTag") || tag == QLatin1String("superMatrixUiTag");
}

// Devices echo the tag, leave it out at times, and mix the two DSP tags.
bool sameTag(const QString &a, const QString &b)
{
    return a == b || a.isEmpty() || b.isEmpty() || (isDspTag(a) && isDspTag(b));
}

// The earlier of two limits, the first of which moves with each datagram heard. With the default
// limits, a change sent at 1000 and its device last heard at 4000 is due at 9000. Last heard at
// 28000 it is due at 31000, since 33000 would pass the loss limit.
int64_t dueAt(const UnansweredChanges::Change &c, int64_t heardMs)
{
    return std::min(std::max(c.sentMs, heardMs) + UnansweredChanges::kSilentMs, c.sentMs + s_lostMs.load());
}

// Takes the change by value: overwriting sentMs with the time of telling leaves the caller's copy
// with its real send time.
void noteTold(UnansweredChanges::Change c, int64_t nowMs)
{
    while (!s_told.empty() &&
           (int(s_told.size()) >= UnansweredChanges::kMaxTold || s_told.front().sentMs + UnansweredChanges::kKeepToldMs < nowMs))
        s_told.pop_front();
    c.sentMs = nowMs;
    s_told.push_back(c);
}

} // namespace

// Milliseconds of a monotonic clock, not the time of day. Times passed in by callers must come
// from the same clock to be comparable.
int64_t UnansweredChanges::nowMs()
{
    return QDeadlineTimer::current().deadline();
}

bool UnansweredChanges::noteSent(const QByteArray &datagram, uint32_t ip, const QString &ops, const QString &uiTag,
                                 int64_t nowMs)
{
    const DeviceSend::Sending *s = DeviceSend::sending();
    // Only a change made on a page for a device: reads and the program's own are never told.
    if (!s || s->target.isEmpty() || !s->page || OwnSends::active() || ip == 0 || ops.isEmpty())
        return false;
    // The serial bridge answers in plain text; an address change answers from the new address; a
    // restart may go silent at once, answered or not.
    if (ops == QLatin1String("setIp") || ops == QLatin1String("reboot") ||
        DestinationPacing::isRead(datagram.constData(), datagram.size()))
        return false;
    expect(Change{s->target.devId, ops, uiTag, s->page, ip, nowMs < 0 ? UnansweredChanges::nowMs() : nowMs});
    return true;
}

void UnansweredChanges::expect(const Change &change)
{
    QMutexLocker locker(&s_lock);
    Address &a = s_addresses[change.ip];
    // A queue that was empty has no usable heard time, so silence is counted from this change's
    // departure.
    if (a.changes.empty())
        a.heardMs = change.sentMs;
    a.changes.push_back(change);
    s_count.fetch_add(1);
    // Past a bound the oldest give way: told now, as they would have been.
    if (int(a.changes.size()) > kMaxPerAddress || s_count.load() > kMaxTotal) {
        // Kept for the next takeDue(), because expect() runs on the sending side and has no way to
        // return it.
        if (s_givenUp.size() < kMaxTotal)
            s_givenUp.append(a.changes.front());
        a.changes.pop_front();
        s_count.fetch_sub(1);
    }
}

void UnansweredChanges::heard(uint32_t ip, int64_t nowMs)
{
    // With nothing waiting there is no heard time to update, so the common case costs no lock.
    if (s_count.load(std::memory_order_relaxed) == 0)
        return;
    QMutexLocker locker(&s_lock);
    // find() and not operator[], so that addresses without waiting changes get no entry.
    const auto it = s_addresses.find(ip);
    if (it != s_addresses.end())
        it->heardMs = nowMs < 0 ? UnansweredChanges::nowMs() : nowMs;
}

// False covers both an answer in time and one that matches nothing; true means only a late answer
// still within the keeping time. Waiting changes are tried before told ones, so a repeated change
// is not mistaken for a late one.
bool UnansweredChanges::answered(uint32_t ip, const QString &ops, const QString &uiTag, Change *late, int64_t nowMs)
{
    const auto matches = [&](const Change &w) { return w.ip == ip && w.ops == ops && sameTag(w.uiTag, uiTag); };
    QMutexLocker locker(&s_lock);
    const auto it = s_count.load() == 0 ? s_addresses.end() : s_addresses.find(ip);
    if (it != s_addresses.end()) {
        std::deque<Change> &changes = it->changes;
        const auto c = std::find_if(changes.begin(), changes.end(), matches);
        if (c != changes.end()) {
            changes.erase(c);
            s_count.fetch_sub(1);
            if (changes.empty())
                s_addresses.erase(it);
            return false;
        }
    }
    // A change told as not answered, answered after all: its page hears of it.
    const auto t = std::find_if(s_told.begin(), s_told.end(), matches);
    if (t == s_told.end())
        return false;
    if (nowMs < 0)
        nowMs = UnansweredChanges::nowMs();
    // With the time of telling at 1000, an answer counts as late up to 601000. After that the
    // entry is still erased below, but false is returned.
    const bool fresh = t->sentMs + kKeepToldMs >= nowMs;
    if (fresh && late)
        *late = *t;
    s_told.erase(t);
    return fresh;
}

// Searches from the newest end, since an older change with the same ops and tag may really have
// left. Tags must be equal here, without the leeway given to answers.
void UnansweredChanges::unnote(uint32_t ip, const QString &ops, const QString &uiTag)
{
    QMutexLocker locker(&s_lock);
    const auto it = s_addresses.find(ip);
    if (it == s_addresses.end())
        return;
    std::deque<Change> &changes = it->changes;
    const auto c = std::find_if(changes.rbegin(), changes.rend(),
                                [&](const Change &w) { return w.ops == ops && w.uiTag == uiTag; });
    if (c == changes.rend())
        return;
    // base() of a reverse iterator points one element past it, so the next one's base is the
    // element found.
    changes.erase(std::next(c).base());
    s_count.fetch_sub(1);
    if (changes.empty())
        s_addresses.erase(it);
}

void UnansweredChanges::withdraw(const QString &devId, const QObject *page)
{
    QMutexLocker locker(&s_lock);
    for (auto it = s_addresses.begin(); it != s_addresses.end();) {
        std::deque<Change> &changes = it->changes;
        const auto end = std::remove_if(changes.begin(), changes.end(), [&](const Change &c) {
            // A change whose page has been destroyed goes too, whichever page is asking.
            return c.devId == devId && (!c.page || c.page.data() == page);
        });
        s_count.fetch_sub(int(std::distance(end, changes.end())));
        changes.erase(end, changes.end());
        it = changes.empty() ? s_addresses.erase(it) : std::next(it);
    }
}

// Changes pushed out by the bounds come first, whatever their age, then those whose time is up.
// Each is recorded as told under the same lock, so no answer can slip in between the two lists.
QList<UnansweredChanges::Change> UnansweredChanges::takeDue(int64_t nowMs, int64_t *earliestMs)
{
    if (nowMs < 0)
        nowMs = UnansweredChanges::nowMs();
    QList<Change> due;
    int64_t earliest = -1;
    QMutexLocker locker(&s_lock);
    due.swap(s_givenUp);
    for (const Change &c : qAsConst(due))
        noteTold(c, nowMs);
    for (auto it = s_addresses.begin(); it != s_addresses.end();) {
        std::deque<Change> &changes = it->changes;
        for (auto c = changes.begin(); c != changes.end();) {
            const int64_t at = dueAt(*c, it->heardMs);
            if (at <= nowMs) {
                due.append(*c);
                noteTold(*c, nowMs);
                c = changes.erase(c);
                s_count.fetch_sub(1);
                continue;
            }
            // Only a lower bound: a datagram heard later can move the silence limit back, and a
            // look at this time may then find nothing due.
            earliest = earliest < 0 ? at : std::min(earliest, at);
            ++c;
        }
        it = changes.empty() ? s_addresses.erase(it) : std::next(it);
    }
    if (earliestMs)
        *earliestMs = earliest;
    return due;
}

int UnansweredChanges::count()
{
    QMutexLocker locker(&s_lock);
    // Includes the changes pushed out by the bounds but not yet collected, which s_count no longer
    // covers.
    return s_count.load() + s_givenUp.size();
}

int64_t UnansweredChanges::lostMs()
{
    return s_lostMs.load();
}

void UnansweredChanges::setLostMs(int64_t ms)
{
    // Zero or a negative value restores the default.
    s_lostMs.store(ms > 0 ? ms : kLostMs);
}

void UnansweredChanges::clear()
{
    QMutexLocker locker(&s_lock);
    s_addresses.clear();
    s_givenUp.clear();
    s_told.clear();
    s_count.store(0);
}
