#pragma once

#include "core/newestrequests.h"
#include "overview/core/delaystats.h"
#include "overview/datathread.h"

#include <QWidget>

class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class TranslucentLock;
class TransparentLock;

// The device window's delay statistics page: for the chosen active receive stream of its device,
// the device's packet delay counts as a table and a histogram of seven buckets on a logarithmic
// scale, polled once a second by DataThread while the page is shown.
class NewDelayCounter : public QWidget
{
    Q_OBJECT

public:
    // The device went or moved: nothing this page asked of it is waited for any more.
    void endWaits();
    explicit NewDelayCounter(QWidget *parent = nullptr);
    ~NewDelayCounter() override;

    // The device's active streams as the page's stream choice; the first is selected.
    void refreshChannels(const QString &devId);
    void refreshLock();
    void startPolling();
    // Harmless when the poller does not run.
    void stopPolling();

    bool isPolling() const { return m_dataThread.runFlag(); }
    const DataThread &poller() const { return m_dataThread; }
    const DelayHistogram &histogram() const { return m_histogram; }
    QComboBox *streamList() const { return m_comboBox; }
    QPushButton *clearButton() const { return m_clearButton; }
    // Whether a clearing still waits for its answer (for tests).
    bool waiting() const { return !m_clearPending.isEmpty(); }
    // Value field k in the order avg, max, total, <0.125, <0.25, <0.5, <1, <2, <4, >4 ms.
    QLineEdit *valueField(int k) const { return m_values[k]; }
    QProgressBar *bar(int k) const { return m_bars[k]; }
    QLabel *axisLabel(int k) const { return m_axis[k]; }
    TranslucentLock *translucentOverlay() const { return m_translucentLock; }
    TransparentLock *transparentOverlay() const { return m_transparentLock; }

public slots:
    void handleMessage(QString str);
    void on_comboBox_activated(const QString &text);
    void on_refresh_bt_clicked();
    void recvRequest(QString str);

signals:
    void sendChangeData(QString);
    // A message for the window's bar.
    void signal_info(QString text, bool isSucc);
    void sendDevInfo(QString, QString, bool);
    void sendThreadFlag();
    void setFlag(bool);

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Clearings sent from this page, the newest of each kind waiting for its answer however late
    // it comes: only such an answer shows the cleared statistics or a failure.
    NewestRequests m_clearPending;
    void buildForm();
    void retranslate();
    void writeAxis();
    void showDelayStat(const DelayStats &stats);
    void addNoStreamEntry();
    QString noStreamText() const;

    DataThread m_dataThread;
    QString m_devId;
    int m_ucastNumRx = 0;
    int m_mcastNumRx = 0;
    QString m_ucastSdpId;
    QString m_mcastSdpId;
    DelayHistogram m_histogram;
    TranslucentLock *m_translucentLock = nullptr;
    TransparentLock *m_transparentLock = nullptr;

    QComboBox *m_comboBox = nullptr;
    QPushButton *m_clearButton = nullptr;
    QLineEdit *m_captions[10] = {};
    QLineEdit *m_values[10] = {};
    QProgressBar *m_bars[7] = {};
    QLabel *m_axis[7] = {};
    QLabel *m_barCaptions[7] = {};
};
