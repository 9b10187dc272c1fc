/*
 * Defines the program-wide values with their start state: scales of 1, English, no title, switches
 * off.
 */
#include "appglobals.h"

double adjScale = 1.0;
double adjFontScale = 1.0;
double newAdjScale = 1.0;
double newAdjFontScale = 1.0;

bool g_isChinese = false;

QString g_windowTitle;

bool CanSwitchLanguage = false;
bool CanEditDevType = false;
bool CanResetFactory = false;
bool CanCtrl8 = false;
bool CanShowVolume = false;
bool CanAlwaysShowDiy = false;
