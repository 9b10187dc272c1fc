#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QString>

// What one simulated device is set to: the values its getters report, its setters change and its
// announcements carry, shared by its queries, its features and its announcer, so that what a
// device acknowledged is what it announces. A device that starts again (at another address, or
// after being switched off) keeps them: writeTo() puts them into its record.
//
// Record keys read (all optional): "name" (default the device id), "sampleRate" (48000),
// "packetTimeDiv" (packets a second, 1000: 48 frames at 48 kHz), "sampleByteNum" (3), "dscp" (46),
// "delayUs" (1000), "model" ("kvr208", the debug information's), "firmware" and "subVersion",
// "oemCode", "temp", "uptime", "customOemType", "customStr", "sampleRateArr", "packetTimeDivArr",
// "ptpPriority", "ptpDomain", "ptpDscp", "cfg", and the fixed address "setIpFixed" ("1" fixed),
// "setIpAddress" (with its prefix, a.b.c.d/N), "setIpGateway", "setIpDns".
class SimSettings
{
public:
    SimSettings(const QString &devId, const QJsonObject &record);

    QJsonValue value(const QString &key) const { return m_values.value(key); }
    QString text(const char *key) const { return m_values.value(QLatin1String(key)).toString(); }
    void insert(const QString &key, const QJsonValue &value) { m_values.insert(key, value); }

    // Takes the addressing of a "setIp" ("fixedIp", "ip", "gw", "dns").
    void takeIp(const QJsonObject &request);
    // Frames per packet: the sample rate over the packet rate (0 when they give none).
    int framesPerPacket() const;
    // Writes what the device was set to over the keys of its record that start it so.
    void writeTo(QJsonObject *record) const;

private:
    QJsonObject m_values;
};
