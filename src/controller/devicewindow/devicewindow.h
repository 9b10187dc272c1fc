#pragma once

#include <optional>

#include "core/devicewaitscope.h"
#include "core/newestrequests.h"
#include "devicewindow/core/linklocaladdress.h"
#include "devicewindow/core/lockchanges.h"
#include "devicewindow/devicewindowform.h"

#include <QHash>
#include <QSharedPointer>
#include <QTimer>
#include <QVector>
#include <QWidget>

#include <functional>

struct s_dev_detail;

class Clock;
class DevDspDialog;
class ManageLock;
class ManagePasswd;
class MySnackbar;
class NewDelayCounter;
class QButtonGroup;
class TranslucentLock;
class TransparentLock;
class channelVoice;
class devtest;
class stream;
struct Device_t;
struct s_dev_detail;

// The settings widget of one device window: eight pages behind a strip of page buttons, the
// device settings page with its IP settings, the lock overlays, and the reply fan-out to the
// pages. Requests leave through sendChangeData (the device window relays them to the main
// window); replies come in through recvBackData. Offline (work mode 3) the pages change the
// offline project's device and nothing is sent.
class DeviceWindow : public QWidget
{
    Q_OBJECT

public:
    explicit DeviceWindow(QWidget *parent = nullptr);
    ~DeviceWindow() override;

    // ---- frame ----
    // Overlays by the device's devLock: 1 read-only veil, 2 hiding cover.
    void refreshLock();
    // Channel names changed in the record (a rename taken elsewhere, a name read back).
    void followRecordNames();
    // The DSP page button or its placeholder, by model and firmware.
    void updateDspPageVersion();
    void fillPages(const QString &devId);
    // False for the multi-port models (their type cannot be edited here).
    static bool isNotMultiPortModel(const QString &model);
    void embedPage(QWidget *container, QWidget *page);
    void closeDspDialog();
    // The device left the network or moved: nothing this window or its pages asked of it waits
    // any more (a late answer then acts on nothing).
    void deviceGone();
    // The device answers at another address now (see DevWin::deviceMoved).
    void deviceMoved();
    // The pages that keep a link or a poll go to the device's current address, or stop while
    // it is gone.
    void followDevice();
    void forgetDspDialogWhenGone();
    void showResultToast(const QString &text, bool isSucc);
    // The window's last verdict: the device has not answered for a while (its title says it is
    // disconnected). The settings page refuses its changes meanwhile.
    void setDeviceSilent(bool silent);
    // The device did not answer a change of ops made here: told, and its controls show the
    // device's value again (an answer that still comes is taken).
    void changeNotAnswered(const QString &ops) { changeNotTaken(ops, true); }
    // The send path gave a change of ops made here up (the box that says so is shown already):
    // its controls show the device's value again.
    void changeNotSent(const QString &ops);
    // After a name or width change was told as not answered, the page shows what the device
    // announces (it may have taken the change and lost only its answer); a change it is seen to
    // hold is told as set after all.
    void followAnnounced() { takeAnnounced(); }
    // What the device announced changed (its record follows): the settings page shows the
    // name, rate, packet time, delay and width it runs now, the stream page its width.
    void followAnnouncedRecord();
    bool deviceSilent() const { return m_deviceSilent; }

    // ---- settings page ----
    void copyData(const QString &devId);
    void copyOfflineData(const QString &devId);
    void refreshPacketTime(int sampleRate, int pFrameNum);
    void setPagesDevId(const QString &devId);
    // The rename, run when the name field loses the focus.
    void applyDevName();

    // ---- IP settings ----
    // Checks the manual form and sends (online) or stores (offline) it; true when done.
    bool changeIp();
    // Asks, then switches the device to automatic addressing.
    void setAutoIp();
    // The address field shows where the registry holds the device now.
    void refreshShownAddress();

    // What the window shows and holds.
    const DeviceWindowForm &form() const { return ui; }
    QString devId() const { return m_devId; }
    QString devName() const { return m_devName; }
    // The device's address while it uses automatic addressing (empty with a fixed one), as the
    // registry holds it now: it follows the device when it moves.
    QString autoIpText() const;
    int currentPage() const { return m_currentPage; }
    Device_t *offlineDevice() const { return m_offlineDev; }
    stream *streamPage() const { return m_streamPage.data(); }
    devtest *devtestPage() const { return m_devtestPage.data(); }
    Clock *clockPage() const { return m_clockPage.data(); }
    channelVoice *voicePage() const { return m_voicePage.data(); }
    NewDelayCounter *delayPage() const { return m_delayPage.data(); }
    DevDspDialog *dspWindow() const { return m_dspDialog; }
    TranslucentLock *translucentOverlay() const { return m_translucentLock; }
    TransparentLock *transparentOverlay() const { return m_transparentLock; }
    ManageLock *lockDialog() const { return m_lockDialog; }
    ManagePasswd *passwdDialog() const { return m_passwdDialog; }
    MySnackbar *toastBar() const { return m_snackbar; }
    QButtonGroup *pageButtons() const { return m_buttonGroup.data(); }

public slots:
    void sendDataSlots(QString str);
    // Every reply of the window's device (and plain texts such as "refreshData").
    void recvBackData(QString str);
    void btGroupclicked(int index);
    void slot_customControl(QString text);
    void slot_lock();
    void slot_userModeChanged();
    void updateData();
    // The settings page's replies.
    void handleMessage(QString reply);

    void on_samplerate_comb_activated(QString text);
    void on_PacketTimeDiv_comb_activated(QString text);
    void on_netdelay_comb_activated(QString text);
    void on_combo_sampleByteNum_activated(QString text);
    void on_textChanged(QString text);
    void on_copy_bt_clicked();
    void on_dsp_bt_clicked();
    void on_pb_edit_clicked();
    void on_pb_manage_clicked();
    void on_pb_edit_type_clicked();
    void on_changeIp_bt_clicked();
    void slot_currentIndexChanged(int index);
    void on_pb_resetip_clicked();
    void on_pb_setLocalFixIp_clicked();

signals:
    void sendChangeData(QString);
    void closeSignal();
    void refreshTitleSignal(QString);
    void refreshChSignal();
    void signal_customControl(QString text);
    void signal_lockMode();
    // seconds -1: no countdown; an empty text: "Loading..." in the current language.
    void signal_showLoading(int seconds = -1, QString text = QString());
    void signal_hideLoading();
    void signal_mcast();
    void signal_refreshOfflineUi();
    void signal_refreshDevName(Device_t *dev);

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    // Tab in the address form goes round its fields (ip, mask, DNS, gateway, the units).
    bool focusNextPrevChild(bool next) override;

private:
    // Both of the above: the controls of ops show the device's value; told when notAnswered.
    void changeNotTaken(const QString &ops, bool notAnswered);
    // The record keeps the name the program took from the device's answers, those to a rename
    // this window stopped waiting for (the device moved) included: titles show that one.
    void takeRecordName();
    void initUI();
    void initCursors();
    void initStyle();
    void createOverlays();
    void fitOverlays();
    // The pages' backgrounds, locked or not.
    void applyPageStyles(bool locked);
    void onLockModeConfirmed();
    // An answer of the device wrote its lock codes: the overlays and the lock dialog follow.
    void onLockAnswered();
    // The one way out for the settings page's requests; nothing leaves offline.
    void sendRequest(const QString &text);
    // A setting waited for as kind (asking the device to take value) once it leaves; refused
    // while the device has no address, it waits for nothing and the earlier one of its kind
    // still waits.
    void sendSetting(const QString &kind, const std::optional<QString> &value, const QString &request);
    // A change (not a read) for a device with no address now: not sent, and the window says so.
    bool refusedWhileGone(const QString &request);
    // A settings-page change for a device that cannot take it now (no address, or silent; an
    // address change goes by broadcast and needs none): told on the page, true when refused.
    bool refuseChangeNow(bool byBroadcast);
    bool refusedWhileSilent(const QString &request);
    // A change for a device whose address is in question (it is being followed through a move):
    // held, and sent again by retry once its record is settled, or told when that takes long.
    // True when held.
    bool heldWhileSettling(const QString &request, std::function<void()> retry);
    // The held changes go again: sent when the device has an address, told when it has none.
    void retryHeldChanges(bool expired = false);
    // The name field and the address form show what the device holds again.
    void putBackName();
    // Follows the announced name and width after a give-up (above): true when it told one as set.
    bool takeAnnounced();
    void followRecordName(const s_dev_detail &record);
    void followRecordWidth(const s_dev_detail &record);
    void showDeviceAddressing();
    void setTabOrders();
    QList<QWidget *> settingsTabOrder() const;
    // A request leaves: the waits are of the device as it is now.
    void openWait();
    void placeIpButtons();
    void refillIpModeCombo(const QString &model);
    void styleCombo(QComboBox *combo);
    void showCombo(QComboBox *combo, const QString &text);
    void setComboEnabled(QComboBox *combo, QLabel *cover, bool enabled);
    void showFirmwareNotice(const QString &version, const QString &model);
    // What the device's firmware version and model decide on this page (lock and password
    // buttons, device type button, DSP page, firmware notice), again whenever either changes: a
    // window opened before the device answered shows them once its version arrives.
    void applyVersionGates();
    void fillIpOnline(const s_dev_detail &record);
    void fillIpOffline();
    void setIpFieldsReadOnly(bool readOnly);
    // The addressing mode's part of slot_currentIndexChanged.
    void applyIpMode(int index);
    void refuseIpInput(int problem, int field);
    void sendUnitRequests(const s_dev_detail &record, const QString &ipWithPrefix, const QString &gateway,
                          const QString &dns);
    void switchOfflineSampleRate(const QString &text);
    void handleGetCfg(const QString &cfg, const QString &devId);
    void scheduleClose();
    void closeWhenNoQuestionIsOpen();
    // Puts the page of this stack container in its place, the first time it is switched to.
    void placePage(QWidget *container);

    DeviceWindowForm ui;
    QSharedPointer<stream> m_streamPage;
    QSharedPointer<devtest> m_devtestPage;
    QSharedPointer<Clock> m_clockPage;
    QSharedPointer<channelVoice> m_voicePage;
    QSharedPointer<NewDelayCounter> m_delayPage;
    QSharedPointer<QButtonGroup> m_buttonGroup;
    // Stack containers whose page has not been switched to yet, with that page.
    QHash<QWidget *, QWidget *> m_pagesApart;
    QString m_devId;
    QString m_devName;
    QString m_sampleRateText;
    QString m_packetTimeText;
    QString m_delayText;
    QString m_lastSampleRateText;
    QString m_lastPacketTimeText;
    QString m_lastDelayText;
    QString m_firmwareNotice;
    QString m_gatedVersion;
    QString m_gatedModel;
    bool m_gatesApplied = false;
    int m_currentPage = 0;
    DevDspDialog *m_dspDialog = nullptr;
    MySnackbar *m_snackbar = nullptr;
    TranslucentLock *m_translucentLock = nullptr;
    TransparentLock *m_transparentLock = nullptr;
    ManagePasswd *m_passwdDialog = nullptr;
    ManageLock *m_lockDialog = nullptr;
    Device_t *m_offlineDev = nullptr;
    LinkLocalAddress m_linkLocal;
    // Changes of this window waiting for their answer, the newest of each kind with the value it
    // sent: a reply is acted on only while its request waits (rate and packet time restart the
    // device; name, width and delay change what the program shows), however late it comes.
    NewestRequests m_pending;
    // Changes held while the device's address is in question, oldest first (bounded).
    QVector<std::function<void()>> m_settling;
    QTimer *m_settleTimer = nullptr;
    bool m_noHold = false; // the held changes are told now, not held again
    // The lock and password changes waiting for their answers: they outlive each opening of the
    // dialogs and end when the window closes or the device goes.
    LockChanges m_lockChanges;
    // The device as it was when the window's waits began; once it went or moved they end.
    DeviceWaitScope::Token m_waitToken;
    // The name and width of changes told as not answered, until the device is seen to hold them
    // or a newer change of the kind goes.
    std::optional<QString> m_givenUpName;
    std::optional<int> m_givenUpBytes;
    bool m_ipEditing = false; // the manual form is being edited
    bool m_deviceSilent = false;
    int m_baseLoopLevel = 0;  // event-loop depth the window was made at; deeper means a question runs
};
