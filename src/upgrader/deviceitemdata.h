#pragma once

#include <QString>

// One row of the device list, filled from the discovery and the name probe.
struct DeviceItemData
{
    QString devId; // host name from the discovery
    QString name;  // from the name probe; empty when the device did not answer it
    QString model; // the name probe's model when known, else the board model
    QString ip;    // dotted quad
    QString firmware;
    QString status; // last upgrade status word
    bool isChecked = false;
};
