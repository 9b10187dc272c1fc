/*
 * Estimates how much stream traffic a device receives and sends by adding up one load per stream.
 * The online form walks the library's stream tables, and the offline form derives the streams from
 * the project's routes. In both, unicast receive is weighed with the sender's format and sending
 * with the device's own. A stream whose source cannot be found is left out, except online
 * multicast, which falls back to the values in its own entry.
 */
#include "bandwidthestimate.h"

#include "offline/offlinedevice.h"
#include "overview/core/overviewtexts.h"
#include "pvo_lib/DevManager.h"

#include <QSet>

namespace {

// A slot holding -1 is unused: 3, -1, 5 with the rest -1 counts as 2 channels.
int usedChannels(const int (&ids)[LIB_STREAM_CH])
{
    int c = 0;
    for (int id : ids) {
        if (id != -1)
            ++c;
    }
    return c;
}

// Keeps the loops inside the fixed tables whatever count the record carries: a negative count
// gives 0, one that is too large gives LIB_TABLE_SIZE.
int tableCount(int announced)
{
    return qBound(0, announced, LIB_TABLE_SIZE);
}

const Device_t *findDevice(const QList<Device_t *> &devices, const QString &devId)
{
    for (const Device_t *d : devices) {
        if (d && d->devId == devId)
            return d;
    }
    return nullptr;
}

// The transmission a multicast route takes: by stream name and sender, in the project's list
// first, then among the sender's own streams.
const OfflineMcast *findStream(const QList<OfflineMcast *> &streams, const Device_t *sender,
                               const OfflineMcastRoute &route)
{
    for (const OfflineMcast *m : streams) {
        if (m && m->mcastName == route.mcastName && m->srcDevId == route.srcDevId)
            return m;
    }
    if (sender) {
        // The sender's own list needs no sender check, so the name alone decides.
        for (const OfflineMcast *m : sender->mcastList) {
            if (m && m->mcastName == route.mcastName)
                return m;
        }
    }
    return nullptr;
}

} // namespace

namespace BandwidthEstimate {

using OverviewTexts::streamLoad;

BandwidthTotals online(const s_lib_dev *dev)
{
    BandwidthTotals t;
    if (!dev)
        return t;
    for (int k = 0; k < tableCount(dev->ucastNumRx); ++k) {
        const s_lib_rx_stream *e = libRxStreamAt(dev, false, k);
        const int c = usedChannels(e->rtpChIdArr);
        if (c <= 0)
            continue;
        // The entry gives only the channel count; rate, frame and sample size come from the device
        // at the source address.
        if (const s_lib_dev *src = userCallLib_getDevByIp(e->sdp.srcIp))
            t.rx += streamLoad(src->sampleRate, src->pFrameNum, src->sampleByteNum, c);
    }
    for (int k = 0; k < tableCount(dev->mcastNumRx); ++k) {
        const s_lib_rx_stream *e = libRxStreamAt(dev, true, k);
        if (e->sdp.chNum == 0)
            continue;
        // Without a matching stream record the load is computed for a rate of 48000: 8 channels of
        // 3 bytes give (1152000 + 54000) / 1000 = 1206.
        if (const s_lib_mcast *m = userCallLib_getMcastByIp(e->sdp.dstIp))
            t.rx += streamLoad(m->sampleRate, m->pFrameNum, m->sdp.sampleByteNum, m->sdp.chNum);
        else
            t.rx += (48000 * e->sdp.chNum * e->sdp.sampleByteNum + 54000) / 1000;
    }
    for (int k = 0; k < tableCount(dev->ucastNumTx); ++k) {
        const int c = usedChannels(libTxStreamAt(dev, false, k)->srcChIdArr);
        if (c > 0)
            t.tx += streamLoad(dev->sampleRate, dev->pFrameNum, dev->sampleByteNum, c);
    }
    for (int k = 0; k < tableCount(dev->mcastNumTx); ++k) {
        const int c = libTxStreamAt(dev, true, k)->sdp.chNum;
        if (c != 0)
            t.tx += streamLoad(dev->sampleRate, dev->pFrameNum, dev->sampleByteNum, c);
    }
    return t;
}

BandwidthTotals offline(const Device_t *dev, const QList<Device_t *> &devices,
                        const QList<OfflineMcast *> &projectStreams)
{
    BandwidthTotals t;
    if (!dev)
        return t;

    // Unicast receive: the routes from each source, at the source's format.
    QMap<QString, int> routesPerSource;
    // Routes are grouped by source because a load is added per source, not per route: three routes
    // from one device make one call with 3 channels.
    for (const OfflineUcastRoute *r : dev->ucastRouteList) {
        if (r && r->srcDevId != dev->devId)
            ++routesPerSource[r->srcDevId];
    }
    for (auto it = routesPerSource.cbegin(); it != routesPerSource.cend(); ++it) {
        if (const Device_t *src = findDevice(devices, it.key()))
            t.rx += streamLoad(src->sampleRate, src->pFrameNum, src->sampleByteNum, it.value());
    }

    // Multicast receive: each stream of another device once.
    QSet<QString> counted;
    for (const OfflineMcastRoute *r : dev->mcastRouteList) {
        if (!r || r->srcDevId == dev->devId)
            continue;
        // The line break keeps the two parts apart, so "a" with "bc" and "ab" with "c" stay
        // different keys.
        const QString key = r->srcDevId + QLatin1Char('\n') + r->mcastName;
        if (counted.contains(key))
            continue;
        counted.insert(key);
        const Device_t *src = findDevice(devices, r->srcDevId);
        const OfflineMcast *m = findStream(projectStreams, src, *r);
        // Rate and channel count belong to the stream, frame and sample size to the sending
        // device, so both must be found.
        if (src && m)
            t.rx += streamLoad(int(m->sampleRate), src->pFrameNum, src->sampleByteNum, int(m->chNum));
    }

    // Unicast send: the distinct channels each other device takes from this one.
    for (const Device_t *other : devices) {
        if (!other || other->devId == dev->devId)
            continue;
        QSet<int> channels;
        // A set, because one source channel may feed several inputs: routes from channels 5, 5 and
        // 7 count as 2. Each receiving device adds its own load.
        for (const OfflineUcastRoute *r : other->ucastRouteList) {
            if (r && r->srcDevId == dev->devId)
                channels.insert(r->srcChId);
        }
        if (!channels.isEmpty())
            t.tx += streamLoad(dev->sampleRate, dev->pFrameNum, dev->sampleByteNum, channels.size());
    }

    // Multicast send: the device's own streams.
    for (const OfflineMcast *m : dev->mcastList) {
        // Counted whether or not another device has a route to the stream.
        if (m)
            t.tx += streamLoad(int(m->sampleRate), dev->pFrameNum, dev->sampleByteNum, int(m->chNum));
    }
    return t;
}

} // namespace BandwidthEstimate
