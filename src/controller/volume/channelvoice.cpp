#include "channelvoice.h"

#include "devicewindow/pagejournal.h"

channelVoice::channelVoice(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("channelVoice"));
}

channelVoice::~channelVoice()
{
    stopLevelPolling();
}

void channelVoice::copyData(const QString &devId)
{
    m_devId = devId;
}

void channelVoice::refreshNames(const QString &devId)
{
    m_devId = devId;
    notePageMessage("channelVoice", QStringLiteral("refreshNames"));
}

void channelVoice::refreshLock() {}

void channelVoice::startLevelPolling()
{
    m_polling = true;
}

void channelVoice::stopLevelPolling()
{
    m_polling = false;
}

void channelVoice::updateData() {}

void channelVoice::handleMessage(QString str)
{
    notePageMessage("channelVoice", str);
}
