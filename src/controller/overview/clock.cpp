#include "clock.h"

#include "devicewindow/pagejournal.h"

Clock::Clock(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("Clock"));
}

void Clock::setDevId(const QString &devId)
{
    m_devId = devId;
}

void Clock::setDevIp(const QString &ip)
{
    m_devIp = ip;
}

void Clock::refreshLock() {}

void Clock::handleMessage(QString str)
{
    notePageMessage("Clock", str);
}
