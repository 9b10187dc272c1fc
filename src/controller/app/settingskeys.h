#pragma once

#include <QString>
#include <QStringList>

// Every settings file, key and default of the controller, declared once. Widgets use these names and
// the typed accessors below; they never spell a key themselves.
class SettingsKeys
{
public:
    // Files.
    static QString appConfigPath(); // "appConfig.txt" in the program folder (title, feature switches)
    static QString
    userConfigPath(); // "UserConfig.ini" in the program folder (language, test thresholds, access)
    static QString pathConfigPath(); // "./Config.ini" in the working folder (last folders)
    // Both in TL_CONFIG_DIR instead when a test set it (common/configfolder.h).

    // "appConfig.txt": feature switches, on for any value but "0", off when missing.
    static constexpr char CanShow[] = "CanShow";
    static constexpr char CanJump[] = "CanJump";
    static constexpr char CanShowOffline[] = "CanShowOffline";
    static constexpr char CanShowHelp[] = "CanShowHelp";
    static constexpr char CanSwitchLanguage[] = "CanSwitchLanguage";
    static constexpr char CanEditDevType[] = "CanEditDevType";
    static constexpr char CanResetFactory[] = "CanResetFactory";
    static constexpr char CanCtrl8[] = "CanCtrl8";
    static constexpr char CanShowVolume[] = "CanShowVolume";
    static constexpr char CanAlwaysShowDiy[] = "CanAlwaysShowDiy";
    static QStringList featureSwitchKeys();

    // "UserConfig.ini".
    static constexpr char Langue[] = "Langue"; // "chs" Chinese, anything else (or missing) English
    static constexpr char LangueChinese[] = "chs";
    static constexpr char LangueEnglish[] = "en";
    static constexpr char TestDots[] = "_testDots"; // int
    static constexpr int TestDotsDefault = 0;
    static constexpr char TestDots2[] = "_testDots2"; // int
    static constexpr int TestDots2Default = 0;
    static constexpr char TestReductVal[] = "_testReductVal"; // double, dB
    static constexpr double TestReductValDefault = -38;
    static constexpr char TestHasSignalVal[] = "_testHasSignalVal"; // double, dB
    static constexpr double TestHasSignalValDefault = -60;
    // Group of salted digests of the access codes (see AccessCodes).
    static constexpr char AccessGroup[] = "access";
    static constexpr char AccessFactoryTestFull[] = "factoryTestFull";
    static constexpr char AccessFactoryTestRestricted[] = "factoryTestRestricted";
    // The maintenance page's codes: user mode 1 (two codes), user mode 2, back to normal mode,
    // the hidden-feature switch, and the administrator's confirmation of "setCfg".
    static constexpr char AccessMaintenanceUser[] = "maintenanceUser";
    static constexpr char AccessMaintenanceUserAlt[] = "maintenanceUserAlt";
    static constexpr char AccessMaintenanceOem[] = "maintenanceOem";
    static constexpr char AccessMaintenanceOff[] = "maintenanceOff";
    static constexpr char AccessHiddenFeature[] = "hiddenFeature";
    static constexpr char AccessConfigAdmin[] = "configAdmin";
    // The DSP diagram's management code that reveals the custom editor.
    static constexpr char AccessDspCustom[] = "dspCustom";

    // "./Config.ini".
    static constexpr char LastCfgDirPath[] = "lastCfgDirPath"; // full path of the last project file
    static constexpr char LastDirPath[] = "lastDirPath";       // the upgrade tool's last firmware file

    // Typed accessors with their defaults.
    static bool readChinese(const QString &userConfig = userConfigPath());
    static void writeLanguage(bool chinese, const QString &userConfig = userConfigPath());
    // An empty or missing path reads as ".".
    static QString readLastCfgDirPath(const QString &pathConfig = pathConfigPath());
    static void writeLastCfgDirPath(const QString &path, const QString &pathConfig = pathConfigPath());
    static QString readLastDirPath(const QString &pathConfig = pathConfigPath());
    static void writeLastDirPath(const QString &path, const QString &pathConfig = pathConfigPath());
};
