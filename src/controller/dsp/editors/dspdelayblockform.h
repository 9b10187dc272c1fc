/*
 * Declares the delay editor, in which the value slots meet in one private method and updateUI
 * reloads the controls from the block.
 */
#pragma once

#include "dsp/editors/blockeditorconventions.h"

class QDoubleSpinBox;
class QPushButton;
class QSlider;
class QSpinBox;

// Editor of one delay block: the delay in samples, milliseconds, metres and feet of sound
// travel, kept in step whichever the user edits. The block stores whole samples.
class DspDelayBlockForm : public BlockEditorConventions
{
    Q_OBJECT

public:
    DspDelayBlockForm(QWidget *parent, CDeviceDspData *dspData, int chIndex, int procIndex, bool isInput);

    void updateUI() override;

    // These accessors lend the controls; the form owns them as Qt children, so callers must not
    // delete them.
    QSpinBox *samplesBox() const { return dsDots; }
    QSlider *samplesSlider() const { return slider; }
    QDoubleSpinBox *msBox() const { return dsMilliSeconds; }
    QDoubleSpinBox *metresBox() const { return dsMeter; }
    QDoubleSpinBox *feetBox() const { return dsFeet; }
    QPushButton *bypassButton() const { return pushButton; }

public slots:
    void handleMessage(QString msg) override;
    // Bound at run time by name: on_dsDots_valueChanged needs a child called dsDots, and a
    // mismatch is not a compile error.
    void on_dsDots_valueChanged(int value);
    void on_slider_valueChanged(int value);
    void on_dsMilliSeconds_valueChanged(double value);
    void on_dsMeter_valueChanged(double value);
    void on_dsFeet_valueChanged(double value);
    void on_pushButton_toggled(bool checked);

private:
    // Tells applySamples which control the change came from, so that it leaves that one untouched.
    enum class Edited { Samples, Slider, Ms, Metres, Feet };
    int sampleRate() const;
    void applySamples(int samples, Edited edited);
    QDoubleSpinBox *addUnitBox(const char *name, int y);

    QWidget *widget = nullptr;
    QPushButton *pushButton = nullptr;
    QSpinBox *dsDots = nullptr;
    QSlider *slider = nullptr;
    QDoubleSpinBox *dsMilliSeconds = nullptr;
    QDoubleSpinBox *dsMeter = nullptr;
    QDoubleSpinBox *dsFeet = nullptr;
};
