#include "dsp/editors/dspcompressform.h"

DspCompressForm::DspCompressForm(QWidget *parent, CDeviceDspData *dspData, int chIndex, int procIndex,
                                 bool isInput)
    : DspBlockBaseForm(parent, dspData, chIndex, procIndex, isInput)
{}

void DspCompressForm::updateUI() {}

void DspCompressForm::handleMessage(QString msg)
{
    handleBaseReply(msg);
}
