#pragma once

#include "dsp/editors/dspblockbaseform.h"

// Editor of one signal generator block; its controls come with the editor's own work.
class DspSignalGenForm : public DspBlockBaseForm
{
    Q_OBJECT

public:
    DspSignalGenForm(QWidget *parent, CDeviceDspData *dspData, int chIndex, int procIndex, bool isInput);

    void updateUI() override;

public slots:
    void handleMessage(QString msg) override;
};
