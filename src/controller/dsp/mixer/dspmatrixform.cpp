#include "dspmatrixform.h"

DspMatrixForm::DspMatrixForm(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("DspMatrixForm"));
}

void DspMatrixForm::handleMessage(QString msg)
{
    Q_UNUSED(msg)
}

void DspMatrixForm::handleSignal(int index, int inOrOut, bool haveSignal)
{
    Q_UNUSED(index)
    Q_UNUSED(inOrOut)
    Q_UNUSED(haveSignal)
}

void DspMatrixForm::initLock() {}

void DspMatrixForm::initUI(QString devId)
{
    m_devId = devId;
}

void DspMatrixForm::setOfflineDev(Device_t *dev)
{
    m_offlineDev = dev;
}

void DspMatrixForm::refreshData(CDeviceDspData *data)
{
    m_dspData = data;
}

void DspMatrixForm::refresh()
{
    refreshData(m_dspData);
}

void DspMatrixForm::refreshLock() {}

void DspMatrixForm::syncIdStart()
{
    emit signal_changeIdStart(0, 0);
    emit signal_changeIdStart(0, 1);
}
