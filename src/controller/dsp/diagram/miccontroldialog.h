#pragma once

#include <QDialog>

class QComboBox;
class QLabel;
class QMessageBox;
class QPushButton;
class QTimer;
struct MicInfo;

// The microphone processor behind the device's serial bridge: every control sends its set
// command at once; "save" tells the user, then, once the box is closed, makes the processor store
// them and waits for its confirmation (only a failure is told again).
class MicControlDialog : public QDialog
{
    Q_OBJECT

public:
    explicit MicControlDialog(QWidget *parent = nullptr);

    // Shows the record without sending anything; later changes are written into it.
    void setMicInfo(MicInfo *info);
    bool isChanged() const { return m_isChanged; }
    bool isSaving() const;

    QComboBox *cb_aec = nullptr;
    QComboBox *cb_afc = nullptr;
    QComboBox *cb_agc = nullptr;
    QComboBox *cb_ans = nullptr;
    QComboBox *cb_micgain = nullptr;
    QComboBox *cb_earphone = nullptr;
    QComboBox *cb_localrefgain = nullptr;
    QComboBox *cb_remoterefgain = nullptr;
    QComboBox *cb_liveingain = nullptr;
    QComboBox *cb_liveoutgain = nullptr;
    QComboBox *cb_aecoutgain = nullptr;
    QComboBox *cb_afcoutgain = nullptr;
    QPushButton *pb_localrefmute = nullptr;
    QPushButton *pb_remoterefmute = nullptr;
    QPushButton *pb_liveinmute = nullptr;
    QPushButton *pb_liveoutmute = nullptr;
    QPushButton *pb_aecoutmute = nullptr;
    QPushButton *pb_afcoutmute = nullptr;
    QPushButton *pb_save = nullptr;
    QWidget *hide_cover = nullptr;
    QWidget *widget_2 = nullptr;
    QLabel *lab_agc = nullptr;

signals:
    void signal_sendToUartMsg(QString msg);

public slots:
    // Every answer of the serial bridge; a store confirmation ends a pending save.
    void slot_uartAnswer(QString answer);

private slots:
    void on_cb_aec_currentIndexChanged(int index);
    void on_cb_afc_currentIndexChanged(int index);
    void on_cb_agc_currentIndexChanged(int index);
    void on_cb_ans_currentIndexChanged(int index);
    void on_cb_micgain_currentIndexChanged(int index);
    void on_cb_earphone_currentIndexChanged(int index);
    void on_cb_localrefgain_currentIndexChanged(int index);
    void on_cb_remoterefgain_currentIndexChanged(int index);
    void on_cb_liveingain_currentIndexChanged(int index);
    void on_cb_liveoutgain_currentIndexChanged(int index);
    void on_cb_aecoutgain_currentIndexChanged(int index);
    void on_cb_afcoutgain_currentIndexChanged(int index);
    void on_pb_localrefmute_toggled(bool checked);
    void on_pb_remoterefmute_toggled(bool checked);
    void on_pb_liveinmute_toggled(bool checked);
    void on_pb_liveoutmute_toggled(bool checked);
    void on_pb_aecoutmute_toggled(bool checked);
    void on_pb_afcoutmute_toggled(bool checked);
    void on_pb_save_clicked();

protected:
    void keyPressEvent(QKeyEvent *e) override;

private:
    void initControls();
    void send(const char *code, int channel, int value);
    void saveFinished(bool ok);
    QMessageBox *showNotice(const QString &text);

    MicInfo *micInfo = nullptr;
    bool m_isChanged = false;
    QTimer *m_saveTimer = nullptr;
};
