#include "managepasswd.h"

#include "devicewindow/pagejournal.h"

ManagePasswd::ManagePasswd(QWidget *parent)
    : QDialog(parent, Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("ManagePasswd"));
    hide();
}

void ManagePasswd::setLockModes(int routeLock, int devLock, int dspLock)
{
    m_routeLock = routeLock;
    m_devLock = devLock;
    m_dspLock = dspLock;
}

void ManagePasswd::execCentered(QWidget *over)
{
    Q_UNUSED(over)
    m_accepted = false;
}

void ManagePasswd::handleReply(const QString &reply)
{
    notePageMessage("ManagePasswd", reply);
}
