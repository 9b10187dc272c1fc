#include "dsp/response/freqscale.h"
#include "truncint.h"

namespace FreqScale {

double sliderToFreq(int pos)
{
    if (pos < 800)
        return 20.0 + 0.1 * pos;
    if (pos < 1200)
        return pos - 700.0;
    if (pos < 1950)
        return 2.0 * pos - 1900.0;
    if (pos < 2750)
        return 10.0 * (pos - 1750.0);
    return 100.0 * (pos - 2650.0);
}

int freqToSlider(double f)
{
    double pos;
    if (f < 100.0)
        pos = (f - 20.0) * 10.0;
    else if (f < 500.0)
        pos = f - 100.0 + 800.0;
    else if (f < 2000.0)
        pos = (f - 500.0) * 0.5 + 1200.0;
    else if (f < 10000.0)
        pos = (f - 2000.0) * 0.1 + 1950.0;
    else
        pos = (f - 10000.0) * 0.01 + 2750.0;
    // A frequency stored as a float sits a hair below its step (20.3f is 20.2999992):
    // a tolerance far below one step keeps it on that step.
    return truncToInt(pos + (pos >= 0 ? 1e-4 : -1e-4));
}

} // namespace FreqScale
