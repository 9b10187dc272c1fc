#pragma once

#include "pvo_lib/DevManager.h"
#include "routing/core/routegridtypes.h"

#include <QString>

#include <functional>

struct Device_t;
struct OfflineMcast;

// Route changes on the grid in offline mode: the checks, then the receiving device's route
// lists in the project edited directly.
//
// The dialogs run the event loop, during which the project may lose the device or be deleted
// altogether: no pointer into the project is kept across a dialog. After every answer the
// receiving device is looked up again by id, and the change stops when it is gone.
namespace OfflineRoutes {

struct Dialogs
{
    std::function<void(const QString &)> inform; // a message; the change stops
    std::function<bool(const QString &)> ask;    // true when the user confirms
};

// What a press did to the project.
enum class Outcome {
    Unchanged,
    RoutesRemoved, // routes confirmed for replacement were removed, then the change stopped
    Changed,       // the checks passed: the route was added, or removed when there was one
};

// The checks of a press on two channel headers; true when the change may go on. A route that
// the user agrees to replace is removed from the project at once. removed (optional) is set
// when that happened.
bool checkOfflineRoute(const RouteHeader &row, const RouteHeader &column, int state, const Dialogs &dialogs,
                       bool *removed = nullptr);

// The whole press: checks, then the route added (state below 2) or removed (state 2).
Outcome applyPress(const RouteHeader &row, const RouteHeader &column, int state, const Dialogs &dialogs);

// Unicast streams the transmitter needs for the project's routes: per receiving device (other
// than the transmitter) its routes from it divided by 8, rounded up, summed. receivers
// (optional) gets the ids of those devices.
int transmitterStreams(const QString &txDevId, QStringList *receivers = nullptr);

// The stream description of a multicast route from the project's stream and its sender: group,
// port and channels from the stream, source address and sample width from the sender.
s_sdp offlineStreamSdp(const OfflineMcast &stream, const Device_t *sender);

} // namespace OfflineRoutes
