#pragma once

#include "dsp/editors/dspblockbaseform.h"

// Editor of one FIR block; its controls come with the editor's own work.
class DspFirForm : public DspBlockBaseForm
{
    Q_OBJECT

public:
    DspFirForm(QWidget *parent, CDeviceDspData *dspData, int chIndex, int procIndex, bool isInput,
               int sampleRate);

    int sampleRate() const { return m_sampleRate; }
    void updateUI() override;

public slots:
    void handleMessage(QString msg) override;

private:
    int m_sampleRate = 48000;
};
