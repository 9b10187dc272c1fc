#pragma once

// Waits ms milliseconds of monotonic time while the event loop keeps running (timers, replies and
// input are handled meanwhile). It sleeps in the event loop rather than spinning, and a change of the
// time of day (midnight, clock adjustments) does not shorten or lengthen the wait.
// Handlers may run during the wait: callers must not hold a lock those handlers take.
void delayMsec(int ms);
