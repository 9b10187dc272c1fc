#include "dsp/editors/dspchaecform.h"

DspChAecForm::DspChAecForm(QWidget *parent, CDeviceDspData *dspData, QString devId, int chIndex,
                           int procIndex, bool isInput)
    : DspBlockBaseForm(parent, dspData, chIndex, procIndex, isInput)
    , m_devId(devId)
{}

void DspChAecForm::setOfflineDevAndUpdate(Device_t *dev)
{
    m_offlineDev = dev;
    updateUI();
}

void DspChAecForm::updateUI() {}

void DspChAecForm::handleMessage(QString msg)
{
    handleBaseReply(msg);
}
