#pragma once

#include <QtGlobal>

// Upper limits of a test's waits. TL_TEST_TIME_SCALE (set by the sanitizer build, 1 when unset)
// says how many times longer the code under test may take in this build; only upper limits grow,
// lower bounds hold as they are.
namespace WaitLimits {

inline int timeScale()
{
    static const int scale = qBound(1, qEnvironmentVariableIntValue("TL_TEST_TIME_SCALE"), 10);
    return scale;
}

inline int scaledMs(int ms)
{
    return ms * timeScale();
}

// A generous limit for a wait on another thread, a timer or the network: it only ends a wait that
// would otherwise fail, so it may be long.
constexpr int kGenerousMs = 20000;

inline int generousMs()
{
    return scaledMs(kGenerousMs);
}

} // namespace WaitLimits
