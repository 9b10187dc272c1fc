#pragma once

#include "dsp/editors/blockeditorconventions.h"

class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QPushButton;
class QSlider;

// Editor of one signal generator block: sine, white or pink noise, the sine's frequency, the
// output level and a meter of the channel's present level from the DSP window's level polling.
class DspSignalGenForm : public BlockEditorConventions
{
    Q_OBJECT

public:
    DspSignalGenForm(QWidget *parent, CDeviceDspData *dspData, int chIndex, int procIndex, bool isInput);

    void updateUI() override;

    QComboBox *typeList() const { return combox_type; }
    QDoubleSpinBox *freqBox() const { return ds_freq; }
    QSlider *freqSlider() const { return slider_freq; }
    QDoubleSpinBox *levelBox() const { return ds_volume; }
    QSlider *levelSlider() const { return slider_volume; }
    QSlider *meter() const { return slider_volume_read; }
    QLabel *meterLabel() const { return lab_dBFS_volume; }
    QWidget *freqCover() const { return cover_freq; }
    QPushButton *bypassButton() const { return pushButton; }

public slots:
    void handleMessage(QString msg) override;
    void on_combox_type_currentIndexChanged(int index);
    void on_ds_freq_valueChanged(double value);
    void on_slider_freq_valueChanged(int value);
    void on_ds_volume_valueChanged(double value);
    void on_slider_volume_valueChanged(int value);
    void on_pushButton_toggled(bool checked);

private:
    // Under noise the cover lies over the frequency controls.
    void coverFrequency(int mode);

    QWidget *widget = nullptr;
    QPushButton *pushButton = nullptr;
    QComboBox *combox_type = nullptr;
    QSlider *slider_freq = nullptr;
    QDoubleSpinBox *ds_freq = nullptr;
    QSlider *slider_volume = nullptr;
    QDoubleSpinBox *ds_volume = nullptr;
    QSlider *slider_volume_read = nullptr;
    QLabel *lab_dBFS_volume = nullptr;
    QWidget *cover_freq = nullptr;
};
