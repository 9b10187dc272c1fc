#pragma once

#include <QByteArray>

#include <cstdint>
#include <deque>
#include <functional>

// Datagrams the system would not take yet (the socket's send buffer was full), in the order they
// were given, to be sent again once it takes them. While any wait, later datagrams queue behind
// them, so that a device gets its changes in the order the user made them.
//
// Bounded by count and bytes. Past the bound a read gives way first (the oldest queued one, or
// the new one; polls come again); a change that finds only changes queued is refused, and the
// caller tells the user it was not sent. Reads older than kReadLifeMs are dropped when their turn
// comes: a poll that late tells nothing the next one will not.
class SendBacklog
{
public:
    static constexpr int kMaxDatagrams = 512;
    static constexpr int kMaxBytes = 256 * 1024;
    static constexpr int64_t kReadLifeMs = 2000;

    struct Datagram
    {
        QByteArray data;
        uint32_t ip = 0;
        uint16_t port = 0;
        bool read = false;
        int64_t queuedMs = 0;
    };

    enum class Queued { Yes, Refused };

    bool isEmpty() const { return m_queue.empty(); }
    int count() const { return int(m_queue.size()); }
    int bytes() const { return m_bytes; }

    Queued push(Datagram d);

    // The result of one try to send a datagram.
    enum class Sent { Done, Again, Failed };
    // Sends from the front while send() takes them; stops at the first Again. A Failed one is
    // dropped and handed to failed(). Returns the datagrams that left.
    int flush(int64_t nowMs, const std::function<Sent(const Datagram &)> &send,
              const std::function<void(const Datagram &)> &failed);

    // Totals since the start: reads dropped (bound or age), changes refused.
    uint64_t readsDropped() const { return m_readsDropped; }
    uint64_t changesRefused() const { return m_changesRefused; }

private:
    bool fits(int extraBytes) const;
    bool dropOldestRead();
    void popFront();

    std::deque<Datagram> m_queue;
    int m_bytes = 0;
    uint64_t m_readsDropped = 0;
    uint64_t m_changesRefused = 0;
};
