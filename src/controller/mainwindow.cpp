/*
 * Runs the controller's main window: it builds the pages, settles on a network adapter, starts the
 * receive thread and opens the windows of devices and streams. Core events are relayed on the
 * emitting thread, while a pump brings device, stream, name and route events to slots that call
 * DeviceEventHandler and then ask the grid for a rebuild. Pages and windows send requests through
 * recvChangeData and hear back through sendBackDataSignal. When g_workMode is 3 an offline project
 * takes the place of live devices. openDevIds and devWinMap must change together, as must
 * openMcastKeys and mcastWinMap.
 */
#include "mainwindow.h"
#include "ui_mainwindow.h"

#include "app/accesscodes.h"
#include "dsp/diagram/customeditsquestion.h"
#include "app/appglobals.h"
#include "app/delaymsec.h"
#include "app/settingskeys.h"
#include "core/adapterlist.h"
#include "core/appmode.h"
#include "core/coreeventpump.h"
#include "core/changeanswerwatch.h"
#include "core/coreevents.h"
#include "core/deviceaddress.h"
#include "core/devicesend.h"
#include "core/deviceeventhandler.h"
#include "core/deviceregistry.h"
#include "core/mythread.h"
#include "core/requestdispatcher.h"
#include "devicewindow/devwin.h"
#include "ipaddr.h"
#include "offline/autosavefile.h"
#include "offline/offlinedata.h"
#include "overview/clockform.h"
#include "overview/devvolumeform.h"
#include "overview/devvolumetitleform.h"
#include "overview/formclocktitle.h"
#include "pvo_lib/DevManager.h"
#include "pvo_lib/libhooks.h"
#include "routeui/formnettitle.h"
#include "routeui/netstateform.h"
#include "routing/cellrouteform.h"
#include "shell/cappedlogview.h"
#include "shell/dialogkeys.h"
#include "shell/loadingform.h"
#include "shell/mcastwin.h"
#include "shell/messagedialogs.h"
#include "shell/modalscope.h"
#include "shell/mysnackbar.h"
#include "shell/notsentnotice.h"
#include "shell/rebootdialog.h"
#include "shell/selectnetdialog.h"
#include "shell/shellresources.h"
#include "shell/titleinfoform.h"
#include "shell/topmenuform.h"
#include "tools/testsignaldialog.h"
#include "devicewindow/core/reasontomessage.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDebug>
#include <QDesktopServices>
#include <QDir>
#include <QGuiApplication>
#include <QIcon>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLoggingCategory>
#include <QPlainTextEdit>
#include <QProcess>
#include <QScreen>
#include <QScrollBar>
#include <QTimer>
#include <QUrl>

#include <cmath>

// Set in the constructor before the pages are built and cleared at the end of the destructor, so
// code that runs outside that span finds null.
MainWindow *g_mainWindow = nullptr;
// Made at the first start of the tool as a child of the main window, then reused for later starts.
// The child relation deletes it, so the destructor just drops the pointer.
QProcess *g_upgradeProcess = nullptr;
const char g_upgradeToolPath[] = "NodeFlasher";

namespace {

Q_LOGGING_CATEGORY(lcMainWindow, "tl.mainwindow")

QString dotted(uint32_t ip)
{
    return QString::asprintf("%u.%u.%u.%u", ip >> 24, (ip >> 16) & 0xffu, (ip >> 8) & 0xffu, ip & 0xffu);
}

QString num(double value)
{
    // The default format keeps six significant digits and no trailing zeros, which suits style
    // sheets: 8 * 0.75 gives "6" and 30 * 0.75 gives "22.5".
    return QString::number(value);
}

QString baseVersionText()
{
    return QLatin1String(kAppVersion) + QLatin1String("  ") + QLatin1String(kBuildTag);
}

QRect primaryAvailable()
{
    // Without a screen primaryScreen() is null; the design size then stands in, so the layout sums
    // still have something to work with.
    const QScreen *screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect(0, 0, 1920, 1080);
}

QRect primaryFull()
{
    // The whole screen including any task bar, unlike primaryAvailable; toggleMaximized centres
    // the small window on it.
    const QScreen *screen = QGuiApplication::primaryScreen();
    return screen ? screen->geometry() : QRect(0, 0, 1920, 1080);
}

// The ids of the offline project's devices, in list order.
QStringList offlineDeviceIds()
{
    // The ids are copied out under the list mutex, so callers can loop over the result, close
    // windows and pause between them without holding it.
    OfflineData *project = OfflineData::instance();
    QStringList ids;
    QMutexLocker lock(&g_devListMutex);
    for (const Device_t *dev : *project->deviceList())
        ids.append(dev->devId);
    return ids;
}

QString loadingText()
{
    return g_isChinese ? QStringLiteral("加载中...") : QStringLiteral("Loading...");
}

// The drag state of the title bar and menu column, one for every call.
bool g_dragPressed = false;
// Distance from the window's corner to the pointer at the moment of the press; later moves
// subtract it, so the window keeps its place under the pointer.
QPoint g_dragOffset;

} // namespace

MainWindow::MainWindow(QWidget *parent)
    : QMainWindow(parent)
    , m_upgradeGuard(ChildProcessGuard::defaultStateFile(QLatin1String(g_upgradeToolPath)))
{
    initShellResources();
    // Queued connections copy their arguments through the meta-type system; a type it does not
    // know makes Qt drop the queued call with a warning.
    qRegisterMetaType<uint32_t>("uint32_t");
    qRegisterMetaType<DevDetail_t>("DevDetail_t");

    ui = new Ui::MainWindow;
    ui->setupUi(this);
    const QString dir = QCoreApplication::applicationDirPath();
    setWindowIcon(QIcon(dir + QStringLiteral("/icon.ico")));
    ui->titleLabel->setStyleSheet(
        QStringLiteral("background-color:rgb(33, 34, 39);border:none;image: url(%1);")
            .arg(dir + QStringLiteral("/title.png")));
    g_mainWindow = this;
    // Read before initPages, which uses the language for the help button and to decide which
    // language button to trigger at its end.
    g_isChinese = SettingsKeys::readChinese();

    // Must come before initPages: it sets availWidth, availHeight and pageHeight, from which
    // initPages takes its sizes. It also scales just the widgets that exist now, those of the
    // designed form, so the pages made later are not scaled by it.
    scaleLayout();
    initPages();

    snackbar = new MySnackbar(this);
    // Installed here, before the event loop can fire the adapter timer below and start the receive
    // thread.
    MyThread::installLibraryHooks();

    auto *adapterTimer = new QTimer(this);
    // Made without a parent, so the destructor has to delete it.
    selectNetDialog = new SelectNetDialog(nullptr);
    connect(selectNetDialog, &SelectNetDialog::updateNetInterafceSignal, this,
            &MainWindow::on_selectIp_confirm);
    // Precise, so the first choice is never made before the window had its 300 ms.
    adapterTimer->setSingleShot(true);
    adapterTimer->setTimerType(Qt::PreciseTimer);
    connect(adapterTimer, &QTimer::timeout, this, [this, adapterTimer] { onAdapterTimer(adapterTimer); });
    adapterTimer->start(300);

    netCheckTimer = new QTimer(this);
    // The adapters are checked every 5 seconds. Entering offline mode stops this timer and leaving
    // it starts it again.
    connect(netCheckTimer, &QTimer::timeout, selectNetDialog, &SelectNetDialog::checkNetChange);
    netCheckTimer->start(5000);

    // An upgrade tool left running by an earlier run ends now; only the process we recorded.
    m_upgradeGuard.endStale();
}

MainWindow::~MainWindow()
{
    // The way out ends what the device windows run before anything else (a factory reset sends
    // no more once its window is hidden); deleting them one by one comes much later.
    for (DevWin *w : qAsConst(devWinMap))
        w->hide();
    // QProcess::close kills the running tool, so it does not outlive the window.
    if (g_upgradeProcess)
        g_upgradeProcess->close();
    // wait() blocks until the receive thread has finished, so none of the deletions below run
    // alongside it. The stop flag has to be set first, or the wait could have nothing to end it.
    if (g_myThread->isRunning()) {
        g_myThread->stop = true;
        g_myThread->quit();
        g_myThread->wait();
    }
    // The pool jobs end before what they report to or read goes, and no autosave tick comes
    // while the project goes.
    if (topMenu) {
        topMenu->stopAutoSave();
        topMenu->stopJobs();
    }
    // Nothing is saved on the way out. This runs the event loop briefly: first, while every
    // member a queued slot may reach still exists.
    OfflineData::destroyInstance();
    // The device windows go while the pages and the top menu their signals are connected to still
    // exist; those are children of this window and are deleted after this destructor's body.
    qDeleteAll(devWinMap);
    devWinMap.clear();
    openDevIds.clear();
    // Stream windows have no parent; none stays open without its main window.
    qDeleteAll(mcastWinMap);
    mcastWinMap.clear();
    openMcastKeys.clear();
    delete testDialog;
    testDialog = nullptr;
    delete netCheckTimer;
    netCheckTimer = nullptr;
    delete selectNetDialog;
    selectNetDialog = nullptr;
    delete snackbar;
    snackbar = nullptr;
    delete loadingForm;
    loadingForm = nullptr;
    // This frees just the struct of pointers; the widgets in it are children of the window and go
    // with the base class. event() and eventFilter() test ui for null, so the pointer must be
    // cleared too.
    delete ui;
    ui = nullptr;
    // As a child the process object is deleted with the base class, right after this; the global
    // pointer must not be left pointing at it.
    if (g_upgradeProcess && g_upgradeProcess->parent() == this)
        g_upgradeProcess = nullptr;
    if (g_mainWindow == this)
        g_mainWindow = nullptr;
}

// ---- layout -------------------------------------------------------------------------------------

void MainWindow::scaleLayout()
{
    // At scale 1 with 1040 pixels available, pageHeight is 1040 - 73 = 967. The 73 is the title
    // bar's 68 plus the central widget's top margin of 1 and bottom margin of 4, so a change to
    // one of those set below must be made here as well.
    const QRect avail = primaryAvailable();
    availHeight = avail.height();
    availWidth = avail.width();
    pageHeight = int(availHeight - 73 * newAdjScale);

    const int m = int(18 * newAdjScale);
    ui->content_widget->layout()->setContentsMargins(m, m, m, m);
    ui->centralwidget->layout()->setContentsMargins(int(newAdjScale), int(newAdjScale), int(4 * newAdjScale),
                                                    int(4 * newAdjScale));
    ui->title_widget->setFixedHeight(int(68 * newAdjScale));
    ui->label_2->setFixedHeight(int(60 * newAdjScale));
    ui->label_2->setStyleSheet(
        QStringLiteral("color: rgba(255, 255, 255, 160);padding-left:%1px;").arg(num(30 * newAdjScale)));
    ui->menu_widget->setFixedSize(int(300 * newAdjScale), pageHeight);
    ui->content_widget->setMinimumHeight(pageHeight);
    // The designed minimum width scales with the rest, so the column fits narrower screens.
    ui->content_widget->setMinimumWidth(int(1620 * newAdjScale));

    const auto children = findChildren<QWidget *>();
    // findChildren goes through all levels, so nested widgets are scaled as well. Results are cut
    // down to whole pixels: a width of 145 at scale 0.75 is 108.75 and becomes 108.
    for (QWidget *w : children) {
        const QRect g = w->geometry();
        w->setGeometry(int(g.x() * newAdjScale), int(g.y() * newAdjScale), int(g.width() * newAdjScale),
                       int(g.height() * newAdjScale));
        // A font sized in pixels reports a point size of -1 and keeps its size. The lower limit of
        // 1 is there because setPointSize rejects zero, which a small scale could produce.
        QFont font = w->font();
        if (font.pointSize() > 0)
            font.setPointSize(qMax(1, int(font.pointSize() * newAdjFontScale)));
        w->setFont(font);
    }
}

void MainWindow::initPages()
{
    ui->titleLabel->installEventFilter(this);
    // Made this early because its canShowOffline and canShowHelp decide further down whether the
    // menu entry and the help button stay visible.
    titleInfoForm = new TitleInfoForm(this);
    titleInfoForm->hide();

    // Automatic connections: an emission from another thread is queued to the GUI thread, while
    // one from the GUI thread runs at once. The relays from netStateForm below count on this,
    // since the slots touch widgets.
    connect(this, &MainWindow::signal_deviceTips, this, &MainWindow::slot_deviceTips);
    connect(this, &MainWindow::signal_gobalTips, this, &MainWindow::slot_gobalTips);

    tipsLabel = new QLabel(this);
    tipsLabel->setFont(QFont(QStringLiteral("微软雅黑"), qMax(1, int(13 * newAdjFontScale))));
    tipsLabel->hide();

    // Scroll area and window sizes.
    ui->scrollArea->setMouseTracking(true);
    ui->scrollArea->verticalScrollBar()->setCursor(Qt::PointingHandCursor);
    ui->scrollArea->horizontalScrollBar()->setCursor(Qt::PointingHandCursor);
    // The contents keep their full size however small the window gets, so a smaller window scrolls
    // over the page instead of squeezing it.
    ui->scrollAreaWidgetContents->setFixedSize(availWidth - 1, pageHeight);
    ui->scrollAreaWidgetContents->setMouseTracking(true);
    // %1 is the thickness of the bars and %2 half of it, which gives the handles fully rounded
    // ends: 8 and 4 at scale 1.
    ui->scrollArea->setStyleSheet(
        QStringLiteral(
            "QScrollArea{border:none;}QWidget{border:none;}"
            "QScrollBar:vertical{width:%1px;background:transparent;}"
            "QScrollBar::handle:vertical{background:#FF484848;border-radius:%2px;}"
            "QScrollBar::handle:vertical:hover{background:#FF606060;}"
            "QScrollBar:horizontal{height:%1px;background:transparent;}"
            "QScrollBar::handle:horizontal{background:#FF484848;border-radius:%2px;min-width:%3px;}"
            "QScrollBar::handle:horizontal:hover{background:#FF606060;}"
            "QScrollBar::add-line,QScrollBar::sub-line{width:0px;height:0px;}"
            "QScrollBar::add-page,QScrollBar::sub-page{background:#50484848;}")
            .arg(num(8 * newAdjScale), num(4 * newAdjScale), num(60 * newAdjScale)));
    // These limits also serve as the two window states: resizeEvent takes the window as maximised
    // when its size equals maximumSize(), and toggleMaximized switches between the maximum and the
    // minimum. Changing them changes that behaviour too.
    setMaximumSize(availWidth, availHeight);
    setMinimumSize(int(1280 * newAdjScale), int(720 * newAdjScale));
    resize(maximumSize());

    topMenu = new TopMenuForm(this);
    if (!titleInfoForm->canShowOffline())
        topMenu->hideEnterOffline();

    loadingForm = new LoadingForm(this);
    loadingForm->initLoading(5, QString(), false);
    // The overlay starts below the 68 pixel title bar, so the minimise, maximise and close buttons
    // stay uncovered while something loads.
    loadingForm->setGeometry(0, int(68 * newAdjScale), width(), height());
    loadingForm->hide();

    // Needs both topMenu and loadingForm, as it connects one to the other. Its lambdas use pages
    // that do not exist yet, so the menu must not emit those signals before the pages are made
    // below.
    connectTopMenu();

    topMenu->setMinimumSize(int(300 * newAdjScale), pageHeight - ui->label_2->height());
    static_cast<QBoxLayout *>(ui->menu_widget->layout())->insertWidget(0, topMenu);

    clockTitleForm = new FormClockTitle(this);
    netTitleForm = new FormNetTitle(this);
    routeForm = new CellRouteForm(this);
    clockForm = new ClockForm(this);
    netStateForm = new NetStateForm(this);
    // No parent here: inserting the two forms into the content layout further down gives them one,
    // and with it an owner.
    devVolumeTitleForm = new DevVolumeTitleForm(nullptr);
    devVolumeForm = new DevVolumeForm(nullptr);

    // Direct, so the relay runs on the emitting thread; the window's own signal then crosses to
    // the GUI thread through the connection made at the start of this method.
    connect(
        netStateForm, &NetStateForm::signal_unusualTips, this,
        [this](QString devId, int type, bool isShow, QString msg) {
            emit signal_deviceTips(devId, type, isShow, msg);
        },
        Qt::DirectConnection);
    // The two signals order their arguments differently: type, shown, message comes in and type,
    // message, shown goes out.
    connect(
        netStateForm, &NetStateForm::signal_gobalTips, this,
        [this](int type, bool isShow, QString msg) { emit signal_gobalTips(type, msg, isShow); },
        Qt::DirectConnection);

    auto *content = static_cast<QBoxLayout *>(ui->content_widget->layout());
    // pageWidget holds the same list, and its index argument counts in this order, so both lists
    // must be changed together. Each header stands directly before its page; the routing grid
    // comes first and is the one left visible.
    const QList<QWidget *> pages = {routeForm,    clockTitleForm,     clockForm,    netTitleForm,
                                    netStateForm, devVolumeTitleForm, devVolumeForm};
    for (int i = 0; i < pages.size(); ++i) {
        if (i > 0)
            pages.at(i)->hide();
        content->insertWidget(i, pages.at(i));
    }

    ui->titleLabel->setFixedWidth(int(300 * newAdjScale));
    auto *frame = static_cast<FramelessWidget *>(ui->centralwidget);
    frame->setMinimumSize(int(1280 * newAdjScale), int(720 * newAdjScale));
    frame->setMaximumSize(availWidth, availHeight);
    // The frame widget just reports the geometry it wants; the top-level window is what has to
    // move and resize.
    connect(frame, &FramelessWidget::resizeWindow, this, [this](QRect rect) { setGeometry(rect); });
    connect(frame, &FramelessWidget::moveWindow, this, [this](QPoint point) { move(point); });

    connectCoreEvents();
    connectPages();
    initTitleButtons();

    // The filter on the title bar, like the one on the menu column below, is what lets the user
    // drag the window and toggle its size by a double click.
    ui->title_widget->installEventFilter(this);
    // Its own frame: moved, resized, minimised and closed with a panel open too.
    DialogKeys::keepUsableBehindPanels({ui->centralwidget, ui->title_widget, ui->titleLabel, ui->min_bt,
                                        ui->max_min_bt, ui->close_bt});
    ui->menu_widget->installEventFilter(this);

    ui->label_2->setText(baseVersionText());

    helpBtn = new QPushButton(ui->menu_widget);
    helpBtn->setGeometry(int(ui->menu_widget->width() - 80 * newAdjScale),
                         int(ui->menu_widget->height() - 30 * newAdjScale), int(40 * newAdjScale),
                         int(24 * newAdjScale));
    helpBtn->setStyleSheet(QStringLiteral("border:none;background-color:rgba(33, 34, 39, 1);color:white;"));
    helpBtn->setCursor(Qt::PointingHandCursor);
    helpBtn->setFont(QFont(QStringLiteral("黑体"), qMax(1, int(10 * newAdjFontScale))));
    helpBtn->setText(g_isChinese ? QStringLiteral("帮助") : QStringLiteral("Help"));
    helpBtn->raise();
    if (!titleInfoForm->canShowHelp())
        helpBtn->hide();
    connect(helpBtn, &QPushButton::clicked, this, &MainWindow::slot_showHelpDocument);

    // Where switching is not offered, English is used whatever the settings held.
    if (!CanSwitchLanguage) {
        g_isChinese = false;
        topMenu->hideLanguageButton();
    }
    // Triggered as if clicked, so that the menu's own language handling runs at start-up. It must
    // stay after the creation of helpBtn and after connectPages: sendChangeLanguage leads to
    // on_language_changed, which writes to that button.
    if (g_isChinese)
        topMenu->on_chinese_bt_clicked();
    else
        topMenu->on_english_bt_clicked();
}

void MainWindow::connectTopMenu()
{
    connect(topMenu, &TopMenuForm::signal_closeAllWindow, this, &MainWindow::closeAllDevWins);
    connect(topMenu, &TopMenuForm::showLoading, this, &MainWindow::showLoading);
    connect(topMenu, &TopMenuForm::signal_showLoading, this, &MainWindow::onTopMenuShowLoading);
    connect(topMenu, &TopMenuForm::signal_setMaxProgressBar, loadingForm, &LoadingForm::setProgressMax);
    connect(topMenu, &TopMenuForm::signal_upDateProgressBar, this, &MainWindow::upDateProgressBar);
    connect(topMenu, &TopMenuForm::signal_upDateLoadingText, loadingForm, &LoadingForm::setLoadingText);
    connect(topMenu, &TopMenuForm::signal_hideLoading, this, &MainWindow::hideLoading);
    // The grid takes the device first, by its id; the sort choice and the two pages then read the
    // project again as a whole.
    connect(topMenu, &TopMenuForm::signal_addDev, this, [this](QString devId) {
        routeForm->slot_addDev(devId);
        netTitleForm->resetSort();
        netStateForm->refreshOfflineData();
        clockForm->refreshOfflineData();
    });
    // Sender and receiver live in the same thread, so the slot runs inside the emit and the window
    // is gone, or handed to ModalScope, when the menu carries on.
    connect(topMenu, &TopMenuForm::signal_closeDevWindows, this, &MainWindow::closeDevWindowNow);
    connect(topMenu, &TopMenuForm::signal_delDev, this, [this](QString devId) {
        routeForm->slot_delDev(devId);
        netTitleForm->resetSort();
        netStateForm->refreshOfflineData();
        clockForm->refreshOfflineData();
    });
}

void MainWindow::connectPages()
{
    // Requests go up through sendChangedata and answers come down through sendBackDataSignal.
    // recvChangeData passes sender() on, so it has to be reached by a signal of the asking page;
    // called as a plain function it would name no one.
    connect(clockForm, &ClockForm::sendChangedata, this, &MainWindow::recvChangeData);
    connect(this, &MainWindow::sendBackDataSignal, clockForm, &ClockForm::handleMessage);
    connect(netStateForm, &NetStateForm::sendChangedata, this, &MainWindow::recvChangeData);
    connect(devVolumeForm, &DevVolumeForm::sendChangedata, this, &MainWindow::recvChangeData);
    connect(this, &MainWindow::sendBackDataSignal, netStateForm, &NetStateForm::handleMessage);

    connect(topMenu, &TopMenuForm::btnClickSignal, this, &MainWindow::on_top_btn_click);
    connect(topMenu, &TopMenuForm::sendChangeLanguage, this, &MainWindow::on_language_changed);
    connect(topMenu, &TopMenuForm::signal_showDialog, this, &MainWindow::showToast);
    connect(topMenu, &TopMenuForm::loadOfflineSignal, this, &MainWindow::onOfflineProjectLoaded);
    connect(topMenu, &TopMenuForm::exitOfflineSignal, this, &MainWindow::exitOfflineMode);
    // Leaving closes the project's device windows: what their custom editors hold is asked about.
    topMenu->setLeaveCheck([this] {
        QList<DevWin *> closing;
        // Project devices without an open window are left out, as they have no editor that could
        // hold changes.
        for (const QString &devId : offlineDeviceIds())
            if (DevWin *win = devWinMap.value(devId))
                closing << win;
        return CustomEditsQuestion::mayClose(this, closing, CustomEditsQuestion::Closing::OfflineMode);
    });
    // Second half of quitting in offline mode: askQuit starts the save and returns, and this
    // closes the window once the menu reports it done. Without the flag closeEvent would ask the
    // question again.
    connect(topMenu, &TopMenuForm::signal_quitSaved, this, [this] {
        m_quitConfirmed = true;
        close();
    });

    connect(routeForm, &CellRouteForm::signal_sendUdp, this, &MainWindow::slot_sendUdp);
    // The same text channel carries device replies and local notices such as this one, so
    // receivers must tell them apart by content.
    connect(routeForm, &CellRouteForm::signal_refreshData, this,
            [this] { emit sendBackDataSignal(QStringLiteral("refreshData")); });
    connect(routeForm, &CellRouteForm::signal_refreshBandWidth, clockForm, &ClockForm::refreshOfflineData);

    connect(routeForm, &CellRouteForm::signal_showDevWindow, this, &MainWindow::slot_showDevWindow);
    connect(clockForm, &ClockForm::signal_showDevWindow, this, &MainWindow::slot_showDevWindow);
    connect(devVolumeForm, &DevVolumeForm::signal_showDevWindow, this, &MainWindow::slot_showDevWindow);
    connect(netStateForm, &NetStateForm::signal_showDevWindow, this, &MainWindow::slot_showDevWindow);
    connect(routeForm, &CellRouteForm::signal_showMcastWindow, this, &MainWindow::slot_showMcastWindow);
    connect(routeForm, &CellRouteForm::signal_showOfflineMcastWindow, this,
            &MainWindow::slot_showOfflineMcastWindow);
    connect(netTitleForm, &FormNetTitle::sendSortIndex, netStateForm, &NetStateForm::recvSortIndex);
}

void MainWindow::connectCoreEvents()
{
    CoreEvents *events = coreEvents();
    // Re-emitted as this window's own signals on the emitting thread...
    const auto direct = Qt::DirectConnection;
    connect(events, &CoreEvents::signal_send_addDev, this, &MainWindow::signal_send_addDev, direct);
    connect(events, &CoreEvents::signal_send_updateDev, this, &MainWindow::signal_send_updateDev, direct);
    connect(events, &CoreEvents::signal_send_delDev, this, &MainWindow::signal_send_delDev, direct);
    connect(events, &CoreEvents::signal_send_addMcast, this, &MainWindow::signal_send_addMcast, direct);
    connect(events, &CoreEvents::signal_send_delMcast, this, &MainWindow::signal_send_delMcast, direct);
    connect(events, &CoreEvents::signal_update_chName, this, &MainWindow::signal_update_chName, direct);
    connect(events, &CoreEvents::signal_refresh_route, this, &MainWindow::signal_refresh_route, direct);
    connect(events, &CoreEvents::signal_recv_message, this, &MainWindow::signal_recv_message, direct);
    connect(events, &CoreEvents::signal_showTips, this, &MainWindow::signal_showTips, direct);
    (new NotSentNotice(this))->listen(events);
    // Queued, so the grid is changed in the GUI thread and after the code that reported the
    // refusal has returned.
    connect(events, &CoreEvents::signal_routeRefused, routeForm, &CellRouteForm::slot_routeRefused,
            Qt::QueuedConnection);
    connect(events, &CoreEvents::signal_refreshUi, this, &MainWindow::signal_refreshUi, direct);
    connect(events, &CoreEvents::signal_refreshDevInfoUi, this, &MainWindow::signal_refreshDevInfoUi, direct);
    connect(events, &CoreEvents::signal_refreshDevAndChName, this, &MainWindow::signal_refreshDevAndChName,
            direct);
    connect(events, &CoreEvents::signal_blinkingDev, this, &MainWindow::signal_blinkingDev, direct);
    connect(events, &CoreEvents::signal_unBlinkingDev, this, &MainWindow::signal_unBlinkingDev, direct);
    // The debug log view is touched only here, in the GUI thread; it keeps the newest lines only.
    connect(
        events, &CoreEvents::signal_sapText, this,
        [this](QString text) {
            // The view exists just while it is switched on. A queued line can still arrive after
            // it was closed and is then dropped.
            if (logViewLog)
                logViewLog->appendLine(text);
        },
        Qt::QueuedConnection);

    // ...and handled here in the GUI thread: device, stream, name and route events and replies
    // coalesced, the route refresh once per frame.
    auto *pump = new CoreEventPump(this);
    // Everything connected to the pump below runs in the GUI thread, so these slots may touch
    // widgets directly.
    connect(pump, &CoreEventPump::deviceAdded, this, &MainWindow::slot_recv_addDev);
    connect(pump, &CoreEventPump::deviceUpdated, this, &MainWindow::slot_recv_updateDev);
    connect(pump, &CoreEventPump::deviceRemoved, this, &MainWindow::slot_recv_delDev);
    connect(DeviceAddress::instance(), &DeviceAddress::signal_deviceMoved, this,
            &MainWindow::slot_deviceMoved);
    // A device that went comes back, maybe at another address, maybe only once its address was
    // free: its open window follows it as on a move.
    connect(DeviceAddress::instance(), &DeviceAddress::signal_deviceAdded, this, [this](const QString &devId) {
        // Devices without an open window need nothing here; the grid learns of them through
        // slot_recv_addDev.
        if (DevWin *w = devWinMap.value(devId)) {
            w->deviceMoved();
            emit signal_updateData(getDevDetail(devId, "MainWindow::deviceAdded", __LINE__));
        }
    });
    connect(DeviceAddress::instance(), &DeviceAddress::signal_addressStateChanged, this, [this](const QString &devId) {
        if (DevWin *w = devWinMap.value(devId))
            w->addressStateChanged();
    });
    // Second receiver of the same signal: Qt calls receivers in the order they were connected, so
    // slot_recv_delDev has already run when the page drops the device.
    connect(pump, &CoreEventPump::deviceRemoved, netStateForm, &NetStateForm::slot_removeDevId);
    connect(pump, &CoreEventPump::streamAdded, this, &MainWindow::slot_recv_addMcast);
    connect(pump, &CoreEventPump::streamRemoved, this, &MainWindow::slot_recv_delMcast);
    connect(pump, &CoreEventPump::message, this, &MainWindow::slot_recv_message);
    connect(pump, &CoreEventPump::blinkRequested, this, &MainWindow::slot_blinkingDev);
    connect(pump, &CoreEventPump::blinkEnded, this, &MainWindow::slot_unBlinkingDev);
    connect(pump, &CoreEventPump::channelNamesStored, this, [this] { slot_update_chName(0); });
    connect(pump, &CoreEventPump::namesChanged, this, [this] { slot_refreshDevAndChName(QString()); });
    // Without redrawGrid the cells are left alone, but the pages and windows still hear
    // "refreshRoute", the same notice slot_refresh_route sends after drawing.
    connect(pump, &CoreEventPump::routeRefresh, this, [this](bool redrawGrid) {
        if (redrawGrid)
            slot_refresh_route();
        else
            emit sendBackDataSignal(QStringLiteral("refreshRoute"));
    });
    // This form is not connected to sendBackDataSignal: it gets device messages straight from the
    // pump and none of the local notices such as "refreshRoute" or "closeDev".
    connect(pump, &CoreEventPump::message, devVolumeForm, &DevVolumeForm::handleMessage);
    const auto queued = Qt::QueuedConnection;
    // The relays above emit on the core's thread; queueing brings the slots, which change labels
    // and pages, back to the GUI thread.
    connect(this, &MainWindow::signal_refreshUi, this, &MainWindow::slot_refreshUi, queued);
    connect(this, &MainWindow::signal_refreshDevInfoUi, this, &MainWindow::slot_refreshDevInfoUi, queued);
    connect(this, &MainWindow::signal_showTips, this, &MainWindow::slot_showTips, queued);
}

void MainWindow::initTitleButtons()
{
    ui->close_bt->setIcon(QIcon(QStringLiteral(":/pic/close_window.png")));
    ui->min_bt->setIcon(QIcon(QStringLiteral(":/pic/min.png")));
    ui->max_min_bt->setIcon(QIcon(QStringLiteral(":/pic/window.png")));
    const int icon = int(15 * adjScale);
    for (QPushButton *b : {ui->close_bt, ui->min_bt, ui->max_min_bt}) {
        b->setIconSize(QSize(icon, icon));
        b->setFixedSize(qRound(58 * newAdjScale), qRound(30 * newAdjScale));
    }
}

QWidget *MainWindow::pageWidget(int index) const
{
    // Indexes 0 to 6 in the order of insertion in initPages. value() returns null for an index
    // outside the list, so a caller has to test the result.
    const QList<QWidget *> pages = {routeForm,    clockTitleForm,     clockForm,    netTitleForm,
                                    netStateForm, devVolumeTitleForm, devVolumeForm};
    return pages.value(index);
}

QString MainWindow::versionText() const
{
    // This is what the label shows at the moment: version and build tag, plus the "IP:" line once
    // slot_refreshDevInfoUi has added it.
    return ui->label_2->text();
}

// ---- adapter choice -----------------------------------------------------------------------------

void MainWindow::onAdapterTimer(QTimer *timer)
{
    // When an adapter can be chosen automatically the receive thread starts at once; otherwise
    // nothing starts until the user confirms one in the dialog, whose signal leads to the same
    // slot.
    if (selectNetDialog->autoSelectNet()) {
        on_selectIp_confirm();
    } else {
        selectNetDialog->show();
        selectNetDialog->raise();
    }
    timer->stop();
    // The timer is still delivering its own timeout at this point, so it may be deleted only after
    // control has returned to the event loop.
    timer->deleteLater();
}

// The leading :: in the body selects the free function; without it the method would call itself
// without end.
void MainWindow::expireAllDevices()
{
    ::expireAllDevices();
}

// Brings the pages in line with a project that has just been emptied or loaded, so it must run
// after OfflineData holds its final state. The grid is reset before it is rebuilt, the same pair
// of calls as on import and on leaving offline mode.
void MainWindow::resetPagesForNewProject()
{
    topMenu->resetAddDevForm();
    routeForm->resetData();
    routeForm->rebuildGrid();
    netTitleForm->resetSort();
    netTitleForm->updateSortVisibility();
    netStateForm->refreshOfflineData();
    clockForm->refreshOfflineData();
}

void MainWindow::on_selectIp_confirm()
{
    // The address is copied in a scope of its own, so the registry lock is free again before the
    // devices are expired and the thread is waited for.
    QString text;
    {
        QReadLocker locker(&g_deviceRegistry->lock);
        text = g_deviceRegistry->curIp;
    }
    if (text.isEmpty())
        return;
    expireAllDevices();
    const uint32_t ip = ipStringToU32(text.toLatin1().constData());
    // With a zero address nothing is restarted: g_selectedIp and a running receive thread stay as
    // they were.
    if (ip == 0)
        return;
    // Stored before the thread is started again, so the new address is in place from its first
    // step.
    g_selectedIp = ip;
    if (g_myThread->isRunning()) {
        g_myThread->stop = true;
        g_myThread->quit();
        g_myThread->wait();
    }
    if (!g_myThread->isRunning()) {
        // With the receive thread stopped nothing else touches the library: the expired devices
        // leave now, before the new thread could read an announcement that keeps one alive.
        userCallLib_tick(0);
        // The stop above may have left the flag set, so it is cleared before the thread starts.
        g_myThread->stop = false;
        g_myThread->start();
    }
}

// ---- top menu -----------------------------------------------------------------------------------

void MainWindow::showOnlyPage(int index)
{
    // Page groups: routing grid; clock header and page; network header and page; level header and page.
    const QList<QList<QWidget *>> groups = {{routeForm},
                                            {clockTitleForm, clockForm},
                                            {netTitleForm, netStateForm},
                                            {devVolumeTitleForm, devVolumeForm}};
    // All groups are visited, so showing one hides the other three. An index outside 0 to 3 would
    // leave the content area empty.
    for (int i = 0; i < groups.size(); ++i) {
        for (QWidget *w : groups.at(i))
            w->setVisible(i == index);
    }
}

void MainWindow::on_top_btn_click(int index)
{
    // Codes 10, 20, 30 and 40 pick page groups 0 to 3; the small codes start actions. A code
    // without a case, such as 1, does nothing.
    switch (index) {
    case 0:
        selectNetDialog->show();
        selectNetDialog->raise();
        break;
    case 2:
        // The notice goes out while the devices are still registered; they are expired after the
        // receivers have had it.
        emit sendBackDataSignal(QStringLiteral("closeDev"));
        expireAllDevices();
        break;
    case 3:
        startUpgradeTool();
        break;
    case 4:
        enterOfflineMode();
        break;
    case 10:
        showOnlyPage(0);
        break;
    case 20:
        showOnlyPage(1);
        break;
    case 30:
        showOnlyPage(2);
        // In offline mode the page shows the project, which refreshData is not meant to replace
        // with live records; slot_refreshUi makes the same distinction.
        if (g_workMode != 3)
            netStateForm->refreshData();
        break;
    case 40:
        showOnlyPage(3);
        break;
    default:
        break;
    }
}

void MainWindow::startUpgradeTool()
{
    // One process object serves all starts, so the output setting is made once.
    if (!g_upgradeProcess) {
        g_upgradeProcess = new QProcess(this);
        // Its output goes where ours goes instead of piling up unread.
        g_upgradeProcess->setProcessChannelMode(QProcess::ForwardedChannels);
    }
    // Ends a tool still running from an earlier click, so at most one runs at a time; QProcess
    // would refuse to start again while the first was running.
    if (g_upgradeProcess->isOpen())
        g_upgradeProcess->close();
    const QStringList arguments = g_isChinese ? QStringList() : QStringList{QStringLiteral("0")};
    // Started through the guard rather than directly: its record is what lets endStale in the
    // constructor find a tool left behind by an earlier run.
    m_upgradeGuard.start(g_upgradeProcess, ChildProcessGuard::programPath(QLatin1String(g_upgradeToolPath)),
                         arguments);
}

// ---- offline mode (with the offline project) ---------------------------------------------------

void MainWindow::enterOfflineMode()
{
    if (!showConfirmDialog(this, tr("是否进入离线模式？")))
        return;
    selectNetDialog->setOfflineAddress();
    // The adapter check would otherwise go on while the loopback address is in use;
    // exitOfflineMode starts it again.
    netCheckTimer->stop();
    delayMsec(500);
    // Switched before the project is loaded and the pages are filled: slot_refreshUi and
    // slot_refreshDevInfoUi test the mode and stop putting live data on the pages.
    g_workMode = 3;
    // Nothing saved, nothing to ask about: the empty project is the file's.
    if (AutosaveFile::nothingSaved(AutosaveFile::defaultPath()) ||
        showConfirmDialog(this, loadLastSavedQuestion())) {
        showLoading(-1, loadingText());
        delayMsec(50);
        // The old instance is removed first, so the saved project is loaded into a fresh one and
        // not on top of devices from before.
        OfflineData::destroyInstance();
        loadAutosave();
    } else {
        showLoading(-1, g_isChinese ? QStringLiteral("初始化中...") : QStringLiteral("Initializing..."));
        delayMsec(50);
        OfflineData::destroyInstance();
        // The saved project stays in the file until the new one has devices of its own.
        topMenu->projectStarted(false);
        resetPagesForNewProject();
    }
    // Both branches end on the routing page, with the overlay taken away only when the pages are
    // filled.
    topMenu->on_pbRoute_clicked();
    loadingForm->hideLoading();
}

QString MainWindow::loadLastSavedQuestion()
{
    return tr("是否加载上次保存？") + QLatin1Char('\n') +
           tr("取消：从空白工程开始，上次保存的工程保持不变；新工程添加设备后，上次的工程另存为带日期的副本。");
}

void MainWindow::loadAutosave()
{
    const AutosaveFile::ReadResult read = AutosaveFile::read(AutosaveFile::defaultPath());
    // Unavailable: a file may be there that could not be read; the saves keep it.
    topMenu->projectStarted(read.outcome != AutosaveFile::ReadResult::Unavailable);
    // Only Loaded puts devices into the project; the other outcomes leave it empty. All of them
    // reach the page reset at the end, so the pages match the project either way.
    switch (read.outcome) {
    case AutosaveFile::ReadResult::Loaded:
        OfflineData::instance()->loadDevArray(read.text);
        showCutDevices();
        break;
    case AutosaveFile::ReadResult::Created:
        break;
    case AutosaveFile::ReadResult::KeptAside:
        loadingForm->hideLoading();
        // The limit is shown in whole megabytes by integer division: a limit of 8388608 bytes
        // would read as 8.
        if (read.tooLarge)
            showInformation(this,
                            tr("上次保存的离线工程 %1 超过 %2 MB，未读取，已另存为 %3，离线工程从空白开始。")
                                .arg(QDir::toNativeSeparators(AutosaveFile::defaultPath()))
                                .arg(OfflineData::kMaxArchiveFileBytes / (1024 * 1024))
                                .arg(QDir::toNativeSeparators(read.asidePath)));
        else
            showInformation(this, tr("上次保存的离线工程无法读取，已另存为 %1，离线工程从空白开始。")
                                      .arg(QDir::toNativeSeparators(read.asidePath)));
        break;
    case AutosaveFile::ReadResult::Unavailable:
        // Nothing loaded; the pages still show the (empty) project so that offline mode can be left.
        qDebug().noquote() << "config.dt not loaded:" << read.error;
        break;
    }
    resetPagesForNewProject();
}

void MainWindow::exitOfflineMode()
{
    // The windows show records of the project, so they are closed before it is destroyed. The
    // pause is taken for every device, with or without an open window: a project of 20 devices
    // spends about 2 seconds here.
    for (const QString &devId : offlineDeviceIds()) {
        slot_devWinClosed(devId);
        delayMsec(100);
    }
    // The mode has to change before the autosave timer is updated and before the grid is rebuilt,
    // so that both see the program as online again.
    g_workMode = 0;
    // No tick while the project goes.
    topMenu->updateAutoSaveTimer();
    OfflineData::destroyInstance();
    routeForm->resetData();
    routeForm->rebuildGrid();
    netTitleForm->updateSortVisibility();
    if (selectNetDialog->autoSelectNet()) {
        on_selectIp_confirm();
    } else {
        // The receive thread stays on the loopback address until the user confirms an adapter.
        selectNetDialog->show();
        selectNetDialog->raise();
    }
    // Restarted last, after an adapter has been chosen or the dialog opened, so the periodic check
    // does not cut into that choice.
    netCheckTimer->start(5000);
    topMenu->updateAutoSaveTimer();
    topMenu->updateWorkMode();
    topMenu->on_pbRoute_clicked();
    loadingForm->hideLoading();
}

void MainWindow::onOfflineProjectLoaded()
{
    // The imported devices replaced the project: the file's last one is kept at the next save.
    topMenu->projectStarted(false);
    showLoading(-1, loadingText());
    for (const QString &devId : offlineDeviceIds())
        slot_devWinClosed(devId);
    // From here on the steps equal resetPagesForNewProject, except that the menu reloads the
    // project instead of clearing its form for adding devices.
    routeForm->resetData();
    routeForm->rebuildGrid();
    netTitleForm->resetSort();
    netTitleForm->updateSortVisibility();
    netStateForm->refreshOfflineData();
    clockForm->refreshOfflineData();
    topMenu->reloadOfflineProject();
    loadingForm->hideLoading();
    showToast(tr("导入成功"), true);
    showCutDevices();
}

void MainWindow::showCutDevices()
{
    // Empty notes mean that the load had nothing to report, and no message is shown.
    const QString notes = OfflineData::instance()->loadNotes();
    if (notes.isEmpty())
        return;
    // The overlay may still be up when this is called from loadAutosave; it is taken away so the
    // message is not shown over a loading screen.
    loadingForm->hideLoading();
    showInformation(this, notes);
}

void MainWindow::onTopMenuShowLoading(int seconds, QString text)
{
    showLoading(seconds, text);
    closeAllDevWins();
    delayMsec(20);
    // Tells the menu that the overlay is up and the device windows are closed; it comes last, so
    // the menu's work does not meet a window that is about to go.
    topMenu->isShowLoading();
}

// ---- loading overlay and toasts -----------------------------------------------------------------

void MainWindow::showLoading(int seconds, QString text)
{
    if (text.isEmpty())
        text = g_isChinese ? QStringLiteral("加载中...") : QStringLiteral("Loading...");
    loadingForm->placeProgressBar();
    loadingForm->setCountdown(seconds);
    loadingForm->setText(text);
    // Pages and labels may have been raised or shown since the last time, so the overlay is put on
    // top again at each use.
    loadingForm->raise();
    loadingForm->show();
    // Leaves time for the overlay to appear before the caller goes on to work that may keep the
    // GUI thread busy.
    delayMsec(100);
}

void MainWindow::hideLoading()
{
    loadingForm->hideLoading();
}

void MainWindow::upDateProgressBar(int value)
{
    loadingForm->setProgressValue(value);
}

void MainWindow::showToast(QString text, bool success)
{
    const QString color = success ? QStringLiteral("rgb(85,188,179)") : QStringLiteral("rgb(255,0,0)");
    snackbar->setButtonStyle(QStringLiteral("QPushButton{background-color:%1;color:white;border-radius:%2px;"
                                            "font-family:Microsoft YaHei;font:bold %3px;}")
                                 .arg(color, num(8 * newAdjScale), num(18 * newAdjScale)));
    snackbar->showMessage(text, 0);
}

// ---- device and stream windows ------------------------------------------------------------------

void MainWindow::slot_showDevWindow(QString devId)
{
    // Online the window sets its own title; offline it is the project's device name, which comes
    // with the offline project.
    QString title;
    if (g_workMode != 3) {
        // A record with an empty id means the registry does not know the device, perhaps because
        // it left since the click; no window is opened then.
        if (getDevDetail(devId, "MainWindow::slot_showDevWindow", __LINE__).devId.isEmpty())
            return;
    }
    // A device has one window at most. A second request brings the existing one forward, and
    // showNormal also restores it when it was minimised.
    if (openDevIds.contains(devId)) {
        if (DevWin *w = devWinMap.value(devId)) {
            w->activateWindow();
            w->showNormal();
            w->raise();
        }
        return;
    }
    // A window of its own without a parent; devWinMap is what keeps track of it, so each path that
    // takes it out of the map must also see to its deletion.
    auto *w = new DevWin(nullptr);
    openDevIds.append(devId);
    devWinMap.insert(devId, w);
    connect(w, &DevWin::sendDataSignal, this, &MainWindow::recvChangeData);
    // Every open device window receives every broadcast, replies for other devices included.
    connect(this, &MainWindow::sendBackDataSignal, w, &DevWin::recvBackData);
    connect(w, &DevWin::devWinClosed, this, &MainWindow::slot_devWinClosed);
    // Refreshes only the window of the device whose record changed.
    connect(this, &MainWindow::signal_updateData, w, [w](DevDetail_t record) {
        // The window is also the context object of this connection, so the lambda cannot run once
        // it has been deleted.
        if (record.devId == w->devId())
            w->updateData();
    });
    connect(w, &DevWin::signal_mcast, this, [this] {
        routeForm->rebuildGrid();
        clockForm->refreshOfflineData();
    });
    connect(w, &DevWin::signal_refreshTitle, routeForm, &CellRouteForm::refreshAll);
    // By signature: the offline record type is only declared here.
    connect(w, SIGNAL(signal_refreshDevName(Device_t *)), topMenu, SLOT(refreshDevName(Device_t *)));
    connect(w, &DevWin::signal_refreshCh, routeForm, [this] { routeForm->refreshAll(); });
    connect(w, &DevWin::signal_refreshOfflineUi, this, [this] {
        netStateForm->refreshOfflineData();
        clockForm->refreshOfflineData();
    });
    w->setWindowTitle(title);
    w->activateWindow();
    w->showNormal();
    w->raise();
    // Comes last, when the connections are made and the window is in devWinMap, so requests and
    // signals it sends while filling itself already find their receivers.
    w->setDevInfo(devId);
}

void MainWindow::slot_devWinClosed(QString devId)
{
    // take() removes the entry first, so a repeated call for the same device finds no window and
    // does no harm. That is why offline code can call this for all project devices without
    // checking which windows are open.
    if (DevWin *w = devWinMap.take(devId)) {
        // The window is still in its own close handling: deleted once control has left it.
        disconnect(w, nullptr, this, nullptr);
        // With both directions cut, broadcasts no longer reach the hidden window and it cannot
        // call back into this slot while it waits for deletion.
        disconnect(this, nullptr, w, nullptr);
        w->hide();
        // Under a question or chooser of its own, it waits until that has returned.
        if (!ModalScope::deferDelete(w))
            w->deleteLater();
    }
    openDevIds.removeOne(devId);
}

void MainWindow::closeDevWindowNow(const QString &devId)
{
    // Deleted at once, not later: the record it holds is about to go.
    if (DevWin *w = devWinMap.take(devId)) {
        disconnect(w, nullptr, this, nullptr);
        disconnect(this, nullptr, w, nullptr);
        // deferDelete returns true when it has taken over the deletion. Otherwise the window is
        // destroyed right here, so this must not be called from the window's own signals;
        // slot_devWinClosed is for those.
        if (!ModalScope::deferDelete(w))
            delete w;
    }
    openDevIds.removeOne(devId);
}

void MainWindow::closeAllDevWins()
{
    for (DevWin *w : qAsConst(devWinMap)) {
        // Cut off before the deletion, so a window cannot report its closing to slot_devWinClosed,
        // which would take entries out of the map this loop is walking. The map is emptied only
        // after the loop.
        disconnect(w, nullptr, this, nullptr);
        disconnect(this, nullptr, w, nullptr);
        if (!ModalScope::deferDelete(w))
            delete w;
    }
    devWinMap.clear();
    openDevIds.clear();
}

void MainWindow::showMcastWindow(const QString &key, bool offline, uint32_t dstIp)
{
    // An open stream window is just brought forward; its contents are not loaded again.
    if (openMcastKeys.contains(key)) {
        if (McastWin *w = mcastWinMap.value(key))
            w->raise();
        return;
    }
    // A window kept in the map without being marked open is used again, and its close signal is
    // then not connected a second time.
    McastWin *w = mcastWinMap.take(key);
    if (!w) {
        w = new McastWin(nullptr);
        connect(w, &McastWin::mcastWinClosed, this, &MainWindow::slot_mcastWinClosed);
    }
    openMcastKeys.append(key);
    mcastWinMap.insert(key, w);
    // Offline the stream is looked up by its text key and dstIp is not used; online it is looked
    // up by the number.
    if (offline)
        w->showOfflineStream(key);
    else
        w->showStream(dstIp);
    w->setFixedSize(int(400 * adjScale), int(447 * adjScale));
    w->setWindowTitle(QStringLiteral("Mcast"));
    w->activateWindow();
    w->showNormal();
    w->raise();
}

void MainWindow::slot_showMcastWindow(uint32_t dstIp)
{
    showMcastWindow(dotted(dstIp), false, dstIp);
}

void MainWindow::slot_showOfflineMcastWindow(QString dstIp)
{
    showMcastWindow(dstIp, true, 0);
}

void MainWindow::slot_mcastWinClosed(QString devId)
{
    qDebug() << "mcast close";
    // The signal comes from the window while it is closing, so it is hidden now and deleted once
    // control is back in the event loop.
    if (McastWin *w = mcastWinMap.take(devId)) {
        disconnect(w, nullptr, this, nullptr);
        w->hide();
        w->deleteLater();
    }
    openMcastKeys.removeOne(devId);
}

void MainWindow::slot_showHelpDocument()
{
    const QString file =
        QCoreApplication::applicationDirPath() +
        (g_isChinese ? QStringLiteral("/userguide_cn.pdf") : QStringLiteral("/userguide_en.pdf"));
    // Opened by the system's own viewer from the program's folder. The language is read at the
    // click, so after a switch the same button opens the other manual.
    QDesktopServices::openUrl(QUrl::fromLocalFile(file));
}

// ---- language -----------------------------------------------------------------------------------

bool MainWindow::event(QEvent *event)
{
    // Qt sends this event when a translator is installed or removed. The window can still receive
    // events after the destructor has freed ui, hence the test.
    if (event->type() == QEvent::LanguageChange && ui)
        ui->retranslateUi(this);
    return QMainWindow::event(event);
}

void MainWindow::on_language_changed(bool isCh)
{
    // The help button is not part of the designed form, so retranslateUi does not reach it and its
    // text is set by hand.
    helpBtn->setText(isCh ? QStringLiteral("帮助") : QStringLiteral("Help"));
}

void MainWindow::updateLanguage()
{
    g_isChinese = SettingsKeys::readChinese();
}

// ---- frame: dragging, maximising, closing -------------------------------------------------------

void MainWindow::toggleMaximized()
{
    // isMax is not changed here: resizeEvent sets it from the size that results. For the small
    // state, a 1920 x 1080 screen and a minimum of 1280 x 720 give the corner (320, 180).
    if (isMax) {
        const QRect screen = primaryFull();
        const QSize min = minimumSize();
        setGeometry((screen.width() - min.width()) / 2, (screen.height() - min.height()) / 2, min.width(),
                    min.height());
        adjustSize();
    } else {
        setGeometry(0, 0, maximumWidth(), maximumHeight());
    }
}

bool MainWindow::eventFilter(QObject *watched, QEvent *event)
{
    // Filtered widgets can still send events while the window is being taken down, when ui is
    // already null.
    if (!ui)
        return QMainWindow::eventFilter(watched, event);
    if (watched == ui->title_widget || watched == ui->menu_widget) {
        switch (event->type()) {
        case QEvent::MouseButtonPress: {
            auto *e = static_cast<QMouseEvent *>(event);
            if (e->button() == Qt::LeftButton) {
                g_dragPressed = true;
                // With the window at (100, 10) and a press at (500, 30) the offset is (400, 20);
                // moving the pointer to (600, 50) then puts the window at (200, 30).
                g_dragOffset = e->globalPos() - pos();
            }
            break;
        }
        case QEvent::MouseButtonRelease:
            g_dragPressed = false;
            break;
        case QEvent::MouseMove: {
            auto *e = static_cast<QMouseEvent *>(event);
            // The button state is tested as well as the flag, because a release that never reached
            // these widgets would leave the flag set and the window stuck to the pointer.
            if (g_dragPressed && (e->buttons() & Qt::LeftButton)) {
                move(e->globalPos() - g_dragOffset);
                // A move used for dragging goes no further; presses, releases and double clicks
                // are passed on after they were noted.
                return true;
            }
            break;
        }
        case QEvent::MouseButtonDblClick:
            toggleMaximized();
            break;
        default:
            break;
        }
    } else if (watched == ui->titleLabel && event->type() == QEvent::MouseButtonPress &&
               static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        // The configuration is read again at each click, before canShow is asked, so the answer
        // follows its present contents.
        titleInfoForm->loadAppConfig();
        if (titleInfoForm->canShow())
            titleInfoForm->show();
    }
    return QMainWindow::eventFilter(watched, event);
}

void MainWindow::on_max_min_bt_clicked()
{
    toggleMaximized();
}

void MainWindow::on_min_bt_clicked()
{
    showMinimized();
}

void MainWindow::placeTipsLabel()
{
    // Bottom right corner with a gap of 4 scaled pixels: in a window 1920 wide a label 300 wide
    // starts at x = 1616 at scale 1. It needs the label's final size, so call it after adjustSize.
    tipsLabel->move(int(width() - tipsLabel->width() - 4 * newAdjScale), height() - tipsLabel->height());
}

void MainWindow::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    // The state follows from the size alone, so it is right however the window got there: by
    // button, double click or dragging the frame.
    if (size() == maximumSize()) {
        isMax = true;
        ui->max_min_bt->setIcon(QIcon(QStringLiteral(":/pic/window.png")));
        // At full size the horizontal bar is switched off below; a scroll position left from the
        // smaller window would keep the page shifted with no way to move it back.
        ui->scrollArea->horizontalScrollBar()->setValue(0);
    } else {
        isMax = false;
        ui->max_min_bt->setIcon(QIcon(QStringLiteral(":/pic/max_window_white.png")));
    }
    ui->scrollArea->setHorizontalScrollBarPolicy(width() < availWidth ? Qt::ScrollBarAsNeeded
                                                                      : Qt::ScrollBarAlwaysOff);
    ui->scrollArea->setVerticalScrollBarPolicy(height() < availHeight ? Qt::ScrollBarAsNeeded
                                                                      : Qt::ScrollBarAlwaysOff);
    // A resize can arrive before initPages has made the label.
    if (tipsLabel)
        placeTipsLabel();
}

void MainWindow::on_close_bt_clicked()
{
    askQuit();
}

void MainWindow::askQuit()
{
    // A second close while the question is open asks nothing more.
    if (m_askingQuit)
        return;
    m_askingQuit = true;
    // Unsaved custom DSP edits in a device window: the question names them and decides the quit.
    QList<DevWin *> editing;
    for (DevWin *win : qAsConst(devWinMap))
        if (CustomEditsQuestion::pending(win))
            editing << win;
    // One question is asked, not two: when there are unsaved edits theirs takes the place of the
    // plain quit question.
    if (!editing.isEmpty()) {
        const bool yes = CustomEditsQuestion::askDiscard(this, CustomEditsQuestion::Closing::Program);
        // Released as soon as the question has returned, on both answers, so that after a no the
        // next attempt to close asks again.
        m_askingQuit = false;
        if (!yes)
            return;
        for (DevWin *win : qAsConst(editing))
            win->agreeToClose();
    } else {
        RebootDialog dialog(nullptr);
        dialog.setText(g_isChinese ? QStringLiteral("确定退出软件？") : QStringLiteral("Quit software?"));
        dialog.exec();
        m_askingQuit = false;
        if (!dialog.isAccepted())
            return;
    }
    // Offline work since the last autosave would be lost: saved first (signal_quitSaved closes).
    if (g_workMode == 3) {
        topMenu->saveForQuit();
        return;
    }
    // close() comes back through closeEvent, which lets the window go only when this flag is set.
    m_quitConfirmed = true;
    close();
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    // Every way to close the window (its close button, the window manager's close, Alt+F4, the
    // task bar) asks first; the question runs after the close has returned, not inside it.
    if (!m_quitConfirmed) {
        event->ignore();
        QTimer::singleShot(0, this, &MainWindow::askQuit);
        return;
    }
    // Device and stream windows are top-level windows of their own, so closing this one would not
    // end the program while one of them is open; quit() does.
    QCoreApplication::quit();
    QMainWindow::closeEvent(event);
}

// ---- hidden keys --------------------------------------------------------------------------------

void MainWindow::keyPressEvent(QKeyEvent *event)
{
    const Qt::KeyboardModifiers mods = event->modifiers();
    // The modifiers are tested one by one, so further keys such as Shift held at the same time do
    // not prevent a match.
    if (event->key() == Qt::Key_0 && (mods & Qt::ControlModifier)) {
        toggleLogView();
        return;
    }
    if (event->key() == Qt::Key_1 && (mods & Qt::ControlModifier) && (mods & Qt::AltModifier)) {
        askFactoryTestCode();
        return;
    }
    QMainWindow::keyPressEvent(event);
}

void MainWindow::toggleLogView()
{
    if (logViewShown) {
        // The shared flag is lowered before the view is deleted and, on the way up, raised only
        // after it is shown, so it is not set while there is no view.
        g_logViewShown = false;
        delete logView;
        logView = nullptr;
        logViewLog = nullptr;
        logViewShown = false;
        return;
    }
    logView = new QPlainTextEdit(this);
    logView->setGeometry(int(1000 * adjScale), int(40 * adjScale), int(240 * adjScale), int(500 * adjScale));
    QFont font(QStringLiteral("Arail"));
    font.setPixelSize(qMax(1, int(9 * adjFontScale)));
    logView->setFont(font);
    logView->setStyleSheet(QStringLiteral("background-color: rgba(20, 20, 20, 80);"));
    logViewLog = new CappedLogView(logView);
    logView->raise();
    logView->show();
    logViewShown = true;
    g_logViewShown = true;
}

void MainWindow::askFactoryTestCode()
{
    QInputDialog dialog(nullptr);
    dialog.setOkButtonText(tr("确定"));
    dialog.setCancelButtonText(tr("取消"));
    dialog.setWindowTitle(tr("密码"));
    dialog.setLabelText(tr("输入密码:"));
    dialog.setTextEchoMode(QLineEdit::Password);
    if (dialog.exec() != QDialog::Accepted)
        return;
    const QString entered = dialog.textValue();
    // The code for full use is tested first, so it wins if both codes are the same. An entry that
    // matches neither closes the prompt without a message.
    const AccessCodes codes;
    if (codes.accepts(SettingsKeys::AccessFactoryTestFull, entered))
        openFactoryTest(false);
    else if (codes.accepts(SettingsKeys::AccessFactoryTestRestricted, entered))
        openFactoryTest(true);
}

void MainWindow::openFactoryTest(bool restricted)
{
    // Made at the first use and kept until the window is destroyed, so its signals are connected
    // once and a request is not sent twice.
    if (!testDialog) {
        testDialog = new TestSignalDialog(nullptr);
        connect(testDialog, &TestSignalDialog::sendChangedata, this, &MainWindow::recvChangeData);
        connect(this, &MainWindow::sendBackDataSignal, testDialog, &TestSignalDialog::handleMessage);
    }
    testDialog->show();
    // Set at every opening, since the same dialog serves both codes: a restricted use after a full
    // one has to hide the choice again.
    testDialog->setModifyTypeHidden(restricted);
}

// ---- device events ------------------------------------------------------------------------------

void MainWindow::recvChangeData(QString str)
{
    // The window or page that asked: a change of it that cannot leave is told there.
    RequestDispatcher::dispatch(str, sender());
}

void MainWindow::slot_recv_addDev(QString devId)
{
    // False means there is nothing new to show. Otherwise the pages are not refreshed on the spot;
    // the grid is asked for a rebuild and the flag records that a refresh is due, which keeps a
    // burst of arrivals cheap.
    if (!DeviceEventHandler::addDevice(devId))
        return;
    routeForm->requestRebuild();
    g_refreshUiPending = true;
    refreshUnitAddresses();
}

void MainWindow::slot_recv_updateDev(QString devId)
{
    if (!DeviceEventHandler::updateDevice(devId))
        return;
    routeForm->requestRebuild();
    g_refreshUiPending = true;
    // Its record follows what it announces: its open window shows that too.
    if (DevWin *w = devWinMap.value(devId))
        w->followAnnouncedRecord();
}

void MainWindow::slot_deviceMoved(QString devId, uint32_t oldIp, uint32_t newIp)
{
    Q_UNUSED(oldIp)
    Q_UNUSED(newIp)
    routeForm->requestRebuild();
    // Neither address is needed: the grid and the window look the device up by its id, which stays
    // the same through a move.
    g_refreshUiPending = true;
    if (DevWin *w = devWinMap.value(devId)) {
        w->deviceMoved();
        // Fields the program filled with the old address follow it.
        emit signal_updateData(getDevDetail(devId, "MainWindow::slot_deviceMoved", __LINE__));
    }
}

void MainWindow::slot_recv_delDev(QString devId)
{
    if (DeviceEventHandler::removeDevice(devId)) {
        routeForm->requestRebuild();
        g_refreshUiPending = true;
        // Its window stays open, but what it asked of the device waits no more.
        if (DevWin *w = devWinMap.value(devId))
            w->deviceGone();
    }
    // Runs whatever removeDevice answered, unlike after an addition, where it depends on the
    // device having been accepted.
    refreshUnitAddresses();
}

void MainWindow::slot_recv_addMcast(QString ipAddr)
{
    if (!DeviceEventHandler::addStream(ipAddr))
        return;
    routeForm->requestRebuild();
    g_refreshUiPending = true;
}

void MainWindow::slot_recv_delMcast(uint32_t dstIp)
{
    if (!DeviceEventHandler::removeStream(dstIp))
        return;
    routeForm->requestRebuild();
    g_refreshUiPending = true;
}

void MainWindow::slot_recv_message(QString msg)
{
    // Goes to the clock and network pages, the open device windows and the test dialog if it was
    // made; they decide by the text whether it concerns them.
    emit sendBackDataSignal(msg);
}

void MainWindow::slot_refreshUi()
{
    // Offline the pages show the project, and live records must not overwrite it.
    if (g_workMode == 3)
        return;
    // On the grid's own timer: with hundreds of devices the rebuild and the pages' refresh would
    // otherwise hold the thread as one long event.
    routeForm->requestRebuild();
    netTitleForm->resetSort();
    netStateForm->refreshData();
    clockForm->refreshData();
}

void MainWindow::slot_refreshDevInfoUi()
{
    // Copied once, so the comparison, the label and the remembered value agree even if the address
    // changes meanwhile.
    const uint32_t bound = g_boundIp;
    if (bound != m_shownBoundIp) {
        ui->label_2->setText(baseVersionText() + QLatin1String("\n\nIP: ") + dotted(bound));
        m_shownBoundIp = bound;
    }
    // The clock page is refreshed only while it is on screen and live data is shown.
    if (clockForm->isVisible() && g_workMode != 3)
        clockForm->refreshData();
}

void MainWindow::slot_refresh_route()
{
    // The cells are drawn before the notice goes out, so receivers of "refreshRoute" find the grid
    // already up to date.
    routeForm->drawCells();
    emit sendBackDataSignal(QStringLiteral("refreshRoute"));
}

void MainWindow::slot_refreshDevAndChName(QString msg)
{
    Q_UNUSED(msg)
    routeForm->refreshAll();
    for (DevWin *w : qAsConst(devWinMap))
        w->followRecordName();
}

void MainWindow::slot_update_chName(int rxTx)
{
    Q_UNUSED(rxTx)
    g_refreshUiPending = true;
    for (DevWin *w : qAsConst(devWinMap))
        w->followRecordName();
}

void MainWindow::slot_blinkingDev(QString devId)
{
    {
        // The lock covers just the insertion and is released before the grid is called, so the
        // grid may use the map itself.
        QMutexLocker locker(&g_blinkMapMutex);
        g_blinkMap.insert(devId, 400);
    }
    routeForm->blinkDevice(devId);
}

void MainWindow::slot_unBlinkingDev(QString devId)
{
    routeForm->unblinkDevice(devId);
}

void MainWindow::slot_sendUdp(QString msg, QString devId)
{
    const s_dev_detail d = getDevDetail(devId, "MainWindow::slot_sendUdp", __LINE__);
    // The record is a copy, and an empty id means the device is unknown. Every path on which the
    // change does not leave ends in slot_changeNotSent, so the grid is not left waiting for it.
    if (d.devId.isEmpty()) {
        routeForm->slot_changeNotSent(devId);
        return;
    }
    // Addressed as the route leaves: the registry follows a move a moment later.
    const DeviceTarget target{devId, DeviceBoard::Own};
    if (!DeviceSend::reachable(target)) {
        qCWarning(lcMainWindow).noquote() << devId << "has no address now: route change not sent";
        routeForm->slot_changeNotSent(devId);
        slot_showTips(d.name + QStringLiteral(": ") + notConnectedMessage());
        return;
    }
    // The port comes from the registry record, while the address is worked out from the target at
    // sending time. A false result is reported to the grid alone, without the message shown above.
    if (!DeviceSend::send(target, static_cast<quint16>(d.port), msg.toUtf8(), routeForm))
        routeForm->slot_changeNotSent(devId);
}

void MainWindow::slot_showTips(QString tips)
{
    showReplyInformation(this, tips);
}

void MainWindow::slot_deviceTips(QString devId, int type, bool isShow, QString msg)
{
    // Both pages list devices, so a warning is set or cleared on both, whichever is visible.
    netStateForm->showDeviceTips(devId, type, isShow, msg);
    clockForm->showDeviceTips(devId, type, isShow, msg);
}

void MainWindow::slot_gobalTips(int errorType, QString msg, bool isShow)
{
    // One label serves both kinds of warning, so hiding comes first and works for any type.
    if (!isShow) {
        tipsLabel->hide();
        return;
    }
    // 0 is drawn in yellow and 1 in red. Any other type leaves the label as it was, text included.
    if (errorType == 0)
        tipsLabel->setStyleSheet(QStringLiteral("border:1px solid yellow;color:yellow;"));
    else if (errorType == 1)
        tipsLabel->setStyleSheet(QStringLiteral("border:1px solid red;color:red;"));
    else
        return;
    tipsLabel->setText(msg);
    // The label is fitted to its new text before it is placed, because its position is worked out
    // from its width and height.
    tipsLabel->adjustSize();
    placeTipsLabel();
    tipsLabel->show();
    tipsLabel->raise();
}

void MainWindow::refreshUnitAddresses()
{
    // The pass walks every device: a burst of hundreds of new devices pays for it once.
    if (!unitAddressTimer) {
        // With an interval of 0 the timer fires once control is back in the event loop. If 300
        // devices are added before that, the first call starts it, the other 299 find it active,
        // and the pass runs once.
        unitAddressTimer = new QTimer(this);
        unitAddressTimer->setSingleShot(true);
        unitAddressTimer->setInterval(0);
        connect(unitAddressTimer, &QTimer::timeout, this, [] { DeviceEventHandler::refreshUnitAddresses(); });
    }
    if (!unitAddressTimer->isActive())
        unitAddressTimer->start();
}
