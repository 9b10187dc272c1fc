/*
 * Declares a form that holds each gate setting twice, as a fader and as a number field, with one
 * slot per control so that either can lead and the other follows. updateUI() loads the stored
 * block into them, and handleMessage() takes the device's replies.
 */
#pragma once

#include "dsp/editors/blockeditorconventions.h"

class QDoubleSpinBox;
class QLabel;
class QPushButton;
class QSlider;

// Editor of one noise gate block: threshold, opening and closing times, the bypass and whether
// the gate is open, asked of the device on every level tick.
class DspNoisegateForm : public BlockEditorConventions
{
    Q_OBJECT

public:
    DspNoisegateForm(QWidget *parent, CDeviceDspData *dspData, int chIndex, int procIndex, bool isInput);

    void updateUI() override;

    // The accessors hand out the form's own widgets, which belong to its widget tree and are
    // destroyed with it.
    QDoubleSpinBox *thresholdBox() const { return ds_threshold; }
    QSlider *thresholdSlider() const { return slider_threshold; }
    QDoubleSpinBox *openBox() const { return ds_opentime; }
    QSlider *openSlider() const { return slider_opentime; }
    QDoubleSpinBox *closeBox() const { return ds_closetime; }
    QSlider *closeSlider() const { return slider_closetime; }
    QLabel *statusLabel() const { return lab_status; }
    QPushButton *bypassButton() const { return pushButton; }

public slots:
    void handleMessage(QString msg) override;
    void slot_getVolumeTimeout() override;
    // The slot names are matched to object names at run time: renaming only one side still
    // compiles but loses the connection.
    void on_ds_threshold_valueChanged(double value);
    void on_ds_opentime_valueChanged(double value);
    void on_ds_closetime_valueChanged(double value);
    void on_slider_threshold_valueChanged(int value);
    void on_slider_opentime_valueChanged(int value);
    void on_slider_closetime_valueChanged(int value);
    void on_pushButton_toggled(bool checked);

private:
    QSlider *addFader(const char *name, int x, int max);
    QDoubleSpinBox *addBox(const char *name, int x, double min, double max, int decimals, double step);

    QWidget *widget = nullptr;
    QPushButton *pushButton = nullptr;
    // Blank until the first status reply for this block.
    QLabel *lab_status = nullptr;
    QSlider *slider_threshold = nullptr;
    QDoubleSpinBox *ds_threshold = nullptr;
    QSlider *slider_opentime = nullptr;
    QDoubleSpinBox *ds_opentime = nullptr;
    QSlider *slider_closetime = nullptr;
    QDoubleSpinBox *ds_closetime = nullptr;
};
