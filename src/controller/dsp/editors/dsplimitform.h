#pragma once

#include "dsp/editors/dspblockbaseform.h"

// Editor of one limiter block; its controls come with the editor's own work.
class DspLimitForm : public DspBlockBaseForm
{
    Q_OBJECT

public:
    DspLimitForm(QWidget *parent, CDeviceDspData *dspData, int chIndex, int procIndex, bool isInput);

    void updateUI() override;

public slots:
    void handleMessage(QString msg) override;
};
