#pragma once

#include "core/devdetail.h"

#include <QString>

#include <cstdint>

struct s_lib_dev;

// The library record of a device id (first used slot in slot order), or null.
s_lib_dev *findDevRecordByDevId(const QString &devId);

// Keeps the registry's device and stream lists in step with the library's events. Runs in the
// GUI thread (the main window's device and stream slots call it); each list change is made
// under the registry's exclusive lock. Each call returns true when the lists changed, so that
// the caller redraws its pages and marks a refresh.
class DeviceEventHandler
{
public:
    // A new device: its record with default channel names enters the registry and it gets its
    // start-up queries. Large-matrix units and devices the library no longer has are not added; a
    // device at the address of a registered device that is still there waits and is added once
    // that one has gone or moved (settleWaiting).
    static bool addDevice(const QString &devId);
    // Adds or moves the devices that waited for their address, now that one may be free; true when
    // the lists changed.
    static bool settleWaiting();
    // A device's clock identity or address changed: its hardware address is derived again, and a
    // new address is taken (DeviceAddress tells of the move).
    static bool updateDevice(const QString &devId);
    static bool removeDevice(const QString &devId);
    // What the device announced changed (the library's "headerDev", in the receive thread, or
    // after the device was added): the changed fields reach its record, channel-name lists
    // growing or shrinking with the counts. False when nothing changed or it has no record yet
    // (the changes wait for it). Any thread.
    static bool takeAnnounced(const QString &devId);
    // Fits a record's per-channel lists to the counts, keeping the names it has.
    static void fitChannelLists(s_dev_detail &d, int rx, int tx, int phyRx, int phyTx);
    static bool addStream(const QString &groupText);
    static bool removeStream(uint32_t dstIp);
    // Copies each device's current library address into its record and refreshes the address
    // maps of the large-matrix units.
    static void refreshUnitAddresses();

    // The record a new device starts with.
    static s_dev_detail newRecord(const s_lib_dev &lib);
    // "aa-bb-cc-ff-fe-dd-ee-ff" (a PTP clock identity) gives "aa:bb:cc:dd:ee:ff".
    static QString macFromClockId(const QString &clockId);
};
