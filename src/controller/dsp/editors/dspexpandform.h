#pragma once

#include "dsp/editors/dspblockbaseform.h"

// Editor of one expander block; its controls come with the editor's own work.
class DspExpandForm : public DspBlockBaseForm
{
    Q_OBJECT

public:
    DspExpandForm(QWidget *parent, CDeviceDspData *dspData, int chIndex, int procIndex, bool isInput);

    void updateUI() override;

public slots:
    void handleMessage(QString msg) override;
};
