#pragma once

// The application mode: 0 online, 1 and 2 maintenance user modes, 3 offline design mode.
extern int g_workMode;
// The maintenance page's hidden-feature switch: 1 shows large-matrix units as devices of their own.
extern int g_hiddenFeatureFlag;
