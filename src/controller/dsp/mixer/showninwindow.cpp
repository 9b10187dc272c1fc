/*
 * Climbs from a page towards its window, failing at the first explicitly hidden widget; null gives
 * true.
 */
#include "showninwindow.h"

#include <QWidget>

bool shownInWindow(const QWidget *page)
{
    for (const QWidget *w = page; w && !w->isWindow(); w = w->parentWidget()) {
        if (w->isHidden())
            return false;
    }
    return true;
}
