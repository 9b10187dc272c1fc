/*
 * Keeps waiting datagrams in one queue per destination and decides which gives way when space runs
 * short. push() applies the destination's own bound first and the total second; flush() later
 * offers the front of each queue to a send callback, destination by destination. m_count and
 * m_bytes mirror the contents of all queues, so each insertion and removal is paired with a call
 * to count(d, sign). A queue that runs empty leaves m_queues and m_answering together. No lock is
 * taken here, so calls must not overlap.
 */
#include "sendbacklog.h"

SendBacklog::Destination SendBacklog::destinationOf(const Datagram &d)
{
    // With a target the ip stays 0. Destination compares ip when targets are equal, so filling it
    // in would split a device's queue once its address changed.
    Destination key;
    if (d.target.isEmpty())
        key.ip = d.ip;
    else
        key.target = d.target;
    return key;
}

int SendBacklog::count(uint32_t ip) const
{
    Destination key;
    key.ip = ip;
    // find() rather than operator[], which would leave an empty queue behind for an address that
    // was only asked about.
    const auto it = m_queues.find(key);
    return it == m_queues.end() ? 0 : int(it->second.size());
}

int SendBacklog::count(const DeviceTarget &target) const
{
    Destination key;
    key.target = target;
    const auto it = m_queues.find(key);
    return it == m_queues.end() ? 0 : int(it->second.size());
}

int SendBacklog::countLike(const Datagram &d) const
{
    const auto it = m_queues.find(destinationOf(d));
    return it == m_queues.end() ? 0 : int(it->second.size());
}

QVector<DeviceTarget> SendBacklog::targets() const
{
    QVector<DeviceTarget> list;
    for (const auto &q : m_queues) {
        if (!q.first.target.isEmpty())
            list.append(q.first.target);
    }
    return list;
}

void SendBacklog::count(const Datagram &d, int sign)
{
    m_count += sign;
    m_bytes += sign * d.data.size();
}

// The read flag is tested first, so the program's own polls count as dropped reads, not as own
// requests.
void SendBacklog::refuse(const Datagram &d)
{
    if (d.read)
        ++m_readsDropped;
    else if (d.own)
        ++m_ownRefused;
    else
        ++m_changesRefused;
}

void SendBacklog::drop(Queue &queue, Queue::iterator it, const std::function<void(const Datagram &)> &givenUp)
{
    // Moved out before the erase, because refuse() and givenUp() still need it. By the time
    // givenUp() runs, the queue and totals no longer include it.
    const Datagram d = std::move(*it);
    count(d, -1);
    queue.erase(it);
    refuse(d);
    if (givenUp)
        givenUp(d);
}

bool SendBacklog::dropOldestRead(Queue &queue, const std::function<void(const Datagram &)> &givenUp)
{
    for (auto it = queue.begin(); it != queue.end(); ++it) {
        if (it->read) {
            drop(queue, it, givenUp);
            return true;
        }
    }
    return false;
}

bool SendBacklog::makeRoomElsewhere(const Destination &own, const std::function<void(const Datagram &)> &givenUp)
{
    // The longest queue of a destination that does not answer, else the longest of any other.
    auto longest = m_queues.end();
    bool longestAnswers = true;
    for (auto it = m_queues.begin(); it != m_queues.end(); ++it) {
        // Neither orders before the other, so this is the pushing destination itself. Skipping it
        // also keeps the queue reference held by push() valid.
        if (!(it->first < own) && !(own < it->first))
            continue;
        if (it->second.empty())
            continue;
        const bool answers = m_answering[it->first];
        // Silence outweighs length: a silent destination with 3 waiting is chosen over an
        // answering one with 40. Length decides only between two of the same kind.
        if (longest == m_queues.end() || (longestAnswers && !answers) ||
            (answers == longestAnswers && it->second.size() > longest->second.size())) {
            longest = it;
            longestAnswers = answers;
        }
    }
    if (longest == m_queues.end())
        return false;
    Queue &queue = longest->second;
    // Without a read to drop, the oldest datagram goes, even if it is a change.
    if (!dropOldestRead(queue, givenUp))
        drop(queue, queue.begin(), givenUp);
    if (queue.empty()) {
        // m_answering goes first, as its key is read from the map entry that the next line
        // destroys.
        m_answering.erase(longest->first);
        m_queues.erase(longest);
    }
    return true;
}

SendBacklog::Queued SendBacklog::push(Datagram d, bool answering,
                                      const std::function<void(const Datagram &)> &givenUp)
{
    const int size = d.data.size();
    // Could not fit even in an empty queue, so it is refused before an entry is created.
    if (size > kMaxBytesPerDestination) {
        refuse(d);
        return Queued::Refused;
    }
    const Destination key = destinationOf(d);
    Queue &queue = m_queues[key];
    m_answering[key] = answering;
    // m_queues[key] may just have created the entry, or dropped reads may have emptied it, so each
    // refusal below removes it if empty.
    const auto cleanUp = [&] {
        if (queue.empty()) {
            m_queues.erase(key);
            m_answering.erase(key);
        }
    };
    // Its own bound first: a read gives way to a change.
    int queuedBytes = 0;
    for (const Datagram &q : queue)
        queuedBytes += q.data.size();
    // With 60000 bytes queued and 10000 arriving, the limit is 65536 - 10000 = 55536, so reads are
    // dropped until the rest fits.
    while (int(queue.size()) >= kMaxPerDestination || queuedBytes > kMaxBytesPerDestination - size) {
        const int before = m_bytes;
        if (d.read || !dropOldestRead(queue, givenUp)) {
            refuse(d);
            cleanUp();
            return Queued::Refused;
        }
        // The fall in m_bytes is the size of the read just dropped.
        queuedBytes -= before - m_bytes;
    }
    // Then the total: a destination that answers takes another's place.
    const int maxCount = answering ? kMaxDatagrams : kMaxLaggingDatagrams;
    const int maxBytes = answering ? kMaxBytes : kMaxLaggingBytes;
    // The total covers all destinations: from 384 datagrams on, a silent destination can only
    // replace its own reads, leaving the last 128 places to those that answer.
    while (m_count >= maxCount || m_bytes > maxBytes - size) {
        if (d.read) {
            refuse(d);
            cleanUp();
            return Queued::Refused;
        }
        const bool roomMade = answering ? makeRoomElsewhere(key, givenUp) || dropOldestRead(queue, givenUp)
                                        : dropOldestRead(queue, givenUp);
        if (!roomMade) {
            refuse(d);
            cleanUp();
            return Queued::Refused;
        }
    }
    count(d, +1);
    queue.push_back(std::move(d));
    return Queued::Yes;
}

int SendBacklog::flush(int64_t nowMs, const std::function<Sent(const Datagram &)> &send,
                       const std::function<void(const Datagram &)> &failed)
{
    int sent = 0;
    if (m_queues.empty())
        return 0;
    // Every destination in turn, starting after the one that started the last flush.
    auto it = m_started ? m_queues.upper_bound(m_lastStart) : m_queues.begin();
    // Wraps around: with A, B and C queued and A the last start, the order is B, C, A. upper_bound
    // works even if A has since been removed.
    if (it == m_queues.end())
        it = m_queues.begin();
    m_lastStart = it->first;
    m_started = true;
    const size_t turns = m_queues.size();
    for (size_t turn = 0; turn < turns && !m_queues.empty(); ++turn) {
        if (it == m_queues.end())
            it = m_queues.begin();
        Queue &queue = it->second;
        bool next = false;
        while (!queue.empty() && !next) {
            const Datagram &d = queue.front();
            // A read aged exactly 2000 ms is still sent. Age is checked only at the front, and
            // failed() is not told.
            if (d.read && nowMs - d.queuedMs > kReadLifeMs) {
                ++m_readsDropped;
                count(d, -1);
                queue.pop_front();
                continue;
            }
            switch (send(d)) {
            case Sent::Done:
                ++sent;
                count(d, -1);
                queue.pop_front();
                break;
            case Sent::Held:
                next = true;
                break;
            case Sent::Again:
                // The datagram stays at the front for the next flush, which begins one destination
                // further on.
                return sent;
            case Sent::Failed:
                // Called before the pop, since d refers to the queue's front element.
                failed(d);
                count(d, -1);
                queue.pop_front();
                break;
            }
        }
        if (queue.empty()) {
            m_answering.erase(it->first);
            it = m_queues.erase(it);
        } else {
            ++it;
        }
    }
    return sent;
}
