#include "deviceeventhandler.h"

#include "core/appmode.h"
#include "core/deviceaccount.h"
#include "core/deviceaddress.h"
#include "core/deviceregistry.h"
#include "core/devicewaitscope.h"
#include "core/devmodellists.h"
#include "core/pendingdevicereplies.h"
#include "core/startupqueries.h"
#include "ipaddr.h"
#include "pvo_lib/DevManager.h"

#include <QHash>
#include <QLoggingCategory>
#include <QSet>
#include <QVector>

#include <cstring>

namespace {

QString field(const char *text, size_t size)
{
    return QString::fromUtf8(text, int(strnlen(text, size)));
}

#define LIB_TEXT(dev, member) field((dev).member, sizeof((dev).member))

QStringList numberedNames(const char *prefix, int count)
{
    QStringList names;
    for (int i = 1; i <= count; ++i)
        names << QLatin1String(prefix) + QString::number(i);
    return names;
}

template<typename T> QList<T> zeros(int count)
{
    QList<T> list;
    for (int i = 0; i < count; ++i)
        list << T(0);
    return list;
}

void fitNames(QStringList &list, const char *prefix, int count)
{
    while (list.size() > count)
        list.removeLast();
    while (list.size() < count)
        list << QLatin1String(prefix) + QString::number(list.size() + 1);
}

template<typename T> void fitZeros(QList<T> &list, int count)
{
    while (list.size() > count)
        list.removeLast();
    while (list.size() < count)
        list << T(0);
}

bool sameUnit(const QMap<QString, s_unit_info> &map, const QString &hostId, bool known, const s_unit_info &info)
{
    const auto it = map.constFind(hostId);
    if (!known)
        return it == map.cend();
    return it != map.cend() && it->ip == info.ip && it->chNumRx == info.chNumRx && it->chNumTx == info.chNumTx;
}

void setUnit(QMap<QString, s_unit_info> &map, const QString &hostId, bool known, const s_unit_info &info)
{
    map.remove(hostId);
    if (known)
        map.insert(hostId, info);
}

} // namespace

s_lib_dev *findDevRecordByDevId(const QString &devId)
{
    if (devId.isEmpty())
        return nullptr;
    return userCallLib_getDevById(devId.toUtf8().constData());
}

QString DeviceEventHandler::macFromClockId(const QString &clockId)
{
    QString mac = clockId.trimmed().replace(QLatin1Char('-'), QLatin1Char(':'));
    if (mac.size() == 23)
        mac.remove(9, 6);
    return mac;
}

s_dev_detail DeviceEventHandler::newRecord(const s_lib_dev &lib)
{
    s_dev_detail d;
    d.devId = LIB_TEXT(lib, devId);
    d.name = LIB_TEXT(lib, name);
    d.ip = lib.ip;
    d.port = lib.port;
    d.sampleRate = lib.sampleRate;
    d.sampleByteNum = lib.sampleByteNum;
    d.dscp = lib.dscp;
    d.model = LIB_TEXT(lib, model);
    d.devModel = d.model;
    d.macAddr = macFromClockId(LIB_TEXT(lib, myClkId));
    d.rxChNameList = numberedNames("NetIn", lib.chNumRx);
    d.txChNameList = numberedNames("NetOut", lib.chNumTx);
    d.phyRxChNameList = numberedNames("AnalogIn", lib.phyChNumRx);
    d.phyTxChNameList = numberedNames("AnalogOut", lib.phyChNumTx);
    d.rxPhyMuteArray = zeros<int>(lib.phyChNumRx);
    d.rxPhyGainList = zeros<float>(lib.phyChNumRx);
    d.txPhyMuteArray = zeros<int>(lib.phyChNumTx);
    d.txPhyGainList = zeros<float>(lib.phyChNumTx);
    return d;
}

namespace {

// Devices whose addition or move waits for their address to be free in the registry (GUI thread).
QSet<QString> g_waitingForAddress;

Q_LOGGING_CATEGORY(lcEvents, "tl.discovery")

} // namespace

bool DeviceEventHandler::addDevice(const QString &devId)
{
    if (g_hiddenFeatureFlag != 1 &&
        (devId.contains(QLatin1String("QHB32-")) || devId.contains(QLatin1String("QHU24-"))))
        return false;
    s_lib_dev *lib = findDevRecordByDevId(devId);
    if (!lib)
        return false;
    {
        QReadLocker locker(&g_deviceRegistry->lock);
        if (g_deviceRegistry->indexOfDevId(devId) >= 0)
            return false;
    }
    // Another device announced from its address before it was added: it enters once it is heard
    // at one of its own.
    if (lib->ip == 0) {
        g_waitingForAddress.insert(devId);
        return false;
    }
    // One device per address: a registered device still there keeps it, and this one is added
    // as soon as it is free (never expired for it: it would come back unannounced to the windows).
    if (!DeviceAddress::isFreeFor(lib->ip, devId)) {
        qCInfo(lcEvents).noquote() << devId << "waits: another device is at" << ipToText(lib->ip);
        g_waitingForAddress.insert(devId);
        return false;
    }
    g_waitingForAddress.remove(devId);
    s_dev_detail record = newRecord(*lib);
    // Back in dispute (or with the other host's id heard at a new address): the record says so
    // from the start, and so do its open windows.
    record.addressState = int(DeviceAccounts::state(devId));
    record.heardAlsoAt = DeviceAccounts::otherAddress(devId);
    g_deviceRegistry->insertDevDetail(record);
    // What it announced while the record was made.
    takeAnnounced(devId);
    DeviceAddress::dropCompanionsAt(record.ip, devId);
    qCInfo(lcEvents).noquote() << devId << "added at" << ipToText(record.ip);
    StartupQueries::start(devId, static_cast<uint16_t>(record.port));
    emit DeviceAddress::instance()->signal_deviceAdded(devId);
    emit DeviceAddress::instance()->signal_addressStateChanged(devId);
    return true;
}

bool DeviceEventHandler::settleWaiting()
{
    bool changed = false;
    const QSet<QString> waiting = g_waitingForAddress;
    for (const QString &devId : waiting) {
        const s_lib_dev *lib = findDevRecordByDevId(devId);
        const s_dev_detail record = getDevDetail(devId, "DeviceEventHandler::settleWaiting", __LINE__);
        if (!lib || (!record.devId.isEmpty() && record.ip == lib->ip)) {
            g_waitingForAddress.remove(devId);
            continue;
        }
        if (record.devId.isEmpty())
            changed = addDevice(devId) || changed;
        else if (DeviceAddress::follow(devId))
            changed = true;
        if (g_waitingForAddress.contains(devId) && getDevDetail(devId).ip == lib->ip)
            g_waitingForAddress.remove(devId);
    }
    return changed;
}

bool DeviceEventHandler::updateDevice(const QString &devId)
{
    const s_lib_dev *lib = findDevRecordByDevId(devId);
    if (!lib)
        return false;
    // Not added yet because it held no address: heard at one now, it enters.
    if (getDevDetail(devId, "MainWindow::slot_recv_updateDev", __LINE__).devId.isEmpty())
        return g_waitingForAddress.contains(devId) && addDevice(devId);
    const QString mac = macFromClockId(LIB_TEXT(*lib, myClkId));
    const bool moved = DeviceAddress::follow(devId);
    if (!moved && getDevDetail(devId).ip != lib->ip)
        g_waitingForAddress.insert(devId);
    const bool settled = moved && settleWaiting();
    // Whether its address is in question or in dispute, as the windows last showed it.
    const int addressState = int(DeviceAccounts::state(devId));
    const uint32_t other = DeviceAccounts::otherAddress(devId);
    bool stateChanged = false;
    const bool updated = updateDevDetail(devId, [&](s_dev_detail &d) {
        d.macAddr = mac;
        stateChanged = d.addressState != addressState || d.heardAlsoAt != other;
        d.addressState = addressState;
        d.heardAlsoAt = other;
    });
    if (stateChanged)
        emit DeviceAddress::instance()->signal_addressStateChanged(devId);
    return updated || moved || settled;
}

void DeviceEventHandler::fitChannelLists(s_dev_detail &d, int rx, int tx, int phyRx, int phyTx)
{
    fitNames(d.rxChNameList, "NetIn", rx);
    fitNames(d.txChNameList, "NetOut", tx);
    fitNames(d.phyRxChNameList, "AnalogIn", phyRx);
    fitNames(d.phyTxChNameList, "AnalogOut", phyTx);
    fitZeros(d.rxPhyMuteArray, phyRx);
    fitZeros(d.rxPhyGainList, phyRx);
    fitZeros(d.txPhyMuteArray, phyTx);
    fitZeros(d.txPhyGainList, phyTx);
}

bool DeviceEventHandler::takeAnnounced(const QString &devId)
{
    s_lib_dev *lib = findDevRecordByDevId(devId);
    if (!lib || lib->headerChanges.load() == 0)
        return false;
    {
        QReadLocker locker(&g_deviceRegistry->lock);
        if (g_deviceRegistry->indexOfDevId(devId) < 0)
            return false;
    }
    const uint32_t changed = userCallLib_takeHeaderChanges(lib);
    if (changed == 0)
        return false;
    // Read once: the receive thread may rewrite the header behind us.
    const QString name = LIB_TEXT(*lib, name);
    const QString model = LIB_TEXT(*lib, model);
    const QString mac = macFromClockId(LIB_TEXT(*lib, myClkId));
    const int port = lib->port, rate = lib->sampleRate, bytes = lib->sampleByteNum, dscp = lib->dscp;
    const int rx = lib->chNumRx, tx = lib->chNumTx, phyRx = lib->phyChNumRx, phyTx = lib->phyChNumTx;
    return updateDevDetail(devId, [&](s_dev_detail &d) {
        if (changed & LibHeaderName)
            d.name = name;
        if (changed & LibHeaderPort)
            d.port = port;
        if (changed & LibHeaderSampleRate)
            d.sampleRate = rate;
        if (changed & LibHeaderSampleByteNum)
            d.sampleByteNum = bytes;
        if (changed & LibHeaderDscp)
            d.dscp = dscp;
        if (changed & LibHeaderModel) {
            // The version's model stays its own once read.
            if (d.devModel == d.model)
                d.devModel = model;
            d.model = model;
        }
        if (changed & LibHeaderClockIds)
            d.macAddr = mac;
        if (changed & LibHeaderCounts)
            fitChannelLists(d, rx, tx, phyRx, phyTx);
    });
}

bool DeviceEventHandler::removeDevice(const QString &devId)
{
    // Answers still awaited from a device that went end with it, program-wide and in its windows,
    // those from its companion board too; the board's address is no longer its.
    const uint32_t ip = getDevDetail(devId, "DeviceEventHandler::removeDevice", __LINE__).ip;
    uint32_t companion = 0;
    {
        QReadLocker locker(&g_deviceRegistry->lock);
        companion = g_deviceRegistry->companionIpMap.value(devId, 0);
    }
    const bool removed = g_deviceRegistry->removeDevDetail(devId);
    g_waitingForAddress.remove(devId);
    if (removed) {
        deviceWaitScope()->deviceGone(devId, ip, companion);
        settleWaiting();
    }
    return removed;
}

bool DeviceEventHandler::addStream(const QString &groupText)
{
    const s_lib_mcast *s = userCallLib_getMcastByIp(ipStringToU32(groupText.toLatin1().constData()));
    if (!s)
        return false;
    s_mcast_stream stream;
    stream.name = LIB_TEXT(*s, name);
    stream.srcIp = s->sdp.srcIp;
    stream.dstIp = s->sdp.dstIp;
    stream.port = s->sdp.dstPort;
    stream.chNum = s->sdp.chNum;
    stream.sampleRate = s->sampleRate;
    stream.sdp = LIB_TEXT(*s, sdpText);
    stream.chLabels = numberedNames("out", stream.chNum);
    g_deviceRegistry->insertMcastStream(stream);
    return true;
}

bool DeviceEventHandler::removeStream(uint32_t dstIp)
{
    return g_deviceRegistry->removeMcastStream(dstIp);
}

void DeviceEventHandler::refreshUnitAddresses()
{
    // The library's records by id (the first used slot of an id, as findDevRecordByDevId finds
    // it), read once rather than once per device.
    QHash<QString, const s_lib_dev *> lib;
    for (const s_lib_dev *d : userCallLib_getAllDev()) {
        const QString id = LIB_TEXT(*d, devId);
        if (!lib.contains(id))
            lib.insert(id, d);
    }
    const auto unit = [&lib](const QString &unitId, s_unit_info *info) {
        const s_lib_dev *u = lib.value(unitId);
        if (u)
            *info = s_unit_info{u->ip, u->chNumRx, u->chNumTx};
        return u != nullptr;
    };

    struct Change
    {
        QString devId;
    };
    struct Units
    {
        QString hostId;
        bool hasQhb = false;
        bool hasQhu = false;
        s_unit_info qhb;
        s_unit_info qhu;
    };
    QVector<Change> changes;
    QVector<Units> units;
    bool unitsDiffer = false;
    {
        QReadLocker locker(&g_deviceRegistry->lock);
        const QList<s_dev_detail> &list = g_deviceRegistry->devDetailList;
        QSet<QString> seen;
        for (int i = 0; i < list.size(); ++i) {
            const s_dev_detail &d = list.at(i);
            // A second record of an id is never reached by id: its first record takes the address.
            const bool first = !seen.contains(d.devId);
            seen.insert(d.devId);
            const s_lib_dev *l = lib.value(d.devId);
            if (first && l && l->ip != d.ip)
                changes.append({d.devId});
            if (!DevModelLists::isLargeMatrixName(d.devId))
                continue;
            const QString suffix = d.devId.split(QLatin1Char('-')).value(1);
            Units u;
            u.hostId = d.devId;
            u.hasQhb = unit(QStringLiteral("QHB32-") + suffix, &u.qhb);
            u.hasQhu = unit(QStringLiteral("QHU24-") + suffix, &u.qhu);
            unitsDiffer = unitsDiffer || !sameUnit(g_deviceRegistry->qhbUnitMap, u.hostId, u.hasQhb, u.qhb) ||
                          !sameUnit(g_deviceRegistry->qhuUnitMap, u.hostId, u.hasQhu, u.qhu);
            units.append(u);
        }
    }
    // Nothing to write: the exclusive lock is not taken.
    if (changes.isEmpty() && !unitsDiffer)
        return;
    {
        QWriteLocker locker(&g_deviceRegistry->lock);
        for (const Units &u : qAsConst(units)) {
            setUnit(g_deviceRegistry->qhbUnitMap, u.hostId, u.hasQhb, u.qhb);
            setUnit(g_deviceRegistry->qhuUnitMap, u.hostId, u.hasQhu, u.qhu);
        }
    }
    // Each move as a reported one: one device per address, told once.
    bool moved = false;
    for (const Change &c : qAsConst(changes)) {
        const bool followed = DeviceAddress::follow(c.devId);
        moved = followed || moved;
        if (!followed)
            g_waitingForAddress.insert(c.devId);
    }
    if (moved)
        settleWaiting();
}
