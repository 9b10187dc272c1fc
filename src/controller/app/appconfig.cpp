/*
 * Turns the text of a settings file into a title, a key map, the global switches and an about
 * text. keyLines builds the map that applySwitch and applyGlobalSwitches read; infoText cuts out
 * one language's part, which linkedInfoHtml can turn into HTML. The functions keep no state
 * between calls, and the only globals written are the Can... flags.
 */
#include "appconfig.h"

#include "app/appglobals.h"
#include "app/settingskeys.h"

#include <QFile>

QString AppConfig::titleFromText(const QByteArray &content)
{
    QString text = QString::fromUtf8(content);
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    const QString first = text.section(QLatin1Char('\n'), 0, 0);
    // Only the first "=" splits the line, so "Title=a=b" gives "a=b".
    const int eq = first.indexOf(QLatin1Char('='));
    return eq < 0 ? QString() : first.mid(eq + 1);
}

QString AppConfig::readTitle(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return titleFromText(file.readAll());
}

QMap<QString, QString> AppConfig::keyLines(const QString &text)
{
    QMap<QString, QString> keys;
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (const QString &line : lines) {
        const QStringList parts = line.split(QLatin1Char('='));
        // "a=b=c" splits into three parts and is skipped. Trimming also drops the CR that a CR LF
        // file leaves at the end of a value, so "0\r" still reads as "0" and turns a switch off.
        if (parts.size() == 2)
            keys.insert(parts.at(0).trimmed(), parts.at(1).trimmed());
    }
    return keys;
}

void AppConfig::applySwitch(const QMap<QString, QString> &keys, const char *key, bool &flag)
{
    const auto it = keys.constFind(QLatin1String(key));
    if (it != keys.constEnd())
        flag = isOn(it.value());
}

void AppConfig::applyGlobalSwitches(const QMap<QString, QString> &keys)
{
    applySwitch(keys, SettingsKeys::CanSwitchLanguage, ::CanSwitchLanguage);
    applySwitch(keys, SettingsKeys::CanEditDevType, ::CanEditDevType);
    applySwitch(keys, SettingsKeys::CanResetFactory, ::CanResetFactory);
    applySwitch(keys, SettingsKeys::CanCtrl8, ::CanCtrl8);
    applySwitch(keys, SettingsKeys::CanShowVolume, ::CanShowVolume);
    applySwitch(keys, SettingsKeys::CanAlwaysShowDiy, ::CanAlwaysShowDiy);
}

bool AppConfig::infoText(const QString &text, bool chinese, QString *out)
{
    const QChar mark = QLatin1Char('#');
    int i = text.indexOf(mark);
    int j = text.lastIndexOf(mark);
    if (i < 0)
        return false;
    // In "x#EN#CN#" the marks stand at 1, 4 and 7. English keeps i = 1 and moves j to 4, giving
    // "EN"; Chinese moves i to 4 and keeps j = 7, giving "CN".
    if (chinese)
        i = text.indexOf(mark, i + 1);
    else
        j = text.indexOf(mark, i + 1);
    // With two marks, Chinese ends with i equal to j and fails; with one mark, the second search
    // gives -1 in either language. Adjacent marks succeed with an empty text. On failure out is
    // left untouched.
    if (i < 0 || j < 0 || j <= i)
        return false;
    *out = text.mid(i + 1, j - i - 1);
    return true;
}

QString AppConfig::linkedInfoHtml(const QString &info, bool chinese, QString *linkText)
{
    const QString prefix = chinese ? QStringLiteral("链接: ") : QStringLiteral("InterLinkage: ");
    QString html = info;
    const int at = html.indexOf(prefix);
    if (at >= 0) {
        const int start = at + prefix.size();
        // When the address is on the last line there is no line break after it, and a length of -1
        // takes the rest of the text.
        const int end = html.indexOf(QLatin1Char('\n'), start);
        *linkText = html.mid(start, end < 0 ? -1 : end - start).trimmed();
    }
    // The link may be left from an earlier call; without the prefix in this text the replacement
    // below finds nothing and the text stays as it is.
    if (!linkText->isEmpty()) {
        const QString anchor = QStringLiteral("<a style='color: rgb(0, 170, 255);' href=\"") + *linkText +
                               QStringLiteral("\">") + *linkText + QStringLiteral("</a>");
        html.replace(prefix + *linkText, prefix + anchor);
    }
    // Done last, because the search above needs the line break to find where the address ends.
    html.replace(QLatin1String("\n"), QLatin1String("<br>"));
    return html;
}

QString AppConfig::plainInfoText(const QString &info)
{
    QString text = info;
    text.replace(QLatin1String("<br>"), QLatin1String("\n"));
    return text;
}
