/*
 * Keeps a simulated device's settings as one JSON object of text values. The constructor fills it
 * from a start record with a default for what is absent, setters then overwrite single entries,
 * and writeTo() copies the changeable ones back under the record's own key names. A SimSettings
 * built from that record therefore starts with the same values. settingText() is the common reader
 * for records and requests, so both may give a value as text or as a number.
 */
#include "simsettings.h"

#include <cmath>

namespace {

// Text is taken as it is, even when empty; a number becomes its integer text (48000 gives "48000",
// but 0.5 gives "0", since toInt() takes whole numbers only). A missing key, null or bool gives
// the fallback.
QString settingText(const QJsonObject &o, const char *key, const QString &fallback = QString())
{
    const QJsonValue v = o.value(QLatin1String(key));
    return v.isString() ? v.toString() : v.isDouble() ? QString::number(v.toInt()) : fallback;
}

// Setting -> the record key that starts a device with it.
struct Kept
{
    const char *setting;
    const char *recordKey;
};
// Settings absent here, such as "version" or "sampleRateArr", are not written back. A setting's
// name may differ from its record key: "us" is read from and written to "delayUs".
constexpr Kept kKept[] = {
    {"name", "name"},
    {"sampleRate", "sampleRate"},
    {"packetTimeDiv", "packetTimeDiv"},
    {"sampleByteNum", "sampleByteNum"},
    {"dscp", "dscp"},
    {"us", "delayUs"},
    {"ptpPriority", "ptpPriority"},
    {"ptpDomain", "ptpDomain"},
    {"ptpDscp", "ptpDscp"},
    {"cfg", "cfg"},
    {"fixedIp", "setIpFixed"},
    {"ip", "setIpAddress"},
    {"gw", "setIpGateway"},
    {"dns", "setIpDns"},
};

} // namespace

SimSettings::SimSettings(const QString &devId, const QJsonObject &record)
{
    // Joined with the sub-version below: an empty record reports "1.0.0-r1".
    const QString firmware = settingText(record, "firmware", QStringLiteral("1.0.0"));
    m_values = QJsonObject{
        {QStringLiteral("name"), settingText(record, "name", devId)},
        {QStringLiteral("version"),
         firmware + QLatin1Char('-') + settingText(record, "subVersion", QStringLiteral("r1"))},
        {QStringLiteral("oemCode"), settingText(record, "oemCode")},
        {QStringLiteral("model"), settingText(record, "model", QStringLiteral("kvr208"))},
        {QStringLiteral("temp"), settingText(record, "temp", QStringLiteral("41500"))},
        {QStringLiteral("uptime"), settingText(record, "uptime")},
        {QStringLiteral("customOemType"), settingText(record, "customOemType", QStringLiteral("std"))},
        {QStringLiteral("customStr"), settingText(record, "customStr")},
        {QStringLiteral("sampleRate"), settingText(record, "sampleRate", QStringLiteral("48000"))},
        {QStringLiteral("sampleRateArr"),
         settingText(record, "sampleRateArr", QStringLiteral("44100,48000,96000"))},
        {QStringLiteral("packetTimeDivArr"),
         settingText(record, "packetTimeDivArr", QStringLiteral("1000,2000,4000"))},
        {QStringLiteral("packetTimeDiv"), settingText(record, "packetTimeDiv", QStringLiteral("1000"))},
        {QStringLiteral("ptpPriority"), settingText(record, "ptpPriority", QStringLiteral("128"))},
        {QStringLiteral("ptpDomain"), settingText(record, "ptpDomain", QStringLiteral("0"))},
        {QStringLiteral("ptpDscp"), settingText(record, "ptpDscp", QStringLiteral("46"))},
        {QStringLiteral("dscp"), settingText(record, "dscp", QStringLiteral("46"))},
        {QStringLiteral("us"), settingText(record, "delayUs", QStringLiteral("1000"))},
        {QStringLiteral("sampleByteNum"), settingText(record, "sampleByteNum", QStringLiteral("3"))},
        {QStringLiteral("fixedIp"), settingText(record, "setIpFixed", QStringLiteral("0"))},
        {QStringLiteral("ip"), settingText(record, "setIpAddress")},
        {QStringLiteral("gw"), settingText(record, "setIpGateway")},
        {QStringLiteral("dns"), settingText(record, "setIpDns")},
        {QStringLiteral("cfg"), settingText(record, "cfg", QStringLiteral("{}"))},
    };
}

void SimSettings::takeIp(const QJsonObject &request)
{
    // Anything but 1, as text or number, counts as automatic, a missing "fixedIp" included.
    const bool fixed = settingText(request, "fixedIp") == QLatin1String("1");
    m_values.insert(QStringLiteral("fixedIp"), fixed ? QStringLiteral("1") : QStringLiteral("0"));
    // Automatic addressing forgets the fixed settings.
    for (const char *key : {"ip", "gw", "dns"})
        m_values.insert(QLatin1String(key), fixed ? settingText(request, key) : QString());
}

int SimSettings::framesPerPacket() const
{
    // Text that is no number converts to 0 and ends in the 0 returned below. The result is cut to
    // a whole number: 44100 over 1000 gives 44.
    const double rate = text("sampleRate").toDouble();
    const double packets = text("packetTimeDiv").toDouble();
    if (!(rate > 0) || !(packets > 0) || !std::isfinite(rate / packets))
        return 0;
    // Bounded: a packet rate near zero gives no frame count past what a packet can hold.
    return int(std::min(rate / packets, 65536.0));
}

void SimSettings::writeTo(QJsonObject *record) const
{
    // Overwrites these keys and leaves the rest of the record, such as its id and channel counts,
    // as it was.
    for (const Kept &k : kKept)
        record->insert(QLatin1String(k.recordKey), m_values.value(QLatin1String(k.setting)));
}
