#pragma once

#include <QByteArray>
#include <QHash>

#include <cstdint>

// Per-destination accounting of the reads that leave the unicast socket.
//
// A datagram to an address no host answers ARP for waits in the kernel's neighbour queue for
// seconds, charged to the socket's send buffer; a few such devices polled at full rate fill it,
// and then nothing leaves for anyone. So a destination that stopped answering is read less
// often: from the first datagram sent to it after it was last heard (a reply or an announcement
// from its address) it is unanswered; once that has lasted kSilentAfterMs (or its answer time,
// below, when longer) it is silent and gets one read per gap, the gap doubling from kFirstGapMs
// up to kLongestGapMs, until it is heard again.
//
// A destination's answer time is measured: how long it stayed unanswered until it was heard,
// the longest of late (kept for kAnswerMemoryMs). It answers while it has been unanswered for
// less than twice that (at least kSlowAnswerMs, at most kLongestAnswerMs): a live device slower
// than kSlowAnswerMs is never counted with the switched-off ones. While the socket holds more
// than half its buffer, reads to a destination that does not answer wait too: the bytes stuck in
// the kernel are theirs, and the other half stays free for changes and for the devices that
// answer.
//
// Only reads (an "ops" that starts with "get") are paced: a change always goes, and a refusal
// of it by the system is the caller's to report or send again. Thread-safe through the caller:
// one lock around every call.
class DestinationPacing
{
public:
    static constexpr int64_t kSlowAnswerMs = 100;
    static constexpr int64_t kLongestAnswerMs = 4000;
    static constexpr int64_t kAnswerMemoryMs = 30000;
    static constexpr int64_t kSilentAfterMs = 1000;
    static constexpr int64_t kFirstGapMs = 1000;
    static constexpr int64_t kLongestGapMs = 16000;
    // Destinations waiting for an answer that are tracked; past it a new one is not paced.
    static constexpr int kMaxTracked = 4096;

    enum class Verdict { Send, Hold };

    // A read is a JSON request whose "ops" starts with "get"; anything else counts as a change.
    static bool isRead(const char *data, int length);

    // May a read to ip leave now? pressed: the socket holds more than half its buffer.
    Verdict admitRead(uint32_t ip, int64_t nowMs, bool pressed);
    // A datagram to ip left (a read or a change).
    void noteSent(uint32_t ip, int64_t nowMs);
    // A datagram from ip arrived: it answers again, its reads go at once. Measures its answer
    // time when something waited for it.
    void heard(uint32_t ip, int64_t nowMs);

    // ip has been heard from (since the start, or since the table of them was last full).
    bool wasHeard(uint32_t ip) const { return m_heard.contains(ip); }
    // ip has answered a datagram of ours: its answer time is known.
    bool hasAnswered(uint32_t ip) const;
    // How long ip may stay unanswered and still count as answering.
    int64_t answerAllowanceMs(uint32_t ip) const;
    // Nothing waits for ip's answer, or it has waited less than ip's allowance.
    bool answers(uint32_t ip, int64_t nowMs) const;
    // Datagrams sent to ip wait for an answer.
    bool waitsForAnswer(uint32_t ip) const { return m_waiting.contains(ip); }
    // Since when datagrams to ip wait for an answer, and when the last left (only while
    // waitsForAnswer()).
    int64_t unansweredSince(uint32_t ip) const { return m_waiting.value(ip).sinceMs; }
    int64_t lastSentMs(uint32_t ip) const { return m_waiting.value(ip).lastSentMs; }
    // The destination has had no answer for kSilentAfterMs.
    bool isSilent(uint32_t ip, int64_t nowMs) const;
    int trackedCount() const { return int(m_waiting.size()); }
    // Reads held back so far, and those since the last call of takeHeldSinceLog().
    uint64_t heldTotal() const { return m_heldTotal; }
    uint64_t takeHeldSinceLog();

private:
    struct Waiting
    {
        int64_t sinceMs = 0;  // first datagram sent since it was last heard
        int64_t lastSentMs = 0;
        int64_t nextReadMs = 0;
        int64_t gapMs = 0;    // 0 until the first paced read
    };
    struct Heard
    {
        int64_t answerMs = -1; // the longest answer time of late; -1 none measured
        int64_t measuredMs = 0;
    };
    QHash<uint32_t, Waiting> m_waiting;
    QHash<uint32_t, Heard> m_heard;
    uint64_t m_heldTotal = 0;
    uint64_t m_heldSinceLog = 0;
    bool m_fullLogged = false;
};
