#include "dsp/editors/dspaecform.h"

DspAecForm::DspAecForm(QWidget *parent, CDeviceDspData *dspData, QString devId, int aecIndex, int funcIndex)
    : QWidget(parent)
    , m_dspData(dspData)
    , m_devId(devId)
    , m_aecIndex(aecIndex)
    , m_funcIndex(funcIndex)
{
    setObjectName(QStringLiteral("DspAecForm"));
}

void DspAecForm::setOfflineDev(Device_t *dev)
{
    m_offlineDev = dev;
}

void DspAecForm::handleMessage(QString msg)
{
    Q_UNUSED(msg)
}
