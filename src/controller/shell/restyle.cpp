/*
 * Compares the sheets before setting one; a null widget is ignored.
 */
#include "restyle.h"

#include <QWidget>

void setStyleSheetIfChanged(QWidget *widget, const QString &styleSheet)
{
    if (widget && widget->styleSheet() != styleSheet)
        widget->setStyleSheet(styleSheet);
}
