#include "scalefactors.h"

#include <QtGlobal>

namespace {

struct Fitted
{
    float horizontal;   // physical width after the 16:9 fit
    float displayScale; // physical / logical width before the fit
};

// Wider than 16:9 counts only the 16:9 part of the width (a 2560 x 1080 screen scales like 1920 x 1080).
// Single precision as the factors were always computed, so results stay identical.
Fitted fitTo16by9(int physicalWidth, int physicalHeight, double logicalWidth, double logicalHeight)
{
    float h = float(physicalWidth);
    const float v = float(physicalHeight);
    const float displayScale = logicalWidth > 0 ? float(double(h) / logicalWidth) : 1.0f;
    if (logicalWidth * 9 > logicalHeight * 16)
        h = v * 16 / 9;
    return {h, displayScale};
}

} // namespace

double round3(double value)
{
    return qRound(value * 1000) / 1000.0;
}

ScaleFactors computeScaleFactors(int physicalWidth, int physicalHeight, double logicalWidth,
                                 double logicalHeight)
{
    const Fitted fit = fitTo16by9(physicalWidth, physicalHeight, logicalWidth, logicalHeight);
    const float a = fit.horizontal / 1280;
    ScaleFactors f;
    f.adjScale = round3(a);
    f.adjFontScale = round3(double(a) / double(fit.displayScale));
    f.newAdjScale = round3(f.adjScale / 1.5);
    f.newAdjFontScale = round3(f.adjFontScale / 1.5);
    return f;
}

UpgraderScaleFactors computeUpgraderScaleFactors(int physicalWidth, int physicalHeight, double logicalWidth,
                                                 double logicalHeight)
{
    const Fitted fit = fitTo16by9(physicalWidth, physicalHeight, logicalWidth, logicalHeight);
    const float a = fit.horizontal / 1560;
    UpgraderScaleFactors f;
    f.adjScale = a;
    f.adjFontScale = double(a) / double(fit.displayScale);
    return f;
}
