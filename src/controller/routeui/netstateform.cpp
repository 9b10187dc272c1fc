#include "netstateform.h"

NetStateForm::NetStateForm(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("NetStateForm"));
}

void NetStateForm::refreshData() {}

void NetStateForm::refreshOfflineData() {}

void NetStateForm::showDeviceTips(const QString &devId, int type, bool isShow, const QString &msg)
{
    Q_UNUSED(devId)
    Q_UNUSED(type)
    Q_UNUSED(isShow)
    Q_UNUSED(msg)
}

void NetStateForm::handleMessage(QString msg)
{
    Q_UNUSED(msg)
}

void NetStateForm::recvSortIndex(int index)
{
    Q_UNUSED(index)
}

void NetStateForm::slot_removeDevId(QString devId)
{
    Q_UNUSED(devId)
}
