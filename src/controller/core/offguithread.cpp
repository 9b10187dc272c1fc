#include "offguithread.h"

#include <QThreadPool>

QThreadPool *OffGuiThread::pool()
{
    // Apart from the global pool, so that requests never queue behind long batch work.
    static QThreadPool requests;
    static const bool sized = [] {
        requests.setMaxThreadCount(8);
        return true;
    }();
    Q_UNUSED(sized)
    return &requests;
}
