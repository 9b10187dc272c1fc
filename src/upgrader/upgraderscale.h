#pragma once

// Sets adjScale and adjFontScale from the primary screen (TL_SCREEN overrides it, see
// DisplayMetrics). Needs the application object.
void initUpgraderScale();
