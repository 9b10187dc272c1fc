#pragma once

#include <QJsonObject>
#include <QString>

class AccessCodes;

// Rules of the device window's maintenance page that need no widget: texts it shows, the requests
// it builds, which controls a device's model and firmware allow, and what an access code selects.
namespace MaintenanceRules {

// Temperature in thousandths of a degree as shown: the nearest tenth, halves upward, no trailing
// zeros ("950" -> "1", "-250" -> "-0.2", "" -> "0").
QString temperatureText(const QString &milliDegrees);
// Running time in seconds (may have a fraction) as h:m:s without padding ("3725" -> "1:2:5"), or
// "——" when it is no count of seconds ("inf", "-5", "").
QString uptimeText(const QString &seconds);
// A CPU clock in Hz (may carry line breaks) in kHz, truncated ("816000000\n" -> "816000").
QString cpuClockKHzText(const QString &clockHz);

// The stream DSCP row in normal mode needs firmware 3.1.4 or later.
bool showsStreamDscp(const QString &version);
// The CPU clock controls: model list 2 with firmware 3.1.4.6 or later.
bool hasCpuClock(const QString &model, const QString &version);
// The base configuration can be written: model list 10 with firmware 3.0.0 or later.
bool canWriteBaseConfig(const QString &model, const QString &version);

// The CPU clock choices in kHz; 0 is the default clock.
bool isCpuKHzChoice(int kHz);
// The "val" to send for a chosen item (text and index), or -1 when nothing is sent.
int cpuKHzToSend(const QString &itemText, int index);
QString msgGetCpuKHz();
QString msgSetCpuKHz(int kHz);

// A page request {"devId", "ops"[, key: value]} as compact JSON (keys in ascending order).
QString pageRequest(const char *ops, const QString &devId, const char *key = nullptr,
                    const QString &value = QString());
QString pageRequest(const char *ops, const QString &devId, const QJsonObject &extra);

// The highest value of "setDscp" and "setPtpDscp" (0..63) and of "setPtpDomain" (0..127).
int maxSettingValue(const QString &ops);
// The value of a "setDscp"/"setPtpDscp"/"setPtpDomain" reply ("dscp" or "val"), or -1 when it is
// not a number in the range of that setting.
int settingReplyValue(const QJsonObject &reply);

// A host name typed for the SSH start: not empty, at most 63 characters, no blanks or control
// characters (it becomes part of a text command).
bool isValidHostName(const QString &name);
QString startSshCommand(const QString &hostName);

// The console's address field: exactly four decimal parts of one to three digits, each 0..255,
// blanks around the whole allowed, read most significant first into *ip. Octal, hexadecimal,
// shortened ("10.1") and single-number ("3221225994") forms are refused, as is 0.0.0.0, so that
// nothing goes to a host other than the one typed.
bool consoleAddress(const QString &text, quint32 *ip);
// The result of a console exchange as its log shows it: the device's answer, or the failure's own
// text ("No Return With 2000ms") without the mark the program's exchanges give failures.
QString consoleResult(const QString &reply);

// What an entered access code selects.
enum class AccessAction { Wrong, UserMode1, UserMode2, NormalMode, HiddenFeature };
AccessAction accessAction(const AccessCodes &codes, const QString &entered);

// Which panels a work mode shows.
struct ModeView
{
    bool consolePanel = false; // managerWid
    bool configPanel = false;  // oemWid
    bool forceDscpRow = false; // stream DSCP row shown whatever the firmware
    bool oemCode = false;      // lab_oemcode
    bool model = false;        // lab_model
    bool testButtons = false;  // pb_uartBlinking, pb_gpiosethl shown (never hidden by a mode)
};
ModeView modeView(int workMode);

} // namespace MaintenanceRules
