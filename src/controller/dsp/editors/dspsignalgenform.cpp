#include "dsp/editors/dspsignalgenform.h"

DspSignalGenForm::DspSignalGenForm(QWidget *parent, CDeviceDspData *dspData, int chIndex, int procIndex,
                                   bool isInput)
    : DspBlockBaseForm(parent, dspData, chIndex, procIndex, isInput)
{}

void DspSignalGenForm::updateUI() {}

void DspSignalGenForm::handleMessage(QString msg)
{
    handleBaseReply(msg);
}
