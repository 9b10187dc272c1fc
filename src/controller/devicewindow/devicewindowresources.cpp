#include "devicewindowresources.h"

#include <QtGlobal>

// Q_INIT_RESOURCE must be used outside any namespace.
static void registerDeviceWindowResources()
{
    Q_INIT_RESOURCE(devicewindow);
}

void initDeviceWindowResources()
{
    static const bool once = (registerDeviceWindowResources(), true);
    Q_UNUSED(once)
}
