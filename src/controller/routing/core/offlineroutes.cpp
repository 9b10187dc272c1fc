/*
 * Applies a press on the crossing of a row and a column to the offline project in memory.
 * applyPress first runs checkOfflineRoute, which talks to the user through Dialogs and may already
 * delete routes occupying the receive channel, and then adds or removes the wanted route. State 2
 * stands for removing, lower states for creating. g_devListMutex guards the project; it is
 * released before a dialog opens, so devices are looked up again by id afterwards. The receiver's
 * lists own their routes through raw pointers.
 */
#include "offlineroutes.h"

#include "app/appglobals.h"
#include "ipaddr.h"
#include "offline/offlinedata.h"

#include <QCoreApplication>
#include <QDebug>
#include <QMutexLocker>

namespace OfflineRoutes {

namespace {

// The text arrives in a variable, which lupdate cannot collect, so callers mark their literals
// with QT_TRANSLATE_NOOP under the same context.
QString trText(const char *text)
{
    return QCoreApplication::translate("CellRouteForm", text);
}

QString pick(const char *chinese, const char *english)
{
    return g_isChinese ? QString::fromUtf8(chinese) : QString::fromUtf8(english);
}

bool sameRoute(const OfflineUcastRoute &a, const OfflineUcastRoute &b)
{
    return a.srcDevId == b.srcDevId && a.srcChId == b.srcChId && a.dstChId == b.dstChId;
}

bool sameRoute(const OfflineMcastRoute &a, const OfflineMcastRoute &b)
{
    return a.mcastName == b.mcastName && a.srcDevId == b.srcDevId && a.srcChId == b.srcChId &&
           a.dstChId == b.dstChId;
}

// Deletes the first route of the list equal to route; true when there was one.
template<typename Route> bool removeFirst(QList<Route *> &list, const Route &route)
{
    for (int i = 0; i < list.size(); ++i) {
        if (sameRoute(*list.at(i), route)) {
            // takeAt() takes the pointer out of the list before the object is deleted, so no
            // dangling entry stays behind.
            delete list.takeAt(i);
            return true;
        }
    }
    return false;
}

// What a replace question needs of a route, copied while the project is locked.
struct Replaceable
{
    QString text;
    bool mcast = false;
    OfflineUcastRoute ucast;
    OfflineMcastRoute mcastRoute;
};

// Returns copies, so the caller can open dialogs without holding the lock or pointers into the
// project. An unknown receiver gives an empty list, which reads as nothing to replace.
QList<Replaceable> routesOnChannel(const QString &rxDevId, int dstCh)
{
    QList<Replaceable> list;
    QMutexLocker lock(&g_devListMutex);
    const Device_t *rx = getOfflineDevice(rxDevId);
    if (!rx)
        return list;
    for (const OfflineUcastRoute *r : rx->ucastRouteList) {
        if (r->dstChId != dstCh)
            continue;
        const Device_t *source = getOfflineDevice(r->srcDevId);
        const QString name = source ? source->devName : QString();
        QString channel = source ? source->txChNameList.value(r->srcChId) : QString();
        // Channel ids count from 0 but are shown from 1: srcChId 4 without a name appears as 5.
        if (channel.isEmpty())
            channel = QString::number(r->srcChId + 1);
        const QString text = name + QLatin1Char(':') + channel;
        Replaceable item;
        item.text = g_isChinese
                        ? QStringLiteral("当前接收通道已有路由:") + text + QStringLiteral(",是否替换?")
                        : QStringLiteral("Current receiving channel already has a route:") + text +
                              QStringLiteral(",Whether to replace?");
        item.ucast = *r;
        list.append(item);
    }
    for (const OfflineMcastRoute *r : rx->mcastRouteList) {
        if (r->dstChId != dstCh)
            continue;
        Replaceable item;
        item.mcast = true;
        item.text = pick("当前接收通道已有组播路由,是否替换?",
                         "Current receiving channel already has a multicast route,Whether to replace?");
        item.mcastRoute = *r;
        list.append(item);
    }
    return list;
}

// Steps of both cases: each route on the receive channel is offered for replacement and removed
// once confirmed. False on a cancel, or when the device went away meanwhile.
bool replaceExisting(const QString &rxDevId, int dstCh, const Dialogs &dialogs, bool *removed)
{
    const QList<Replaceable> routes = routesOnChannel(rxDevId, dstCh);
    for (const Replaceable &r : routes) {
        // A cancel ends the loop but does not bring back routes removed in earlier rounds, which
        // is why *removed is reported apart from the return value.
        if (!dialogs.ask(r.text))
            return false;
        // Locked only after the answer. The project may have changed while the dialog was open, so
        // the device is fetched again and the route is searched by value.
        QMutexLocker lock(&g_devListMutex);
        Device_t *rx = getOfflineDevice(rxDevId);
        if (!rx)
            return false;
        const bool gone = r.mcast ? removeFirst(rx->mcastRouteList, r.mcastRoute)
                                  : removeFirst(rx->ucastRouteList, r.ucast);
        if (gone && removed)
            *removed = true;
    }
    return true;
}

// What the checks read of a device, copied under the lock.
struct DeviceFacts
{
    bool found = false;
    int sampleRate = 0;
    int chNumTx = 0;
    QString model;
};

DeviceFacts facts(const QString &devId)
{
    DeviceFacts f;
    QMutexLocker lock(&g_devListMutex);
    if (const Device_t *d = getOfflineDevice(devId)) {
        f.found = true;
        f.sampleRate = d->sampleRate;
        f.chNumTx = d->chNumTx;
        f.model = d->model;
    }
    return f;
}

struct StreamFacts
{
    bool found = false;
    int sampleRate = 0;
    QString srcDevId;
};

// The key is a group address, not a device id or a stream name.
StreamFacts streamFacts(const QString &key)
{
    StreamFacts f;
    QMutexLocker lock(&g_devListMutex);
    OfflineData *project = g_offlineData.load();
    if (!project)
        return f;
    for (const OfflineMcast *m : qAsConst(*project->mcastList())) {
        if (m->ip == key) {
            f.found = true;
            f.sampleRate = int(m->sampleRate);
            f.srcDevId = m->srcDevId;
            break;
        }
    }
    return f;
}

// Returning false stops the press. Equal sample rates are required only for creating, so a route
// can still be removed after the rates of its devices have diverged.
bool checkDeviceRow(const RouteHeader &row, const RouteHeader &column, int state, const Dialogs &dialogs,
                    bool *removed)
{
    const DeviceFacts tx = facts(row.key);
    const DeviceFacts rx = facts(column.key);
    if (!tx.found || !rx.found)
        return false;
    if (tx.sampleRate != rx.sampleRate && state != 2) {
        dialogs.inform(trText(QT_TRANSLATE_NOOP("CellRouteForm", "采样率不同不能创建路由")));
        return false;
    }
    QStringList receivers;
    const int streams = transmitterStreams(row.key, &receivers);
    // A receiver that already has routes from this transmitter is not questioned, nor is a route
    // of the device to itself, which transmitterStreams does not count. With chNumTx 4 and 4
    // streams in use, a press for a further receiver asks.
    if (streams != 0 && streams >= tx.chNumTx && !receivers.contains(column.key) && column.key != row.key) {
        if (!dialogs.ask(pick("发送设备流达到上限，可能无法继续创建流，是否仍然创建路由?",
                              "The device streams have reached the limit, it maybe failed to create stream. "
                              "Create route?")))
            return false;
    }
    if (state == 2)
        return true;
    return replaceExisting(column.key, column.channel - 1, dialogs, removed);
}

bool checkStreamRow(const RouteHeader &row, const RouteHeader &column, int state, const Dialogs &dialogs,
                    bool *removed)
{
    const StreamFacts stream = streamFacts(row.key);
    const DeviceFacts rx = facts(column.key);
    // A missing stream or receiver is no objection here, unlike in checkDeviceRow; applyPress
    // looks the receiver up again and adds nothing without it.
    if (!stream.found || !rx.found)
        return true;
    qDebug() << "mcast devId" << stream.srcDevId << "recvDevDetail.devId" << column.key;
    if (stream.sampleRate != rx.sampleRate && state != 2) {
        dialogs.inform(trText(QT_TRANSLATE_NOOP("CellRouteForm", "采样率不同不能创建路由")));
        return false;
    }
    if (stream.srcDevId == column.key && state != 2) {
        dialogs.inform(trText(QT_TRANSLATE_NOOP("CellRouteForm", "组播由本设备创建，不能创建路由")));
        return false;
    }
    if (rx.model == QLatin1String("vPcmDock")) {
        dialogs.inform(trText(QT_TRANSLATE_NOOP("CellRouteForm", "虚拟声卡不能作为接收设备")));
        return false;
    }
    if (state == 2)
        return true;
    // Header channels count from 1, stored channel ids from 0.
    return replaceExisting(column.key, column.channel - 1, dialogs, removed);
}

} // namespace

// Counts per receiver, since routes to different receivers do not share a stream here. receivers
// may be null; ids are appended to it without clearing it first.
int transmitterStreams(const QString &txDevId, QStringList *receivers)
{
    QMutexLocker lock(&g_devListMutex);
    OfflineData *project = g_offlineData.load();
    if (!project)
        return 0;
    qDebug() << "sendDevDetail.devId" << txDevId;
    int streams = 0;
    for (const Device_t *d : qAsConst(*project->deviceList())) {
        if (d->devId == txDevId)
            continue;
        qDebug() << "dev->devData.devId" << d->devId;
        int count = 0;
        for (const OfflineUcastRoute *r : d->ucastRouteList) {
            if (r->srcDevId == txDevId)
                ++count;
        }
        if (count == 0)
            continue;
        qDebug() << "dev->devData.devId" << d->devId << "value" << count;
        // Rounds up to whole streams: if LIB_STREAM_CH were 8, 8 routes would need 1 stream and 9
        // would need (9 + 7) / 8 = 2.
        streams += (count + LIB_STREAM_CH - 1) / LIB_STREAM_CH;
        if (receivers)
            receivers->append(d->devId);
    }
    qDebug() << "streamSize" << streams;
    return streams;
}

// Takes no lock, so the caller must hold g_devListMutex while stream and sender point into the
// project, as applyPress does. With a null sender, srcIp stays 0 and sampleByteNum stays 3.
s_sdp offlineStreamSdp(const OfflineMcast &stream, const Device_t *sender)
{
    s_sdp sdp{};
    sdp.dstIp = ipStringToU32(stream.ip.toLatin1().constData());
    sdp.dstPort = stream.port;
    // Clamped before narrowing to 8 bits, so a large count ends at LIB_STREAM_CH instead of
    // wrapping.
    sdp.chNum = uint8_t(qBound<uint32_t>(0, stream.chNum, LIB_STREAM_CH));
    sdp.sampleByteNum = 3;
    if (sender) {
        // Cuts off the mask: "a.b.c.d/24" gives "a.b.c.d".
        const QString address = sender->ipAndMask.section(QLatin1Char('/'), 0, 0).trimmed();
        if (!address.isEmpty())
            sdp.srcIp = ipStringToU32(address.toLatin1().constData());
        if (sender->sampleByteNum >= 1 && sender->sampleByteNum <= 4)
            sdp.sampleByteNum = uint8_t(sender->sampleByteNum);
    }
    return sdp;
}

bool checkOfflineRoute(const RouteHeader &row, const RouteHeader &column, int state, const Dialogs &dialogs,
                       bool *removed)
{
    // The helpers only ever set the flag to true, so it has to start as false. It is passed on
    // even when the check fails, because routes may be gone by then.
    bool gone = false;
    const bool ok = row.isMcast ? checkStreamRow(row, column, state, dialogs, &gone)
                                : checkDeviceRow(row, column, state, dialogs, &gone);
    if (removed)
        *removed = gone;
    return ok;
}

Outcome applyPress(const RouteHeader &row, const RouteHeader &column, int state, const Dialogs &dialogs)
{
    bool removed = false;
    // Runs before the lock below, because the checks take the mutex themselves and open dialogs. A
    // refused press can still have removed routes, and the outcome has to say so.
    if (!checkOfflineRoute(row, column, state, dialogs, &removed))
        return removed ? Outcome::RoutesRemoved : Outcome::Unchanged;
    QMutexLocker lock(&g_devListMutex);
    Device_t *rx = getOfflineDevice(column.key);
    if (!rx)
        return removed ? Outcome::RoutesRemoved : Outcome::Unchanged;
    const int srcCh = row.channel - 1;
    const int dstCh = column.channel - 1;
    if (state < 2) {
        if (row.isMcast) {
            auto *route = new OfflineMcastRoute;
            // For a multicast route srcDevId holds the stream's group address, not a device id;
            // the removal below matches on the same value.
            route->srcDevId = row.key;
            route->srcChId = srcCh;
            route->dstChId = dstCh;
            // Stands when the project lists no stream with this address; a match below replaces
            // the whole sdp.
            route->sdp.dstIp = ipStringToU32(row.key.toLatin1().constData());
            if (OfflineData *project = g_offlineData.load()) {
                for (const OfflineMcast *m : qAsConst(*project->mcastList())) {
                    if (m->ip == row.key) {
                        route->sdp = offlineStreamSdp(*m, getOfflineDevice(m->srcDevId));
                        break;
                    }
                }
            }
            rx->mcastRouteList.append(route);
        } else {
            auto *route = new OfflineUcastRoute;
            route->srcDevId = row.key;
            route->srcChId = srcCh;
            route->dstChId = dstCh;
            rx->ucastRouteList.append(route);
        }
        return Outcome::Changed;
    }
    if (row.isMcast) {
        for (int i = 0; i < rx->mcastRouteList.size(); ++i) {
            const OfflineMcastRoute *r = rx->mcastRouteList.at(i);
            // The stream name is left out of this comparison, unlike in sameRoute, so the address
            // and the two channels decide.
            if (r->srcDevId == row.key && r->srcChId == srcCh && r->dstChId == dstCh) {
                delete rx->mcastRouteList.takeAt(i);
                break;
            }
        }
    } else {
        OfflineUcastRoute wanted;
        wanted.srcDevId = row.key;
        wanted.srcChId = srcCh;
        wanted.dstChId = dstCh;
        // sameRoute reads just these three fields of a unicast route, so a temporary with nothing
        // else set is enough to find it.
        removeFirst(rx->ucastRouteList, wanted);
    }
    return Outcome::Changed;
}

} // namespace OfflineRoutes
