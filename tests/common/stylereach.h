#pragma once

#include <QApplication>
#include <QStringList>
#include <QStyle>
#include <QWidget>

// What reaches a widget's look from outside it: Qt cascades a style sheet to every descendant of
// the widget it is set on, windows included, and the application's to every widget.
namespace StyleReach {

// The non-empty style sheets of widget's ancestors (each as "objectName: sheet") and the
// application's.
inline QStringList inheritedSheets(const QWidget *widget)
{
    QStringList sheets;
    for (const QWidget *w = widget ? widget->parentWidget() : nullptr; w; w = w->parentWidget()) {
        if (!w->styleSheet().trimmed().isEmpty())
            sheets << w->objectName() + QStringLiteral(": ") + w->styleSheet().simplified();
    }
    if (!qApp->styleSheet().trimmed().isEmpty())
        sheets << QStringLiteral("application: ") + qApp->styleSheet().simplified();
    return sheets;
}

// Whether widget is drawn through style sheet rules (its own or inherited ones).
inline bool drawnBySheet(const QWidget *widget)
{
    return widget && widget->style()->inherits("QStyleSheetStyle");
}

} // namespace StyleReach
