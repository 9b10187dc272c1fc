#include "newdelaycounter.h"

#include "devicewindow/pagejournal.h"

NewDelayCounter::NewDelayCounter(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("NewDelayCounter"));
}

NewDelayCounter::~NewDelayCounter()
{
    stopPolling();
}

void NewDelayCounter::refreshChannels(const QString &devId)
{
    m_devId = devId;
    notePageMessage("NewDelayCounter", QStringLiteral("refreshChannels"));
}

void NewDelayCounter::refreshLock() {}

void NewDelayCounter::startPolling()
{
    m_polling = true;
}

void NewDelayCounter::stopPolling()
{
    m_polling = false;
}

void NewDelayCounter::handleMessage(QString str)
{
    notePageMessage("NewDelayCounter", str);
}
