/*
 * Destroying or clearing an offline device record deletes the streams, routes and DSP
 * configurations its lists point to, so a pointer may sit in only one owning list. Small helpers
 * compare streams, choose the shown type and compute packet rates.
 */
#include "offline/offlinedevice.h"

#include "dsp/model/cdevicedspdata.h"

bool OfflineMcast::sameStream(const OfflineMcast &other) const
{
    return ip == other.ip && chNum == other.chNum && isFixIp == other.isFixIp &&
           srcChIdArr == other.srcChIdArr && port == other.port;
}

OfflineDevDetail::~OfflineDevDetail()
{
    clearMcastList();
}

void OfflineDevDetail::clearMcastList()
{
    qDeleteAll(mcastList);
    // qDeleteAll leaves the dangling pointers in the list, so it must be emptied too.
    mcastList.clear();
}

Device_t::~Device_t()
{
    // The base destructor runs after this body and frees the transmitted streams.
    clearRoutes();
    clearDspConfigs();
}

void Device_t::clearRoutes()
{
    qDeleteAll(ucastRouteList);
    ucastRouteList.clear();
    qDeleteAll(mcastRouteList);
    mcastRouteList.clear();
}

void Device_t::clearDspConfigs()
{
    qDeleteAll(dspConfigList);
    dspConfigList.clear();
}

QString offlineDeviceType(const Device_t &dev, const QString &oemModel)
{
    if (!oemModel.isEmpty())
        return oemModel;
    return dev.model.isEmpty() ? dev.devListInfo.model : dev.model;
}

int packetsPerSecond(int sampleRate, int pFrameNum)
{
    if (sampleRate <= 0 || pFrameNum <= 0)
        return 0;
    // 48000 / 12 gives 4000; 44100 / 16 gives 2756, the fraction dropped.
    return sampleRate / pFrameNum;
}
