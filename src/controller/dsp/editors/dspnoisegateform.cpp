#include "dsp/editors/dspnoisegateform.h"

DspNoisegateForm::DspNoisegateForm(QWidget *parent, CDeviceDspData *dspData, int chIndex, int procIndex,
                                   bool isInput)
    : DspBlockBaseForm(parent, dspData, chIndex, procIndex, isInput)
{}

void DspNoisegateForm::updateUI() {}

void DspNoisegateForm::handleMessage(QString msg)
{
    handleBaseReply(msg);
}
