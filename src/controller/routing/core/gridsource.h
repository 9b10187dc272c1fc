#pragma once

#include "routing/core/routegridtypes.h"

#include <QList>

#include <cstdint>

class OfflineData;
struct s_dev_detail;
struct s_mcast_stream;

// What the routing grid shows, taken from the registry (online) or the offline project.
namespace GridSourceBuilder {

// "%u.%u.%u.%u", most significant byte first.
QString dottedIp(uint32_t ip);

// Receive channels of a large-matrix host's units that the grid leaves out: 0 unless the
// hidden-feature switch is off, the id is a large-matrix host's and the registry lists the unit.
int qhb32RxChannels(const QString &devId);
int qhu24RxChannels(const QString &devId);

// Online: every announced stream, then every device, copied under the registry's shared lock.
GridSource fromRegistry();
// The same from copies already taken (unit channels still read from the registry).
GridSource fromCopies(const QList<s_mcast_stream> &streams, const QList<s_dev_detail> &devices);
// Offline: the project's streams and devices; every channel is shown.
GridSource fromOffline(OfflineData *project);

// Header records the grid needs with everything expanded (one per stream or device, one per
// channel): rows are streams then devices with transmit channels, columns devices with receive
// channels (offline every device has both).
int countTxHeaders(const GridSource &source);
int countRxHeaders(const GridSource &source);
// Send list: devices plus streams; receive list: devices.
int sendListCount(const GridSource &source);
int recvListCount(const GridSource &source);

// Search entries: "device" and "device:channel" for each shown channel, devices in order.
QStringList txSearchEntries(const GridSource &source);
QStringList rxSearchEntries(const GridSource &source);

} // namespace GridSourceBuilder
