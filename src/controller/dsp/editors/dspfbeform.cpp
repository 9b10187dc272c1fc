#include "dsp/editors/dspfbeform.h"

DspFbeForm::DspFbeForm(QWidget *parent, CDeviceDspData *dspData, int chIndex, int procIndex, bool isInput)
    : DspBlockBaseForm(parent, dspData, chIndex, procIndex, isInput)
{}

void DspFbeForm::updateUI() {}

void DspFbeForm::handleMessage(QString msg)
{
    handleBaseReply(msg);
}
