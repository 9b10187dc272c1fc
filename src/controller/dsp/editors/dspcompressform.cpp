/*
 * Ties the shared dynamics editor to its compressor kind; all behaviour comes from
 * DspDynamicsForm.
 */
#include "dsp/editors/dspcompressform.h"

DspCompressForm::DspCompressForm(QWidget *parent, CDeviceDspData *dspData, int chIndex, int procIndex,
                                 bool isInput)
    : DspDynamicsForm(parent, dspData, chIndex, procIndex, isInput, Kind::Compressor)
{}
