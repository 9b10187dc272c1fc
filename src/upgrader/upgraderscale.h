#pragma once

class QString;

struct UpgraderScale
{
    double adjScale;
    double adjFontScale;
};

// Scale factors from the desktop's pixel size (desktopWidth x desktopHeight) and the screen size
// the system reports after its display scaling (screenWidth x screenHeight). The layout was drawn
// for a 1560 pixel wide desktop; screens wider than 16:9 count as 16:9 of their height.
UpgraderScale computeUpgraderScale(int desktopWidth, int desktopHeight, int screenWidth, int screenHeight);

// Reads "WxH" or "WxH@S" (S: display scaling, 1.5 for 150 %); false when the text is not that.
bool parseScreenOverride(const QString &text, int *width, int *height, double *scaling);

// Sets adjScale and adjFontScale from the primary screen, or from TL_UPGRADER_SCREEN when set.
// Needs the application object.
void initUpgraderScale();
