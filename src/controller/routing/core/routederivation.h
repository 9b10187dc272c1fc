#pragma once

#include <QList>

class OfflineData;
class RouteGridModel;
struct s_dev_detail;

// Marks the routed crosspoints of the model's window (prepareWindow() first).
namespace RouteDerivation {

// Online: the device-manager library's tables of every device of the list. Multicast routes
// show on the rows of announced streams, unicast routes on the rows of known devices. Records
// are looked up afresh and read field by field; no pointer into the library outlives the call.
void refreshRoute(RouteGridModel &model, const QList<s_dev_detail> &devices);
// Offline: the routes of the project's devices.
void refreshOfflineRoute(RouteGridModel &model, OfflineData *project);

} // namespace RouteDerivation
