#include "offline/selectparametersform.h"

SelectParametersForm::SelectParametersForm(QWidget *parent)
    : QWidget(parent)
{}

void SelectParametersForm::showMode(QWidget *host, int mode)
{
    Q_UNUSED(host)
    Q_UNUSED(mode)
}

void SelectParametersForm::clearSelection() {}

void SelectParametersForm::setCheckAllDevices(bool checked)
{
    Q_UNUSED(checked)
}

void SelectParametersForm::refreshOnlineDevList() {}

void SelectParametersForm::loadTypeList() {}

void SelectParametersForm::loadArchiveDevices(const QString &text)
{
    Q_UNUSED(text)
}
