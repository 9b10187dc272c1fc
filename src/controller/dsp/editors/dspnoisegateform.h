#pragma once

#include "dsp/editors/dspblockbaseform.h"

// Editor of one noise gate block; its controls come with the editor's own work.
class DspNoisegateForm : public DspBlockBaseForm
{
    Q_OBJECT

public:
    DspNoisegateForm(QWidget *parent, CDeviceDspData *dspData, int chIndex, int procIndex, bool isInput);

    void updateUI() override;

public slots:
    void handleMessage(QString msg) override;
};
