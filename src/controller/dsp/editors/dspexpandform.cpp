/*
 * Sets up the expander editor by passing the shared dynamics form its expander kind.
 */
#include "dsp/editors/dspexpandform.h"

DspExpandForm::DspExpandForm(QWidget *parent, CDeviceDspData *dspData, int chIndex, int procIndex,
                             bool isInput)
    : DspDynamicsForm(parent, dspData, chIndex, procIndex, isInput, Kind::Expander)
{}
