#pragma once

#include <cmath>
#include <limits>

// A double cut toward zero to an int. A plain int() of a value beyond the int range (or of NaN)
// is undefined, and values from devices and files can be anything: NaN gives 0, values beyond
// the range the nearest end.
inline int truncToInt(double v)
{
    if (std::isnan(v))
        return 0;
    const double t = std::trunc(v);
    if (t >= double(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    if (t <= double(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    return int(t);
}

// The same, rounded half away from zero.
inline int roundToInt(double v)
{
    return truncToInt(std::isnan(v) ? 0.0 : std::round(v));
}
