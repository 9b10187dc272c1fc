#include "clockform.h"

ClockForm::ClockForm(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("ClockForm"));
}

void ClockForm::refreshData() {}

void ClockForm::refreshOfflineData() {}

void ClockForm::showDeviceTips(const QString &devId, int type, bool isShow, const QString &msg)
{
    Q_UNUSED(devId)
    Q_UNUSED(type)
    Q_UNUSED(isShow)
    Q_UNUSED(msg)
}

void ClockForm::handleMessage(QString msg)
{
    Q_UNUSED(msg)
}
