/*
 * Finds which transmit channels feed which receive channels and marks them on the grid model, from
 * the library's tables online or from the project's route lists offline. Both functions clear the
 * routed pairs, mark the single crosspoints while collecting new pairs, and finally let the model
 * recolour the corners from those pairs. Routes outside the model's window can be passed in
 * freely, since the model ignores crosspoints it does not hold. Pairs are collected regardless of
 * the window, so a collapsed device still shows that it is routed.
 */
#include "routederivation.h"

#include "core/devdetail.h"
#include "core/deviceregistry.h"
#include "offline/offlinedata.h"
#include "pvo_lib/DevManager.h"
#include "routing/core/gridsource.h"
#include "routing/core/routegridmodel.h"

#include <QByteArray>
#include <QDebug>
#include <QHash>
#include <QSet>

#include <cstring>
#include <limits>

namespace RouteDerivation {

namespace {

QString boundedText(const char *text, size_t size)
{
    // A name that fills the whole array has no terminator; the length then is the array's size.
    const void *end = std::memchr(text, '\0', size);
    const int n = end ? int(static_cast<const char *>(end) - text) : int(size);
    return QString::fromUtf8(text, n);
}

// The three marks of one route: the crosspoint itself and where its row and column cross the
// other side's device (or stream) header.
void markThree(RouteGridModel &model, const QString &txKey, int srcCh, const QString &rxKey, int dstCh)
{
    // Channels come from devices and project files: the last int has no number counted from 1.
    if (srcCh == std::numeric_limits<int>::max() || dstCh == std::numeric_limits<int>::max()) {
        qDebug() << "Route with a channel beyond the grid left out:" << txKey << srcCh << rxKey << dstCh;
        return;
    }
    // Source channel 0 to receive channel 3 marks the crosspoint (1, 4), then the header crossings
    // (0, 4) and (1, 0). When a side is collapsed its channel lines do not exist, and the model
    // drops those marks.
    model.markRoute(txKey, srcCh + 1, rxKey, dstCh + 1);
    model.markLine(txKey, 0, rxKey, dstCh + 1);
    model.markLine(txKey, srcCh + 1, rxKey, 0);
}

struct StreamSlot
{
    uint32_t group;
    int position;
};

} // namespace

void refreshRoute(RouteGridModel &model, const QList<s_dev_detail> &devices)
{
    model.routedPairs.clear();
    QSet<QString> known;
    for (const s_dev_detail &d : devices)
        known.insert(d.devId);
    // Remembers each answer, a negative one included, so the registry is asked once per group
    // however many channels it feeds.
    QHash<uint32_t, bool> announced; // group -> the registry holds a stream of it
    const auto isAnnounced = [&announced](uint32_t group) {
        auto it = announced.constFind(group);
        if (it == announced.cend())
            it = announced.insert(group, getMcastStream(group).chNum != 0);
        return it.value();
    };

    for (const s_dev_detail &d : devices) {
        const QByteArray id = d.devId.toUtf8();
        const s_lib_dev *lib = userCallLib_getDevById(id.constData());
        if (!lib)
            continue;
        // Receive channels that the two helpers report for this device are taken off the end. A
        // result of zero or less simply leaves the loop below without a pass.
        const int rxCount = qMin(int(lib->chNumRx), LIB_TABLE_SIZE) -
                            GridSourceBuilder::qhb32RxChannels(d.devId) -
                            GridSourceBuilder::qhu24RxChannels(d.devId);
        const int mcastRx = qBound(0, int(lib->mcastNumRx), LIB_TABLE_SIZE);

        // Which multicast receive stream positions carry each rtp channel, read once.
        QHash<int, QList<StreamSlot>> slotsOfRtp;
        QList<uint32_t> groups;
        for (int j = 0; j < mcastRx; ++j) {
            const s_lib_rx_stream *s = libRxStreamAt(lib, true, j);
            const uint32_t group = s->sdp.dstIp;
            groups.append(group);
            for (int k = 0; k < LIB_STREAM_CH; ++k) {
                // Negative entries are positions that carry no rtp channel. One rtp channel may
                // sit in several streams, so a list is kept for each.
                const int rtp = s->rtpChIdArr[k];
                if (rtp >= 0)
                    slotsOfRtp[rtp].append({group, k});
            }
        }

        bool mcastFed = false;
        for (int i = 0; i < rxCount; ++i) {
            const int rtp = libRxChMapAt(lib, i);
            if (rtp < 0)
                continue;
            const s_lib_rtp_ch *ch = libRtpChAt(lib, rtp);
            const QString source = boundedText(ch->srcDevId, sizeof ch->srcDevId);
            const int srcCh = ch->srcChId;
            // An empty source id means the channel is fed by multicast, and the stream has to be
            // found through the rtp channel.
            if (source.isEmpty()) {
                mcastFed = true;
                for (const StreamSlot &slot : slotsOfRtp.value(rtp)) {
                    // A group that is not announced has no stream row to mark. For an announced
                    // one, srcCh -1 at position 2 marks header channel 3.
                    if (!isAnnounced(slot.group))
                        continue;
                    // A channel without a source number is the stream position that carries it.
                    markThree(model, GridSourceBuilder::dottedIp(slot.group),
                              srcCh >= 0 ? srcCh : slot.position, d.devId, i);
                }
            } else if (known.contains(source)) {
                // The pair is recorded even when the source channel is negative: the corner then
                // shows the route although no single crosspoint can.
                model.routedPairs.insert(qMakePair(source, d.devId));
                if (srcCh >= 0)
                    markThree(model, source, srcCh, d.devId, i);
            }
        }
        // One channel fed by multicast pairs the device with each nonzero group among its receive
        // streams.
        if (mcastFed) {
            for (uint32_t group : qAsConst(groups)) {
                if (group != 0)
                    model.routedPairs.insert(qMakePair(GridSourceBuilder::dottedIp(group), d.devId));
            }
        }
    }
    // Has to come last, as it reads the pairs gathered above.
    model.markRoutedCorners();
}

void refreshOfflineRoute(RouteGridModel &model, OfflineData *project)
{
    model.routedPairs.clear();
    // Without a project the pairs stay empty and no route is marked.
    if (project) {
        for (const Device_t *d : qAsConst(*project->deviceList())) {
            for (const OfflineUcastRoute *r : d->ucastRouteList) {
                model.routedPairs.insert(qMakePair(r->srcDevId, d->devId));
                markThree(model, r->srcDevId, r->srcChId, d->devId, r->dstChId);
            }
            for (const OfflineMcastRoute *r : d->mcastRouteList) {
                model.routedPairs.insert(qMakePair(r->srcDevId, d->devId));
                markThree(model, r->srcDevId, r->srcChId, d->devId, r->dstChId);
            }
        }
    }
    model.markRoutedCorners();
}

} // namespace RouteDerivation
