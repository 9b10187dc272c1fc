/*
 * Copies the primary screen's scale factors into the globals that scaleDescendants() reads, so it
 * must run before scaling; until then both are 1.0.
 */
#include "upgraderscale.h"

#include "platform/displaymetrics.h"
#include "upgraderglobals.h"

void initUpgraderScale()
{
    const ScreenMetrics screen = DisplayMetrics::primaryScreen();
    const UpgraderScaleFactors s = DisplayMetrics::upgraderScaleFactors(screen);
    adjScale = s.adjScale;
    adjFontScale = s.adjFontScale;
    qCDebug(lcUpgrader).nospace() << "======= cx:" << screen.logicalWidth()
                                  << ", cy:" << screen.logicalHeight() << ", adjScale:" << adjScale;
}
