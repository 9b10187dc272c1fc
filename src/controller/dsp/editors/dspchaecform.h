#pragma once

#include "dsp/editors/blockeditorconventions.h"

class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QScrollArea;
struct Device_t;

// Editor of one channel echo-cancellation block: echo cancellation and noise suppression with
// their levels, AGC on or off, the far-end reference channel and the bypass.
class DspChAecForm : public BlockEditorConventions
{
    Q_OBJECT

public:
    DspChAecForm(QWidget *parent, CDeviceDspData *dspData, QString devId, int chIndex, int procIndex,
                 bool isInput);
    // Offline the channel names come from the offline device.
    void setOfflineDevAndUpdate(Device_t *dev);

    QString devId() const { return m_devId; }
    Device_t *offlineDev() const { return m_offlineDev; }
    void updateUI() override;

    QComboBox *aecList() const { return cb_aec; }
    QComboBox *agcList() const { return cb_agc; }
    QComboBox *ansList() const { return cb_ans; }
    QComboBox *refList() const { return comboBox; }
    QPushButton *bypassButton() const { return pushButton; }

    // The list style of the channel echo-cancellation, ducker and node editors.
    static QString listStyle(bool handleLength);

public slots:
    void on_pushButton_toggled(bool checked);
    void on_comboBox_currentIndexChanged(int index);
    void on_cb_aec_currentIndexChanged(int index);
    void on_cb_agc_currentIndexChanged(int index);
    void on_cb_ans_currentIndexChanged(int index);
    void handleMessage(QString msg) override;

private:
    // Switches a function on or off; false when refused for load.
    bool mayEnable(bool wasOn, bool on);
    // The user picked a reference: sel is the list index - 1.
    void sendRefChannel(int sel);
    // The block as it stands, its stored reference included.
    void sendParams();
    // The device's channel names: online from its record, offline from the project device;
    // false when the record is gone.
    bool readNames(bool isInput, QStringList *analog, QStringList *network) const;

    QString m_devId;
    Device_t *m_offlineDev = nullptr;

    QWidget *widget = nullptr;
    QPushButton *pushButton = nullptr;
    QLabel *lab_aec = nullptr;
    QComboBox *cb_aec = nullptr;
    QLabel *lab_agc = nullptr;
    QComboBox *cb_agc = nullptr;
    QLabel *lab_ans = nullptr;
    QComboBox *cb_ans = nullptr;
    QGroupBox *groupBox = nullptr;
    QScrollArea *scrollArea = nullptr;
    QComboBox *comboBox = nullptr;
};
