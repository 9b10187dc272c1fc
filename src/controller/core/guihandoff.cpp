/*
 * Queues events under one mutex, keyed by a rising sequence number, so that the map's order is the
 * delivery order. post() merges or appends and applies the bound on replies; take(), takeNext()
 * and takeSome() empty the queue from the front. m_latest and m_states point into m_entries by
 * sequence number, so whatever removes an entry must keep them and the totals in step. Methods
 * ending in Locked expect the mutex to be held already. A taker that used hold() must act on the
 * count release() gives, since posts made meanwhile did not wake it.
 */
#include "guihandoff.h"

#include <QLoggingCategory>

#include <iterator>

namespace {

Q_LOGGING_CATEGORY(lcHandoff, "tl.handoff")

// The fields that tell one reading of a device from another of the same kind.
const QLatin1String kStateFields[] = {QLatin1String("ops"),  QLatin1String("devId"), QLatin1String("inOrOut"),
                                      QLatin1String("ch"),   QLatin1String("id"),    QLatin1String("idStart"),
                                      QLatin1String("name"), QLatin1String("uiTag")};
// Sizes the arrays handed to readFields(). "ops" must stay the first field: answersChange() and
// stateKeyOf() read it as values[0].
constexpr int kFieldCount = int(std::size(kStateFields));

// Counts UTF-16 units at two bytes each: a text of 100 units weighs 200 bytes.
qint64 bytesOf(const QString &text)
{
    return qint64(text.size()) * qint64(sizeof(QChar));
}

} // namespace

GuiHandoff::GuiHandoff(std::function<void()> wake)
    : m_wake(std::move(wake))
{}

// One pass over the text's top level, without building a JSON document: it runs for every
// reply on the receive thread.
bool GuiHandoff::readFields(const QString &reply, QStringRef *values)
{
    const QChar *d = reply.constData();
    const int n = reply.size();
    // The brace must be the very first character; a text with leading space is refused.
    if (n < 2 || d[0] != QLatin1Char('{'))
        return false;
    const auto isSpace = [&](int j) { return j < n && d[j].isSpace(); };
    // The index after the string that opens at j, -1 when it does not end.
    const auto skipString = [&](int j) {
        for (++j; j < n; ++j) {
            // A backslash takes the next character with it, so an escaped quote does not end the
            // string.
            if (d[j] == QLatin1Char('\\'))
                ++j;
            else if (d[j] == QLatin1Char('"'))
                return j + 1;
        }
        return -1;
    };
    // Gives the index after the value that starts at j, or -1 when a string or bracket is left
    // open.
    const auto skipValue = [&](int j) {
        if (j >= n)
            return -1;
        if (d[j] == QLatin1Char('"'))
            return skipString(j);
        if (d[j] == QLatin1Char('{') || d[j] == QLatin1Char('[')) {
            // One depth serves both bracket kinds, without checking that they pair. Strings are
            // skipped whole, so brackets inside them do not count: [{"a":"}"}] goes 1, 2, 1, 0.
            int depth = 0;
            while (j < n) {
                const QChar c = d[j];
                if (c == QLatin1Char('"')) {
                    j = skipString(j);
                    if (j < 0)
                        return -1;
                    continue;
                }
                if (c == QLatin1Char('{') || c == QLatin1Char('['))
                    ++depth;
                else if ((c == QLatin1Char('}') || c == QLatin1Char(']')) && --depth == 0)
                    return j + 1;
                ++j;
            }
            return -1;
        }
        while (j < n && d[j] != QLatin1Char(',') && d[j] != QLatin1Char('}') && !d[j].isSpace())
            ++j;
        return j;
    };

    int i = 1;
    for (;;) {
        while (isSpace(i))
            ++i;
        if (i >= n)
            return false;
        if (d[i] == QLatin1Char('}'))
            break;
        if (d[i] != QLatin1Char('"'))
            return false;
        const int keyStart = i + 1;
        i = skipString(i);
        if (i < 0)
            return false;
        // i stands after the closing quote. In {"ops":"get"} keyStart is 2 and i is 6, which gives
        // the length 3. The references point into reply and hold only as long as it lives
        // unchanged.
        const QStringRef key = reply.midRef(keyStart, i - 1 - keyStart);
        while (isSpace(i))
            ++i;
        if (i >= n || d[i] != QLatin1Char(':'))
            return false;
        ++i;
        while (isSpace(i))
            ++i;
        const int valueStart = i;
        i = skipValue(i);
        if (i < 0)
            return false;
        // A field that occurs twice keeps its last value. Escapes inside a value stay as written,
        // since only the outer quotes are cut.
        for (int f = 0; f < kFieldCount; ++f) {
            if (key == kStateFields[f]) {
                const bool quoted = d[valueStart] == QLatin1Char('"');
                values[f] = quoted ? reply.midRef(valueStart + 1, i - valueStart - 2)
                                   : reply.midRef(valueStart, i - valueStart);
                break;
            }
        }
        while (isSpace(i))
            ++i;
        if (i < n && d[i] == QLatin1Char(','))
            ++i;
        else if (i < n && d[i] == QLatin1Char('}'))
            break;
        else
            return false;
    }
    // Reached at the closing brace of the object; text after it is not looked at.
    return true;
}

bool GuiHandoff::answersChange(const QString &reply)
{
    QStringRef values[kFieldCount];
    // readFields() has to come first in this chain, because it fills the values the other two
    // tests read. A reply without "ops" is no answer to a change.
    return readFields(reply, values) && !values[0].isEmpty() && !values[0].startsWith(QLatin1String("get"));
}

QString GuiHandoff::stateKeyOf(const QString &reply)
{
    QStringRef values[kFieldCount];
    if (!readFields(reply, values))
        return QString();
    // Only a reading says all that an older one of its kind said; an answer to a change or a
    // list read counts on its own.
    if (!values[0].startsWith(QLatin1String("get")))
        return QString();
    // The parts follow the order of kStateFields, not that of the reply, so two replies with their
    // fields in different order get the same key. With "ops" "getX" and "devId" "7" it is
    // "ops=getX" and "devId=7", each closed by the separator 0x1f; absent fields are left out.
    QString stateKey;
    for (int f = 0; f < kFieldCount; ++f) {
        if (values[f].isNull())
            continue;
        stateKey += kStateFields[f];
        stateKey += QLatin1Char('=');
        stateKey += values[f];
        stateKey += QChar(0x1f);
    }
    return stateKey;
}

void GuiHandoff::post(Kind kind, const QString &key)
{
    // The text is read before the lock is taken, so a taker does not wait for the parsing.
    const QString stateKey = kind == Kind::Message ? stateKeyOf(key) : QString();
    const bool change = kind == Kind::Message && stateKey.isEmpty() && answersChange(key);
    bool wake;
    {
        QMutexLocker locker(&m_mutex);
        // Must be read before the entry goes in: only then does an empty queue show that a wake is
        // due.
        wake = m_entries.empty() && !m_held;
        if (kind != Kind::Message) {
            const QPair<int, QString> k(int(kind), key);
            const auto latest = m_latest.find(k);
            // The older entry is erased and the index set to the number the new one is about to
            // get. Add (0), remove (1) and add again of one device leaves 1 and 2: removed, then
            // added.
            if (latest != m_latest.end()) {
                m_entries.erase(*latest);
                *latest = m_next;
            } else {
                m_latest.insert(k, m_next);
            }
            m_entries.emplace_hint(m_entries.end(), m_next++, Entry{kind, key, QString(), 1, false});
        } else {
            quint64 seq = m_next;
            // Only the last entry can absorb a repeat: A, A, B, A makes three entries counting 2,
            // 1 and 1. A repeat raises m_replies but not m_bytes, as its text is stored once.
            const auto last = m_entries.empty() ? m_entries.end() : std::prev(m_entries.end());
            if (last != m_entries.end() && last->second.kind == Kind::Message && last->second.key == key) {
                // The same text again, nothing between: counted in its place.
                ++last->second.times;
                seq = last->first;
            } else {
                m_entries.emplace_hint(m_entries.end(), m_next++, Entry{kind, key, stateKey, 1, change});
                m_bytes += bytesOf(key);
                if (change)
                    m_changeBytes += bytesOf(key);
                if (!stateKey.isEmpty())
                    m_states[stateKey].push_back(seq);
            }
            ++m_replies;
            if (change)
                ++m_changeReplies;
            // seq names the entry this reply landed in, new or repeated, and the bound is enforced
            // against that one.
            if (overBoundLocked())
                enforceBoundLocked(seq);
        }
    }
    // Called after the lock is released, so the wake function may call back into this object
    // without blocking on the mutex.
    if (wake && m_wake)
        m_wake();
}

// Needs an entry with times above 1. The byte totals stay, because the text is still pending for
// the deliveries left.
void GuiHandoff::takeOneTimeLocked(Entry &e)
{
    --e.times;
    --m_replies;
    if (e.change)
        --m_changeReplies;
}

void GuiHandoff::enforceBoundLocked(quint64 newest)
{
    // Set until compactLocked() runs on an empty queue, so a long flood logs one line, not one for
    // each reply.
    if (!m_overBound) {
        m_overBound = true;
        qCWarning(lcHandoff) << "replies waiting for the GUI thread reached" << m_replies << "and"
                             << m_bytes / 1024 << "KiB: older readings of a device give way to newer ones,"
                             << "other replies past the bound are dropped";
    }
    while (overBoundLocked()) {
        const auto it = m_entries.find(newest);
        if (it == m_entries.end())
            return;
        Entry &e = it->second;
        if (!e.stateKey.isEmpty()) {
            // Each round removes the oldest reading with this key and shortens the deque, until
            // the queue is within bound or the newest is itself the front. At 4097 replies,
            // removing one that came once gives 4096, which is within bound.
            const std::deque<quint64> &same = m_states[e.stateKey];
            if (!same.empty() && same.front() != newest) {
                removeLocked(m_entries.find(same.front()));
                ++m_stats.givenWay;
                continue;
            }
        }
        // An answer to a change stays up to its own bound; so does a reading whose older ones gave
        // way while answers to changes are what keeps the queue over the bound.
        const bool withinHardBound = m_replies <= kMaxChangeAnswers && m_bytes <= kMaxChangeBytes;
        // With 5000 replies pending, 1000 of them answers to changes, the other 4000 are within
        // 4096 and a new reading stays. With only 500 such answers the others make 4500, and it is
        // dropped. The byte totals are judged the same way.
        if (withinHardBound && (e.change || (!e.stateKey.isEmpty() && othersWithinBoundLocked())))
            return;
        // Nothing older of its kind: the newest goes, unless it is all there is.
        if (m_entries.size() == 1 && e.times == 1)
            return;
        ++m_stats.dropped;
        // If the newest reply repeated the last text, only that repeat is taken back; the earlier
        // ones remain to be delivered.
        if (e.times > 1) {
            takeOneTimeLocked(e);
        } else {
            removeLocked(it);
        }
        return;
    }
}

void GuiHandoff::removeLocked(Entries::iterator it)
{
    if (it == m_entries.end())
        return;
    const quint64 seq = it->first;
    const Entry &e = it->second;
    if (e.kind == Kind::Message) {
        m_replies -= e.times;
        m_bytes -= bytesOf(e.key);
        if (e.change) {
            m_changeReplies -= e.times;
            m_changeBytes -= bytesOf(e.key);
        }
        if (!e.stateKey.isEmpty()) {
            const auto s = m_states.find(e.stateKey);
            if (s != m_states.end()) {
                // Looking at the two ends is enough: takers and the giving way of older readings
                // remove the front, and dropping the newest removes the back.
                std::deque<quint64> &q = *s;
                if (!q.empty() && q.front() == seq)
                    q.pop_front();
                else if (!q.empty() && q.back() == seq)
                    q.pop_back();
                if (q.empty())
                    m_states.erase(s);
            }
        }
    } else {
        const QPair<int, QString> k(int(e.kind), e.key);
        const auto latest = m_latest.find(k);
        if (latest != m_latest.end() && *latest == seq)
            m_latest.erase(latest);
    }
    // e refers into this entry, so the erase must wait until the totals and indexes have been
    // updated from it.
    m_entries.erase(it);
    if (m_entries.empty())
        compactLocked();
}

// A flood is over: the tables give their room back.
void GuiHandoff::compactLocked()
{
    // Expects m_entries to be empty already, as zeroing the totals would otherwise lose count of
    // pending replies. take() relies on this instead of subtracting entry by entry.
    m_overBound = false;
    m_replies = 0;
    m_bytes = 0;
    m_changeReplies = 0;
    m_changeBytes = 0;
    if (m_latest.capacity() > 256)
        QHash<QPair<int, QString>, quint64>().swap(m_latest);
    if (m_states.capacity() > 256)
        QHash<QString, std::deque<quint64>>().swap(m_states);
}

QVector<GuiHandoff::Event> GuiHandoff::take()
{
    Entries taken;
    {
        QMutexLocker locker(&m_mutex);
        // The swap empties the queue in one step, and the events are then built outside the lock,
        // so posting threads are not held up by the copying.
        taken.swap(m_entries);
        m_latest.clear();
        m_states.clear();
        compactLocked();
    }
    QVector<Event> events;
    events.reserve(int(taken.size()));
    for (const auto &e : taken)
        events.append(Event{e.second.kind, e.second.key, e.second.times});
    return events;
}

bool GuiHandoff::takeNext(Event &event)
{
    std::deque<Event> one;
    if (takeSome(one, 1) == 0)
        return false;
    event = one.front();
    return true;
}

int GuiHandoff::takeSome(std::deque<Event> &out, int max)
{
    QMutexLocker locker(&m_mutex);
    int taken = 0;
    while (taken < max && !m_entries.empty()) {
        const auto it = m_entries.begin();
        Entry &e = it->second;
        // A repeated reply goes out as single deliveries: an entry counting 3 with max 2 gives two
        // events and stays at the front counting 1.
        out.push_back(Event{e.kind, e.key, 1});
        ++taken;
        if (e.times > 1) {
            takeOneTimeLocked(e);
        } else {
            removeLocked(it);
        }
    }
    return taken;
}

void GuiHandoff::hold()
{
    QMutexLocker locker(&m_mutex);
    m_held = true;
}

int GuiHandoff::release()
{
    QMutexLocker locker(&m_mutex);
    // Clearing the flag and reading the size under one lock leaves no gap: a post is either in the
    // returned count or comes later and finds the queue no longer held.
    m_held = false;
    return int(m_entries.size());
}

int GuiHandoff::pending() const
{
    QMutexLocker locker(&m_mutex);
    return int(m_entries.size());
}

GuiHandoff::Stats GuiHandoff::stats() const
{
    QMutexLocker locker(&m_mutex);
    // givenWay and dropped add up over the object's whole life; the pending figures are those of
    // this moment.
    Stats s = m_stats;
    s.pendingReplies = m_replies;
    s.pendingBytes = m_bytes;
    return s;
}
