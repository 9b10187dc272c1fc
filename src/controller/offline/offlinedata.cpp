/*
 * Owns the project's devices and streams as raw pointers in two lists and publishes the shared
 * project through an atomic pointer. The insert and remove methods edit the lists under
 * g_devListMutex; as it is not recursive, none of them may call another that locks it. clear()
 * takes no lock for the same reason: destroyInstance() deletes the project with the mutex held,
 * and the destructor calls clear().
 */
#include "offline/offlinedata.h"

#include "app/delaymsec.h"
#include "ipaddr.h"

#include <QDebug>
#include <QMutexLocker>
#include <QSet>

std::atomic<OfflineData *> g_offlineData{nullptr};
QMutex g_devListMutex;

namespace {

// Must follow the order of SelectedParams::Flag, since the flag number is the index here: 10 is Ip
// and has to reach ip. A new flag needs its entry at the same position, or its member pointer is
// null.
bool SelectedParams::*const kFlags[SelectedParams::FlagCount] = {
    &SelectedParams::devName,    &SelectedParams::chName,      &SelectedParams::chGain,
    &SelectedParams::sampleRate, &SelectedParams::sampleDepth, &SelectedParams::networkDelay,
    &SelectedParams::packetSize, &SelectedParams::ptpPriority, &SelectedParams::ptpDscp,
    &SelectedParams::streamDscp, &SelectedParams::ip,          &SelectedParams::route,
    &SelectedParams::dsp,        &SelectedParams::micGain,     &SelectedParams::power};

} // namespace

bool SelectedParams::flag(int index) const
{
    if (index < 0 || index >= FlagCount)
        return false;
    return this->*kFlags[index];
}

void SelectedParams::setFlag(int index, bool on)
{
    if (index < 0 || index >= FlagCount)
        return;
    this->*kFlags[index] = on;
}

OfflineData::OfflineData(QObject *parent)
    : QObject(parent)
{}

OfflineData::~OfflineData()
{
    qDebug() << "~OfflineData";
    clear();
    m_modelCounters.clear();
}

OfflineData *OfflineData::instance()
{
    OfflineData *data = g_offlineData.load();
    if (data)
        return data;
    QMutexLocker lock(&g_devListMutex);
    // Checked again under the lock, because another thread may have created the project since the
    // first look. A caller that already holds the mutex would deadlock here if no project exists
    // yet.
    data = g_offlineData.load();
    if (!data) {
        data = new OfflineData;
        g_offlineData.store(data);
    }
    return data;
}

void OfflineData::destroyInstance()
{
    {
        QMutexLocker lock(&g_devListMutex);
        // The pointer is cleared before the delete, so later readers find null and not a project
        // being destroyed.
        OfflineData *data = g_offlineData.exchange(nullptr);
        if (!data)
            return;
        delete data;
    }
    // Outside the lock: a handler run here may reach the project again.
    delayMsec(30);
}

void OfflineData::insertDevice(Device_t *device, int index)
{
    if (!device)
        return;
    QMutexLocker lock(&g_devListMutex);
    // With three devices, index -1 inserts at the front and 9 appends.
    m_devices.insert(qBound(0, index, m_devices.size()), device);
}

void OfflineData::addMcast(const OfflineMcast &mcast)
{
    QMutexLocker lock(&g_devListMutex);
    m_mcasts.append(new OfflineMcast(mcast));
}

void OfflineData::removeDevice(Device_t *device)
{
    QMutexLocker lock(&g_devListMutex);
    const int index = m_devices.indexOf(device);
    if (index < 0)
        return;
    delete m_devices.takeAt(index);
}

bool OfflineData::removeDeviceWithRoutes(Device_t *device)
{
    QMutexLocker lock(&g_devListMutex);
    // The pointer is only compared until it is found in the list; it is dereferenced after that.
    const int index = device ? m_devices.indexOf(device) : -1;
    if (index < 0)
        return false;
    const QString id = device->devId;
    QSet<uint32_t> addresses;
    for (const OfflineMcast *own : qAsConst(device->mcastList)) {
        if (!own)
            continue;
        // An empty address reads as 0, which no route's group address should match.
        if (const uint32_t address = ipStringToU32(own->ip.toUtf8().constData()))
            addresses.insert(address);
        // The index advances only when nothing was removed, since takeAt() moves the next stream
        // into the same place.
        for (int i = 0; i < m_mcasts.size();) {
            if (m_mcasts.at(i)->sameStream(*own))
                delete m_mcasts.takeAt(i);
            else
                ++i;
        }
    }
    // Catches streams listed under this device's id that match none in its own list.
    for (int i = 0; i < m_mcasts.size();) {
        if (m_mcasts.at(i)->srcDevId == id)
            delete m_mcasts.takeAt(i);
        else
            ++i;
    }
    // Has to wait until here: the loop above still reads these streams for their addresses and for
    // sameStream().
    device->clearMcastList();

    for (Device_t *other : qAsConst(m_devices)) {
        if (other == device)
            continue;
        for (int i = 0; i < other->ucastRouteList.size();) {
            if (other->ucastRouteList.at(i)->srcDevId == id)
                delete other->ucastRouteList.takeAt(i);
            else
                ++i;
        }
        for (int i = 0; i < other->mcastRouteList.size();) {
            const OfflineMcastRoute *r = other->mcastRouteList.at(i);
            if (r->srcDevId == id || addresses.contains(r->sdp.dstIp))
                delete other->mcastRouteList.takeAt(i);
            else
                ++i;
        }
    }
    delete m_devices.takeAt(index);
    return true;
}

void OfflineData::removeMcast(const OfflineMcast &mcast)
{
    QMutexLocker lock(&g_devListMutex);
    for (int i = 0; i < m_mcasts.size();) {
        if (m_mcasts.at(i)->sameStream(mcast))
            delete m_mcasts.takeAt(i);
        else
            ++i;
    }
}

// The load reports stay as well. Because the counters stay, a model whose last number was 4
// continues with 5 afterwards.
void OfflineData::clear()
{
    qDeleteAll(m_devices);
    m_devices.clear();
    m_guiVersion.clear();
    qDeleteAll(m_mcasts);
    m_mcasts.clear();
}

bool OfflineData::anyParamSelected(const SelectedParams &params)
{
    // The range stops at Dsp, so a selection of only micGain or power counts as nothing selected.
    for (int i = SelectedParams::DevName; i <= SelectedParams::Dsp; ++i) {
        if (params.flag(i))
            return true;
    }
    return false;
}

QString OfflineData::nextDeviceId(const QString &devModel)
{
    // Rows, windows, routes and deletes find a device by its id: a new id is one no device of the
    // project has, whatever its model (an older file may give a device another model's id).
    QSet<QString> taken;
    for (const Device_t *dev : qAsConst(m_devices))
        taken.insert(dev->devId);
    // A model seen for the first time starts at 0, so its first try is 1. The reference stores
    // each try: with the counter at 2 and number 3 taken, the result ends in 4 and the counter
    // stays at 4.
    uint &number = m_modelCounters[devModel];
    QString id;
    do {
        id = devModel + QLatin1Char('-') + QString::number(++number);
    } while (taken.contains(id));
    return id;
}

Device_t *getOfflineDevice(const QString &devId)
{
    // Reads the pointer directly, so that a lookup does not create a project as instance() would.
    OfflineData *data = g_offlineData.load();
    if (!data)
        return nullptr;
    for (Device_t *dev : *data->deviceList()) {
        if (dev->devId == devId)
            return dev;
    }
    return nullptr;
}
