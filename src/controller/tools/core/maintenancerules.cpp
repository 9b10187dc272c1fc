/*
 * Rules behind the maintenance page, written as plain functions that keep nothing between calls.
 * One group turns device readings into display text, another decides from model and version which
 * controls apply, and a third builds the JSON requests, which all leave through compact(). Input
 * and replies are checked here too, and a refusal comes back as -1, false or Wrong, which the
 * caller has to test before acting on the result.
 */
#include "tools/core/maintenancerules.h"

#include "app/accesscodes.h"
#include "app/settingskeys.h"
#include "core/devmodellists.h"
#include "core/uptimetext.h"
#include "versionutil.h"

#include <QJsonDocument>
#include <QStringList>

#include <cmath>

namespace MaintenanceRules {

QString temperatureText(const QString &milliDegrees)
{
    // Text that is no whole int counts as 0. The trip through six significant digits rounds long
    // readings first: 1234567 becomes 1234.57.
    const double t = QString::number(milliDegrees.trimmed().toInt() / 1000.0, 'g', 6).toDouble();
    // floor(x + 0.5) moves halves upward for negatives too, where std::round would move away from
    // zero: -250 gives floor(-2.0) = -2, shown as "-0.2".
    const double r = std::floor(t * 10 + 0.5);
    return QString::number(r / 10, 'g', 6);
}

QString uptimeText(const QString &seconds)
{
    return UptimeText::text(seconds);
}

QString cpuClockKHzText(const QString &clockHz)
{
    QString v = clockHz;
    // Removes line breaks inside the text as well, which trimmed() would leave, and the 64-bit
    // parse holds clocks above 2147483647 Hz.
    v.remove(QLatin1Char('\r')).remove(QLatin1Char('\n'));
    return QString::number(v.trimmed().toLongLong() / 1000);
}

bool showsStreamDscp(const QString &version)
{
    return versionAtLeast(version, QStringLiteral("3.1.4"));
}

bool hasCpuClock(const QString &model, const QString &version)
{
    return DevModelLists::contains(2, model) && versionAtLeast(version, QStringLiteral("3.1.4.6"));
}

bool canWriteBaseConfig(const QString &model, const QString &version)
{
    return DevModelLists::contains(10, model) && versionAtLeast(version, QStringLiteral("3.0.0"));
}

bool isCpuKHzChoice(int kHz)
{
    // 0 is not accepted here; cpuKHzToSend() admits it by item position instead.
    return kHz == 408000 || kHz == 600000 || kHz == 816000 || kHz == 1008000 || kHz == 1200000;
}

int cpuKHzToSend(const QString &itemText, int index)
{
    QString t = itemText.trimmed();
    // Dashes go wherever they stand, so "-816000-" still reads as 816000.
    t.remove(QLatin1Char('-'));
    const int v = t.toInt();
    if (isCpuKHzChoice(v))
        return v;
    // The default clock is known by being the first item, not by its text; unreadable text at
    // another index sends nothing.
    return index == 0 ? 0 : -1;
}

namespace {

QString compact(const QJsonObject &o)
{
    return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact));
}

} // namespace

QString msgGetCpuKHz()
{
    return compact({{QStringLiteral("name"), QStringLiteral("cpuKHz")},
                    {QStringLiteral("ops"), QStringLiteral("getOemData")}});
}

QString msgSetCpuKHz(int kHz)
{
    // The clock goes out as text, "816000" rather than a number. It is not checked here, so a -1
    // from cpuKHzToSend() must be stopped by the caller.
    return compact({{QStringLiteral("name"), QStringLiteral("cpuKHz")},
                    {QStringLiteral("ops"), QStringLiteral("setOemData")},
                    {QStringLiteral("val"), QString::number(kHz)}});
}

QString pageRequest(const char *ops, const QString &devId, const char *key, const QString &value)
{
    QJsonObject extra;
    // A null key means no extra entry, while a key with an empty value is still sent.
    if (key)
        extra.insert(QLatin1String(key), value);
    return pageRequest(ops, devId, extra);
}

QString pageRequest(const char *ops, const QString &devId, const QJsonObject &extra)
{
    // The extras are copied first so that devId and ops replace entries of the same name.
    QJsonObject o = extra;
    o.insert(QStringLiteral("devId"), devId);
    o.insert(QStringLiteral("ops"), QLatin1String(ops));
    return compact(o);
}

int maxSettingValue(const QString &ops)
{
    // A DSCP is a six-bit field; a PTP domain number goes to 127.
    return ops == QLatin1String("setPtpDomain") ? 127 : 63;
}

int settingReplyValue(const QJsonObject &reply)
{
    const QString ops = reply.value(QLatin1String("ops")).toString();
    // A missing key gives an undefined value, which takes the text branch below as empty text and
    // ends as -1.
    const QJsonValue v =
        reply.value(ops == QLatin1String("setDscp") ? QLatin1String("dscp") : QLatin1String("val"));
    bool ok = false;
    int n = -1;
    if (v.isDouble()) {
        // Compared as a double first: a number beyond int (1e30) must not reach the cast.
        const double d = v.toDouble();
        // Equality with its own floor refuses fractions such as 46.5.
        ok = d == std::floor(d) && d >= 0 && d <= maxSettingValue(ops);
        n = ok ? int(d) : -1;
    } else {
        n = v.toString().trimmed().toInt(&ok);
    }
    // The text branch has only parsed so far, so the range is tested here: "100" passes for
    // setPtpDomain and gives -1 for setPtpDscp.
    if (!ok || n < 0 || n > maxSettingValue(ops))
        return -1;
    return n;
}

bool isValidHostName(const QString &name)
{
    if (name.isEmpty() || name.size() > 63)
        return false;
    for (const QChar c : name) {
        // The format category covers invisible characters such as the zero-width space, which
        // isSpace() does not report.
        if (c.isSpace() || c.category() == QChar::Other_Control || c.category() == QChar::Other_Format)
            return false;
    }
    return true;
}

QString startSshCommand(const QString &hostName)
{
    // The name goes in unquoted, so a blank in it would split the command; run isValidHostName()
    // first.
    return QStringLiteral("hostname=") + hostName + QStringLiteral(" startSsh");
}

bool consoleAddress(const QString &text, quint32 *ip)
{
    // split() keeps empty parts, so "1..2.3" has four parts and is refused by the length test
    // below.
    const QStringList parts = text.trimmed().split(QLatin1Char('.'));
    if (parts.size() != 4)
        return false;
    quint32 value = 0;
    for (const QString &part : parts) {
        if (part.isEmpty() || part.size() > 3)
            return false;
        uint n = 0;
        for (const QChar c : part) {
            // Compared with ASCII digits because QChar::isDigit() also accepts digits of other
            // scripts.
            if (c < QLatin1Char('0') || c > QLatin1Char('9'))
                return false;
            n = n * 10 + uint(c.unicode() - '0');
        }
        if (n > 255)
            return false;
        // Each part pushes the earlier ones up a byte: 1, 2, 3, 4 give 0x01020304.
        value = (value << 8) | n;
    }
    // *ip is written only on success, so after false it still holds its old value.
    if (value == 0)
        return false;
    *ip = value;
    return true;
}

QString consoleResult(const QString &reply)
{
    static const QLatin1String mark("ERR:");
    return reply.startsWith(mark) ? reply.mid(mark.size()) : reply;
}

AccessAction accessAction(const AccessCodes &codes, const QString &entered)
{
    // The first match decides, so a code accepted under two keys selects the earlier action.
    if (codes.accepts(SettingsKeys::AccessMaintenanceUser, entered) ||
        codes.accepts(SettingsKeys::AccessMaintenanceUserAlt, entered))
        return AccessAction::UserMode1;
    if (codes.accepts(SettingsKeys::AccessMaintenanceOem, entered))
        return AccessAction::UserMode2;
    if (codes.accepts(SettingsKeys::AccessMaintenanceOff, entered))
        return AccessAction::NormalMode;
    if (codes.accepts(SettingsKeys::AccessHiddenFeature, entered))
        return AccessAction::HiddenFeature;
    return AccessAction::Wrong;
}

ModeView modeView(int workMode)
{
    ModeView v;
    // Any work mode other than 1 or 2 leaves every flag false.
    if (workMode == 1) {
        v.consolePanel = true;
        v.forceDscpRow = true;
        v.oemCode = true;
        v.model = true;
    } else if (workMode == 2) {
        v.configPanel = true;
        v.forceDscpRow = true;
        v.oemCode = true;
        v.testButtons = true;
    }
    return v;
}

} // namespace MaintenanceRules
