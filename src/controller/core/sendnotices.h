#pragma once

#include <QSet>

#include <cstdint>

// Marks the datagrams sent on this thread, while it lives, as the program's own (start-up queries,
// probes, polls): a loss of one is logged, never shown, for nobody asked for it.
class OwnSends
{
public:
    OwnSends();
    ~OwnSends();
    OwnSends(const OwnSends &) = delete;
    OwnSends &operator=(const OwnSends &) = delete;

    static bool active();

private:
    bool m_outer;
};

// Whom a datagram that could not be sent is told to. The user hears of their own changes only,
// each device named once until it is heard from again or the box that named it is closed (a new
// loss after that is news); reads and the program's own datagrams are only logged. One lock around every call (the caller's).
class SendNotices
{
public:
    // Devices named and not heard from since; past it the oldest are forgotten (named again).
    static constexpr int kMaxNamed = 4096;

    // A datagram to ip was not sent: true when the user is to be told, naming ip.
    bool notSent(uint32_t ip, bool read, bool own);
    // A datagram from ip arrived: a later loss is told again.
    void heard(uint32_t ip) { m_named.remove(ip); }
    // The user closed the box that named the devices: a later loss is told again.
    void toldClosed() { m_named.clear(); }

private:
    QSet<uint32_t> m_named;
};
