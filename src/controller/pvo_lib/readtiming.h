#pragma once

#include <cstdint>

// When the answers to one route table's reads may be taken, and when the table may be asked.
//
// Answers name no request, and a device may answer seconds late, at uneven delays, twice, or
// not at all, so after a restart (the device's "updateRoute", or a change of ours it confirmed)
// the answers to reads sent before it are still on their way and hold the table as it was. They
// are told apart by time: an answer is taken only once the last request sent before the restart
// has had the longest answer delay the device has shown, plus a margin, to be answered.
//
// The delays are measured from below, so that a spread of delays counts by its slow end: an
// answer that comes while the table has not been asked for some time, or after a stretch of
// requests of which none was answered, shows that one of them took at least that long. While the
// old answers may still come the table is not asked again, so that their delays keep being
// measured and the wait grows with them. When a longer delay shows up after answers were already
// taken since the restart, those answers may have been old ones: the table is read again.
// What was seen is remembered for a minute or two, so that a device that turned fast is waited
// for less again.
//
// Plain data, valid when zero-filled (the device records live in zero-initialised storage).
// Times are the library's running milliseconds; differences are taken modulo 2^32.
struct LibReadTiming
{
    static constexpr int32_t kTickMs = 20;
    // Beyond this an answer is taken as lost, not as late.
    static constexpr int32_t kMaxDelayMs = 15000;
    // The margin past the longest delay seen: half of it, at most this.
    static constexpr int32_t kMaxMarginMs = 1500;
    // The delays seen are kept per period of this length; the last two count.
    static constexpr int32_t kPeriodMs = 60000;
    // A table unanswered this long is asked less often: after half the time it has waited, at
    // most kLongestResendGapMs (a device that stopped answering is not asked every tick).
    static constexpr int32_t kResendBackoffAfterMs = 1000;
    static constexpr int32_t kLongestResendGapMs = 4000;

    enum Answer {
        Take,
        Drop,      // it may answer a request from before the latest restart
        ReadAgain, // answers taken since the restart may have been old ones: dropped, read again
    };

    int32_t lastSentMs;      // last request of the table
    int32_t probeSentMs;     // first request since the table's last answer
    int32_t staleSentMs;     // last request sent before the latest restart
    int32_t firstTakenMs;    // first answer taken since the latest restart
    int32_t longestMs;       // longest delay seen in this period
    int32_t longestBeforeMs; // and in the one before
    int32_t periodStartMs;
    int32_t dropped; // answers dropped since the latest restart
    uint8_t everSent;
    uint8_t probing;  // probeSentMs has no answer yet
    uint8_t staleSet; // answers may still come to requests from before the latest restart
    uint8_t taken;    // firstTakenMs is set
    uint8_t periodSet;

    // How long after the last old request its answers may still come, for the longest delay seen.
    static int32_t windowMs(int32_t longest);

    // The longest delay seen in the last one or two periods.
    int32_t longestAt(int32_t nowMs);
    // Old answers may still come: the table is not asked now.
    bool waiting(int32_t nowMs);

    // The table may be asked again now (its requests back off while none is answered).
    bool resendDue(int32_t nowMs) const;
    void noteSent(int32_t nowMs);
    // The read starts again from its first entry.
    void restart(int32_t nowMs);
    // An answer of this table arrived.
    Answer takeAnswer(int32_t nowMs);

private:
    void rotate(int32_t nowMs);
    void see(int32_t delayMs);
};
