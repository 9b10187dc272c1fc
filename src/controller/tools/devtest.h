#pragma once

#include "app/jobcancel.h"
#include "core/devicesend.h"
#include "core/newestrequests.h"
#include "core/pendingreplies.h"
#include "tools/core/gpiochain.h"
#include "tools/core/opstable.h"

#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <limits>
#include <optional>

class FormDevtest;
class QButtonGroup;
class QComboBox;
class QDoubleSpinBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTextEdit;
class QTimer;
class ShowMemoryDialog;
class TranslucentLock;
class TransparentLock;
struct Device_t;
struct s_dev_detail;

// The device window's maintenance page: the device's identity and health, its DSCP and PTP
// values, restart, factory reset, SSH start and default DSP configuration and, behind access
// codes, a UDP console, the base configuration text and GPIO editing. Replies reach it through
// handleMessage; the rules live in tools/core.
class devtest : public QWidget
{
    Q_OBJECT

public:
    // The device went or moved: nothing this page asked of it is waited for any more.
    void endWaits();
    explicit devtest(QWidget *parent = nullptr);
    ~devtest() override;
    // Its drawn size: its controls sit at fixed places.
    QSize sizeHint() const override;

    void copyData(const QString &devId);
    // The device's lock: 0 no overlay, 1 read-only overlay, 2 hiding overlay.
    void refreshLock();
    void updateData();

    // Whether a change of this page still waits for its answer (for tests).
    bool waiting() const { return !m_pending.isEmpty(); }
    // The widgets, for tests.
    QWidget *child(const char *name) const { return findChild<QWidget *>(QLatin1String(name)); }
    QString devId() const { return m_devId; } // empty until the window binds the page
    const GpioChain &gpio() const { return m_gpio; }
    QString lastCfgText() const { return m_cfgText; }
    QStringList baseConfigValues() const { return m_baseValues; }
    bool isUartBlinking() const { return m_isUartBlinking; }
    ShowMemoryDialog *memoryDialog() const { return m_memoryDialog; }
    TranslucentLock *translucentOverlay() const { return m_translucentLock; }
    TransparentLock *transparentOverlay() const { return m_transparentLock; }

    void sendRebootReq();
    // No record or no address of the device now: a change is not sent, and the user is told.
    bool refusedWhileGone(const s_dev_detail &record);

public slots:
    void handleMessage(QString str);
    // Empty text: asks for the maintenance access code; other texts do nothing.
    void slot_customControl(QString text);

    void on_pb_memory_clicked();
    void on_pb_openssh_clicked();
    void on_pb_reboot_clicked();
    void on_pb_resetfactory_clicked();
    void on_pb_modifyFactoryDsp_clicked();
    void on_pb_modify_dscp_clicked();
    void on_pb_modify_ptpdscp_clicked();
    void on_pb_modify_ptpdomain_clicked();
    void on_cb_cpuFreq_currentIndexChanged(int index);
    void on_pb_refreshcfg_clicked();
    void on_pb_modifycfg_clicked();
    void on_pb_udpmsgclr_clicked();
    void on_pb_udpsend_clicked();
    void on_pb_udpsendclr_clicked();
    void on_te_cmd_textChanged();
    void on_pb_uartBlinking_clicked();
    void slot_checkUartBlinking();
    void on_pb_gpiosethl_clicked();
    void slot_ioTabClicked();
    void on_cb_io_num_currentIndexChanged(int index);
    void on_pb_save_clicked();
    void on_pb_enable_toggled(bool isChecked);
    void on_cb_direction_currentIndexChanged(int index);
    void on_cb_type_currentIndexChanged(int index);
    void on_cb_trigger_currentIndexChanged(int index);
    void on_cb_program_currentIndexChanged(int index);
    void on_cb_input_currentIndexChanged(int index);
    void on_cb_output_currentIndexChanged(int index);
    void on_cb_channel_direction_currentIndexChanged(int index);
    void on_cb_channel_id_currentIndexChanged(int index);
    void on_ds_step_valueChanged(double value);

signals:
    void sendChangeData(QString);
    void signal_info(QString text, bool flag);
    void signal_userModeChanged();

protected:
    bool event(QEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void watchResetWindow();
    // devtest_form.cpp
    void buildForm();
    void buildConsolePanel(QWidget *panel);
    void buildConfigPanel(QWidget *panel);
    void buildGpioPanel(QWidget *panel);
    void retranslateForm();
    void styleButtons();
    void fitButtons();
    void initUi();

    // devtest.cpp
    void buildReplyTable();
    void applyMode(int workMode, const QString &version, bool online);
    void fillLabels(const s_dev_detail &record);
    void followVersion(const s_dev_detail &record);
    void setDscpLabels(int ptpDscp, int dscp);
    // The stream DSCP the device announces now (the library record follows every announcement;
    // another controller may have changed it since the device was found).
    int streamDscp(const s_dev_detail &record) const;
    void setDomainLabel(int domain);
    QString address() const;
    Device_t *offlineDevice() const;

    // devtest_info.cpp
    void sendGetDebugInfoReq();
    void getCpuFreq();
    void onDebugInfo(const QJsonObject &o);
    void onVersion(const QJsonObject &o);
    void onGetOemData(const QJsonObject &o);
    void onSetOemData(const QJsonObject &o);
    void onSetting(const QJsonObject &o);
    void editDscp(bool ptp);
    void placeDialog(QWidget *dialog);

    // devtest_actions.cpp
    void initCtrlWidget();
    void sendGetCfgReq();
    void sendSetCfgReq(const QString &cfg);
    // Reads the device's text again and writes cfg only when it is still the one shown.
    void writeCfgAfterCheck(const QString &cfg);
    void takeCfgCheck(const QString &deviceText);
    void refreshOemData();
    QStringList gridValues() const;
    QString makeCfgText() const;
    void onGetCfg(const QJsonObject &o);
    void openDefaultDspDialog(const QString &deviceText);
    void onSetCfg(const QJsonObject &o);
    QString askCode(const QString &title, const QString &label);
    // The addresses of the device's second units (large-matrix units, companion board).
    QList<DeviceTarget> attachedUnits() const;
    void sendToAttachedUnits(const QString &text);
    // Where the console, SSH start and LED blink send: the device's current address while the
    // field shows what the program put there, else the address the user typed; 0 with the
    // reason in *problem when there is none.
    uint32_t consoleTarget(QString *problem) const;
    // The page's device when the console's field shows its address; else empty (a typed host).
    QString consoleDevice() const;

    // devtest_gpio.cpp
    void sendGpio(GpioRequestKind kind, const QString &text);
    void onGetGpio(const QJsonObject &o);
    void onSetGpio(const QJsonObject &o);
    void onTestGpio(const QJsonObject &o);
    // Whether the reply answers a request of this page still waiting; logs the others.
    bool answersOwnRequest(const QJsonObject &o);
    // Like answersOwnRequest for a reply that may carry the value under key: the value it gives
    // (its own, else the newest request's).
    std::optional<QString> ownAnswer(const QJsonObject &o, const QString &key);
    void updateGpioTab(int n);
    void showGpioTypeFields(int type);
    void fillGpioCombos(int lines, int rxCount, int txCount);
    void fillGpioChannelIds(int channelDirection);
    void loadOfflineGpio();

    OpsTable m_replies;
    QButtonGroup *m_gpioGroup = nullptr;
    QTimer *m_blinkTimer = nullptr;
    bool m_isUartBlinking = false;
    QString m_devId;
    QString m_versionPrefix;
    QString m_devModel;
    // The version and model the version-dependent rows were last set for.
    QString m_gatedVersion;
    QString m_gatedModel;
    QString m_tempPrefix;
    QString m_runTime;
    ShowMemoryDialog *m_memoryDialog = nullptr;
    FormDevtest *m_valueDialog = nullptr;
    QStringList m_baseValues;
    GpioChain m_gpio;
    int m_gpioRxCount = 0; // channel choices of the GPIO panel
    int m_gpioTxCount = 0;
    QString m_cfgText;
    // A Modify waits for the device's text read again: it writes only onto the text it was made
    // from (another controller or window may have changed the device's since).
    struct CfgWrite
    {
        QString text;          // what Modify would write
        QString madeFrom;      // the device's text the page showed
        QStringList readGrid;  // its values
        QStringList userGrid;  // the grid as the user left it
    };
    std::optional<CfgWrite> m_cfgWrite;
    QTimer *m_cfgWriteTimer = nullptr;
    // The default DSP dialog waits for the base configuration read again.
    bool m_dspDialogAsked = false;
    QTimer *m_dspDialogTimer = nullptr;
    QTimer *m_gpioCheckTimer = nullptr; // a GPIO save waits for the lines read again
    // What the program last put in the console's address field (the device's address then).
    QString m_filledAddress;
    // "getCfg" requests of this page, waited for without a time limit. The device window asks for
    // the same text when it opens; a second answer would put the device's values back over the
    // user's choices.
    PendingReplies m_cfgAsked{std::numeric_limits<int>::max()};
    // Requests sent from here and not yet answered, the newest of each kind with the value it
    // sent: "setCfg" (its "succ" offers a restart) and the settings whose answer writes the
    // record or shows a success. They wait however long the device takes.
    NewestRequests m_pending;
    TranslucentLock *m_translucentLock = nullptr;
    TransparentLock *m_transparentLock = nullptr;
    bool m_offline = false;

    // Form.
    QLabel *label_3 = nullptr;
    QWidget *widget = nullptr;
    QLabel *lab_version = nullptr;
    QLabel *lab_temp = nullptr;
    QLabel *lab_time = nullptr;
    QLabel *lab_macaddr = nullptr;
    QLabel *lab_subversion = nullptr;
    QLabel *lab_oemcode = nullptr;
    QLabel *lab_model = nullptr;
    QLabel *label_7 = nullptr;
    QWidget *widget_2 = nullptr;
    QLabel *lab_ptpdscppriority = nullptr;
    QPushButton *pb_modify_ptpdscp = nullptr;
    QLabel *lab_dscppriority = nullptr;
    QPushButton *pb_modify_dscp = nullptr;
    QLabel *lab_curCpuFreq = nullptr;
    QLabel *lab_cpuFreq = nullptr;
    QComboBox *cb_cpuFreq = nullptr;
    QLabel *lab_ptpdomain = nullptr;
    QPushButton *pb_modify_ptpdomain = nullptr;
    QPushButton *pb_gpiosethl = nullptr;
    QPushButton *pb_uartBlinking = nullptr;
    QPushButton *pb_resetfactory = nullptr;
    QWidget *managerWid = nullptr;
    QWidget *oemWid = nullptr;
    QWidget *wid_gpio = nullptr;
    QPushButton *pb_reboot = nullptr;
    QLabel *global_cover = nullptr;
    // Console panel.
    QLabel *lab_udpsend = nullptr;
    QLabel *lab_udprecv = nullptr;
    QLabel *lab_udpip = nullptr;
    QLabel *lab_udpport = nullptr;
    QLabel *lab_devid = nullptr;
    QPlainTextEdit *te_udpmsgsend = nullptr;
    QTextEdit *te_udpmsgshow = nullptr;
    QLineEdit *sb_udpip = nullptr;
    QLineEdit *sb_udpport = nullptr;
    QLineEdit *sb_devid = nullptr;
    QPushButton *pb_udpsend = nullptr;
    QPushButton *pb_udpsendclr = nullptr;
    QPushButton *pb_udpmsgclr = nullptr;
    QPushButton *pb_openssh = nullptr;
    QPushButton *pb_memory = nullptr;
    // Base configuration panel.
    QLabel *lab_curcfg = nullptr;
    QPlainTextEdit *te_oemcfg = nullptr;
    QWidget *ctrlWidget = nullptr;
    QComboBox *m_cfgCombos[10] = {};
    QLabel *m_cfgLabels[10] = {};
    QPushButton *pb_refreshcfg = nullptr;
    QPushButton *pb_modifycfg = nullptr;
    QPushButton *pb_modifyFactoryDsp = nullptr;
    // GPIO panel.
    QComboBox *cb_io_num = nullptr;
    QGroupBox *gb_io = nullptr;
    QLabel *lab_iohint = nullptr;
    QPushButton *pb_io[8] = {};
    QLabel *lab_direction = nullptr;
    QComboBox *cb_direction = nullptr;
    QLabel *lab_type = nullptr;
    QComboBox *cb_type = nullptr;
    QLabel *lab_enable = nullptr;
    QPushButton *pb_enable = nullptr;
    QLabel *lab_trigger = nullptr;
    QComboBox *cb_trigger = nullptr;
    QLabel *lab_channel = nullptr;
    QComboBox *cb_channel_direction = nullptr;
    QComboBox *cb_channel_id = nullptr;
    QLabel *lab_program = nullptr;
    QComboBox *cb_program = nullptr;
    QLabel *lab_input = nullptr;
    QComboBox *cb_input = nullptr;
    QLabel *lab_output = nullptr;
    QComboBox *cb_output = nullptr;
    QLabel *lab_step = nullptr;
    QDoubleSpinBox *ds_step = nullptr;
    QLabel *lab_cmd = nullptr;
    QPlainTextEdit *te_cmd = nullptr;
    QPushButton *pb_save = nullptr;
    // The factory reset running off the GUI thread; cancelled when the window closes or goes.
    JobCancel::Ptr m_resetCancel;
    // The top-level window whose hide ends the run.
    QPointer<QWidget> m_resetWindow;
};
