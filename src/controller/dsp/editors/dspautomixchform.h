#pragma once

#include <QWidget>

class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QPushButton;
class QSlider;

// Strip of one automixer slot: the channel's name, its gate state and level as the device reports
// them, and the settings packed in the slot's word.
class DspAutomixChForm : public QWidget
{
    Q_OBJECT

public:
    explicit DspAutomixChForm(QWidget *parent = nullptr);
    ~DspAutomixChForm() override;

    // Shows a word; reports nothing.
    void resolveMask(qint64 mask);
    void setUiLabelText(QString text);
    // Share mode has no always-on setting and no gate state.
    void setShareMode(bool share);
    void setOpenState(int state);
    void setLevelDb(double db);

    qint64 mask() const { return m_mask; }
    int chId() const { return m_chId; }

    QWidget *widget = nullptr;
    QLabel *lab_chName = nullptr;
    QLabel *lab_openState = nullptr;
    QWidget *widget_2 = nullptr;
    QSlider *sld_volume = nullptr;
    QSlider *sld_gain = nullptr;
    QLabel *lab_gain = nullptr;
    QDoubleSpinBox *ds_gain = nullptr;
    QPushButton *pb_bypass = nullptr;
    QPushButton *pb_alwaysOn = nullptr;
    QPushButton *pb_preMute = nullptr;
    QPushButton *pb_postMute = nullptr;
    QComboBox *cb_priority = nullptr;
    QComboBox *cb_chPos = nullptr;

signals:
    void signal_updateMask(qlonglong mask);

private slots:
    void on_cb_chPos_currentIndexChanged(int index);
    void on_cb_priority_currentIndexChanged(int index);
    void on_ds_gain_valueChanged(double val);
    void on_pb_alwaysOn_toggled(bool checked);
    void on_pb_bypass_toggled(bool checked);
    void on_pb_preMute_toggled(bool checked);
    void on_pb_postMute_toggled(bool checked);
    void on_sld_gain_valueChanged(int val);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void buildForm();
    void refreshControls();
    void updateMask();

    qint64 m_mask = 0;
    int m_chPos = 0;
    int m_priority = 0;
    int m_gain = 0; // 0.1 dB
    int m_bypass = 0;
    int m_preMute = 0;
    int m_postMute = 0;
    int m_alwaysOn = 0;
    int m_chId = -1;
};
