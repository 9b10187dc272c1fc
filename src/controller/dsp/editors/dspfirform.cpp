#include "dsp/editors/dspfirform.h"

DspFirForm::DspFirForm(QWidget *parent, CDeviceDspData *dspData, int chIndex, int procIndex, bool isInput,
                       int sampleRate)
    : DspBlockBaseForm(parent, dspData, chIndex, procIndex, isInput)
    , m_sampleRate(sampleRate)
{}

void DspFirForm::updateUI() {}

void DspFirForm::handleMessage(QString msg)
{
    handleBaseReply(msg);
}
