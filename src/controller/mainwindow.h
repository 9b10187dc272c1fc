#pragma once

#include "core/devdetail.h"
#include "platform/childprocessguard.h"

#include <QMainWindow>
#include <QMap>
#include <QStringList>

#include <cstdint>

class CappedLogView;
class CellRouteForm;
class ClockForm;
class DevVolumeForm;
class DevVolumeTitleForm;
class DevWin;
class FormClockTitle;
class FormNetTitle;
class LoadingForm;
class McastWin;
class MySnackbar;
class NetStateForm;
class QLabel;
class QProcess;
class QPushButton;
class QPlainTextEdit;
class QTimer;
class SelectNetDialog;
class TestSignalDialog;
class TitleInfoForm;
class TopMenuForm;

namespace Ui {
class MainWindow;
}

// The controller's main window: hosts the pages, relays device events and requests, chooses the
// network adapter (and with it starts the receive thread), opens one window per device and per
// stream, and shuts the process down in a fixed order.
class MainWindow : public QMainWindow
{
    Q_OBJECT

public:
    explicit MainWindow(QWidget *parent = nullptr);
    ~MainWindow() override;

    // Every device and stream of the library expires at its next tick.
    void expireAllDevices();
    // Pages for a new, empty offline project.
    void resetPagesForNewProject();
    // "Load the last saved project?", with what Cancel does to it.
    static QString loadLastSavedQuestion();
    // A new adapter choice (the registry's curIp): every device expires and the receive thread
    // restarts on the new address.
    void on_selectIp_confirm();
    // The top menu's commands (0 adapter chooser, 2 refresh, 3 upgrade tool, 4 offline mode,
    // 10/20/30/40 pages).
    void on_top_btn_click(int index);
    void on_language_changed(bool isCh);
    // g_isChinese again from "UserConfig.ini".
    void updateLanguage();

    // The version label: version, build tag and, once bound, the receive thread's address.
    QString versionText() const;

    // Parts tests and later pages look at.
    SelectNetDialog *adapterChooser() const { return selectNetDialog; }
    TopMenuForm *topMenuForm() const { return topMenu; }
    QTimer *adapterCheckTimer() const { return netCheckTimer; }
    QWidget *pageWidget(int index) const;
    DevWin *devWindow(const QString &devId) const { return devWinMap.value(devId); }
    QStringList openDeviceIds() const { return openDevIds; }
    McastWin *mcastWindow(const QString &key) const { return mcastWinMap.value(key); }
    QStringList openMcastWindowKeys() const { return openMcastKeys; }
    QPlainTextEdit *debugLogView() const { return logView; }
    // The debug log view's text model (null while the view is closed).
    CappedLogView *debugLog() const { return logViewLog; }
    TestSignalDialog *factoryTestDialog() const { return testDialog; }

signals:
    void signal_send_addDev(QString devId);
    void signal_send_updateDev(QString devId);
    void signal_send_delDev(QString devId);
    void signal_send_addMcast(QString ipAddr);
    void signal_send_delMcast(uint32_t dstIp);
    void signal_update_chName(int rxTx);
    void signal_refresh_route();
    void signal_recv_message(QString msg);
    void signal_showTips(QString tips);
    void sendBackDataSignal(QString);
    void signal_refreshUi();
    void signal_refreshDevInfoUi();
    void signal_refreshDevAndChName(QString msg);
    void signal_blinkingDev(QString devId);
    void signal_unBlinkingDev(QString devId);
    void signal_closeDev();
    void sendSortIndex(int);
    void signal_updateData(DevDetail_t devDetail);
    void signal_deviceTips(QString devId, int type, bool isShow, QString msg);
    void signal_gobalTips(int errorType, QString msg, bool isShow);

public slots:
    // The windows' requests: turned into the device's own request on its port and sent.
    void recvChangeData(QString str);

    void slot_recv_addDev(QString devId);
    void slot_recv_updateDev(QString devId);
    void slot_recv_delDev(QString devId);
    // A device announced itself at another address: its window follows it there.
    void slot_deviceMoved(QString devId, uint32_t oldIp, uint32_t newIp);
    void slot_recv_addMcast(QString ipAddr);
    void slot_recv_delMcast(uint32_t dstIp);
    void slot_recv_message(QString msg);
    void slot_refreshUi();
    void slot_refreshDevInfoUi();
    void slot_refresh_route();
    void slot_refreshDevAndChName(QString msg);
    void slot_update_chName(int rxTx);
    void slot_blinkingDev(QString devId);
    void slot_unBlinkingDev(QString devId);
    void slot_sendUdp(QString msg, QString devId);
    void slot_showTips(QString tips);
    void slot_deviceTips(QString devId, int type, bool isShow, QString msg);
    void slot_gobalTips(int errorType, QString msg, bool isShow);
    void refreshUnitAddresses();

    // Loading overlay and toast bar.
    void showLoading(int seconds = -1, QString text = QString());
    void hideLoading();
    void upDateProgressBar(int value);
    void showToast(QString text, bool success);

    // Device and stream windows: one per device id and per group address.
    void slot_showDevWindow(QString devId);
    void slot_devWinClosed(QString devId);
    void closeAllDevWins();
    // Closes and deletes a device's window now (its offline record is about to be deleted).
    void closeDevWindowNow(const QString &devId);
    void slot_showMcastWindow(uint32_t dstIp);
    void slot_showOfflineMcastWindow(QString dstIp);
    void slot_mcastWinClosed(QString devId);
    void slot_showHelpDocument();

    // Offline mode: entering asks twice, moves the receive thread to 127.0.0.1 and loads the
    // autosaved project (or starts an empty one); leaving reverses every step.
    void enterOfflineMode();
    // The autosave file into a fresh project, then the pages from it.
    void loadAutosave();
    void exitOfflineMode();
    void onOfflineProjectLoaded();
    void onTopMenuShowLoading(int seconds, QString text);

    void on_close_bt_clicked();
    void on_min_bt_clicked();
    void on_max_min_bt_clicked();

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void scaleLayout();
    void initPages();
    void connectTopMenu();
    void connectCoreEvents();
    void connectPages();
    void initTitleButtons();
    void onAdapterTimer(QTimer *timer);
    void toggleLogView();
    // "Quit software?"; on OK the window closes and the program ends.
    void askQuit();
    void askFactoryTestCode();
    void openFactoryTest(bool restricted);
    void startUpgradeTool();
    void showOnlyPage(int index);
    // Minimum size centred on the screen, or the whole screen from (0, 0).
    void toggleMaximized();
    void placeTipsLabel();
    void showMcastWindow(const QString &key, bool offline, uint32_t dstIp);
    // Names, once, the devices whose parts the last project load left out.
    void showCutDevices();

    bool logViewShown = false;
    bool m_askingQuit = false;    // the quit question is open
    bool m_quitConfirmed = false; // the user said yes: the next close goes through
    QPlainTextEdit *logView = nullptr;
    CappedLogView *logViewLog = nullptr; // owned by logView
    Ui::MainWindow *ui = nullptr;
    LoadingForm *loadingForm = nullptr;
    TopMenuForm *topMenu = nullptr;
    CellRouteForm *routeForm = nullptr;
    ClockForm *clockForm = nullptr;
    DevVolumeTitleForm *devVolumeTitleForm = nullptr;
    DevVolumeForm *devVolumeForm = nullptr;
    NetStateForm *netStateForm = nullptr;
    FormClockTitle *clockTitleForm = nullptr;
    FormNetTitle *netTitleForm = nullptr;
    TitleInfoForm *titleInfoForm = nullptr;
    QStringList openDevIds;
    QMap<QString, DevWin *> devWinMap;
    QStringList openMcastKeys;
    QMap<QString, McastWin *> mcastWinMap;
    SelectNetDialog *selectNetDialog = nullptr;
    bool isMax = true;
    int pageHeight = 0;
    int availHeight = 0;
    int availWidth = 0;
    QLabel *tipsLabel = nullptr;
    QTimer *netCheckTimer = nullptr;
    QTimer *unitAddressTimer = nullptr; // one pass over the companions per batch of added devices
    MySnackbar *snackbar = nullptr;
    QPushButton *helpBtn = nullptr;
    TestSignalDialog *testDialog = nullptr;
    uint32_t m_shownBoundIp = 0;
    ChildProcessGuard m_upgradeGuard;
};

// The main window, set by its constructor.
extern MainWindow *g_mainWindow;
// The firmware upgrade tool's process, created on first start; its program beside this one.
extern QProcess *g_upgradeProcess;
extern const char g_upgradeToolPath[];
