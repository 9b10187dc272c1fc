#include "deviceaddress.h"

#include "core/deviceaccount.h"
#include "core/deviceeventhandler.h"
#include "core/deviceregistry.h"
#include "core/devicewaitscope.h"
#include "pvo_lib/DevManager.h"
#include "pvo_lib/libhooks.h"

#include <QLoggingCategory>
#include <QSet>
#include <QVector>

namespace {

Q_LOGGING_CATEGORY(lcAddress, "tl.discovery")

} // namespace

DeviceAddress *DeviceAddress::instance()
{
    static DeviceAddress *const one = [] {
        // The move crosses to queued receivers with its addresses.
        qRegisterMetaType<uint32_t>("uint32_t");
        return new DeviceAddress;
    }();
    return one;
}

namespace {

uint32_t libraryAddressOf(const QString &devId)
{
    const s_lib_dev *lib = findDevRecordByDevId(devId);
    if (!lib)
        return 0;
    QMutexLocker locker(&g_libMutex);
    return lib->ip;
}

struct Move
{
    QString devId;
    uint32_t from;
    uint32_t to;
};

// The moves that bring devId to ip with never two records at one address: a device that holds
// ip in the registry but has moved on in the library moves with it (a swap, a chain of moves, all
// at once). Empty when a device is still at one of the addresses (or its record is gone).
QVector<Move> movesFor(const QString &devId, uint32_t ip)
{
    QReadLocker locker(&g_deviceRegistry->lock);
    const QList<s_dev_detail> &list = g_deviceRegistry->devDetailList;
    const auto holderOf = [&list](uint32_t address, const QString &except) {
        for (const s_dev_detail &d : list) {
            if (d.ip == address && d.devId != except)
                return d.devId;
        }
        return QString();
    };
    const int own = g_deviceRegistry->indexOfDevId(devId);
    if (own < 0)
        return {};
    QVector<Move> moves{{devId, list.at(own).ip, ip}};
    QSet<QString> moving{devId};
    for (int i = 0; i < moves.size(); ++i) {
        const QString holder = holderOf(moves.at(i).to, moves.at(i).devId);
        if (holder.isEmpty() || moving.contains(holder))
            continue;
        const uint32_t next = libraryAddressOf(holder);
        // Still there, or gone from the library (its removal is on its way): the address waits.
        if (next == 0 || next == moves.at(i).to)
            return {};
        const int h = g_deviceRegistry->indexOfDevId(holder);
        moves.append({holder, list.at(h).ip, next});
        moving.insert(holder);
    }
    // Every record that moves leaves its address; none may land where a record stays.
    QSet<uint32_t> targets;
    for (const Move &m : qAsConst(moves)) {
        if (targets.contains(m.to))
            return {};
        targets.insert(m.to);
        const QString holder = holderOf(m.to, m.devId);
        if (!holder.isEmpty() && !moving.contains(holder))
            return {};
    }
    return moves;
}

uint32_t registryAddressOf(const QString &devId, bool *held = nullptr)
{
    QReadLocker locker(&g_deviceRegistry->lock);
    const int i = g_deviceRegistry->indexOfDevId(devId);
    if (held)
        *held = i >= 0;
    return i < 0 ? 0 : g_deviceRegistry->devDetailList.at(i).ip;
}

} // namespace

bool DeviceAddress::follow(const QString &devId)
{
    bool held = false;
    const uint32_t oldIp = registryAddressOf(devId, &held);
    if (!held || !findDevRecordByDevId(devId))
        return false;
    const uint32_t newIp = libraryAddressOf(devId);
    if (newIp == oldIp)
        return false;
    if (newIp == 0) {
        // Another device announces from its address: it holds none until it is heard at one of
        // its own, and its address is free for that other device at once.
        updateDevDetail(devId, [](s_dev_detail &d) { d.ip = 0; });
        moved(devId, oldIp, 0);
        return true;
    }
    const QVector<Move> moves = movesFor(devId, newIp);
    if (moves.isEmpty()) {
        qCInfo(lcAddress).noquote() << devId << "waits for" << ipToText(newIp) << ": another device is there";
        return false;
    }
    QVector<Move> done;
    {
        QWriteLocker locker(&g_deviceRegistry->lock);
        for (const Move &m : moves) {
            const int i = g_deviceRegistry->indexOfDevId(m.devId);
            if (i < 0 || g_deviceRegistry->devDetailList.at(i).ip == m.to)
                continue;
            g_deviceRegistry->devDetailList[i].ip = m.to;
            done.append(m);
        }
    }
    for (const Move &m : qAsConst(done)) {
        dropCompanionsAt(m.to, m.devId);
        moved(m.devId, m.from, m.to);
    }
    return !done.isEmpty() && done.first().devId == devId;
}

bool DeviceAddress::isFreeFor(uint32_t ip, const QString &devId)
{
    const auto holderAt = [ip, &devId] {
        QReadLocker locker(&g_deviceRegistry->lock);
        for (const s_dev_detail &d : qAsConst(g_deviceRegistry->devDetailList)) {
            if (d.ip == ip && d.devId != devId)
                return d.devId;
        }
        return QString();
    };
    const QString holder = holderAt();
    if (holder.isEmpty())
        return true;
    // A holder that has moved on in the library follows first.
    follow(holder);
    return holderAt().isEmpty();
}

bool DeviceAddress::sendText(const QString &text, uint32_t ip, quint16 port, bool *loggedGone, const char *who,
                             const QString &devId)
{
    // 0.0.0.0 would reach this host, not the device; the window tells that it is gone.
    if (ip == 0) {
        if (!*loggedGone)
            qCWarning(lcAddress).noquote() << who << ":" << devId << "has no address now; nothing sent";
        *loggedGone = true;
        return false;
    }
    *loggedGone = false;
    const QByteArray bytes = text.toUtf8();
    return sendUdp(bytes.constData(), bytes.size(), ip, port) >= 0;
}

void DeviceAddress::dropCompanionsAt(uint32_t ip, const QString &devId)
{
    QWriteLocker locker(&g_deviceRegistry->lock);
    QMap<QString, uint32_t> &map = g_deviceRegistry->companionIpMap;
    for (auto it = map.begin(); it != map.end();) {
        if (it.value() == ip && it.key() != devId) {
            qCInfo(lcAddress).noquote() << ipToText(ip) << "is" << devId << "'s own address: no longer"
                                        << it.key() << "'s board";
            it = map.erase(it);
        } else {
            ++it;
        }
    }
}

uint32_t DeviceAddress::current(const QString &devId)
{
    {
        QReadLocker locker(&g_deviceRegistry->lock);
        if (g_deviceRegistry->indexOfDevId(devId) < 0)
            return 0;
    }
    // The device accounts decide at once, on the receive thread, where a device is heard: the
    // registry follows a moment later in the GUI thread, and meanwhile its address may already
    // be another device's.
    uint32_t ip = 0;
    if (DeviceAccounts::lookUp(devId, &ip))
        return ip;
    // Dropped by the library while heard at another address as well (our IP change while it
    // takes its lease): where it is stays in question, the registry's address is not it.
    const DeviceAccounts::State state = DeviceAccounts::state(devId);
    if (state == DeviceAccounts::State::Questioned || state == DeviceAccounts::State::Unclear)
        return 0;
    // Not in the library (gone a moment ago, or a record put in the registry by hand): its
    // address, unless another device is heard there.
    {
        QReadLocker locker(&g_deviceRegistry->lock);
        const int i = g_deviceRegistry->indexOfDevId(devId);
        ip = i < 0 ? 0 : g_deviceRegistry->devDetailList.at(i).ip;
    }
    return ip != 0 && DeviceAccounts::holderOf(ip).isEmpty() ? ip : 0;
}

uint32_t DeviceAddress::currentCompanion(const QString &devId)
{
    QReadLocker locker(&g_deviceRegistry->lock);
    if (g_deviceRegistry->indexOfDevId(devId) < 0)
        return 0;
    return g_deviceRegistry->companionIpMap.value(devId, 0);
}

void DeviceAddress::moved(const QString &devId, uint32_t oldIp, uint32_t newIp)
{
    const QString from = QString::fromLatin1(ipToText(oldIp));
    qCInfo(lcAddress).noquote() << devId << "moved from" << from << "to" << ipToText(newIp);
    // Whatever answers from the old address now is not this device answering us: every wait of
    // the device ends before its windows turn to the new address.
    deviceWaitScope()->deviceMoved(devId, oldIp, newIp);
    emit instance()->signal_deviceMoved(devId, oldIp, newIp);
}
