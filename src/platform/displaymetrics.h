#pragma once

#include "platform/scalefactors.h"

#include <QString>

// The primary screen as the scale factors need it: its size in device pixels and in the desktop's
// scaled units (the logical size, pixels x 96 / logical DPI).
struct ScreenMetrics
{
    int pixelWidth = 1920;
    int pixelHeight = 1080;
    double logicalDpi = 96.0;

    double logicalWidth() const;
    double logicalHeight() const;
};

class DisplayMetrics
{
public:
    // Before the application object: Qt's own high-DPI scaling off, so every size is scaled once,
    // by our factors.
    static void disableQtScaling();

    // After the application object. TL_SCREEN="<w>x<h>[@<dpi>]" in the environment overrides the
    // screen (tests, and screens that misreport themselves).
    static ScreenMetrics primaryScreen();

    // Parses the TL_SCREEN form; false for anything malformed.
    static bool parseOverride(const QString &text, ScreenMetrics *out);

    static ScaleFactors scaleFactors(const ScreenMetrics &screen);
    static UpgraderScaleFactors upgraderScaleFactors(const ScreenMetrics &screen);
};
