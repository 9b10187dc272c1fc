/*
 * Builds the GridSource the routing grid is made from, either out of the device registry or out of
 * an offline project, and derives header counts, list counts and search entries from it. Online,
 * the stream and device lists are copied under the registry's read lock, and fromCopies then takes
 * the lock a second time for the unit channels to hide. The counting and search functions work on
 * the finished source alone and need no lock.
 */
#include "gridsource.h"

#include "core/appmode.h"
#include "core/devdetail.h"
#include "core/deviceregistry.h"
#include "core/devmodellists.h"
#include "offline/offlinedata.h"

#include <QReadLocker>

namespace GridSourceBuilder {

namespace {

struct UnitCounts
{
    int rx = 0;
    int tx = 0;
};

// Channels of the host's two units, read with the registry lock already held.
UnitCounts unitCountsLocked(const QString &devId)
{
    UnitCounts c;
    // Zero counts mean that nothing is hidden, which is also the result for a device that is not a
    // large-matrix host.
    if (g_hiddenFeatureFlag == 1 || !DevModelLists::isLargeMatrixName(devId))
        return c;
    // A host can be in both maps, and its counts add up: 32 and 24 receive channels hide 56.
    for (const auto *map : {&g_deviceRegistry->qhbUnitMap, &g_deviceRegistry->qhuUnitMap}) {
        const auto it = map->constFind(devId);
        if (it != map->cend()) {
            c.rx += it->chNumRx;
            c.tx += it->chNumTx;
        }
    }
    return c;
}

// Takes the lock itself, unlike unitCountsLocked, whose caller holds it. The map comes in by
// reference, so its contents are not read before the lock is held.
int unitRx(const QMap<QString, s_unit_info> &map, const QString &devId)
{
    if (g_hiddenFeatureFlag == 1 || !DevModelLists::isLargeMatrixName(devId))
        return 0;
    QReadLocker locker(&g_deviceRegistry->lock);
    return map.value(devId).chNumRx;
}

// Drops the last hidden names: 8 names with 3 hidden leave the first 5. Hiding more than there are
// leaves none, and a negative count hides nothing.
QStringList firstNames(const QStringList &names, int hidden)
{
    return names.mid(0, qMax(0, names.size() - qMax(0, hidden)));
}

// A device "Stage" with channels "Mic" and "Line" gives "Stage", "Stage:Mic" and "Stage:Line".
// Equal names are not merged.
QStringList searchEntries(const GridSource &source, bool tx)
{
    QStringList entries;
    for (const GridDevice &d : source.devices) {
        entries.append(d.name);
        for (const QString &ch : tx ? d.txNames : d.rxNames)
            entries.append(d.name + QLatin1Char(':') + ch);
    }
    return entries;
}

} // namespace

QString dottedIp(uint32_t ip)
{
    return QStringLiteral("%1.%2.%3.%4")
        .arg(ip >> 24)
        .arg((ip >> 16) & 0xFF)
        .arg((ip >> 8) & 0xFF)
        .arg(ip & 0xFF);
}

int qhb32RxChannels(const QString &devId)
{
    return unitRx(g_deviceRegistry->qhbUnitMap, devId);
}

int qhu24RxChannels(const QString &devId)
{
    return unitRx(g_deviceRegistry->qhuUnitMap, devId);
}

GridSource fromRegistry()
{
    QList<s_mcast_stream> streams;
    QList<s_dev_detail> devices;
    {
        // The inner block releases the lock before fromCopies, which locks again on its own.
        QReadLocker locker(&g_deviceRegistry->lock);
        streams = g_deviceRegistry->mcastStreamList;
        devices = g_deviceRegistry->devDetailList;
    }
    return fromCopies(streams, devices);
}

GridSource fromCopies(const QList<s_mcast_stream> &streams, const QList<s_dev_detail> &devices)
{
    GridSource source;
    source.streams.reserve(streams.size());
    for (const s_mcast_stream &s : streams) {
        GridStream g;
        g.key = dottedIp(s.dstIp);
        g.name = s.name;
        // chNum decides how many labels there are, not the label container; a channel without a
        // label gets the default value.
        for (int k = 0; k < qMax(0, s.chNum); ++k)
            g.labels.append(s.chLabels.value(k));
        source.streams.append(g);
    }
    QList<UnitCounts> units;
    units.reserve(devices.size());
    {
        QReadLocker locker(&g_deviceRegistry->lock);
        // One entry per device in list order, so units and devices share the index used below.
        for (const s_dev_detail &d : devices)
            units.append(unitCountsLocked(d.devId));
    }
    source.devices.reserve(devices.size());
    for (int i = 0; i < devices.size(); ++i) {
        const s_dev_detail &d = devices.at(i);
        GridDevice g;
        g.devId = d.devId;
        g.name = d.name;
        // Both flags look at the full name list, before hiding. A device whose channels are all
        // hidden therefore still gets its own header.
        g.hasTxNames = !d.txChNameList.isEmpty();
        g.hasRxNames = !d.rxChNameList.isEmpty();
        g.txNames = firstNames(d.txChNameList, units.at(i).tx);
        g.rxNames = firstNames(d.rxChNameList, units.at(i).rx);
        source.devices.append(g);
    }
    return source;
}

GridSource fromOffline(OfflineData *project)
{
    GridSource source;
    source.offline = true;
    if (!project)
        return source;
    for (const OfflineMcast *m : qAsConst(*project->mcastList())) {
        GridStream g;
        g.key = m->ip;
        g.name = m->mcastName;
        // Labels count from 1, so a chNum of 3 gives out1, out2 and out3; the loop stops at 4096
        // however large chNum is.
        for (uint32_t k = 1; k <= m->chNum && k <= 4096; ++k)
            g.labels.append(QStringLiteral("out") + QString::number(k));
        source.streams.append(g);
    }
    for (const Device_t *d : qAsConst(*project->deviceList())) {
        GridDevice g;
        g.devId = d->devId;
        g.name = d->devName;
        g.txNames = d->txChNameList;
        g.rxNames = d->rxChNameList;
        g.hasTxNames = g.hasRxNames = true; // offline every device has a row and a column
        source.devices.append(g);
    }
    return source;
}

// A stream with 2 labels and a device with 3 transmit names need 3 + 4 = 7 headers.
int countTxHeaders(const GridSource &source)
{
    int n = 0;
    for (const GridStream &s : source.streams)
        n += s.labels.size() + 1;
    for (const GridDevice &d : source.devices) {
        if (d.hasTxNames)
            n += d.txNames.size() + 1;
    }
    return n;
}

int countRxHeaders(const GridSource &source)
{
    int n = 0;
    for (const GridDevice &d : source.devices) {
        if (d.hasRxNames)
            n += d.rxNames.size() + 1;
    }
    return n;
}

// Counts devices without transmit names too, which countTxHeaders skips.
int sendListCount(const GridSource &source)
{
    return source.devices.size() + source.streams.size();
}

int recvListCount(const GridSource &source)
{
    return source.devices.size();
}

QStringList txSearchEntries(const GridSource &source)
{
    return searchEntries(source, true);
}

QStringList rxSearchEntries(const GridSource &source)
{
    return searchEntries(source, false);
}

} // namespace GridSourceBuilder
