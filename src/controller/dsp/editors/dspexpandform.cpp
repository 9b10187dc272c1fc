#include "dsp/editors/dspexpandform.h"

DspExpandForm::DspExpandForm(QWidget *parent, CDeviceDspData *dspData, int chIndex, int procIndex,
                             bool isInput)
    : DspBlockBaseForm(parent, dspData, chIndex, procIndex, isInput)
{}

void DspExpandForm::updateUI() {}

void DspExpandForm::handleMessage(QString msg)
{
    handleBaseReply(msg);
}
