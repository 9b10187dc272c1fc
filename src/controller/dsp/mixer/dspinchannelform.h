#pragma once

#include "dspchannelpage.h"

// The DSP input fader page: analog, network, USB, automixer and echo-cancellation channels.
class DspInChannelForm : public DspChannelPage
{
    Q_OBJECT

public:
    explicit DspInChannelForm(QWidget *parent = nullptr);

public slots:
    // The output page's changes hold this page's re-read back too.
    void onTimerSignal(bool run);

protected:
    void sendReads() override;
    bool fillLabels(FormChannel *strip, int index, const s_dev_detail &record) override;
    bool redrawGainWithoutRecord() const override { return false; }
    bool timerOffline() const override { return false; }
};
