/*
 * Builds the JSON replies a device would send to a poll and passes them to the library's UDP entry
 * point, so tests set up routes without a network. The table feeders share one envelope and differ
 * in their entries and operation name. Registry streams skip that path and are inserted directly.
 */
#include "routingfixture.h"

#include "core/deviceregistry.h"
#include "ipaddr.h"
#include "pvo_lib/DevManager.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace RoutingFixture {

namespace {

void feed(const QString &fromIp, const char *ops, int count, const QJsonArray &arr)
{
    // Numbers travel as strings. Starting at 0 with idNext equal to the count presents the whole
    // table as one page.
    const QJsonObject o{{"arr", arr},
                        {"idNext", QString::number(count)},
                        {"idStart", "0"},
                        {"ops", QString::fromLatin1(ops)},
                        {"result", "succ"}};
    const QByteArray text = QJsonDocument(o).toJson(QJsonDocument::Compact);
    // The sender's address goes along with the text, so the reply is attributed to the device at
    // fromIp.
    userCallLib_handleUdp_gui(text.constData(), text.size(), ipStringToU32(qPrintable(fromIp)));
}

} // namespace

void feedRxChannels(const QString &fromIp, int channels, const QList<QPair<int, int>> &map)
{
    QJsonArray arr;
    for (const auto &p : map)
        arr.append(QJsonObject{{"id", QString::number(p.first)}, {"rtpChId", QString::number(p.second)}});
    // The count is the device's channel total, not the number of entries: 8 channels with one pair
    // send one entry and idNext "8".
    feed(fromIp, "getAllRxCh", channels, arr);
}

void feedRtpChannels(const QString &fromIp, int channels, const QList<RtpChannel> &rtp)
{
    QJsonArray arr;
    for (const RtpChannel &r : rtp)
        arr.append(QJsonObject{{"id", QString::number(r.id)},
                               {"srcChId", QString::number(r.srcChId)},
                               {"srcDevId", r.srcDevId}});
    feed(fromIp, "getAllRtpCh", channels, arr);
}

void feedMcastRx(const QString &fromIp, const QList<McastRx> &streams)
{
    QJsonArray arr;
    for (int i = 0; i < streams.size(); ++i) {
        QJsonArray ids;
        // Eight positions are sent whatever the list's length: {3, 4} becomes 3, 4 and six times
        // -1, and entries past the eighth are dropped.
        for (int k = 0; k < 8; ++k)
            ids.append(QString::number(streams.at(i).rtpChIds.value(k, -1)));
        s_sdp sdp{};
        sdp.dstIp = ipStringToU32(qPrintable(streams.at(i).group));
        sdp.dstPort = 5004;
        sdp.chNum = 8;
        sdp.sampleByteNum = 3;
        arr.append(QJsonObject{
            {"active", "1"}, {"id", QString::number(i)}, {"rtpChIdArr", ids}, {"sdp", sdpToJson(sdp)}});
    }
    feed(fromIp, "getAllMcastRx", streams.size(), arr);
}

void addStream(const QString &name, const QString &group, int channels)
{
    s_mcast_stream s;
    s.name = name;
    s.dstIp = ipStringToU32(qPrintable(group));
    s.port = 5004;
    s.chNum = channels;
    s.sampleRate = 48000;
    // Labels count from 1, so 2 channels give "out1" and "out2".
    for (int k = 1; k <= channels; ++k)
        s.chLabels.append(QStringLiteral("out%1").arg(k));
    g_deviceRegistry->insertMcastStream(s);
}

} // namespace RoutingFixture
