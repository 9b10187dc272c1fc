#pragma once

#include "dsp/editors/blockeditorconventions.h"

class QDoubleSpinBox;
class QLabel;
class QPushButton;
class QSlider;

// Editor of one limiter block: the limit level as a fader and a field, the channel's level meter
// and the block's gain reduction, polled on every level tick.
class DspLimitForm : public BlockEditorConventions
{
    Q_OBJECT

public:
    DspLimitForm(QWidget *parent, CDeviceDspData *dspData, int chIndex, int procIndex, bool isInput);

    void updateUI() override;

    QPushButton *bypassButton() const { return pushButton; }
    QSlider *limitSlider() const { return slider_limit; }
    QDoubleSpinBox *limitBox() const { return ds_limitdb; }
    QSlider *levelMeter() const { return slider_volume; }
    QLabel *levelText() const { return lab_volume; }
    QSlider *reductionMeter() const { return slider_reduce; }
    QLabel *reductionText() const { return lab_reduce; }

public slots:
    void on_pushButton_toggled(bool checked);
    void on_slider_limit_valueChanged(int val);
    void on_ds_limitdb_valueChanged(double val);
    void handleMessage(QString msg) override;
    void slot_getVolumeTimeout() override;

private:
    QSlider *addMeter(const char *name, int x, int initial, const QString &style);

    QWidget *widget = nullptr;
    QPushButton *pushButton = nullptr;
    QSlider *slider_limit = nullptr;
    QDoubleSpinBox *ds_limitdb = nullptr;
    QSlider *slider_volume = nullptr;
    QLabel *lab_volume = nullptr;
    QSlider *slider_reduce = nullptr;
    QLabel *lab_reduce = nullptr;
};
