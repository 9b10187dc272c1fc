#pragma once

#include "dspchannelpage.h"

// The DSP output fader page: analog, network and USB outputs. Only the windowed models are read
// here; the others take their outputs from the input page's plain reads.
class DspOutChannelForm : public DspChannelPage
{
    Q_OBJECT

public:
    explicit DspOutChannelForm(QWidget *parent = nullptr);

signals:
    // false just before a change request, true just after.
    void timerSignal(bool run);

protected:
    void sendReads() override;
    bool fillLabels(FormChannel *strip, int index, const s_dev_detail &record) override;
    bool redrawGainWithoutRecord() const override { return true; }
    bool timerOffline() const override { return true; }
    void changeStarts() override;
    void changeEnds() override;
};
