#pragma once

#include "core/destinationpacing.h"
#include "core/sendbacklog.h"
#include "core/sendnotices.h"

#include <QHash>
#include <QList>

#include <cstdint>
#include <functional>

// The unicast socket's rules, apart from the socket: which datagram leaves now, which waits in
// its destination's queue (SendBacklog), which is given up, and whom that is told (SendNotices).
//
// A datagram to an address no host answers ARP for waits in the kernel for seconds, charged to
// the socket's send buffer. So while the buffer is more than half full, nothing goes to a
// destination that was never heard from or does not answer (a read: DestinationPacing::answers,
// a datagram unanswered for longer than its measured answer time allows; a change, which takes
// longer to answer than the reads that time is learnt from: DestinationPacing::isSilent; reads
// are held back, changes wait in its queue until it answers or the buffer drains): the other half
// stays for the destinations that answer, however slowly, whose datagrams leave at once.
// Thread-safe through the caller: one lock around every call.
class UnicastSender
{
public:
    enum class Try { Sent, Full, Failed };
    // One datagram handed to the system, and whether its buffer holds more than half its size.
    using TrySend = std::function<Try(const SendBacklog::Datagram &)>;
    using Pressed = std::function<bool()>;
    // Where target's datagrams go now (0: nowhere); false when that is not known yet (they wait).
    using LookUp = std::function<bool(const DeviceTarget &target, uint32_t *ip)>;

    struct NotSent
    {
        SendBacklog::Datagram datagram;
        const char *why = nullptr;
        bool tell = false; // the user is to be told (their change, its device not told yet)
    };

    static const char kBacklogFull[];
    static const char kRefused[];
    static const char kMoved[];
    static const char kNoAddress[];
    // How long the system keeps asking for an address nobody answers for (three questions a
    // second apart) before it drops what waits for it.
    static constexpr int64_t kResolveMs = 3000;

    // lookUp: where each waiting datagram's device is when its turn comes; a datagram leaves only
    // while its device still holds the address it was sent to. Without one, only addresses count.
    UnicastSender(TrySend trySend, Pressed pressed, LookUp lookUp = {});

    // Sends d or queues it: true when it left or waits; what was given up (d or others) is added
    // to *notSent. A read to a silent destination held back is false with nothing added.
    bool send(SendBacklog::Datagram d, int64_t nowMs, QList<NotSent> *notSent);
    // Sends what waits while the socket and the rules let it.
    void flush(int64_t nowMs, QList<NotSent> *notSent);
    bool waiting() const { return !m_backlog.isEmpty(); }
    // Forgets every destination and drops what waits (the socket is gone).
    void reset();
    // A datagram from ip arrived: a reply to us, or its announcement. A silent destination that
    // announces itself again may still be asked for by the system for what was sent to it while
    // it was off, and all that joins that question is dropped if it ends unanswered: its changes
    // wait until it replies, or until that question has surely ended.
    void heard(uint32_t ip, int64_t nowMs, bool reply = true);
    // The box that named the devices was closed.
    void toldClosed() { m_notices.toldClosed(); }

    const DestinationPacing &pacing() const { return m_pacing; }
    DestinationPacing &pacing() { return m_pacing; }
    const SendBacklog &backlog() const { return m_backlog; }
    uint64_t resent() const { return m_resent; }

private:
    // May a datagram to ip (a read or a change) leave now (not counting the socket's own refusal)?
    bool mayLeave(uint32_t ip, int64_t nowMs, bool pressed, bool read) const;
    bool queue(SendBacklog::Datagram d, int64_t nowMs, QList<NotSent> *notSent);
    void given(const SendBacklog::Datagram &d, const char *why, QList<NotSent> *notSent);

    TrySend m_trySend;
    Pressed m_pressed;
    LookUp m_lookUp;
    DestinationPacing m_pacing;
    SendBacklog m_backlog;
    SendNotices m_notices;
    uint64_t m_resent = 0;
    QHash<uint32_t, int64_t> m_resolving; // until when, by destination; bounded as the pacing's
};
