#pragma once

#include <QRect>
#include <QStringList>
#include <QWidget>

// The visible widgets drawn over part of rect (in widget's parent's coordinates) within
// widget's window: siblings stacked above widget, or above one of its ancestors, that overlap it
// (each as "class objectName").
inline QStringList coveringWidgets(const QWidget *widget, QRect rect)
{
    QStringList over;
    for (const QWidget *w = widget; w && !w->isWindow() && w->parentWidget(); w = w->parentWidget()) {
        const QWidget *parent = w->parentWidget();
        const QObjectList &siblings = parent->children();
        for (int i = siblings.indexOf(const_cast<QWidget *>(w)) + 1; i < siblings.size(); ++i) {
            auto *s = qobject_cast<QWidget *>(siblings.at(i));
            if (s && !s->isWindow() && s->isVisible() && s->geometry().intersects(rect))
                over << QString::fromLatin1(s->metaObject()->className()) + QLatin1Char(' ') + s->objectName();
        }
        rect.translate(parent->pos());
    }
    return over;
}
