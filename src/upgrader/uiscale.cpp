/*
 * Rescales a widget tree in two passes, geometry first and fonts second, cutting each product to a
 * whole number; root itself keeps its size and font.
 */
#include "uiscale.h"

#include "upgraderglobals.h"

#include <QList>
#include <QPair>
#include <QWidget>

void scaleDescendants(QWidget *root)
{
    const QList<QWidget *> widgets = root->findChildren<QWidget *>();
    QList<QPair<QWidget *, int>> fonts;
    for (QWidget *w : widgets)
        fonts.append({w, w->font().pointSize()});
    for (QWidget *w : widgets) {
        const QRect g = w->geometry();
        w->move(static_cast<int>(g.x() * adjScale), static_cast<int>(g.y() * adjScale));
        w->resize(static_cast<int>(g.width() * adjScale), static_cast<int>(g.height() * adjScale));
    }
    for (const auto &f : qAsConst(fonts)) {
        // With a factor of 0.75 a 9-point font becomes 6, as 6.75 is cut rather than rounded.
        const int size = static_cast<int>(f.second * adjFontScale);
        if (f.second <= 0 || size <= 0) // pixel-sized fonts keep their size
            continue;
        QFont font = f.first->font();
        font.setPointSize(size);
        f.first->setFont(font);
    }
}
