#pragma once

#include "dsp/editors/dspblockbaseform.h"

// Editor of one channel's EQ, high-pass and low-pass (one editor for the three) block; its controls come with
// the editor's own work.
class DspEqHlpBlockForm : public DspBlockBaseForm
{
    Q_OBJECT

public:
    DspEqHlpBlockForm(QWidget *parent, CDeviceDspData *dspData, int chIndex, int eqIndex, int hpfIndex,
                      int lpfIndex, bool isInput);

    int eqIndex() const { return m_eqIndex; }
    int hpfIndex() const { return m_hpfIndex; }
    int lpfIndex() const { return m_lpfIndex; }
    void updateUI() override;

public slots:
    void handleMessage(QString msg) override;

private:
    int m_eqIndex = -1;
    int m_hpfIndex = -1;
    int m_lpfIndex = -1;
};
