#include "devtest.h"

devtest::devtest(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("devtest"));
}

void devtest::copyData(const QString &devId)
{
    m_devId = devId;
}

void devtest::refreshLock() {}

void devtest::updateData() {}

void devtest::handleMessage(QString str)
{
    Q_UNUSED(str)
}

void devtest::slot_customControl(QString text)
{
    Q_UNUSED(text)
}
