#include "channel.h"

Channel::Channel(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("Channel"));
}

void Channel::handleMessage(QString msg)
{
    Q_UNUSED(msg)
}

void Channel::initLocks() {}

void Channel::setDevId(QString devId)
{
    m_devId = devId;
}

void Channel::setOfflineDev(Device_t *dev)
{
    m_offlineDev = dev;
}

void Channel::refreshData(CDeviceDspData *data)
{
    m_dspData = data;
}

void Channel::refresh() {}

void Channel::refreshGroupList() {}

void Channel::refreshLock() {}

void Channel::syncIdStart()
{
    emit signal_changeIdStart(m_idStartIn, 0);
    emit signal_changeIdStart(m_idStartOut, 1);
}

void Channel::setIdStart(int idStart, int inOrOut)
{
    (inOrOut == 0 ? m_idStartIn : m_idStartOut) = idStart;
}
