#pragma once

#include "dsp/window/core/dspcpuusage.h"
#include "dsp/window/core/dspwindowreplies.h"
#include "dsp/window/core/dspwindowrules.h"
#include "dsp/window/devdspdialogform.h"

#include <QDialog>
#include <QHash>
#include <QJsonObject>
#include <QStringList>

#include <cstdint>

class CDeviceDspData;
struct DspAnswerRead;
class DevDspTcpSocketThread;
class LoadingForm;
class QThread;
class QTimer;
struct Device_t;

// The DSP window of one device, on the device window's DSP page. Online it keeps the TCP link to
// the device's DSP service, fetches the configuration, polls levels and load, routes every DSP
// reply to its four pages and carries their requests by UDP or over the link. Offline it shows
// the offline device's current configuration and sends nothing.
class DevDspDialog : public QDialog
{
    Q_OBJECT

public:
    // The device went or moved: nothing this window or its pages asked of it is waited for.
    void endWaits();
    DevDspDialog(QWidget *parent, const QString &devId);
    ~DevDspDialog() override;

    void initOnlineUi(const QString &devId);
    void initOfflineUi(const QString &devId);
    void matrixPageHook();
    void refreshLock();
    // Re-reads the device record (name, devId) and redraws the pages.
    void refreshData();
    void refreshProgramList();
    // The device went, moved or came back: the link goes to its current DSP address (a new
    // connection there), none to the old one; while it is gone there is no link.
    void followAddress();

    QString devId() const { return m_devId; }
    CDeviceDspData *dspData() const { return m_dspData; }
    DspCpuUsage *cpuUsage() { return &m_cpuUsage; }
    DevDspDialogForm &form() { return m_form; }
    // Where the link was last pointed (requests look the address up as they leave).
    uint32_t address() const { return m_address; }
    // Whether the TCP link's thread was started.
    bool linkStarted() const { return m_threadStarted; }
    LoadingForm *loadingOverlay() const { return m_loading; }
    // The device runs a configuration of another channel layout: no live controls.
    bool holdsLiveControls() const { return m_held != Held::No; }
    int idStartIn() const { return m_idStartIn; }
    int idStartOut() const { return m_idStartOut; }
    // Delay before a new connection attempt after the link went down (5 s).
    void setReconnectDelayMs(int ms) { m_reconnectMs = ms; }
    // A request for the configuration is out and its answer not yet in place.
    bool configReadInFlight() const { return m_replies.readInFlight(); }

signals:
    void refreshDataSignal();
    void signal_sendTcpMsg(QString msg);
    void signal_getConfigSucc(CDeviceDspData *dspData);
    void signal_customControl(QString text = QString());
    void signal_reconnect(uint32_t ip);
    void signal_showDialog(QString str, bool flag);
    // Asks the link to close the connection; the usual reconnection follows.
    void signal_dropLink();

public slots:
    void tcpConnected(QString msg, bool isSucc);
    void tcpDisconnected();
    void tcpStateChanged(int state);
    // A request the link could not send: tells the user and the pages waiting for its reply.
    void tcpSendFailed(QString ops);
    // The device sent what cannot be read (bad frame, bad text, not a configuration).
    void tcpUnreadable(QString what);
    void sendTcpRequest(QString msg);
    void sendUdpRequest(QString msg);
    void sendUdpRequest(QString msg, int port);
    void on_pb_diagram_clicked();
    void on_pb_matrix_clicked();
    void on_pb_program_clicked();
    void handle_recvTcpMsg(QString msg);
    void getVolumeTimeOut();
    void getCpuUsageTimeOut();
    void slot_customControl(QString text);
    void slot_import_offline(CDeviceDspData *dspData);
    void on_pb_channelvoice_clicked();
    // One reply of the device (UDP through the device window, or a link message).
    void handleDeviceMsg(QString msg);
    // A change sent from this window was not answered (ops as the device names its answer), or
    // given up unsent: told, and the pages show what the window holds of the device again.
    void slot_changeNotAnswered(QString devId, QString ops);
    void slot_changeNotSent(QString devId);
    void slot_changeAnsweredLate(QString devId, QString ops, bool succ);

protected:
    bool event(QEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;

private:
    using ReplyHandler = void (DevDspDialog::*)(const QJsonObject &);

    void setDeviceInfo();
    void applyHideOutGain(const s_dev_detail &record);
    void selectPageButton(int page);
    void scaleWindow();
    void fitPageButtons();
    void bindPagesOnline();
    void startLocalConfig(const s_dev_detail &record);
    // One message of the link, in the order they came; a long one is read on the pool.
    void takeMessage(const QString &msg);
    // What came while a long answer was read (link messages and UDP replies), in arrival order.
    void queueAside(const QString &msg, bool fromLink);
    void takeBacklog();
    // Asks for the configuration unless a read is in flight (then once more after it).
    void requestConfig();
    // The read ended: what waited goes to the configuration now shown, then the next read.
    void finishConfigRead();
    void sendTcpText(const QString &msg, const QString &ops);
    // One reply for the pages (through the window's filter), whichever way it came.
    void routeReply(const QString &msg);
    void takeAnswer(const QString &msg, const DspAnswerRead &read);
    void acceptConfig(const QString &msg, const DspAnswerRead &read);
    void refuseConfig();
    // A configuration whose banks are not the device's: told in the window, programs usable.
    void refuseForeignConfig(const s_dev_detail &record);
    // Why what is shown may not be what the device runs.
    enum class Held { No, OtherLayout, Unread };
    // While the device runs another layout, or a configuration the window refused after one was
    // shown, the diagram, mixer and matrix pages and the editors offer nothing to change (they
    // would act on other channels or settings than they show); the notice stays in the status
    // line. Lifted when a configuration is taken.
    void holdLiveControls(Held why);
    QString otherLayoutNotice() const;
    QString heldNotice() const;
    // A page's request refused while the controls are held (told, and logged).
    bool refusedWhileHeld(const QString &msg);
    // Data of the link that cannot be read: told once, and the link starts afresh.
    void onUnreadable(const QString &what, bool dropLink);
    void onVersionReply(const QJsonObject &reply);
    void onCustomStrReply(const QJsonObject &reply);
    void onCpuUsageReply(const QJsonObject &reply);
    void storeIdStart(int idStart, int inOrOut);
    // A user's request goes unsent when the device is gone: told, not silent.
    void sendUdpText(const QString &msg, int port, bool userAction);
    // The device's DSP address now; 0 while it is gone (logged once, not once per poll).
    uint32_t targetAddress();
    void showNotSent(const QString &ops);
    // A change of the user's that did not reach the device, told where it was made.
    void tell(const QString &text, bool isSucc = false);
    // The diagram draws its channels from what the window holds of the device.
    void showDeviceValues();
    QString tt(const char *chinese, const char *english) const;

    DevDspDialogForm m_form;
    QString m_devName;
    QString m_devId;
    CDeviceDspData *m_dspData = nullptr;
    bool m_ownsConfig = false; // fixed when the configuration is set: online owned, offline not
    QTimer *m_volumeTimer = nullptr;
    QTimer *m_loadTimer = nullptr;
    QTimer *m_reconnectTimer = nullptr;
    int m_idStartIn = 0;
    int m_idStartOut = 0;
    QThread *m_thread = nullptr;
    DevDspTcpSocketThread *m_worker = nullptr;
    bool m_threadStarted = false;
    Device_t *m_offlineDev = nullptr;
    DspSilenceClock m_silence;
    LoadingForm *m_loading = nullptr;
    QString m_requestedDevId;
    uint32_t m_address = 0;
    QString m_model;
    QString m_devModel; // picks own or companion address
    bool m_goneLogged = false;
    bool m_configAccepted = false;
    int m_reconnectMs = 5000;
    bool m_linkDown = false;       // "未连接" stands until the link is back
    bool m_unreadableTold = false; // once until a configuration is accepted
    Held m_held = Held::No;
    struct Waiting
    {
        QString text;
        bool fromLink = false; // else a UDP reply
    };
    // A long answer is being read on the pool, or put in place: what comes meanwhile waits.
    bool m_readAside = false;
    QList<Waiting> m_backlog;
    bool m_flushing = false;
    quint64 m_readsEnded = 0;
    DspWindowReplies m_replies;
    DspCpuUsage m_cpuUsage;
    QHash<QString, ReplyHandler> m_replyHandlers;
};
