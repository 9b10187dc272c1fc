#pragma once

#include <QString>

class QWidget;

// Sets a style sheet only when it differs from the one the widget has: setting one, even the same
// text, makes Qt parse it again and restyle the widget and its children (images included).
void setStyleSheetIfChanged(QWidget *widget, const QString &styleSheet);
