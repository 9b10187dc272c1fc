#pragma once

#include <QMap>
#include <QString>

// Reading of "appConfig.txt": the window title on its first line, key=value feature switches and the
// about text between '#' marks. Pure text functions, so the rules can be checked on their own.
class AppConfig
{
public:
    // The text after the first "=" of the first line, not trimmed; empty when the first line has no "=".
    // CR LF line ends count as LF.
    static QString titleFromText(const QByteArray &content);
    // The same from a file; empty when it cannot be read.
    static QString readTitle(const QString &path);

    // Lines with exactly one "=", key and value trimmed; a later line replaces an earlier value.
    static QMap<QString, QString> keyLines(const QString &text);
    // A switch is on for any value but "0", an empty value included.
    static bool isOn(const QString &value) { return value != QLatin1String("0"); }
    // Sets flag from the map when the key is present; a missing key leaves it as it is.
    static void applySwitch(const QMap<QString, QString> &keys, const char *key, bool &flag);
    // The six program-wide switches (CanSwitchLanguage ... CanAlwaysShowDiy).
    static void applyGlobalSwitches(const QMap<QString, QString> &keys);

    // The about text: English between the first and second '#', Chinese between the second and the
    // last '#'. False when the file holds no such text for the language.
    static bool infoText(const QString &text, bool chinese, QString *out);

    // Rich text of the about panel: the line "InterLinkage: <address>" ("链接: " in Chinese) becomes a
    // link. linkText is updated only when the prefix is present, so it survives a read without it.
    static QString linkedInfoHtml(const QString &info, bool chinese, QString *linkText);
    // Plain text form: "<br>" becomes a line break.
    static QString plainInfoText(const QString &info);
};
