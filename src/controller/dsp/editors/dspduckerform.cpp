#include "dsp/editors/dspduckerform.h"

DspDuckerForm::DspDuckerForm(QWidget *parent, CDeviceDspData *dspData, QString devId, int chIndex,
                             int procIndex, bool isInput)
    : DspBlockBaseForm(parent, dspData, chIndex, procIndex, isInput)
    , m_devId(devId)
{}

void DspDuckerForm::setOfflineDevAndUpdate(Device_t *dev)
{
    m_offlineDev = dev;
    updateUI();
}

void DspDuckerForm::updateUI() {}

void DspDuckerForm::handleMessage(QString msg)
{
    handleBaseReply(msg);
}
