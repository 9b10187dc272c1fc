#include "dspdiagramform.h"

#include <QDebug>

DspDiagramForm::DspDiagramForm(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("DspDiagramForm"));
}

void DspDiagramForm::handleMessage(QString msg)
{
    Q_UNUSED(msg)
}

void DspDiagramForm::handleSignal(int index, int inOrOut, bool haveSignal)
{
    Q_UNUSED(index)
    Q_UNUSED(inOrOut)
    Q_UNUSED(haveSignal)
}

void DspDiagramForm::initLock() {}

void DspDiagramForm::refreshLock() {}

void DspDiagramForm::setDevId(QString devId)
{
    m_devId = devId;
}

void DspDiagramForm::setOfflineData(Device_t *dev)
{
    if (!dev)
        qDebug() << "DspDiagramForm offlineData is nullptr";
    m_offlineDev = dev;
}

void DspDiagramForm::refreshChannels() {}

void DspDiagramForm::syncIdStart()
{
    emit signal_changeIdStart(m_idStart, 0);
    emit signal_changeIdStart(m_idStart, 1);
}

void DspDiagramForm::refreshUI(CDeviceDspData *dspData)
{
    m_dspData = dspData;
}

void DspDiagramForm::slot_customControl(QString text)
{
    Q_UNUSED(text)
}

void DspDiagramForm::slot_sendFailed(QString ops)
{
    Q_UNUSED(ops)
}
