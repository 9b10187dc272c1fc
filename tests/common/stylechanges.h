#pragma once

#include <QEvent>
#include <QObject>
#include <QWidget>

// Counts the style changes of the watched widgets: a style sheet set again, even the same text,
// makes Qt parse it and restyle the widget, which the widget sees as QEvent::StyleChange.
class StyleChanges : public QObject
{
public:
    int count = 0;

    void watch(QWidget *widget) { widget->installEventFilter(this); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::StyleChange)
            ++count;
        return QObject::eventFilter(watched, event);
    }
};
