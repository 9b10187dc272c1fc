#pragma once

#include <cstdint>

// When the answers to one route table's reads may be taken.
//
// Answers name no request, and a device may answer seconds late, twice, or not at all, so after
// a restart (the device's "updateRoute", or a change of ours it confirmed) the answers to reads
// sent before it are still on their way and hold the table as it was. They are told apart by
// time: an answer is taken only once the last request sent before the restart has had the
// device's answer delay, plus a margin, to be answered. The delay is measured on reads that
// start while nothing is outstanding: the first answer after such a read's first request
// answers that request or a later one, so it never gives less than the device needs.
//
// Plain data, valid when zero-filled (the device records live in zero-initialised storage).
// Times are the library's running milliseconds; differences are taken modulo 2^32.
struct LibReadTiming
{
    static constexpr int32_t kTickMs = 20;
    // Beyond this an answer is taken as lost, not as late.
    static constexpr int32_t kMaxDelayMs = 15000;

    int32_t lastSentMs;  // last request of the table
    int32_t probeSentMs; // first request of a read that began with nothing outstanding
    int32_t staleSentMs; // last request sent before the latest restart
    int32_t delayMs;     // measured answer delay
    int32_t dropped;     // answers dropped since the latest restart
    uint8_t everSent;
    uint8_t probing;  // probeSentMs awaits its first answer
    uint8_t staleSet; // answers may still come to requests from before the latest restart

    // How long after a request its answers may still come, for an answer delay.
    static int32_t windowMs(int32_t delay) { return delay + delay / 2 + kTickMs; }

    // The delay as far as it is known at nowMs: an unanswered first request has waited this long.
    int32_t delayAt(int32_t nowMs) const;
    // Some request may still be answered.
    bool outstanding(int32_t nowMs) const;

    void noteSent(int32_t nowMs);
    // The read starts again from its first entry.
    void restart(int32_t nowMs);
    // An answer of this table arrived: false when it may answer a request from before the
    // latest restart (it is dropped).
    bool takeAnswer(int32_t nowMs);
};
