#pragma once

#include "dsp/editors/dspblockbaseform.h"

// Editor of one delay block; its controls come with the editor's own work.
class DspDelayBlockForm : public DspBlockBaseForm
{
    Q_OBJECT

public:
    DspDelayBlockForm(QWidget *parent, CDeviceDspData *dspData, int chIndex, int procIndex, bool isInput);

    void updateUI() override;

public slots:
    void handleMessage(QString msg) override;
};
