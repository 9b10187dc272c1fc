#pragma once

#include <QString>

// Program-wide values set once at start-up (or by the language switch) and read everywhere.

// The build tag shown beside the version and used in crash dump names.
constexpr char kBuildTag[] = "0918143025";
constexpr char kAppVersion[] = "3.2.0.9";

// Display scale factors: pixel sizes are multiplied by adjScale or newAdjScale, font sizes by
// adjFontScale or newAdjFontScale (most widgets use the "new" pair).
extern double adjScale;
extern double adjFontScale;
extern double newAdjScale;
extern double newAdjFontScale;

// Language of every user message: true Chinese, false English.
extern bool g_isChinese;

// The main window's title from "appConfig.txt"; empty when the file gives none.
extern QString g_windowTitle;

// Feature switches of "appConfig.txt"; off until the title panel reads the file.
extern bool CanSwitchLanguage;
extern bool CanEditDevType;
extern bool CanResetFactory;
extern bool CanCtrl8;
extern bool CanShowVolume;
extern bool CanAlwaysShowDiy;
