#include "shellresources.h"

#include <QtGlobal>

// Q_INIT_RESOURCE must be used outside any namespace.
static void registerShellResources()
{
    Q_INIT_RESOURCE(shell);
}

void initShellResources()
{
    static const bool once = (registerShellResources(), true);
    Q_UNUSED(once)
}
