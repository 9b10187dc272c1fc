#pragma once

#include <QApplication>
#include <QDialog>
#include <QImage>
#include <QLabel>
#include <QPushButton>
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

// How a plain button and label look inside dialog, drawn to a picture.
inline QImage probeLook(QDialog *dialog)
{
    QWidget holder(dialog);
    holder.setObjectName(QStringLiteral("styleProbe"));
    holder.setAttribute(Qt::WA_DontShowOnScreen);
    holder.resize(120, 60);
    auto *button = new QPushButton(QStringLiteral("Probe"), &holder);
    button->setGeometry(0, 0, 120, 30);
    auto *label = new QLabel(QStringLiteral("Probe"), &holder);
    label->setGeometry(0, 30, 120, 30);
    holder.ensurePolished();
    button->ensurePolished();
    label->ensurePolished();
    return holder.grab().toImage().convertToFormat(QImage::Format_ARGB32);
}

// Whether a rule of a sheet outside dialog (an ancestor's) changes how its own widgets look: the
// same probe drawn in dialog and in a dialog without parent that has only dialog's own sheet.
inline bool reachedFromOutside(QDialog *dialog)
{
    QDialog twin;
    twin.setStyleSheet(dialog->styleSheet());
    twin.setFont(dialog->font());
    return probeLook(dialog) != probeLook(&twin);
}

} // namespace StyleReach
