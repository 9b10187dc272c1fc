#pragma once

#include "core/devicesend.h"

#include <QByteArray>
#include <QPointer>
#include <QVector>

#include <cstdint>
#include <deque>
#include <functional>
#include <map>

// Datagrams that may not leave yet (the socket's buffer is full, or their destination does not
// answer while the buffer is pressed), one queue per destination, each sent in the order given, so
// that a device gets its changes in the order the user made them. A destination's datagrams never
// wait behind another's. A destination is the device (and board) a datagram names, or, for one
// that names none, its address: a device's queue stays its own when it moves, and the sender
// looks its address up again when each datagram's turn comes.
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
        // The board it is for (empty: the address alone), and the address it had when sent.
        DeviceTarget target;
        QPointer<QObject> page; // where a change given up is told; may be gone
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
    // Datagrams waiting for ip (those that name no device), for target, for d's destination.
    int count(uint32_t ip) const;
    int count(const DeviceTarget &target) const;
    int countLike(const Datagram &d) const;
    // The devices whose datagrams wait.
    QVector<DeviceTarget> targets() const;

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
    // A device's board, or an address (devId empty).
    struct Destination
    {
        DeviceTarget target;
        uint32_t ip = 0;
        bool operator<(const Destination &o) const
        {
            return target == o.target ? ip < o.ip : target < o.target;
        }
    };
    static Destination destinationOf(const Datagram &d);

    using Queue = std::deque<Datagram>;
    void count(const Datagram &d, int sign);
    void drop(Queue &queue, Queue::iterator it, const std::function<void(const Datagram &)> &givenUp);
    bool dropOldestRead(Queue &queue, const std::function<void(const Datagram &)> &givenUp);
    bool makeRoomElsewhere(const Destination &own, const std::function<void(const Datagram &)> &givenUp);
    void refuse(const Datagram &d);

    std::map<Destination, Queue> m_queues;
    std::map<Destination, bool> m_answering; // as at each destination's latest push
    int m_count = 0;
    int m_bytes = 0;
    // The flush starts after the destination that started the last one, so that every
    // destination gets its turn.
    Destination m_lastStart;
    bool m_started = false;
    uint64_t m_readsDropped = 0;
    uint64_t m_changesRefused = 0;
    uint64_t m_ownRefused = 0;
};
