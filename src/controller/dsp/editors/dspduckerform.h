/*
 * Declares the ducker editor, which ties fader and box pairs to the fields of one block. Channel
 * names for the reference list come from one of two sources: the record found by device id when
 * online, or the device pointer when offline.
 */
#pragma once

#include "dsp/editors/blockeditorconventions.h"

class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QPushButton;
class QSlider;
struct Device_t;

// Editor of one ducker block: trigger, depth, hold, attack and release as fader and spin box
// pairs, the reference input, the bypass, and the channel's level and gain reduction meters.
class DspDuckerForm : public BlockEditorConventions
{
    Q_OBJECT

public:
    DspDuckerForm(QWidget *parent, CDeviceDspData *dspData, QString devId, int chIndex, int procIndex,
                  bool isInput);
    // Offline the channel names come from the offline device.
    void setOfflineDevAndUpdate(Device_t *dev);

    QString devId() const { return m_devId; }
    // Null until setOfflineDevAndUpdate has been called.
    Device_t *offlineDev() const { return m_offlineDev; }
    void updateUI() override;

    // The accessors from here on lend controls that belong to the form; callers may read or set
    // them but not delete them. Setting a value without blocking signals acts like a user's change
    // and can send the block.
    QSlider *trigSlider() const { return sld_trigDbMs; }
    QSlider *duckSlider() const { return sld_duckDbMs; }
    QSlider *holdSlider() const { return sld_holdMs; }
    QSlider *attackSlider() const { return sld_attackMs; }
    QSlider *releaseSlider() const { return sld_releaseMs; }
    QDoubleSpinBox *trigBox() const { return ds_trigDbMs; }
    QDoubleSpinBox *duckBox() const { return ds_duckDbMs; }
    QDoubleSpinBox *holdBox() const { return ds_holdMs; }
    QDoubleSpinBox *attackBox() const { return ds_attackMs; }
    QDoubleSpinBox *releaseBox() const { return ds_releaseMs; }
    QComboBox *refList() const { return comboBox; }
    QPushButton *bypassButton() const { return pushButton; }
    QSlider *volumeMeter() const { return slider_volume; }
    QLabel *volumeLabel() const { return lab_volume; }
    QSlider *reduceMeter() const { return slider_reduce; }
    QLabel *reduceLabel() const { return lab_reduce; }

public slots:
    void handleMessage(QString msg) override;
    void slot_getVolumeTimeout() override;
    // These slots are found by object name at run time, so renaming a fader or a box means
    // renaming its slot too, or the control stops reaching the block without a compile error.
    void on_sld_trigDbMs_valueChanged(int value);
    void on_sld_duckDbMs_valueChanged(int value);
    void on_sld_holdMs_valueChanged(int value);
    void on_sld_attackMs_valueChanged(int value);
    void on_sld_releaseMs_valueChanged(int value);
    void on_pushButton_toggled(bool checked);
    void on_ds_trigDbMs_valueChanged(double value);
    void on_ds_duckDbMs_valueChanged(double value);
    void on_ds_holdMs_valueChanged(double value);
    void on_ds_attackMs_valueChanged(double value);
    void on_ds_releaseMs_valueChanged(double value);
    void on_comboBox_currentIndexChanged(int index);

private:
    QSlider *addFader(const char *name, const QRect &geometry, int min, int max);
    QDoubleSpinBox *addBox(const char *name, const QRect &geometry, double min, double max, int decimals,
                           double step);
    // The last argument picks the colouring: true fills from the top, false from the bottom.
    QSlider *addMeter(const char *name, const QRect &geometry, bool reduce);
    void sendParams();

    // Key for the device record, looked up afresh in each online updateUI instead of being cached.
    QString m_devId;
    // Borrowed, not owned; used in offline mode only.
    Device_t *m_offlineDev = nullptr;

    // Parent of the controls; it fills the form through a layout.
    QWidget *widget = nullptr;
    QPushButton *pushButton = nullptr;
    QSlider *sld_trigDbMs = nullptr;
    QSlider *sld_duckDbMs = nullptr;
    QSlider *sld_holdMs = nullptr;
    QSlider *sld_attackMs = nullptr;
    QSlider *sld_releaseMs = nullptr;
    QDoubleSpinBox *ds_trigDbMs = nullptr;
    QDoubleSpinBox *ds_duckDbMs = nullptr;
    QDoubleSpinBox *ds_holdMs = nullptr;
    QDoubleSpinBox *ds_attackMs = nullptr;
    QDoubleSpinBox *ds_releaseMs = nullptr;
    QSlider *slider_volume = nullptr;
    QLabel *lab_volume = nullptr;
    QSlider *slider_reduce = nullptr;
    QLabel *lab_reduce = nullptr;
    QComboBox *comboBox = nullptr;
};
