#pragma once

#include <QString>

class QWidget;

// Shows a message and waits until it is closed. The dialog has no parent; caller is not used.
void showInformation(QWidget *caller, const QString &text);

// Asks a question and waits; true only when OK, Enter or Return closed the dialog.
bool showConfirmDialog(QWidget *caller, const QString &text);
