#pragma once

#include "core/devdetail.h"

#include <QHostAddress>
#include <QNetworkInterface>

// The local IPv4 addresses the controller may listen and send on: interfaces that are up and
// running, not virtual and not named as a virtual machine's or container's adapter, and their
// IPv4 addresses outside the loopback range.
class AdapterList
{
public:
    static bool isUsableInterface(const QString &name, const QString &humanReadableName,
                                  QNetworkInterface::InterfaceFlags flags,
                                  QNetworkInterface::InterfaceType type);
    static bool isUsableAddress(const QHostAddress &address);
    // Every usable address in the system's interface order, then address order.
    static QList<s_local_adapter> usableAdapters();
    // Same entries (trimmed address and name), whatever their order.
    static bool sameAdapters(const QList<s_local_adapter> &a, const QList<s_local_adapter> &b);
    // Rebuilds the registry's local adapter list; true when it differs from before.
    static bool refresh();
    // When exactly one usable address exists it becomes the registry's curIp: true.
    static bool autoSelect();
};

// Every device and stream of the library expires at its next tick (they return with their
// next announcement); run before the receive thread moves to a new address.
void expireAllDevices();
