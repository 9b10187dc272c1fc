#pragma once

// The display scale factors every window multiplies its pixel and font sizes by.
// Pure arithmetic on the screen's pixel size and its logical (scaled) size, so it can be
// checked against known screens without a display.

struct ScaleFactors
{
    double adjScale = 1.0;
    double adjFontScale = 1.0;
    double newAdjScale = 1.0;
    double newAdjFontScale = 1.0;
};

struct UpgraderScaleFactors
{
    double adjScale = 1.0;
    double adjFontScale = 1.0;
};

// Rounds to 3 decimals the way the sizes have always been rounded (nearest, halves away from zero).
double round3(double value);

// physical*: the screen in device pixels; logical*: the same screen in the desktop's scaled units
// (equal to the physical size at 100 % display scaling).
ScaleFactors computeScaleFactors(int physicalWidth, int physicalHeight, double logicalWidth,
                                 double logicalHeight);

// The upgrade tool's own factors: the same fit to 16:9, based on 1560 pixels and not rounded.
UpgraderScaleFactors computeUpgraderScaleFactors(int physicalWidth, int physicalHeight, double logicalWidth,
                                                 double logicalHeight);
