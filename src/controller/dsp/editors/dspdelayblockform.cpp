#include "dsp/editors/dspdelayblockform.h"

DspDelayBlockForm::DspDelayBlockForm(QWidget *parent, CDeviceDspData *dspData, int chIndex, int procIndex,
                                     bool isInput)
    : DspBlockBaseForm(parent, dspData, chIndex, procIndex, isInput)
{}

void DspDelayBlockForm::updateUI() {}

void DspDelayBlockForm::handleMessage(QString msg)
{
    handleBaseReply(msg);
}
