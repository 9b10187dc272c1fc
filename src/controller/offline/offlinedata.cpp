#include "offline/offlinedata.h"

#include "app/delaymsec.h"

#include <QDebug>
#include <QMutexLocker>

std::atomic<OfflineData *> g_offlineData{nullptr};
QMutex g_devListMutex;

namespace {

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
    for (int i = SelectedParams::DevName; i <= SelectedParams::Dsp; ++i) {
        if (params.flag(i))
            return true;
    }
    return false;
}

QString OfflineData::nextDeviceId(const QString &devModel)
{
    const uint number = ++m_modelCounters[devModel];
    return devModel + QLatin1Char('-') + QString::number(number);
}

Device_t *getOfflineDevice(const QString &devId)
{
    OfflineData *data = g_offlineData.load();
    if (!data)
        return nullptr;
    for (Device_t *dev : *data->deviceList()) {
        if (dev->devId == devId)
            return dev;
    }
    return nullptr;
}
