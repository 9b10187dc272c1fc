#include "readtiming.h"

#include <algorithm>

namespace {

// Milliseconds from then to now, correct across the running total's wrap; a difference past
// 24.8 days reads as that much, not as a negative one.
int32_t since(int32_t nowMs, int32_t thenMs)
{
    const int32_t d = int32_t(uint32_t(nowMs) - uint32_t(thenMs));
    return d < 0 ? INT32_MAX : d;
}

int32_t clampDelay(int32_t ms)
{
    return std::min(std::max(ms, int32_t(0)), LibReadTiming::kMaxDelayMs);
}

} // namespace

int32_t LibReadTiming::windowMs(int32_t longest)
{
    return longest + std::min(longest / 2, kMaxMarginMs) + kTickMs;
}

void LibReadTiming::rotate(int32_t nowMs)
{
    const int32_t age = since(nowMs, periodStartMs);
    if (periodSet && age < kPeriodMs)
        return;
    longestBeforeMs = periodSet && age < 2 * kPeriodMs ? longestMs : 0;
    longestMs = 0;
    periodStartMs = nowMs;
    periodSet = 1;
}

void LibReadTiming::see(int32_t delayMs)
{
    longestMs = std::max(longestMs, clampDelay(delayMs));
}

int32_t LibReadTiming::longestAt(int32_t nowMs)
{
    rotate(nowMs);
    return std::max(longestMs, longestBeforeMs);
}

bool LibReadTiming::waiting(int32_t nowMs)
{
    if (!staleSet)
        return false;
    const int32_t age = since(nowMs, staleSentMs);
    if (age >= windowMs(kMaxDelayMs)) {
        staleSet = 0; // whatever comes now would be past the longest delay taken as late
        return false;
    }
    return age < windowMs(longestAt(nowMs));
}

bool LibReadTiming::resendDue(int32_t nowMs) const
{
    if (!probing)
        return true;
    const int32_t waited = since(nowMs, probeSentMs);
    if (waited < kResendBackoffAfterMs)
        return true;
    return since(nowMs, lastSentMs) >= std::min(waited / 2, kLongestResendGapMs);
}

void LibReadTiming::noteSent(int32_t nowMs)
{
    if (!probing) {
        probing = 1;
        probeSentMs = nowMs;
    }
    lastSentMs = nowMs;
    everSent = 1;
}

void LibReadTiming::restart(int32_t nowMs)
{
    if (!everSent || since(nowMs, lastSentMs) >= windowMs(kMaxDelayMs)) {
        staleSet = 0; // nothing asked before can still be answered
        return;
    }
    staleSentMs = lastSentMs;
    staleSet = 1;
    taken = 0;
    dropped = 0;
}

LibReadTiming::Answer LibReadTiming::takeAnswer(int32_t nowMs)
{
    rotate(nowMs);
    if (everSent) {
        // The table was not asked for this long, or none of the requests since probeSentMs was
        // answered: some request took at least this long (a lost one aside).
        int32_t seen = since(nowMs, lastSentMs);
        if (probing)
            seen = std::max(seen, since(nowMs, probeSentMs));
        see(seen);
    }
    probing = 0;
    if (!staleSet)
        return Take;
    const int32_t age = since(nowMs, staleSentMs);
    if (age >= windowMs(kMaxDelayMs)) {
        staleSet = 0;
        return Take;
    }
    const int32_t window = windowMs(longestAt(nowMs));
    if (taken && since(firstTakenMs, staleSentMs) < window) {
        taken = 0;
        if (dropped < INT32_MAX)
            ++dropped;
        return ReadAgain;
    }
    if (age < window) {
        if (dropped < INT32_MAX)
            ++dropped;
        return Drop;
    }
    if (!taken) {
        taken = 1;
        firstTakenMs = nowMs;
    }
    return Take;
}
