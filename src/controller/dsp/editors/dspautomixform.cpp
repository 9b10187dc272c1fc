#include "dsp/editors/dspautomixform.h"

DspAutomixForm::DspAutomixForm(QWidget *parent, CDeviceDspData *dspData, QString devId, int nodeIndex)
    : QWidget(parent)
    , m_dspData(dspData)
    , m_devId(devId)
    , m_nodeIndex(nodeIndex)
{
    setObjectName(QStringLiteral("DspAutomixForm"));
}

void DspAutomixForm::setOfflineDev(Device_t *dev)
{
    m_offlineDev = dev;
}

void DspAutomixForm::handleMessage(QString msg)
{
    Q_UNUSED(msg)
}
