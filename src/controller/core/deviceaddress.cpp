#include "deviceaddress.h"

#include "core/deviceeventhandler.h"
#include "core/deviceregistry.h"
#include "core/devicewaitscope.h"
#include "pvo_lib/DevManager.h"

#include <QLoggingCategory>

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

bool DeviceAddress::follow(const QString &devId)
{
    const s_lib_dev *lib = findDevRecordByDevId(devId);
    if (!lib)
        return false;
    uint32_t newIp = 0;
    {
        QMutexLocker locker(&g_libMutex);
        newIp = lib->ip;
    }
    if (newIp == 0)
        return false;
    uint32_t oldIp = 0;
    {
        QWriteLocker locker(&g_deviceRegistry->lock);
        const int i = g_deviceRegistry->indexOfDevId(devId);
        if (i < 0)
            return false;
        s_dev_detail &record = g_deviceRegistry->devDetailList[i];
        if (record.ip == newIp)
            return false;
        oldIp = record.ip;
        record.ip = newIp;
    }
    moved(devId, oldIp, newIp);
    return true;
}

uint32_t DeviceAddress::current(const QString &devId)
{
    QReadLocker locker(&g_deviceRegistry->lock);
    const int i = g_deviceRegistry->indexOfDevId(devId);
    return i < 0 ? 0 : g_deviceRegistry->devDetailList.at(i).ip;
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
