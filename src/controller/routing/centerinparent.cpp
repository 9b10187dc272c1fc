#include "centerinparent.h"

#include <QWidget>

void centerInParent(QWidget *widget, const QWidget *host)
{
    if (!widget || !host)
        return;
    QPoint at((host->width() - widget->width()) / 2, (host->height() - widget->height()) / 2);
    // A window is placed on the screen: over its host, where the user looks.
    if (widget->isWindow())
        at += host->mapToGlobal(QPoint(0, 0));
    else if (widget->parentWidget() && widget->parentWidget() != host)
        at = widget->parentWidget()->mapFrom(host->window(), host->mapTo(host->window(), at));
    widget->move(at);
    widget->raise();
    widget->show();
}
