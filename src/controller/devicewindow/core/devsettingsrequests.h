#pragma once

#include <QString>

// Request texts of the device settings page, for the main window's request path (compact JSON,
// every value a text, the device named by "devId").
class DevSettingsRequests
{
public:
    static QString setDevName(const QString &devId, const QString &name);
    static QString setSampleRate(const QString &devId, const QString &val);
    static QString setPacketTimeDiv(const QString &devId, const QString &divider);
    static QString setDelayUs(const QString &devId, const QString &us);
    static QString setSampleByteNum(const QString &devId, int bytes);
    static QString reboot(const QString &devId);
    static QString getCfg(const QString &devId);
    static QString getVersion(const QString &devId);

    // Whether a page request changes the device: any "ops" but a read ("get..."). A change
    // refused is told to the user; the program's own reads never are.
    static bool isChange(const QString &request);
};
