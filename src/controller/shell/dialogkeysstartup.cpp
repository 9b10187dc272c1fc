// Linked into every program and test that uses the controller's widgets (not through the
// library's archive, which would leave it out): sets up the dialogs' key rules as soon as the
// application object exists.
#include "shell/dialogkeys.h"

#include <QCoreApplication>

static void installDialogKeys()
{
    DialogKeys::install();
}

Q_COREAPP_STARTUP_FUNCTION(installDialogKeys)
