/*
 * Builds offline project records from the controller's cached data on online devices, without
 * asking the devices anything. buildOnlineDevRecords copies the registry's lists, looks up the
 * device manager's entry for each device and passes both to buildRecord, then gives the project
 * the record and the streams collected with it. Inside buildRecord the clamped channel counts come
 * first, because the list copies, the route walk and the DSP entry all take their limits from
 * them.
 */
#include "offline/export/onlinerecords.h"

#include "core/appmode.h"
#include "core/deviceregistry.h"
#include "core/devmodellists.h"
#include "dsp/model/cdevicedspdata.h"
#include "offline/offlinedata.h"

namespace OnlineRecords {

namespace {

const char *const kUnitPrefixes[] = {"Q1536C32D-", "Q128C32D-", "Q256C32D-", "Q512C32D-", "Q1024C32D-"};

// Prints the highest byte first, so the address has to be in host byte order.
QString dotted(uint32_t ip)
{
    return QString::asprintf("%u.%u.%u.%u", (ip >> 24) & 0xff, (ip >> 16) & 0xff, (ip >> 8) & 0xff,
                             ip & 0xff);
}

// A count of 0 leaves the target untouched even if the source has entries. A positive count copies
// the whole list without cutting it to that count.
template<typename T> void copyWhenCounted(int count, QList<T> *target, const QList<T> &source)
{
    if (count > 0)
        *target = source;
}

} // namespace

float packetTimeMs(const QString &model, int sampleRate, int pFrameNum)
{
    if (DevModelLists::isLargeMatrixCode(model))
        return 0.5f;
    // A rate of 4000 packets per second gives 0.25 ms; a rate of 0 or less returns 0 instead of
    // dividing by it.
    const int perSecond = packetsPerSecond(sampleRate, pFrameNum);
    return perSecond > 0 ? 1000.0f / float(perSecond) : 0.0f;
}

Device_t *buildRecord(const s_dev_detail &d, const s_lib_dev &lib, const StreamLookup &lookup, int unitRx,
                      QList<OfflineMcast> *streams)
{
    auto *dev = new Device_t;
    dev->currentDspId = 0;
    dev->dspValid = true;
    // The entries are packet rates as text and become milliseconds: "4000" gives 1 / (4000 / 1000)
    // = 0.25. Text that is no number converts to 0 and is dropped, which also avoids a division by
    // zero.
    for (const QString &x : d.packetTimeDivArr) {
        const double perSecond = x.toDouble();
        if (perSecond > 0)
            dev->devListInfo.packetTimeList.append(float(1.0 / (perSecond / 1000.0)));
    }
    // Unlike the packet rates above, text that is no integer stays in the list, as 0.
    for (const QString &x : d.sampleRateArr)
        dev->devListInfo.sampleRateList.append(x.toInt());

    // The clamped counts are used from here on instead of those in lib, so a negative or oversized
    // value cannot drive the loops and copies below.
    dev->chNumRx = qBound(0, lib.chNumRx, kMaxChannelCount);
    dev->chNumTx = qBound(0, lib.chNumTx, kMaxChannelCount);
    dev->phyChNumRx = qBound(0, lib.phyChNumRx, kMaxChannelCount);
    dev->phyChNumTx = qBound(0, lib.phyChNumTx, kMaxChannelCount);
    dev->usbInNum = 0;
    dev->usbOutNum = 0;
    DevListInfo &info = dev->devListInfo;
    info.chNumRx = dev->chNumRx;
    info.chNumTx = dev->chNumTx;
    info.phyChNumRx = dev->phyChNumRx;
    info.phyChNumTx = dev->phyChNumTx;
    info.model = d.model;
    info.oemModel = d.devModel;
    info.version = d.version;
    info.iconUrl.clear();
    info.type = QStringLiteral("0");

    dev->model = d.model;
    // The record falls back to the plain model when no OEM name is set, while info.oemModel above
    // keeps the empty text.
    dev->oemModel = d.devModel.isEmpty() ? d.model : d.devModel;
    dev->devModel = d.devModel;
    dev->customType = d.customOemType;
    dev->subVersion = d.subVersion;
    dev->version = d.version;
    dev->devId = d.devId;
    dev->devName = d.name;
    dev->ptpDscp = d.ptpDscp;
    dev->sampleRate = lib.sampleRate;
    dev->sampleByteNum = lib.sampleByteNum;
    dev->pFrameNum = lib.pFrameNum;
    dev->dscp = lib.dscp;
    dev->delayMs = lib.delayUs.load() / 1000;
    dev->packetTime = packetTimeMs(d.model, lib.sampleRate, lib.pFrameNum);

    // A prefix counts anywhere in the device id, in either case. The device is then entered under
    // its own id in both unit maps, spanning all its receive and transmit channels.
    for (const char *prefix : kUnitPrefixes) {
        if (d.devId.contains(QLatin1String(prefix), Qt::CaseInsensitive)) {
            const UnitAddress unit{0, uint32_t(dev->chNumRx), uint32_t(dev->chNumTx)};
            dev->qhbUnits.insert(d.devId, unit);
            dev->qhuUnits.insert(d.devId, unit);
            break;
        }
    }

    copyWhenCounted(dev->phyChNumRx, &dev->phyRxChNameList, d.phyRxChNameList);
    copyWhenCounted(dev->phyChNumRx, &dev->rxPhyGainList, d.rxPhyGainList);
    copyWhenCounted(dev->phyChNumRx, &dev->rxPhyMuteArray, d.rxPhyMuteArray);
    copyWhenCounted(dev->phyChNumRx, &dev->micGainList, d.micGainList);
    copyWhenCounted(dev->phyChNumRx, &dev->powerList, d.powerList);
    copyWhenCounted(dev->phyChNumTx, &dev->phyTxChNameList, d.phyTxChNameList);
    copyWhenCounted(dev->phyChNumTx, &dev->txPhyGainList, d.txPhyGainList);
    copyWhenCounted(dev->phyChNumTx, &dev->txPhyMuteArray, d.txPhyMuteArray);
    copyWhenCounted(dev->chNumRx, &dev->rxChNameList, d.rxChNameList);
    copyWhenCounted(dev->chNumTx, &dev->txChNameList, d.txChNameList);

    // Own streams: only those SAP still announces are kept.
    const int txCount = qBound(0, lib.mcastNumTx, kMaxOwnStreams);
    for (int i = 0; i < txCount; ++i) {
        const s_lib_tx_stream *tx = libTxStreamAt(&lib, true, i);
        if (!tx || tx->sdp.dstIp == 0)
            continue;
        OfflineMcast m;
        m.isFixIp = 1;
        m.sampleRate = 48000;
        // Slots with a negative channel id are left out, so positions close up: 4, -1, 7 becomes
        // 4, 7.
        for (int slot = 0; slot < LIB_STREAM_CH; ++slot) {
            if (tx->srcChIdArr[slot] >= 0)
                m.srcChIdArr.append(tx->srcChIdArr[slot]);
        }
        // Name, address, port and channel count come from the SAP entry; the sample rate and
        // source device come from lib.
        const s_mcast_stream sap = lookup ? lookup(tx->sdp.dstIp) : s_mcast_stream();
        if (sap.chNum == 0)
            continue;
        m.chNum = uint32_t(sap.chNum);
        m.mcastName = sap.name.trimmed();
        m.ip = dotted(sap.dstIp);
        m.port = uint16_t(sap.port);
        m.sampleRate = uint32_t(qMax(0, lib.sampleRate));
        m.srcDevId = QString::fromUtf8(lib.devId);
        // The record gets its own heap copy and the caller's list a separate value, so a later
        // change to one does not reach the other.
        dev->mcastList.append(new OfflineMcast(m));
        if (streams)
            streams->append(m);
    }

    // Routes into the receive channels that are the device's own.
    const int walked = qBound(0, dev->chNumRx - qMax(0, unitRx), kMaxChannelCount);
    const int mcastRxCount = qBound(0, lib.mcastNumRx, LIB_TABLE_SIZE);
    // With chNumRx 64 and unitRx 16, j runs from 0 to 47; a unitRx of 64 or more leaves no channel
    // to walk.
    for (int j = 0; j < walked; ++j) {
        const int rtp = libRxChMapAt(&lib, j);
        if (rtp < 0)
            continue;
        const s_lib_rtp_ch *ch = libRtpChAt(&lib, rtp);
        if (!ch)
            continue;
        const QString srcDevId = QString::fromUtf8(ch->srcDevId);
        // A source device id marks a unicast route. The channel is then finished, so the multicast
        // streams are not searched for it.
        if (!srcDevId.isEmpty()) {
            dev->ucastRouteList.append(new OfflineUcastRoute{srcDevId, ch->srcChId, j});
            continue;
        }
        // The RTP channel does not name its multicast stream, so the slots of each received stream
        // are searched for its index. Each matching slot adds a route, until the record holds
        // kMaxMcastRoutes.
        for (int e = 0; e < mcastRxCount; ++e) {
            const s_lib_rx_stream *rx = libRxStreamAt(&lib, true, e);
            if (!rx)
                continue;
            for (int slot = 0; slot < LIB_STREAM_CH; ++slot) {
                if (rx->rtpChIdArr[slot] != rtp || dev->mcastRouteList.size() >= kMaxMcastRoutes)
                    continue;
                auto *route = new OfflineMcastRoute;
                route->sdp = rx->sdp;
                route->srcChId = ch->srcChId;
                route->dstChId = j;
                // A stream that SAP does not announce still gets its route, only without name and
                // source. For an announced one srcDevId holds the dotted group address, not a
                // device id.
                const s_mcast_stream sap = lookup ? lookup(rx->sdp.dstIp) : s_mcast_stream();
                if (sap.chNum != 0) {
                    route->mcastName = sap.name.trimmed();
                    route->srcDevId = dotted(sap.dstIp);
                }
                dev->mcastRouteList.append(route);
            }
        }
    }

    // Only these models get a DSP entry, named curConfig with index 0; for others dspConfigList
    // gets nothing here. The totals add USB, physical and network channels: 0 + 8 + 64 gives 72
    // inputs.
    if (DevModelLists::contains(9, d.model) || DevModelLists::isLargeMatrixCode(d.model)) {
        auto *live = new CDeviceDspData;
        live->setI2sChInNum(dev->phyChNumRx);
        live->setNetChInNum(dev->chNumRx);
        live->setI2sChOutNum(dev->phyChNumTx);
        live->setNetChOutNum(dev->chNumTx);
        live->setUsbChInNum(dev->usbInNum);
        live->setUsbChOutNum(dev->usbOutNum);
        live->deviceInfo()->chNumIn = dev->usbInNum + dev->phyChNumRx + dev->chNumRx;
        live->deviceInfo()->chNumOut = dev->usbOutNum + dev->phyChNumTx + dev->chNumTx;
        live->deviceInfo()->model = dev->oemModel;
        live->setSampleRate(d.sampleRate);
        live->setConfigIndex(0);
        live->setConfigName(QStringLiteral("curConfig"));
        dev->dspConfigList.append(live);
    }
    return dev;
}

void buildOnlineDevRecords(OfflineData *project)
{
    QList<s_dev_detail> details;
    QMap<QString, s_unit_info> qhb;
    QMap<QString, s_unit_info> qhu;
    {
        // The lock covers only the three copies, so the registry is not held while records are
        // built and inserted.
        QReadLocker lock(&g_deviceRegistry->lock);
        details = g_deviceRegistry->devDetailList;
        qhb = g_deviceRegistry->qhbUnitMap;
        qhu = g_deviceRegistry->qhuUnitMap;
    }
    for (int i = 0; i < details.size(); ++i) {
        const s_dev_detail &d = details.at(i);
        const s_lib_dev *lib = userCallLib_getDevById(d.devId.toUtf8().constData());
        if (!lib)
            continue;
        int unitRx = 0;
        // Receive channels of attached units are taken off the host's route walk. A device found
        // in both maps subtracts both counts, for example 16 + 16 = 32; for other devices unitRx
        // stays 0 and all receive channels are walked.
        if (g_hiddenFeatureFlag != 1 && DevModelLists::isLargeMatrixName(d.devId)) {
            if (qhb.contains(d.devId))
                unitRx += qhb.value(d.devId).chNumRx;
            if (qhu.contains(d.devId))
                unitRx += qhu.value(d.devId).chNumRx;
        }
        QList<OfflineMcast> streams;
        Device_t *dev = buildRecord(d, *lib, getMcastStream, unitRx, &streams);
        // The index counts skipped devices too: if the second of three has no lib entry, the
        // others are inserted with 0 and 2.
        project->insertDevice(dev, i);
        for (const OfflineMcast &m : streams)
            project->addMcast(m);
    }
}

} // namespace OnlineRecords
