#include "dsp/editors/dspeqhlpblockform.h"

DspEqHlpBlockForm::DspEqHlpBlockForm(QWidget *parent, CDeviceDspData *data, int ch, int eqIndex, int hpfIndex,
                                     int lpfIndex, bool input)
    : DspBlockBaseForm(parent, BlockEditorRules::eqEditorId(ch, eqIndex, hpfIndex, lpfIndex, input))
    , m_eqIndex(eqIndex)
    , m_hpfIndex(hpfIndex)
    , m_lpfIndex(lpfIndex)
{
    dspData = data;
    chIndex = ch;
    isInput = input;
    nodeId = BlockEditorRules::nodeIdFor(data, input);
}

void DspEqHlpBlockForm::updateUI() {}

void DspEqHlpBlockForm::handleMessage(QString msg)
{
    handleBaseReply(msg);
}
