#pragma once

#include "dsp/editors/dspblockbaseform.h"

// Editor of one feedback eliminator block; its controls come with the editor's own work.
class DspFbeForm : public DspBlockBaseForm
{
    Q_OBJECT

public:
    DspFbeForm(QWidget *parent, CDeviceDspData *dspData, int chIndex, int procIndex, bool isInput);

    void updateUI() override;

public slots:
    void handleMessage(QString msg) override;
};
