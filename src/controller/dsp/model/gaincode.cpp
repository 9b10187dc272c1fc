#include "dsp/model/gaincode.h"

#include <climits>
#include <cmath>

float gainCodeToDb(int code)
{
    if (code >= 1 && code <= 48)
        return static_cast<float>(code * 0.25);
    if (code >= 49 && code <= 240)
        return static_cast<float>(-(code - 48) * 0.25);
    return 0.0f;
}

int dbToGainCode(float db)
{
    const double steps = std::round(static_cast<double>(db) * 4.0);
    // NaN and values that do not fit an int fall outside every range below.
    int v = INT_MIN;
    if (!std::isnan(steps) && steps >= static_cast<double>(INT_MIN) && steps <= static_cast<double>(INT_MAX))
        v = static_cast<int>(steps);
    if (v >= 1 && v <= 48)
        return v;
    if (v >= -192 && v <= -1)
        return 48 - v;
    return 0;
}
