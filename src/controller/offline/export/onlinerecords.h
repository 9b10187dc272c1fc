#pragma once

// Offline project records of online devices, built from what the controller already knows: the
// registry's cached record and the device manager's announcement and route tables.

#include "core/devdetail.h"
#include "offline/offlinedevice.h"

#include <QList>

#include <functional>

class OfflineData;

namespace OnlineRecords {

// The SAP stream of a group address (chNum 0: not announced).
using StreamLookup = std::function<s_mcast_stream(uint32_t groupIp)>;

// A new record of one device. unitRx: receive channels that belong to the large-matrix units and
// carry no routes of the host. The streams it transmits and SAP announces are added to the
// record and appended to streams. The caller owns the record.
Device_t *buildRecord(const s_dev_detail &detail, const s_lib_dev &lib, const StreamLookup &lookup,
                      int unitRx, QList<OfflineMcast> *streams);

// Packet time in ms of an announcement; 0.5 for the large-matrix models, 0 when the frame count
// gives no packet rate.
float packetTimeMs(const QString &model, int sampleRate, int pFrameNum);

// Records of every online device, inserted into the project at the device's place in the
// registry's list, with their streams. GUI thread.
void buildOnlineDevRecords(OfflineData *project);

} // namespace OnlineRecords
