/*
 * Defines the two mode variables; both start at 0, online with the switch off.
 */
#include "appmode.h"

int g_workMode = 0;
int g_hiddenFeatureFlag = 0;
