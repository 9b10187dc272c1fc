#include "stream.h"

#include "devicewindow/pagejournal.h"

stream::stream(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("stream"));
}

void stream::copyData(const QString &devId)
{
    m_devId = devId;
}

void stream::refreshLock() {}

void stream::updateDevRecord()
{
    notePageMessage("stream", QStringLiteral("updateDevRecord"));
}

void stream::handleMessage(QString str)
{
    notePageMessage("stream", str);
}
