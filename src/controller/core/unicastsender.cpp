#include "unicastsender.h"

const char UnicastSender::kBacklogFull[] = "the send backlog is full";
const char UnicastSender::kRefused[] = "refused by the system";
const char UnicastSender::kMoved[] = "its device moved";
const char UnicastSender::kNoAddress[] = "its device has no address now";

namespace {

// Broadcast and multicast destinations are never answered from their own address.
bool isGroup(uint32_t ip)
{
    return ip == 0xFFFFFFFFu || (ip >> 28) == 0xE;
}

} // namespace

UnicastSender::UnicastSender(TrySend trySend, Pressed pressed, LookUp lookUp)
    : m_trySend(std::move(trySend))
    , m_pressed(std::move(pressed))
    , m_lookUp(std::move(lookUp))
{
}

bool UnicastSender::mayLeave(uint32_t ip, int64_t nowMs, bool pressed, bool read) const
{
    const auto resolving = m_resolving.constFind(ip);
    if (resolving != m_resolving.constEnd() && nowMs < resolving.value())
        return false;
    if (!pressed || isGroup(ip))
        return true;
    if (!m_pacing.wasHeard(ip))
        return false;
    // Waiting for an answer, only one whose time is known (an announcement alone tells nothing).
    if (!m_pacing.waitsForAnswer(ip))
        return true;
    if (!m_pacing.hasAnswered(ip))
        return false;
    // A device's answer time comes mostly from its reads, which it answers at once; a change is
    // carried out before it is answered. So a change waits only once its device is silent.
    return read ? m_pacing.answers(ip, nowMs) : !m_pacing.isSilent(ip, nowMs);
}

void UnicastSender::given(const SendBacklog::Datagram &d, const char *why, QList<NotSent> *notSent)
{
    NotSent n;
    n.datagram = d;
    n.why = why;
    n.tell = m_notices.notSent(d.ip, d.read, d.own);
    notSent->append(n);
}

bool UnicastSender::queue(SendBacklog::Datagram d, int64_t nowMs, QList<NotSent> *notSent)
{
    // A destination counts as not answering only once it is silent: a live device slow to
    // answer a change, or whose answer time is not known yet, finds room beside the switched-off
    // ones'.
    const bool answering = isGroup(d.ip) || !m_pacing.isSilent(d.ip, nowMs);
    const SendBacklog::Datagram copy = d;
    const auto givenUp = [&](const SendBacklog::Datagram &g) { given(g, kBacklogFull, notSent); };
    if (m_backlog.push(std::move(d), answering, givenUp) == SendBacklog::Queued::Yes)
        return true;
    given(copy, kBacklogFull, notSent);
    return false;
}

bool UnicastSender::send(SendBacklog::Datagram d, int64_t nowMs, QList<NotSent> *notSent)
{
    d.queuedMs = nowMs;
    if (d.read && !isGroup(d.ip) && m_pacing.waitsForAnswer(d.ip) &&
        m_pacing.admitRead(d.ip, nowMs, m_pressed()) == DestinationPacing::Verdict::Hold)
        return false;
    // What waits leaves first, so that each destination gets its datagrams in order.
    flush(nowMs, notSent);
    if (m_backlog.countLike(d) == 0 && (d.read || mayLeave(d.ip, nowMs, m_pressed(), false))) {
        switch (m_trySend(d)) {
        case Try::Sent:
            m_pacing.noteSent(d.ip, nowMs);
            return true;
        case Try::Full:
            break;
        case Try::Failed:
            given(d, kRefused, notSent);
            return false;
        }
    }
    return queue(std::move(d), nowMs, notSent);
}

void UnicastSender::flush(int64_t nowMs, QList<NotSent> *notSent)
{
    for (auto it = m_resolving.begin(); it != m_resolving.end();)
        it = nowMs >= it.value() ? m_resolving.erase(it) : std::next(it);
    if (m_backlog.isEmpty())
        return;
    const char *why = kRefused;
    const int sent = m_backlog.flush(
        nowMs,
        [&](const SendBacklog::Datagram &d) {
            // A device's datagram goes where the device is now, and only if that is where it
            // was aimed: another device may hold that address since.
            if (!d.target.isEmpty() && m_lookUp) {
                uint32_t now = 0;
                if (!m_lookUp(d.target, &now))
                    return SendBacklog::Sent::Held;
                if (now != d.ip) {
                    why = now == 0 ? kNoAddress : kMoved;
                    return SendBacklog::Sent::Failed;
                }
            }
            why = kRefused;
            if (!mayLeave(d.ip, nowMs, m_pressed(), d.read))
                return SendBacklog::Sent::Held;
            switch (m_trySend(d)) {
            case Try::Sent:
                m_pacing.noteSent(d.ip, nowMs);
                return SendBacklog::Sent::Done;
            case Try::Full:
                return SendBacklog::Sent::Again;
            case Try::Failed:
                break;
            }
            return SendBacklog::Sent::Failed;
        },
        [&](const SendBacklog::Datagram &d) { given(d, why, notSent); });
    m_resent += uint64_t(sent);
}

void UnicastSender::heard(uint32_t ip, int64_t nowMs, bool reply)
{
    if (reply) {
        m_resolving.remove(ip);
    } else if (m_pacing.waitsForAnswer(ip) && m_pacing.isSilent(ip, nowMs)) {
        const int64_t until = m_pacing.lastSentMs(ip) + kResolveMs;
        if (until > nowMs && (m_resolving.contains(ip) || m_resolving.size() < DestinationPacing::kMaxTracked))
            m_resolving.insert(ip, until);
    }
    m_pacing.heard(ip, nowMs);
    m_notices.heard(ip);
}

void UnicastSender::reset()
{
    m_pacing = DestinationPacing();
    m_backlog = SendBacklog();
    m_notices = SendNotices();
    m_resolving.clear();
}
