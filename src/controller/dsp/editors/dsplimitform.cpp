#include "dsp/editors/dsplimitform.h"

DspLimitForm::DspLimitForm(QWidget *parent, CDeviceDspData *dspData, int chIndex, int procIndex, bool isInput)
    : DspBlockBaseForm(parent, dspData, chIndex, procIndex, isInput)
{}

void DspLimitForm::updateUI() {}

void DspLimitForm::handleMessage(QString msg)
{
    handleBaseReply(msg);
}
