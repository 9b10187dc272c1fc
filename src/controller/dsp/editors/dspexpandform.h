#pragma once

#include "dsp/editors/dspdynamicsform.h"

// Editor of one downward expander block: slope ratio below the threshold, unity gain above it.
class DspExpandForm : public DspDynamicsForm
{
    Q_OBJECT

public:
    DspExpandForm(QWidget *parent, CDeviceDspData *dspData, int chIndex, int procIndex, bool isInput);
};
