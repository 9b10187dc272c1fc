#pragma once

#include "dsp/editors/dspblockbaseform.h"

// Editor of one compressor block; its controls come with the editor's own work.
class DspCompressForm : public DspBlockBaseForm
{
    Q_OBJECT

public:
    DspCompressForm(QWidget *parent, CDeviceDspData *dspData, int chIndex, int procIndex, bool isInput);

    void updateUI() override;

public slots:
    void handleMessage(QString msg) override;
};
