/*
 * Builds the JSON text of announcements and replies from a device's index alone. The helpers turn
 * an index into an id and an address and back, and compact() turns each object built here into
 * bytes. answer() parses one request, picks a branch by its "ops" text and hands the paged lists
 * to tableReply() or nameReply(). No state is kept between calls, so the same request to the same
 * device gets the same bytes each time, whatever was sent before.
 */
#pragma once

// What the benchmarks' simulated devices announce and answer: 8 x 8 channels, 2 + 2 unicast and
// 2 + 2 multicast stream entries, 2 + 2 analog channels. Device i's receive channel k takes
// transmit channel k of device i - 1. Addresses are numbers only: nothing is sent.

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>

#include <algorithm>
#include <cstdint>

namespace SimDevices {

constexpr int kChannels = 8;
constexpr int kStreams = 2;
// Upper limit of entries in one reply. The lists here hold 8 or 2 entries, so a request with
// idStart 0 gets the whole list in one page.
constexpr int kPage = 16;

inline uint32_t deviceIp(int i)
{
    return (10u << 24) | (3u << 16) | uint32_t(i + 1);
}

// Inverse of deviceIp(). The upper 16 bits are not looked at, and an address ending in .0.0 gives
// -1, so the caller has to check the range before using the result as an index.
inline int deviceOf(uint32_t ip)
{
    return int(ip & 0xFFFF) - 1;
}

inline QString devId(int i)
{
    // Padded with zeros to four digits, so 7 becomes IDLE-0007; from 10000 on the id simply grows
    // longer.
    return QStringLiteral("IDLE-%1").arg(i, 4, 10, QLatin1Char('0'));
}

inline QString dotted(uint32_t ip)
{
    return QStringLiteral("%1.%2.%3.%4")
        .arg(ip >> 24)
        .arg((ip >> 16) & 0xFF)
        .arg((ip >> 8) & 0xFF)
        .arg(ip & 0xFF);
}

// QJsonObject keeps its keys sorted, so the text lists them alphabetically and not in the order an
// initializer gives them.
inline QByteArray compact(const QJsonObject &o)
{
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

// The announcement of a device with that id, name and address.
inline QByteArray announcement(const QString &id, const QString &name, uint32_t ip, int clockTag)
{
    // Numbers travel as JSON strings. The low 16 bits of clockTag become two hex bytes of myClkId:
    // 258 gives 01-02. Tag 0 gives the very id in gmClkId, so the device with that tag names
    // itself as grandmaster and the others name it too.
    return compact({{"ops", "iAmTambrel"},
                    {"devId", id},
                    {"name", name},
                    {"ip", dotted(ip)},
                    {"port", "9998"},
                    {"chNumRx", QString::number(kChannels)},
                    {"chNumTx", QString::number(kChannels)},
                    {"ucastNumRx", QString::number(kStreams)},
                    {"ucastNumTx", QString::number(kStreams)},
                    {"mcastNumRx", QString::number(kStreams)},
                    {"mcastNumTx", QString::number(kStreams)},
                    {"sampleRate", "48000"},
                    {"sampleByteNum", "3"},
                    {"pFrameNum", "48"},
                    {"dscp", "46"},
                    {"delayUs", "1000"},
                    {"myClkId", QStringLiteral("00-1D-C1-FF-FE-%1-%2-01")
                                    .arg((clockTag >> 8) & 0xFF, 2, 16, QLatin1Char('0'))
                                    .arg(clockTag & 0xFF, 2, 16, QLatin1Char('0'))},
                    {"gmClkId", "00-1D-C1-FF-FE-00-00-01"},
                    {"model", "kvr88"},
                    {"phyChNumRx", "2"},
                    {"phyChNumTx", "2"}});
}

// The index doubles as the clock tag, which keeps the clock ids distinct for the first 65536
// devices.
inline QByteArray announcement(int i)
{
    return announcement(devId(i), QStringLiteral("Box %1").arg(i, 4, 10, QLatin1Char('0')), deviceIp(i), i);
}

inline QJsonObject sdp(uint32_t src, uint32_t dst)
{
    return {{"chNum", "8"},       {"dstIp", dotted(dst)}, {"dstPort", "5004"},
            {"rtpTsOffset", "0"}, {"sampleByteNum", "3"}, {"srcIp", dotted(src)}};
}

inline QJsonArray ids(int first, int n)
{
    QJsonArray a;
    for (int k = 0; k < n; ++k)
        a.append(QString::number(first + k));
    return a;
}

// A page of one of the library's route tables of device dev (of devices in all).
inline QByteArray tableReply(int dev, int devices, const QString &ops, int idStart)
{
    // Only these two tables have an entry per channel (8); any other name is answered as a stream
    // table with 2 entries.
    const bool channels = ops == QLatin1String("getAllRxCh") || ops == QLatin1String("getAllRtpCh");
    const int count = channels ? kChannels : kStreams;
    // One past the last id sent. For a channel table, idStart 0 gives min(16, 8) = 8. An idStart
    // at or past the count leaves the array empty.
    const int idNext = std::min(idStart + kPage, count);
    const uint32_t group = (239u << 24) | (70u << 16) | uint32_t(dev << 2);
    QJsonArray arr;
    // The source device is dev - 1 wrapped round: of 3 devices, device 0 takes from (0 + 2) % 3 =
    // 2, and a lone device takes from itself. Adding devices - 1 keeps the operand from going
    // negative. A table name that fits no branch gets a list of bare ids.
    for (int id = idStart; id < idNext; ++id) {
        const QString sid = QString::number(id);
        if (ops == QLatin1String("getAllRxCh"))
            arr.append(QJsonObject{{"id", sid}, {"rtpChId", sid}});
        else if (ops == QLatin1String("getAllRtpCh"))
            arr.append(QJsonObject{
                {"id", sid}, {"srcChId", sid}, {"srcDevId", devId((dev + devices - 1) % devices)}});
        else if (ops.endsWith(QLatin1String("Rx")))
            arr.append(QJsonObject{{"active", "1"},
                                   {"id", sid},
                                   {"rtpChIdArr", ids(0, 8)},
                                   {"sdp", sdp(deviceIp(dev), group + uint32_t(id))}});
        else if (ops.endsWith(QLatin1String("Tx")))
            arr.append(QJsonObject{{"id", sid},
                                   {"name", QStringLiteral("out %1").arg(id)},
                                   {"sdp", sdp(deviceIp(dev), group + uint32_t(id))},
                                   {"srcChIdArr", ids(0, 8)}});
        else
            arr.append(sid);
    }
    return compact({{"arr", arr},
                    {"idNext", QString::number(idNext)},
                    {"idStart", QString::number(idStart)},
                    {"ops", ops},
                    {"result", "succ"}});
}

// Pages like tableReply(), but with the length given by the caller. Ids count from 0 and the names
// from 1, so id 0 with prefix "In " is "In 1".
inline QByteArray nameReply(const QString &ops, int idStart, int count, const QString &prefix)
{
    const int idNext = std::min(idStart + kPage, count);
    QJsonArray arr;
    for (int id = idStart; id < idNext; ++id)
        arr.append(QJsonObject{{"id", QString::number(id)}, {"name", prefix + QString::number(id + 1)}});
    return compact({{"arr", arr},
                    {"idNext", QString::number(idNext)},
                    {"idStart", QString::number(idStart)},
                    {"ops", ops},
                    {"result", "succ"}});
}

// What device dev answers to one request.
inline QByteArray answer(int dev, int devices, const QByteArray &request)
{
    // Text that is not a JSON object parses to an empty one: ops is then empty and the last branch
    // answers. A missing idStart reads as 0, the first page.
    const QJsonObject r = QJsonDocument::fromJson(request).object();
    const QString ops = r.value(QLatin1String("ops")).toString();
    const int idStart = r.value(QLatin1String("idStart")).toString().toInt();
    // Route tables are recognised by the shape of their name, ending in "Ch" or containing "cast".
    // Names with "ChName" are kept out, as those lists have their own entry layout below.
    if (ops.startsWith(QLatin1String("getAll")) && !ops.contains(QLatin1String("ChName")) &&
        (ops.endsWith(QLatin1String("Ch")) || ops.contains(QLatin1String("cast"))))
        return tableReply(dev, devices, ops, idStart);
    if (ops == QLatin1String("getAllChNameRx"))
        return nameReply(ops, idStart, kChannels, QStringLiteral("In "));
    if (ops == QLatin1String("getAllChNameTx"))
        return nameReply(ops, idStart, kChannels, QStringLiteral("Out "));
    // The count of 2 has to agree with phyChNumRx and phyChNumTx in the announcement.
    if (ops == QLatin1String("getAllPhyChNameRx"))
        return nameReply(ops, idStart, 2, QStringLiteral("Mic "));
    if (ops == QLatin1String("getAllPhyChNameTx"))
        return nameReply(ops, idStart, 2, QStringLiteral("Line "));
    if (ops == QLatin1String("getVersion"))
        return R"({"ops":"getVersion","version":"3.1.4-b7","oemCode":"","sampleRateArr":"44100,48000,96000","packetTimeDivArr":"1000,2000,4000","ptpPriority":"128","ptpDomain":"0","ptpDscp":"46","result":"succ"})";
    if (ops == QLatin1String("getDebugInfo"))
        return R"({"ops":"getDebugInfo","model":"kvr88","temp":"43.2","result":"succ"})";
    if (ops == QLatin1String("getIp"))
        return R"({"ops":"getIp","fixedIp":"0","ip":"","gw":"","dns":"","result":"succ"})";
    if (ops == QLatin1String("getLock")) {
        QJsonObject o{{"ops", "getLock"}, {"val", "0x0"}, {"result", "succ"}};
        // The tag is copied back only when the request carried one.
        if (r.contains(QLatin1String("uiTag")))
            o.insert(QStringLiteral("uiTag"), r.value(QLatin1String("uiTag")));
        return compact(o);
    }
    if (ops == QLatin1String("getCustomStr"))
        return R"({"ops":"getCustomStr","str":"","result":"succ"})";
    // Any other request is returned with a success result added, its other fields unchanged. A
    // setting thus looks accepted but is not stored, and a later read still gives the fixed values
    // above.
    QJsonObject o = r;
    o.insert(QStringLiteral("result"), QStringLiteral("succ"));
    return compact(o);
}

} // namespace SimDevices
