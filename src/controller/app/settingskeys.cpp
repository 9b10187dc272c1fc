/*
 * Locates the settings files and reads or writes single values in them. Two of the path functions
 * prefer the path from configFolderFile and fall back to a fixed place when it is empty. The
 * accessors take such a path as their default argument and open a QSettings for that one call, so
 * no settings object is kept between calls.
 */
#include "settingskeys.h"

#include "configfolder.h"

#include <QCoreApplication>
#include <QSettings>

namespace {

QString programFile(const char *name)
{
    return QCoreApplication::applicationDirPath() + QLatin1Char('/') + QLatin1String(name);
}

QString readPath(const QString &file, const char *key)
{
    const QSettings ini(file, QSettings::IniFormat);
    const QString value = ini.value(QLatin1String(key)).toString();
    // A missing key and a stored empty string look the same here, and both give the current
    // folder.
    return value.isEmpty() ? QStringLiteral(".") : value;
}

void writeValue(const QString &file, const char *key, const QString &value)
{
    QSettings ini(file, QSettings::IniFormat);
    // The change is written to the file at the latest when ini is destroyed at the end of this
    // function.
    ini.setValue(QLatin1String(key), value);
}

} // namespace

QString SettingsKeys::appConfigPath()
{
    return programFile("appConfig.txt");
}

QString SettingsKeys::userConfigPath()
{
    const QString own = configFolderFile(QStringLiteral("UserConfig.ini"));
    return own.isEmpty() ? programFile("UserConfig.ini") : own;
}

QString SettingsKeys::pathConfigPath()
{
    const QString own = configFolderFile(QStringLiteral("Config.ini"));
    // A relative path, so the file it names depends on the working folder at the time of use.
    return own.isEmpty() ? QStringLiteral("./Config.ini") : own;
}

QStringList SettingsKeys::featureSwitchKeys()
{
    // Built by hand: a new switch key must be added here as well as in the class.
    return {QLatin1String(CanShow),         QLatin1String(CanJump),           QLatin1String(CanShowOffline),
            QLatin1String(CanShowHelp),     QLatin1String(CanSwitchLanguage), QLatin1String(CanEditDevType),
            QLatin1String(CanResetFactory), QLatin1String(CanCtrl8),          QLatin1String(CanShowVolume),
            QLatin1String(CanAlwaysShowDiy)};
}

bool SettingsKeys::readChinese(const QString &userConfig)
{
    const QSettings ini(userConfig, QSettings::IniFormat);
    // The comparison is exact and case-sensitive, so "CHS" reads as English.
    return ini.value(QLatin1String(Langue)).toString() == QLatin1String(LangueChinese);
}

void SettingsKeys::writeLanguage(bool chinese, const QString &userConfig)
{
    writeValue(userConfig, Langue, QLatin1String(chinese ? LangueChinese : LangueEnglish));
}

QString SettingsKeys::readLastCfgDirPath(const QString &pathConfig)
{
    return readPath(pathConfig, LastCfgDirPath);
}

void SettingsKeys::writeLastCfgDirPath(const QString &path, const QString &pathConfig)
{
    writeValue(pathConfig, LastCfgDirPath, path);
}

QString SettingsKeys::readLastDirPath(const QString &pathConfig)
{
    return readPath(pathConfig, LastDirPath);
}

void SettingsKeys::writeLastDirPath(const QString &path, const QString &pathConfig)
{
    writeValue(pathConfig, LastDirPath, path);
}
