#pragma once

#include <QList>
#include <QtGlobal>

struct s_lib_dev;
struct Device_t;
struct OfflineMcast;

// Receive and send totals of a device's streams, each a sum of stream loads
// (OverviewTexts::streamLoad); a stream without frames per packet adds nothing.
struct BandwidthTotals
{
    qint64 rx = 0;
    qint64 tx = 0;
};

namespace BandwidthEstimate {

// From the library's stream tables of an online device. Unicast receive streams count the
// channels they carry at the transmitter's format; a multicast stream unknown to SAP counts as
// 48 kHz with 48 frames per packet.
BandwidthTotals online(const s_lib_dev *dev);

// From an offline project: the device's routes and streams and those of the other devices.
// A multicast stream received from another device counts once, however many of its channels
// are routed.
BandwidthTotals offline(const Device_t *dev, const QList<Device_t *> &devices,
                        const QList<OfflineMcast *> &projectStreams);

} // namespace BandwidthEstimate
