#pragma once

#include <QByteArray>

#include <cstdint>
#include <deque>
#include <functional>
#include <map>

// Datagrams that may not leave yet (the socket's buffer is full, or their destination does not
// answer while the buffer is pressed), one queue per destination, each sent in the order given, so
// that a device gets its changes in the order the user made them. A destination's datagrams never
// wait behind another's.
//
// Bounded per destination, and in total by count and bytes; destinations that do not answer share
// only part of the total, so one that answers always finds room: past the total it takes the
// place of the oldest datagram of the longest queue. Within a destination a read gives way first
// (the oldest queued one, or the new one; polls come again); a change that finds its destination's
// queue full of changes is refused. Reads older than kReadLifeMs are dropped when their turn
// comes: a poll that late tells nothing the next one will not.
class SendBacklog
{
public:
    static constexpr int kMaxDatagrams = 512;
    static constexpr int kMaxBytes = 256 * 1024;
    static constexpr int kMaxLaggingDatagrams = 384;
    static constexpr int kMaxLaggingBytes = 192 * 1024;
    static constexpr int kMaxPerDestination = 64;
    static constexpr int kMaxBytesPerDestination = 64 * 1024;
    static constexpr int64_t kReadLifeMs = 2000;

    struct Datagram
    {
        QByteArray data;
        uint32_t ip = 0;
        uint16_t port = 0;
        bool read = false;
        bool own = false; // the program's own (not the user's change)
        int64_t queuedMs = 0;
    };

    enum class Queued { Yes, Refused };

    bool isEmpty() const { return m_count == 0; }
    int count() const { return m_count; }
    int bytes() const { return m_bytes; }
    // Datagrams waiting for ip.
    int count(uint32_t ip) const;

    // Queues d behind its destination's. answering: the destination answers (it may use the whole
    // backlog). Datagrams given up to make room are handed to givenUp().
    Queued push(Datagram d, bool answering, const std::function<void(const Datagram &)> &givenUp = {});

    // The result of one try to send a datagram.
    enum class Sent { Done, Held, Again, Failed };
    // Sends each destination's datagrams from the front while send() takes them: Held moves on to
    // the next destination, Again (the socket takes nothing) ends the flush. A Failed one is
    // dropped and handed to failed(). Returns the datagrams that left.
    int flush(int64_t nowMs, const std::function<Sent(const Datagram &)> &send,
              const std::function<void(const Datagram &)> &failed);

    // Totals since the start: reads dropped (bound or age), the user's changes refused or given
    // up, and the program's own other requests (probes) refused or given up.
    uint64_t readsDropped() const { return m_readsDropped; }
    uint64_t changesRefused() const { return m_changesRefused; }
    uint64_t ownRefused() const { return m_ownRefused; }

private:
    using Queue = std::deque<Datagram>;
    void count(const Datagram &d, int sign);
    void drop(Queue &queue, Queue::iterator it, const std::function<void(const Datagram &)> &givenUp);
    bool dropOldestRead(Queue &queue, const std::function<void(const Datagram &)> &givenUp);
    bool makeRoomElsewhere(uint32_t ip, const std::function<void(const Datagram &)> &givenUp);
    void refuse(const Datagram &d);

    std::map<uint32_t, Queue> m_queues;
    std::map<uint32_t, bool> m_answering; // as at each destination's latest push
    int m_count = 0;
    int m_bytes = 0;
    uint32_t m_nextStart = 0; // the flush starts here, so that every destination gets its turn
    uint64_t m_readsDropped = 0;
    uint64_t m_changesRefused = 0;
    uint64_t m_ownRefused = 0;
};
