#pragma once

#include <cmath>
#include <limits>

// Doubles from devices, files and the user can be anything ("NaN", "inf", "1e999", 1e30), and a
// plain int() or qint64() of a value beyond the target's range or of NaN is undefined. These cut
// toward zero (or round) and give 0 for NaN and the nearest end for values beyond the range.
template<typename T> inline T truncTo(double v)
{
    static_assert(std::numeric_limits<T>::is_integer, "an integer type");
    if (std::isnan(v))
        return 0;
    const double t = std::trunc(v);
    // double(max) of a 64-bit type rounds up to 2^63, itself out of range: hence >=.
    if (t >= double(std::numeric_limits<T>::max()))
        return std::numeric_limits<T>::max();
    if (t <= double(std::numeric_limits<T>::min()))
        return std::numeric_limits<T>::min();
    return T(t);
}

inline int truncToInt(double v)
{
    return truncTo<int>(v);
}

inline long long truncToInt64(double v)
{
    return truncTo<long long>(v);
}

// The same, rounded half away from zero.
inline int roundToInt(double v)
{
    return truncToInt(std::isnan(v) ? 0.0 : std::round(v));
}
