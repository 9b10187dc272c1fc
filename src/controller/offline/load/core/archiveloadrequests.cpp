/*
 * Turns the load job's settings into request texts and judges the replies to them. The builders
 * keep no state: each fills a JSON object with text values and passes it through compact(), the
 * one-value requests by way of simple(). newStreamSdp() differs in returning the object itself, so
 * it can be nested in a larger request. opsOf() reads a request's "ops" back, the value replyOk()
 * needs to match a reply to its request.
 */
#include "offline/load/core/archiveloadrequests.h"

#include "offline/gpioinfojson.h"
#include "offline/offlinedevice.h"

#include <QJsonDocument>

namespace {

// QJsonObject keeps its keys sorted, so the order in which the builders list them does not affect
// the text.
QString compact(const QJsonObject &o)
{
    return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact));
}

// With "setDscp", "dscp" and "46" this gives {"dscp":"46","ops":"setDscp"}.
QString simple(const char *ops, const char *key, const QString &value)
{
    return compact({{QStringLiteral("ops"), QLatin1String(ops)}, {QLatin1String(key), value}});
}

QString ipText(uint32_t ip)
{
    return QString::asprintf("%u.%u.%u.%u", (ip >> 24) & 0xff, (ip >> 16) & 0xff, (ip >> 8) & 0xff,
                             ip & 0xff);
}

} // namespace

namespace ArchiveLoadRequests {

bool replyOk(const QString &reply, const QString &ops)
{
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(reply.toUtf8(), &error);
    // The "ERR:" texts of a failed exchange, and an empty answer, end here because they do not
    // parse.
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return false;
    const QJsonObject o = doc.object();
    // toString() gives an empty text for a missing or non-text value, so a "result" of true is no
    // success either.
    return o.value(QLatin1String("ops")).toString() == ops &&
           o.value(QLatin1String("result")).toString() == QLatin1String("succ");
}

QString opsOf(const QString &request)
{
    return QJsonDocument::fromJson(request.toUtf8()).object().value(QLatin1String("ops")).toString();
}

QString setDevName(const QString &name)
{
    return simple("setDevName", "name", name);
}

QString setSampleByteNum(int bytes)
{
    return simple("setSampleByteNum", "sampleByteNum", QString::number(bytes));
}

QString setDelayUs(int us)
{
    return simple("setDelayUs", "us", QString::number(us));
}

QString setPacketTimeDiv(float packetTimeMs)
{
    // Zero, negative and NaN packet times fail the comparison and send "0" instead of dividing;
    // 0.125 gives "8000".
    const float div = packetTimeMs > 0.0f ? 1000.0f / packetTimeMs : 0.0f;
    return simple("setPacketTimeDiv", "val", QString::number(double(div), 'g', 6));
}

QString setPtpPriority(int value)
{
    return simple("setPtpPriority", "val", QString::number(value));
}

QString setPtpDscp(int value)
{
    return simple("setPtpDscp", "val", QString::number(value));
}

QString setDscp(int value)
{
    return simple("setDscp", "dscp", QString::number(value));
}

// The group goes out as one decimal number, not dotted: 0xEF000001 is sent as "4009754625".
// newStreamSdp() writes its addresses dotted.
QString clrMcastTx(const QString &devId, const QString &name, uint32_t dstIp)
{
    return compact({{QStringLiteral("devId"), devId},
                    {QStringLiteral("dstIp"), QString::number(dstIp)},
                    {QStringLiteral("name"), name},
                    {QStringLiteral("ops"), QStringLiteral("clrMcastTx")}});
}

// Six digits hide the error of widening a float: -0.1f is sent as "-0.1", not as "-0.10000000149".
QString setGain(const char *ops, int id, float db)
{
    return compact({{QStringLiteral("id"), QString::number(id)},
                    {QStringLiteral("ops"), QLatin1String(ops)},
                    {QStringLiteral("val"), QString::number(double(db), 'g', 6)}});
}

// The value of muted is sent as given, without reducing it to 0 or 1.
QString setMute(const char *ops, int id, int muted)
{
    return compact({{QStringLiteral("id"), QString::number(id)},
                    {QStringLiteral("ops"), QLatin1String(ops)},
                    {QStringLiteral("val"), QString::number(muted)}});
}

QString setChName(const char *ops, int id, const QString &name)
{
    return compact({{QStringLiteral("id"), QString::number(id)},
                    {QStringLiteral("name"), name},
                    {QStringLiteral("ops"), QLatin1String(ops)}});
}

QString setGpioInfo(const Device_t &dev, int index, const QString &devId)
{
    // Keeps at() below within the list. A caller has to test for the empty text before sending.
    if (index < 0 || index >= dev.gpioInfoList.size())
        return QString();
    return compact({{QStringLiteral("devId"), devId},
                    {QStringLiteral("gpioInfo"), gpioInfoToJson(dev.gpioInfoList.at(index))},
                    {QStringLiteral("index"), QString::number(index)},
                    {QStringLiteral("ops"), QStringLiteral("setGpioInfo")}});
}

QJsonObject newStreamSdp(uint32_t srcIp, const QString &dstIp, uint16_t port, uint32_t chNum,
                         int sampleByteNum)
{
    QJsonObject o{{QStringLiteral("rtpTsOffset"), QStringLiteral("0")},
                  {QStringLiteral("dstPort"), QString::number(port)},
                  {QStringLiteral("chNum"), QString::number(chNum)},
                  {QStringLiteral("sampleByteNum"), QString::number(sampleByteNum)},
                  {QStringLiteral("srcIp"), ipText(srcIp)},
                  {QStringLiteral("ssrc"), QStringLiteral("0")}};
    // Without a group the key is left out altogether rather than sent as an empty text.
    if (!dstIp.isEmpty())
        o.insert(QStringLiteral("dstIp"), dstIp);
    return o;
}

// Sends no address at all, only "fixedIp" as "0". The device may answer from a different address,
// so its id is what an answer can be matched by.
QString automaticIp(const QString &devId)
{
    return compact({{QStringLiteral("devId"), devId},
                    {QStringLiteral("fixedIp"), QStringLiteral("0")},
                    {QStringLiteral("ops"), QStringLiteral("setIp")}});
}

} // namespace ArchiveLoadRequests
