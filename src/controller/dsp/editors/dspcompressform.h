#pragma once

#include "dsp/editors/dspdynamicsform.h"

// Editor of one compressor block: unity gain up to the threshold, 1/ratio above it.
class DspCompressForm : public DspDynamicsForm
{
    Q_OBJECT

public:
    DspCompressForm(QWidget *parent, CDeviceDspData *dspData, int chIndex, int procIndex, bool isInput);
};
