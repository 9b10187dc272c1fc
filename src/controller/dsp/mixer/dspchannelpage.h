#pragma once

#include "core/devicesend.h"
#include "dsp/mixer/core/deferreddraw.h"
#include "dsp/mixer/core/mixerreplies.h"

#include <QList>
#include <QWidget>

#include <cstdint>

class CDeviceDspData;
class FormChannel;
class MyHorizontalScrollBar;
class MySnackbar;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;
class TranslucentLock;
class TransparentLock;
struct Device_t;
struct s_dev_detail;

// What the DSP input and output fader pages share: a row of 16 strips paged over the flat
// channel index, the 5 s re-read, the edits, the replies (through MixerReplies), levels, jump and
// lock. DspInChannelForm and DspOutChannelForm add their side's labels, reads and timer hooks.
// While hidden behind another page it makes and draws no strips: it keeps the configuration,
// the reads and the replies going, and draws once when shown.
class DspChannelPage : public QWidget
{
    Q_OBJECT

public:
    DspChannelPage(int inOrOut, QWidget *parent);
    ~DspChannelPage() override;

    void initLock();
    void setDevId(QString devId);
    void setOfflineDev(Device_t *dev);
    void refreshData(CDeviceDspData *data);
    // Redraws the strips that exist now, unless they wait for a draw put off while hidden.
    void refreshUI();
    // Redraws the page now when shown, otherwise once it is.
    void refresh();
    // Draws what was put off while the page was hidden, if it shows now.
    void drawIfDue();
    void refreshLock();
    void handleMessage(QString msg);
    void syncIdStart();
    void setIdStart(int idStart) { m_idStart = idStart; }

    int idStart() const { return m_idStart; }
    CDeviceDspData *dspData() const { return m_dspData; }
    const QList<FormChannel *> &strips() const { return m_strips; }
    MyHorizontalScrollBar *scrollBar() const { return m_scroll; }
    QLineEdit *jumpEdit() const { return m_jumpLe; }
    QLabel *jumpLabel() const { return m_jumpLab; }
    QTimer *refreshTimer() const { return m_refreshTimer; }
    const MixerReplies &replies() const { return m_replies; }
    TranslucentLock *translucentLock() const { return m_translucent; }
    TransparentLock *transparentLock() const { return m_transparent; }
    // Where the page's requests go now, looked up as they leave (0 while the device is gone).
    uint32_t dspAddress() const;

signals:
    void signal_changeIdStart(int idStart, int inOrOut);
    void haveSignal(int index, int inOrOut, bool haveSignal);

public slots:
    void on_horScrollBar_valueChanged(int value);
    void sendEditDbValue_slot(int inOrOut, int dataIndex, double gain);
    void sendSliderDbValue_slot(int dataIndex, double gain);
    void on_bt0_clicked();
    void on_muteBt_clicked();
    void on_inverseBt_clicked();
    void on_jump_le_returnPressed();
    // A change of the page given up by the send path: the strips show the device's values.
    void slot_changeNotSent(QString devId);
    // The device did not answer a change of the page: told, and the page shows its values.
    void slot_changeNotAnswered(QString devId, QString ops);
    void slot_changeAnsweredLate(QString devId, QString ops, bool succ);

protected:
    bool event(QEvent *event) override;

    // The three timed reads: the page's side sends what its model needs.
    virtual void sendReads() = 0;
    // Label and name of strip at flat index; false when the record has gone (stop there).
    virtual bool fillLabels(FormChannel *strip, int index, const s_dev_detail &record) = 0;
    // Whether a strip whose labels could not be filled still has its gain redrawn.
    virtual bool redrawGainWithoutRecord() const = 0;
    // The timer exists from the first configuration online (input) or always (output).
    virtual bool timerOffline() const = 0;
    // Around each change made online (the output page holds the input page's timer too).
    virtual void changeStarts();
    virtual void changeEnds();

    bool online() const;
    // The page's own reads.
    void sendText(const QString &text);
    // A user's change of the channel at dataIndex: not sent, it is told on the page and the
    // strip shows the device's value again.
    void sendChange(const QString &text, int dataIndex);
    DeviceTarget target() const;
    bool m_unsentLogged = false; // once while the device is gone, not once per poll
    bool windowed() const;
    void restartTimer();

    const int m_inOrOut;
    CDeviceDspData *m_dspData = nullptr;
    Device_t *m_offlineDev = nullptr;
    QString m_devId;
    QString m_model;
    QString m_devModel;
    int m_idStart = 0;
    QTimer *m_refreshTimer = nullptr;
    MixerReplies m_replies;

private:
    void initStrips();
    void retranslate();
    // The configuration and what the reads and replies need, without drawing.
    void attach(CDeviceDspData *data);
    // The whole page from the configuration, making the strips the first time.
    void draw();
    void applyScrollStyle(int total);
    void showLevel(int slot, double db);
    void redrawStrip(FormChannel *strip, int index, const s_dev_detail &record);
    // The strip of dataIndex, if shown, from the configuration (the device's values).
    void showDeviceValue(int dataIndex);
    // Red toast and a redraw when the device's lock forbids changes (online only).
    // A change refused while offline on a live device's page; told there.
    bool offlineRefuses();
    bool lockRefuses();
    void sendFlag(bool mute);
    void onTimer();

    QList<FormChannel *> m_strips;
    QWidget *m_vertical = nullptr;
    QWidget *m_row = nullptr;
    MyHorizontalScrollBar *m_scroll = nullptr;
    QLabel *m_jumpLab = nullptr;
    QLineEdit *m_jumpLe = nullptr;
    MySnackbar *m_snackbar = nullptr;
    TranslucentLock *m_translucent = nullptr;
    TransparentLock *m_transparent = nullptr;
    DeferredDraw m_draw;
};
