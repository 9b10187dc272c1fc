#include "offline/offlineguiresources.h"

#include "shell/shellresources.h"

#include <QtGlobal>

// Q_INIT_RESOURCE must be used outside any namespace.
static void registerOfflineGuiResources()
{
    Q_INIT_RESOURCE(offlinegui);
}

void initOfflineGuiResources()
{
    initShellResources();
    static const bool once = (registerOfflineGuiResources(), true);
    Q_UNUSED(once)
}
