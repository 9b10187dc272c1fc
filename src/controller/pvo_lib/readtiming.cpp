#include "readtiming.h"

#include <algorithm>

namespace {

// Milliseconds from since to now, correct across the running total's wrap.
int32_t since(int32_t nowMs, int32_t thenMs)
{
    return int32_t(uint32_t(nowMs) - uint32_t(thenMs));
}

int32_t clampDelay(int32_t ms)
{
    return std::min(std::max(ms, int32_t(0)), LibReadTiming::kMaxDelayMs);
}

} // namespace

int32_t LibReadTiming::delayAt(int32_t nowMs) const
{
    return probing ? std::max(delayMs, clampDelay(since(nowMs, probeSentMs))) : delayMs;
}

bool LibReadTiming::outstanding(int32_t nowMs) const
{
    return everSent && since(nowMs, lastSentMs) <= windowMs(delayAt(nowMs));
}

void LibReadTiming::noteSent(int32_t nowMs)
{
    if (!outstanding(nowMs)) {
        probing = 1;
        probeSentMs = nowMs;
    }
    lastSentMs = nowMs;
    everSent = 1;
}

void LibReadTiming::restart(int32_t nowMs)
{
    if (!outstanding(nowMs))
        return; // every answer to come answers a request of the new read
    staleSentMs = lastSentMs;
    staleSet = 1;
    dropped = 0;
}

bool LibReadTiming::takeAnswer(int32_t nowMs)
{
    if (probing) {
        delayMs = clampDelay(since(nowMs, probeSentMs));
        probing = 0;
    }
    if (staleSet) {
        if (since(nowMs, staleSentMs) < windowMs(delayMs)) {
            if (dropped < INT32_MAX)
                ++dropped;
            return false;
        }
        staleSet = 0;
    }
    return true;
}
