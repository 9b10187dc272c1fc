/*
 * Decides, for each kind of request, whether an incoming answer belongs to the newest request, to
 * an older one it replaced, or to neither. sent opens or renews a wait, and take returns a value
 * only when the answer settles it. If an answer cannot be placed, readWanted reports once that the
 * device should be read, and takeReading accepts the result while the wait goes on. m_byAge and
 * m_replacedByAge index the waits by one rising counter so that the oldest give way first, and
 * they must change in step with m_waits.
 */
#include "newestrequests.h"

// At least one wait is needed for sent to work; a cap of 0 replaced values is allowed and means
// older values are not remembered.
NewestRequests::NewestRequests(int maxWaits, int maxReplaced)
    : m_maxWaits(maxWaits < 1 ? 1 : maxWaits)
    , m_maxReplaced(maxReplaced < 0 ? 0 : maxReplaced)
{}

void NewestRequests::sent(const QString &kind, const std::optional<QString> &value)
{
    if (kind.isEmpty())
        return;
    auto it = m_waits.find(kind);
    if (it != m_waits.end()) {
        // The old order number has to go before a new one is given, or m_byAge would keep a
        // second, older entry for this kind and evict it too early.
        m_byAge.remove(it->order);
        it->afterOlder = true;
        if (it->value && m_maxReplaced > 0) {
            // Stored trimmed because take looks replies up trimmed. The same value sent repeatedly
            // gathers several sequence numbers, oldest first.
            const QString old = it->value->trimmed();
            const quint64 seq = m_next++;
            it->replaced[old].append(seq);
            m_replacedByAge.insert(seq, Replaced{kind, old});
        }
    } else {
        while (m_waits.size() >= m_maxWaits && !m_byAge.isEmpty())
            erase(m_waits.find(m_byAge.first()));
        it = m_waits.insert(kind, Wait());
        // Answers to forgotten requests may still come.
        it->owed = m_overflowedOwed.take(kind);
        // Answers carried over from an earlier wait have no known values, so this wait starts out
        // unable to place a differing answer.
        it->overflowed = it->owed > 0;
    }
    ++it->owed;
    m_readsAfter.remove(kind);
    // A read asked for an older request tells of the time before this one.
    it->readDue = it->readAsked = it->readOutstanding = false;
    it->value = value;
    it->order = m_next++;
    m_byAge.insert(it->order, kind);
    while (m_replacedByAge.size() > m_maxReplaced)
        dropOldestReplaced();
}

// The checks run from the surest to the least sure: answers owed to stale requests, no wait at
// all, an older request's value, a repeat, and only then the newest request. An empty result means
// that the caller has nothing to apply.
std::optional<QString> NewestRequests::take(const QString &kind, const std::optional<QString> &replyValue,
                                            Placed *placed)
{
    if (placed)
        *placed = Placed();
    const auto stale = m_staleOwed.find(kind);
    // Stale answers are swallowed by count, whatever their value, even if a new request of the
    // kind has been sent since.
    if (stale != m_staleOwed.end()) {
        if (--*stale <= 0)
            m_staleOwed.erase(stale);
        return std::nullopt;
    }
    const auto it = m_waits.find(kind);
    if (it == m_waits.end()) {
        const auto owed = m_overflowedOwed.find(kind);
        if (owed != m_overflowedOwed.end() && --*owed <= 0)
            m_overflowedOwed.erase(owed);
        return std::nullopt;
    }
    // An older request's value is that request's answer; any other value is the device's own
    // reading of the newest (it may trim a name, say), or the repeat of an answer taken already.
    const bool differs = replyValue && it->value && replyValue->trimmed() != it->value->trimmed();
    if (differs) {
        const QString value = replyValue->trimmed();
        // After sending A, B and C, the answer A is found here: owed drops from 3 to 2 and the
        // wait for C stays open.
        const auto older = it->replaced.find(value);
        if (older != it->replaced.end()) {
            // That request is answered: one of its kind fewer outstanding.
            if (it->owed > 0)
                --it->owed;
            // The number must leave both structures, otherwise dropOldestReplaced would later act
            // on a request already answered.
            m_replacedByAge.remove(older->first());
            older->removeFirst();
            if (older->isEmpty())
                it->replaced.erase(older);
            noteTaken(kind, value);
            return std::nullopt;
        }
        if (tellsRepeats(kind) && m_taken.value(kind).values.contains(value))
            return std::nullopt;
    }
    // Other requests of the kind still owed an answer: this one may be theirs.
    const bool othersOwed = it->owed > 1;
    if (it->owed > 0)
        --it->owed;
    if (differs) {
        // Past the caps it may answer a forgotten request, or repeat one: only the device can tell.
        if (it->overflowed || (tellsRepeats(kind) && m_taken.value(kind).forgotten)) {
            // One read per newest request is enough; further answers that cannot be placed do not
            // ask again. The wait stays open in either case.
            if (!it->readAsked)
                it->readDue = true;
            return std::nullopt;
        }
    }
    if (placed) {
        placed->afterOlder = it->afterOlder;
        // After sending A, B and A, the answer A may be the first or the third request's, so it is
        // taken but marked uncertain.
        const bool sameAsOlder = it->value && it->replaced.contains(it->value->trimmed());
        placed->uncertain = othersOwed && (!replyValue || differs || sameAsOlder);
    }
    // The device's wording wins over the value sent, since it may have changed it. The copy is
    // made before endWait removes the entry.
    const QString given = replyValue ? *replyValue : it->value.value_or(QString());
    if (replyValue && it->value && !differs)
        noteTaken(kind, it->value->trimmed());
    endWait(it);
    return given;
}

bool NewestRequests::readWanted(const QString &kind)
{
    const auto it = m_waits.find(kind);
    if (it == m_waits.end() || !it->readDue)
        return false;
    // Turning the flag off makes this a one-time signal, so a caller that gets true has to send
    // the read; takeReading accepts a reading for this wait only afterwards.
    it->readDue = false;
    it->readAsked = true;
    it->readOutstanding = true;
    return true;
}

void NewestRequests::readAfterAnswer(const QString &kind)
{
    // While a wait is open its own answer decides, so no reading is noted.
    if (m_waits.contains(kind))
        return;
    if (!m_readsAfter.contains(kind) && m_readsAfter.size() >= m_maxWaits)
        m_readsAfter.erase(m_readsAfter.begin());
    m_readsAfter.insert(kind, true);
}

std::optional<QString> NewestRequests::takeReading(const QString &kind, const QString &deviceValue)
{
    // remove() uses the note up, so one call to readAfterAnswer lets one reading through.
    if (m_readsAfter.remove(kind) > 0 && !m_waits.contains(kind))
        return deviceValue;
    const auto it = m_waits.find(kind);
    if (it == m_waits.end() || !it->readOutstanding)
        return std::nullopt;
    // The device may answer the read before the renames still queued ahead of it: the reading is
    // its value now, and the newest request's own answer, whenever it comes, decides.
    it->readOutstanding = false;
    return deviceValue;
}

bool NewestRequests::isWaiting(const QString &kind) const
{
    return m_waits.contains(kind);
}

std::optional<QString> NewestRequests::waitingValue(const QString &kind) const
{
    const auto it = m_waits.constFind(kind);
    if (it == m_waits.constEnd())
        return std::nullopt;
    return it->value;
}

namespace {

template<typename Map> void eraseKeysStartingWith(Map &map, const QString &prefix)
{
    for (auto it = map.begin(); it != map.end();) {
        if (it.key().startsWith(prefix))
            it = map.erase(it);
        else
            ++it;
    }
}

} // namespace

void NewestRequests::makeStale(const QString &kind)
{
    const auto it = m_waits.find(kind);
    if (it == m_waits.end())
        return;
    // Saved before erase() destroys the entry. With 2 answers owed, take drops the next two of
    // this kind; calling this again for a later wait adds to that count.
    const qint64 owed = it->owed;
    erase(it);
    if (owed <= 0)
        return;
    if (!m_staleOwed.contains(kind) && m_staleOwed.size() >= m_maxWaits)
        m_staleOwed.erase(m_staleOwed.begin());
    m_staleOwed[kind] += owed;
}

void NewestRequests::forget(const QString &prefix)
{
    for (auto it = m_waits.begin(); it != m_waits.end();) {
        // Waits go through erase() so that both age indexes lose their entries too; the maps below
        // have no index and can be cut directly.
        if (it.key().startsWith(prefix))
            it = erase(it);
        else
            ++it;
    }
    eraseKeysStartingWith(m_overflowedOwed, prefix);
    eraseKeysStartingWith(m_staleOwed, prefix);
    eraseKeysStartingWith(m_taken, prefix);
    eraseKeysStartingWith(m_readsAfter, prefix);
}

void NewestRequests::noteTaken(const QString &kind, const QString &value)
{
    if (!tellsRepeats(kind))
        return;
    auto it = m_taken.find(kind);
    if (it == m_taken.end()) {
        if (m_taken.size() >= m_maxWaits)
            m_taken.erase(m_taken.begin());
        it = m_taken.insert(kind, Taken());
    }
    // Removing before appending keeps each value once and moves a value taken again to the newest
    // end, so it is the last to be dropped.
    it->values.removeOne(value);
    it->values.append(value);
    while (it->values.size() > kTakenPerKind) {
        it->values.removeFirst();
        // Stays set while the kind is remembered: from then on a value missing from the list may
        // still be a repeat, and take asks for a reading instead of trusting it.
        it->forgotten = true;
    }
}

bool NewestRequests::isEmpty() const
{
    return m_waits.isEmpty() && m_overflowedOwed.isEmpty() && m_staleOwed.isEmpty() && m_taken.isEmpty() &&
           m_readsAfter.isEmpty();
}

void NewestRequests::clear()
{
    // m_next is left running, so order numbers stay unique across a clear.
    m_waits.clear();
    m_byAge.clear();
    m_replacedByAge.clear();
    m_overflowedOwed.clear();
    m_staleOwed.clear();
    m_taken.clear();
    m_readsAfter.clear();
}

void NewestRequests::endWait(QHash<QString, Wait>::iterator it)
{
    const QString kind = it.key();
    const qint64 owed = it->owed;
    const bool overflowed = it->overflowed;
    erase(it);
    // Only a wait that lost track of older values passes its debt on. If 2 answers are still owed,
    // the next sent of this kind starts from 2 and counts itself as the third.
    if (!overflowed || owed <= 0)
        return;
    // Bounded like the waits; a kind that gives way reads stray answers as before.
    if (m_overflowedOwed.size() >= m_maxWaits)
        m_overflowedOwed.erase(m_overflowedOwed.begin());
    m_overflowedOwed.insert(kind, owed);
}

QHash<QString, NewestRequests::Wait>::iterator NewestRequests::erase(QHash<QString, Wait>::iterator it)
{
    // Accepts end(), so the result of a find() can be passed in unchecked. The iterator returned
    // is the next entry, which lets forget erase while it walks.
    if (it == m_waits.end())
        return it;
    m_byAge.remove(it->order);
    for (const QList<quint64> &seqs : qAsConst(it->replaced)) {
        for (quint64 seq : seqs)
            m_replacedByAge.remove(seq);
    }
    return m_waits.erase(it);
}

void NewestRequests::dropOldestReplaced()
{
    // Needs a non-empty index; sent calls it only while the size is above the cap, which is at
    // least 0.
    const auto oldest = m_replacedByAge.begin();
    const auto wait = m_waits.find(oldest->kind);
    if (wait != m_waits.end()) {
        // From here on an answer with an unknown value may belong to the dropped request, so take
        // no longer credits it to the newest one.
        wait->overflowed = true;
        const auto older = wait->replaced.find(oldest->value);
        if (older != wait->replaced.end()) {
            // The oldest sequence number overall is the oldest of its value.
            older->removeFirst();
            if (older->isEmpty())
                wait->replaced.erase(older);
        }
    }
    m_replacedByAge.erase(oldest);
}
