#include "managelock.h"

#include "devicewindow/core/reasontomessage.h"

ManageLock::ManageLock(QWidget *parent)
    : QDialog(parent, Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("ManageLock"));
    hide();
}

void ManageLock::setLockModes(int devLock, int routeLock, int dspLock)
{
    m_modes.devLock = devLock;
    m_modes.routeLock = routeLock;
    m_modes.dspLock = dspLock;
}

void ManageLock::execCentered(QWidget *over)
{
    Q_UNUSED(over)
}

void ManageLock::refreshChecks() {}

void ManageLock::onLockApplied()
{
    emit signal_information(reasonToMessage(QStringLiteral("设置成功")), true);
    if (parentWidget())
        parentWidget()->setFocus();
    hide();
}
