#pragma once

#include "core/devicesend.h"
#include "core/userchange.h"
#include "dsp/mixer/core/deferreddraw.h"
#include "dsp/mixer/core/matrixreplies.h"
#include "dsp/mixer/core/matrixrules.h"

#include <QList>
#include <QString>
#include <QVector>
#include <QWidget>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

class CDeviceDspData;
class MatrixBatchRunner;
class MatrixNodeData;
class MySnackbar;
class QCheckBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollBar;
class QTimer;
class TranslucentLock;
class TransparentLock;
struct Device_t;

namespace MatrixBatch {
enum class Kind;
}

// Page 2 of the DSP window: the crosspoint matrix shown as a window of 12 inputs by 23 outputs
// with name headers, lamps and gain fields. Online every change is a request and the model
// follows the device's replies; offline the page edits the configuration's matrix directly.
// The whole-matrix operations run through a MatrixBatchRunner working on snapshots. While hidden
// behind another page it takes configurations and replies into the model only, and makes and
// draws its widgets once when shown.
class DspMatrixForm : public QWidget
{
    Q_OBJECT

public:
    explicit DspMatrixForm(QWidget *parent = nullptr);
    ~DspMatrixForm() override;

    void handleMessage(QString msg);
    void handleSignal(int index, int inOrOut, bool haveSignal);
    void initLock();
    void initUI(QString devId);
    void setOfflineDev(Device_t *dev);
    void refreshData(CDeviceDspData *data);
    void refresh();
    // Draws what was put off while the page was hidden, if it shows now.
    void drawIfDue();
    void refreshLock();
    void syncIdStart();
    void onOpen() {}
    // Ends every whole-matrix operation; the window calls it before the configuration goes.
    void stopBatches();
    // Ends the operations and lets go of the configuration, which the window is about to delete:
    // events that reach the page while it is torn down find nothing to touch.
    void releaseData();

    CDeviceDspData *dspData() const { return m_dspData; }
    // For tests and the window.
    QPushButton *crossButton(int r, int c) const { return m_crossButtons.value(r).value(c); }
    QLineEdit *crossEdit(int r, int c) const { return m_crossEdits.value(r).value(c); }
    QScrollBar *verScrollBar() const { return m_verScrollBar; }
    QScrollBar *horScrollBar() const { return m_horScrollBar; }
    QDoubleSpinBox *gainSpinBox() const { return m_spin; }
    QPushButton *clearButton() const { return m_clearBt; }
    QPushButton *resetButton() const { return m_resetBt; }
    QPushButton *gainShareButton() const { return m_gainShareBt; }
    QLineEdit *jumpInEdit() const { return m_jumpInLe; }
    QLineEdit *jumpOutEdit() const { return m_jumpOutLe; }
    MatrixBatchRunner *batchRunner() const { return m_runner; }
    QTimer *refreshTimer() const { return m_refreshTimer; }
    // Where the page's requests go now, looked up as they leave (0 while the device is gone).
    uint32_t devIp() const;
    void selectEdit(int r, int c);

signals:
    void signal_changeIdStart(int idStart, int inOrOut);

public slots:
    void on_verScrollBar_valueChanged(int value);
    void on_horScrollBar_valueChanged(int value);
    void on_jump_in_le_returnPressed();
    void on_jump_out_le_returnPressed();
    void on_matrixButton_clicked();
    void on_changeGain_spinBox_valueChanged(double value);
    void on_gainShare_clicked(bool checked);
    void on_clearBt_clicked();
    void on_resetBt_clicked();
    void on_set0Bt_clicked();
    void on_gainShare_bt_clicked();
    void slot_refreshBatchClearAndReset();
    // A change of the page given up by the send path: the window shows the device's values.
    void slot_changeNotSent(QString devId);
    // The device did not answer a change of the page: told, and the page shows its values.
    void slot_changeNotAnswered(QString devId, QString ops);

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct SendColumn
    {
        QWidget *box = nullptr;
        QPushButton *lamp = nullptr;
        QPushButton *name = nullptr;
        QCheckBox *check = nullptr;
        QLabel *shareLabel = nullptr;
        QPushButton *set0 = nullptr;
    };
    struct RecvRow
    {
        QWidget *box = nullptr;
        QPushButton *name = nullptr;
        QPushButton *lamp = nullptr;
    };

    bool online() const;
    bool deviceHeld() const;
    QString modelText() const;
    QString versionText() const;
    QStringList names(int which) const; // 0 analog in, 1 network in, 2 analog out, 3 network out
    MatrixRules::Window window() const;
    MatrixReplies::Context replyContext() const;
    MatrixCell *cellAt(int in, int out) const;
    // The configuration and what the reads, replies and batches need, without drawing.
    void attach(CDeviceDspData *data);
    // The whole page from the configuration, making the widgets the first time.
    void draw();
    void build();
    void placeHorizontalBar();
    void retranslate();
    void refreshRecvList();
    void refreshSendList();
    void refreshMartix();
    void refreshCrosspoint(int in, int out);
    void setGainShareCheck(int out, bool checked);
    void showTip(const QString &text, bool success, int y = 10);
    void sendRequest();
    void sendMeterRequests();
    // The page's own reads.
    void sendText(const QString &text, quint16 port = 8999);
    DeviceTarget target() const;
    // For a change of the page: told on the page when not sent, restore() showing the device's
    // values again.
    UserChange::Page changePage(std::function<void()> restore);
    bool m_unsentLogged = false; // once while the device is gone, not once per poll
    // Locked, or the device runs another channel layout than the one shown: told, not sent.
    bool lockRefuses();
    bool offlineRefuses();
    // A whole-matrix operation that cannot start now: said on the page.
    bool batchRefused();
    void stopTimer();
    void startTimer();
    QString inputName(int i) const;
    QString outputName(int o) const;
    void setHover(const QString &name);
    void clearHover();
    void onBatchFinished(MatrixBatch::Kind kind, bool ok, bool restNotSent);

    QPushButton *m_clearBt = nullptr;
    QPushButton *m_resetBt = nullptr;
    QPushButton *m_gainShareBt = nullptr;
    QLabel *m_jumpInLab = nullptr;
    QLineEdit *m_jumpInLe = nullptr;
    QLabel *m_jumpOutLab = nullptr;
    QLineEdit *m_jumpOutLe = nullptr;
    QWidget *m_sendWidget = nullptr;
    QWidget *m_recvWidget = nullptr;
    QWidget *m_gridArea = nullptr;
    QScrollBar *m_verScrollBar = nullptr;
    QScrollBar *m_horScrollBar = nullptr;
    QDoubleSpinBox *m_spin = nullptr;
    QLabel *m_background = nullptr;

    int m_wheelPos = 0;
    MatrixNodeData *m_matrix = nullptr;
    CDeviceDspData *m_dspData = nullptr;
    QVector<QVector<QPushButton *>> m_crossButtons;
    QVector<QVector<QLineEdit *>> m_crossEdits;
    QVector<SendColumn> m_sendColumns;
    QVector<RecvRow> m_recvRows;
    QList<QWidget *> m_hoverList;
    QString m_selectedEditName;
    QString m_hoveredName;
    bool m_built = false;
    DeferredDraw m_draw;
    bool m_gainShareAll = true;
    MySnackbar *m_snackbar = nullptr;
    QTimer *m_refreshTimer = nullptr;
    QTimer *m_meterTimer = nullptr;
    TranslucentLock *m_translucent = nullptr;
    TransparentLock *m_transparent = nullptr;
    Device_t *m_offlineDev = nullptr;
    QString m_devId;
    bool m_onBoard = false; // its DSP is the companion board
    MatrixReplies m_replies;
    MatrixBatchRunner *m_runner = nullptr;
    // The address the pool task sends to, without touching the page.
};
