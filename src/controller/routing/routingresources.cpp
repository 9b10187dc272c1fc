#include "routingresources.h"

#include <QtGlobal>

// Q_INIT_RESOURCE must be used outside any namespace.
static void registerRoutingResources()
{
    Q_INIT_RESOURCE(routing);
}

void initRoutingResources()
{
    static const bool once = (registerRoutingResources(), true);
    Q_UNUSED(once)
}
