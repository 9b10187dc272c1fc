#include "messagedialogs.h"

#include "shell/informationdialog.h"
#include "shell/rebootdialog.h"

void showInformation(QWidget *caller, const QString &text)
{
    Q_UNUSED(caller)
    InformationDialog dialog(nullptr);
    dialog.setText(text);
    dialog.exec();
}

bool showConfirmDialog(QWidget *caller, const QString &text)
{
    Q_UNUSED(caller)
    RebootDialog dialog(nullptr);
    dialog.setText(text);
    dialog.exec();
    return dialog.isAccepted();
}
