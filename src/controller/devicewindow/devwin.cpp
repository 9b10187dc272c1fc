/*
 * Hosts one DeviceWindow in a frameless, scrollable top-level dialog and ties it to a single
 * device id. Requests from the inner window leave through sendDataSignal; replies enter at
 * recvBackData, are filtered by id and go on inwards. Outside offline mode (g_workMode 3) a timer
 * asks for the version every five seconds, and the age of the last such reply decides whether the
 * device counts as silent, which changes the title and tells the settings page. The title combines
 * the device name, that state and an address note. setDevInfo supplies the id that the filters,
 * the timer and the close signals work with.
 */
#include "devwin.h"

#include "app/appglobals.h"
#include "core/appmode.h"
#include "core/deviceaccount.h"
#include "core/devicesend.h"
#include "core/deviceregistry.h"
#include "devicewindow/addresschoicebar.h"
#include "devicewindow/core/devsettingsrequests.h"
#include "devicewindow/devicewindow.h"
#include "devicewindow/devicewindowresources.h"
#include "dsp/diagram/customeditsquestion.h"
#include "offline/offlinedata.h"
#include "pvo_lib/DevManager.h"
#include "shell/dialogkeys.h"
#include "shell/framelesswidget.h"
#include "shell/loadingform.h"
#include "shell/modalscope.h"
#include "shell/restyle.h"
#include "shell/shellresources.h"
#include "shell/widgethelpers.h"

#include <QApplication>
#include <QBoxLayout>
#include <QCloseEvent>
#include <QIcon>
#include <QJsonDocument>
#include <QJsonObject>
#include <QKeyEvent>
#include <QLabel>
#include <QLoggingCategory>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>

namespace {

Q_LOGGING_CATEGORY(lcDevWinStatus, "tl.devwin")

// Dragging by the title: one state for all device windows.
QPoint g_dragOffset;
bool g_dragging = false;

// The limit is checked at the five-second ticks, so silence shows up somewhat later than 10 s.
// With ticks at 5, 10 and 15 s and the last reply at 1 s, the tick at 10 s sees 9 s and stays
// online; the one at 15 s sees 14 s and reports silence.
constexpr int kSilentAfterMs = 10000;

// The screen without taskbar and similar areas; the window's size limits come from it. The fixed
// rectangle stands in when there is no primary screen.
QRect availableGeometry()
{
    QScreen *screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect(0, 0, 1920, 1080);
}

// The whole screen including the taskbar area, used to centre the window when it is made smaller.
QRect fullGeometry()
{
    QScreen *screen = QGuiApplication::primaryScreen();
    return screen ? screen->geometry() : QRect(0, 0, 1920, 1080);
}

} // namespace

// buildForm comes first because it creates the widgets at unscaled sizes; the rest of the
// constructor overwrites those sizes with scaled ones, then adds the device window and the loading
// overlay and connects them.
DevWin::DevWin(QWidget *parent)
    : QDialog(parent)
{
    initShellResources();
    initDeviceWindowResources();
    buildForm();
    const double s = newAdjScale;
    const double fs = newAdjFontScale;
    setWindowFlag(Qt::FramelessWindowHint);
    setWindowIcon(QIcon(QCoreApplication::applicationDirPath() + QStringLiteral("/icon.ico")));

    m_titleWidget->setFixedHeight(int(55 * s));

    const QRect avail = availableGeometry();
    const QSize maximum = avail.size();
    const QSize minimum(int(800 * s), avail.height() / 2);
    // The limits are set before the resize, which Qt clamps to them. The window thus starts at its
    // maximum size, the state resizeEvent recognises as maximised.
    setMaximumSize(maximum);
    setMinimumSize(minimum);
    resize(maximum);
    setSizeRange(m_central, minimum, maximum);

    m_central->layout()->setContentsMargins(int(s), int(s), int(4 * s), int(4 * s));
    // What remains at full size: 5 px of width go to the margins (1 + 4), and 60 px of height to
    // the title bar (55) and margins (1 + 4). For an available 1920 x 1040 at scale 1 this gives
    // 1915 x 980. The size is fixed, so a smaller window scrolls instead of squeezing the pages.
    m_contents->setFixedSize(int(avail.width() - 5 * s), int(avail.height() - 60 * s));

    // Thin dark bars without arrows, set on the two bars themselves: the area's own sheet would
    // also restyle every scroll bar of the pages inside, and did not reach these two.
    m_scrollArea->setStyleSheet(QStringLiteral("QScrollArea{border:none;}"));
    // %1 is the bar thickness, %2 the handle radius and %3 the shortest handle. The thickness is
    // kept at 1 px or more, so a very small scale cannot make the bars vanish.
    const QString bars =
        QStringLiteral(
            "QScrollBar:vertical{width:%1px;background:#50484848;margin:0px;border:none;}"
            "QScrollBar:horizontal{height:%1px;background:#50484848;margin:0px;border:none;}"
            "QScrollBar::handle:vertical{background:#FF484848;border-radius:%2px;min-height:%3px;}"
            "QScrollBar::handle:horizontal{background:#FF484848;border-radius:%2px;min-width:%3px;}"
            "QScrollBar::handle:hover{background:#FF606060;}"
            "QScrollBar::add-line,QScrollBar::sub-line{width:0px;height:0px;border:none;}"
            "QScrollBar::add-page,QScrollBar::sub-page{background:transparent;}")
            .arg(qMax(1, int(8 * s)))
            .arg(int(4 * s))
            .arg(int(60 * s));
    m_scrollArea->verticalScrollBar()->setStyleSheet(bars);
    m_scrollArea->horizontalScrollBar()->setStyleSheet(bars);
    // The corner between the two bars in the window's colour, not the light default.
    m_scrollArea->setCornerWidget(new QWidget);
    m_scrollArea->cornerWidget()->setStyleSheet(QStringLiteral("background:rgba(24, 25, 27, 1);"));
    // Made inside its container: moved there from the window, its whole tree would be polished
    // again under the new parent's style.
    m_deviceWindow = new DeviceWindow(m_contents);
    m_contents->layout()->addWidget(m_deviceWindow);

    m_closeButton->setIcon(QIcon(QStringLiteral(":/pic/close_window.png")));
    m_minButton->setIcon(QIcon(QStringLiteral(":/pic/min.png")));
    m_maxButton->setIcon(QIcon(QStringLiteral(":/pic/white_window.png")));
    for (QPushButton *b : {m_closeButton, m_minButton, m_maxButton})
        b->setIconSize(QSize(int(20 * s), int(20 * s)));
    // A label has no dragging of its own; eventFilter moves the window from the mouse events seen
    // here.
    m_titleName->installEventFilter(this);
    QFont titleFont(QStringLiteral("微软雅黑"));
    // Qt rejects point sizes of zero or less, so a tiny font scale is held at 1.
    titleFont.setPointSize(qMax(1, int(16 * fs)));
    m_titleName->setFont(titleFont);
    m_logo->setFixedSize(int(250 * s), int(45 * s));
    for (QPushButton *b : {m_minButton, m_maxButton, m_closeButton})
        b->setFixedSize(int(58 * s), int(45 * s));
    m_scrollArea->horizontalScrollBar()->setCursor(Qt::PointingHandCursor);
    m_scrollArea->verticalScrollBar()->setCursor(Qt::PointingHandCursor);

    // Created as a child of the window, outside any layout, so that it can cover the whole window;
    // resizeEvent keeps its size in step.
    m_loadingForm = new LoadingForm(this);
    m_loadingForm->setGeometry(rect());
    m_loadingForm->initLoading(5,
                               g_isChinese ? QStringLiteral("设备超时未响应")
                                           : QStringLiteral("Device timed out and did not respond"),
                               false);
    // Hidden until asked for, and its countdown with it: a hidden overlay reports no time-out.
    m_loadingForm->hideLoading();
    // Gives the first three items equal shares of the space. Another kind of layout, or one with
    // fewer items, is tolerated.
    if (auto *box = qobject_cast<QBoxLayout *>(m_loadingForm->layout())) {
        for (int i = 0; i < 3 && i < box->count(); ++i)
            box->setStretch(i, 3);
    }

    // The first two connections form the round trip: a change leaves the inner window through
    // sendDataSlots, and replies accepted by recvBackData come back over sendBackDataSignal.
    connect(m_deviceWindow, &DeviceWindow::sendChangeData, this, &DevWin::sendDataSlots);
    connect(this, &DevWin::sendBackDataSignal, m_deviceWindow, &DeviceWindow::recvBackData);
    connect(m_deviceWindow, &DeviceWindow::closeSignal, this, &DevWin::recvCloseSignal);
    connect(m_deviceWindow, &DeviceWindow::refreshTitleSignal, this, &DevWin::refreshTitleSlot);
    connect(this, &DevWin::signal_lock, m_deviceWindow, &DeviceWindow::slot_lock);
    connect(this, &DevWin::signal_customControl, m_deviceWindow, &DeviceWindow::slot_customControl);
    connect(m_deviceWindow, &DeviceWindow::signal_refreshDevName, this, &DevWin::signal_refreshDevName);
    connect(m_deviceWindow, &DeviceWindow::refreshChSignal, this, &DevWin::signal_refreshCh);
    connect(m_deviceWindow, &DeviceWindow::signal_mcast, this, &DevWin::signal_mcast);
    connect(m_deviceWindow, &DeviceWindow::signal_refreshOfflineUi, this, &DevWin::signal_refreshOfflineUi);
    connect(m_deviceWindow, &DeviceWindow::signal_showLoading, this, [this](int seconds, QString text) {
        // An empty text selects the default wording in the current language.
        if (text.isEmpty())
            text = g_isChinese ? QStringLiteral("加载中...") : QStringLiteral("Loading...");
        m_loadingForm->setCountdown(seconds);
        m_loadingForm->setText(text);
        // Raised so that it lies above sibling widgets created or raised since the last time.
        m_loadingForm->raise();
        m_loadingForm->show();
    });
    connect(m_deviceWindow, &DeviceWindow::signal_hideLoading, m_loadingForm, &LoadingForm::hideLoading);
    connect(m_loadingForm, &LoadingForm::signal_showDialog, m_deviceWindow, &DeviceWindow::showResultToast);
    // The inner frame works out the new rectangle while its edge is dragged, but the window is
    // what has to change.
    connect(m_central, &FramelessWidget::resizeWindow, this, [this](QRect r) { setGeometry(r); });


    // Offline there is no device to ask, so no status timer is created; the destructor tests the
    // pointer for this case. Anything needed in offline mode as well has to be set up above this
    // line.
    if (g_workMode == 3)
        return;
    // Has no parent, so the destructor has to delete it.
    m_statusTimer = new QTimer;
    m_statusTimer->setInterval(5000);
    connect(m_statusTimer, &QTimer::timeout, this, &DevWin::statusTick);
    m_statusTimer->start();
}

DevWin::~DevWin()
{
    // Deleted here rather than by the QWidget base, so that it goes while this object is still a
    // complete DevWin with its other members in place. The pointer is cleared because several
    // methods test it before use.
    delete m_deviceWindow;
    m_deviceWindow = nullptr;
    if (m_statusTimer) {
        m_statusTimer->stop();
        delete m_statusTimer;
    }
    delete m_loadingForm;
}

// Builds the frame alone: title bar, address choice bar and scroll area. The device window is
// added later by the constructor, into m_contents.
void DevWin::buildForm()
{
    setObjectName(QStringLiteral("DevWin"));
    resize(1924, 1000);
    setMouseTracking(true);
    // Scoped to the window itself, so its children keep their own borders.
    setStyleSheet(QStringLiteral("#DevWin{border:1px solid #333333;background-color:rgba(24, 25, 27, 1);}"));
    auto *outer = new QVBoxLayout(this);
    outer->setObjectName(QStringLiteral("verticalLayout_2"));
    outer->setSpacing(0);
    outer->setContentsMargins(0, 0, 0, 0);

    m_central = new FramelessWidget(this);
    m_central->setObjectName(QStringLiteral("centralwidget"));
    outer->addWidget(m_central);
    auto *layout = new QVBoxLayout(m_central);
    layout->setObjectName(QStringLiteral("verticalLayout"));
    layout->setSpacing(0);
    layout->setContentsMargins(1, 1, 4, 4);

    m_titleWidget = new QWidget(m_central);
    m_titleWidget->setObjectName(QStringLiteral("title_widget"));
    m_titleWidget->setStyleSheet(
        QStringLiteral("QWidget{background-color:rgba(33, 34, 39, 1);border:none;}"));
    m_titleWidget->setFocusPolicy(Qt::NoFocus);
    auto *titleLayout = new QHBoxLayout(m_titleWidget);
    titleLayout->setObjectName(QStringLiteral("horizontalLayout_4"));
    titleLayout->setSpacing(0);
    titleLayout->setContentsMargins(0, 0, 0, 0);
    m_logo = new QLabel(m_titleWidget);
    m_logo->setObjectName(QStringLiteral("label"));
    m_logo->setFixedSize(250, 45);
    titleLayout->addWidget(m_logo);
    m_titleName = new QLabel(m_titleWidget);
    m_titleName->setObjectName(QStringLiteral("title_name_le"));
    m_titleName->setFont(QFont(QStringLiteral("黑体"), 16));
    m_titleName->setStyleSheet(m_titleStyleNormal);
    m_titleName->setAlignment(Qt::AlignCenter);
    // The stretch factor gives the title the width left over by the logo and the buttons.
    titleLayout->addWidget(m_titleName, 1);
    // Has neither text nor icon and a transparent background; a click on it opens the size details
    // of on_pushButton_clicked.
    m_infoButton = new QPushButton(m_titleWidget);
    m_infoButton->setObjectName(QStringLiteral("pushButton"));
    m_infoButton->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_infoButton->setMinimumHeight(45);
    m_infoButton->setStyleSheet(QStringLiteral("background-color:transparent;"));
    // Invisible: the keyboard does not stop there.
    m_infoButton->setFocusPolicy(Qt::NoFocus);
    titleLayout->addWidget(m_infoButton);
    // Buttons are appended from left to right in call order. The fixed size is the unscaled one
    // and is replaced in the constructor.
    const auto titleButton = [this, titleLayout](const char *name) {
        auto *b = new QPushButton(m_titleWidget);
        b->setObjectName(QLatin1String(name));
        b->setFixedSize(58, 45);
        b->setCursor(Qt::PointingHandCursor);
        b->setFocusPolicy(Qt::NoFocus);
        titleLayout->addWidget(b);
        return b;
    };
    m_minButton = titleButton("min_bt");
    m_maxButton = titleButton("max_min_bt");
    m_closeButton = titleButton("close_bt");
    layout->addWidget(m_titleWidget);
    // Sits between the title bar and the scroll area; readAddressNote refreshes it together with
    // the note in the title.
    m_addressChoice = new AddressChoiceBar(m_central);
    layout->addWidget(m_addressChoice);

    m_scrollArea = new QScrollArea(m_central);
    m_scrollArea->setObjectName(QStringLiteral("scrollArea"));
    m_scrollArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_scrollArea->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // The contents keep their own fixed size, so the bars appear when the window is smaller.
    m_scrollArea->setWidgetResizable(false);
    m_contents = new QWidget;
    m_contents->setObjectName(QStringLiteral("scrollAreaWidgetContents"));
    auto *contentsLayout = new QVBoxLayout(m_contents);
    contentsLayout->setContentsMargins(0, 0, 0, 0);
    contentsLayout->setSpacing(0);
    // The scroll area takes ownership of the contents. The layout is installed before this call,
    // as QScrollArea requires for the widget to become visible.
    m_scrollArea->setWidget(m_contents);
    layout->addWidget(m_scrollArea);

    // Connected by hand although the slot names follow the on_<object>_<signal> pattern. Adding
    // connectSlotsByName() would make each click arrive twice.
    connect(m_minButton, &QPushButton::clicked, this, &DevWin::on_min_bt_clicked);
    connect(m_maxButton, &QPushButton::clicked, this, &DevWin::on_max_min_bt_clicked);
    connect(m_closeButton, &QPushButton::clicked, this, &DevWin::on_close_bt_clicked);
    connect(m_infoButton, &QPushButton::clicked, this, &DevWin::on_pushButton_clicked);
    // Its own frame: moved, resized, minimised and closed with a panel open too.
    DialogKeys::keepUsableBehindPanels(
        {m_central, m_titleWidget, m_titleName, m_minButton, m_maxButton, m_closeButton});
}

QString DevWin::offlineSuffix() const
{
    return tr(" 离线模式");
}

// Both the text and the style are written only when they differ, which avoids needless relayout
// and restyling.
void DevWin::setTitle(const QString &text, bool offlineStyle)
{
    // Replies refresh the title all the time, mostly with what it shows already.
    if (m_titleName->text() != text)
        m_titleName->setText(text);
    setStyleSheetIfChanged(m_titleName, offlineStyle ? m_titleStyleOffline : m_titleStyleNormal);
}

// The title by mode and state: the offline suffix in offline mode, the silent mark once the status
// tick found the device silent.
static QString stateTitle(const QString &word, const QString &name)
{
    // English puts a blank before the bracket; Chinese does not.
    return word + (g_isChinese ? QString() : QStringLiteral(" ")) + QLatin1Char('(') + name +
           QLatin1Char(')');
}

// Binds the window to a device and shows its settings. Online, the name and port come from the
// device record; if there is none, the method returns with the id stored but the titles and the
// inner window untouched. Offline, the name comes from the offline device list.
void DevWin::setDevInfo(QString devId)
{
    m_devId = devId;
    const bool offline = g_workMode == 3;
    if (!offline) {
        const s_dev_detail d = getDevDetail(devId, "DevWin::setDevInfo", __LINE__);
        if (d.devId.isEmpty())
            return;
        m_devName = d.name;
        m_devPort = static_cast<uint16_t>(d.port);
        // The device gets the same 10 s to answer as after a reply.
        m_lastSeen.start();
    } else {
        // The list is locked while the pointer into it is in use; the name is copied out before
        // the lock ends.
        QMutexLocker locker(&g_devListMutex);
        if (const Device_t *dev = getOfflineDevice(devId))
            m_devName = dev->devName;
    }
    // The window title carries the bare name; the label in the title bar also gets the word,
    // brackets and suffix, as in "设备(Name)".
    setWindowTitle(m_devName);
    QString suffix = offline ? offlineSuffix() : QString();
    // In question or in dispute already: the title says so from the start.
    if (!offline) {
        readAddressNote();
        if (!m_addressNote.isEmpty())
            suffix = QStringLiteral("  ") + m_addressNote;
    }
    setTitle(stateTitle(tr("设备"), m_devName) + suffix, offline);
    m_deviceWindow->show();
    m_deviceWindow->copyData(devId);
}

void DevWin::sendDataSlots(QString str)
{
    emit sendDataSignal(str);
}

// Entry point for replies. The plain word "closeDev" is a command, not JSON, so it is tested
// before parsing.
void DevWin::recvBackData(QString str)
{
    if (str == QLatin1String("closeDev")) {
        m_deviceWindow->closeDspDialog();
        // close() called from code is not a spontaneous event, so closeEvent does not ask about
        // unsaved edits on this path.
        close();
        return;
    }
    const QJsonObject reply = QJsonDocument::fromJson(str.toUtf8()).object();
    const QString id = reply.value(QLatin1String("devId")).toString();
    // Replies for another device stop here. One without a devId is passed on, and so is text that
    // does not parse, because it yields an empty object.
    if (!id.isEmpty() && id != m_devId)
        return;
    // Only version replies restart the clock, so other traffic from the device does not postpone
    // the silent verdict.
    if (reply.value(QLatin1String("ops")).toString() == QLatin1String("getVersion"))
        m_lastSeen.start();
    emit sendBackDataSignal(str);
}

// The id is compared because the notice may concern another device; a match is handed to the inner
// window with the name of the operation.
void DevWin::slot_changeNotAnswered(QString devId, QString ops)
{
    if (devId == m_devId && m_deviceWindow)
        m_deviceWindow->changeNotAnswered(ops);
}

void DevWin::slot_changeNotSent(QString devId, QString ops)
{
    if (devId == m_devId && m_deviceWindow)
        m_deviceWindow->changeNotSent(ops);
}

// Runs every five seconds: asks for the version, then judges the device by the age of its last
// reply. The reply to this request arrives later through recvBackData, so it counts at a following
// tick.
void DevWin::statusTick()
{
    const QString request = DevSettingsRequests::getVersion(m_devId);
    emit sendDataSignal(request);
    if (m_deviceWindow && g_workMode != 3)
        m_deviceWindow->followAnnounced();
    // Addressed as it leaves; while the device is gone nothing goes (the title says it is silent).
    const DeviceTarget target{m_devId, DeviceBoard::Own};
    const bool reachable = DeviceSend::reachable(target);
    // Logs once per disappearance: while the device stays unreachable m_goneLogged remains true,
    // and a tick that finds it reachable clears the flag for the next time.
    if (!reachable && !m_goneLogged && g_workMode != 3)
        qCInfo(lcDevWinStatus) << "DevWin:" << m_devId << "is not on the network; status reads wait for it";
    m_goneLogged = !reachable;
    // A port of 0 means none is known yet, so nothing is sent directly.
    if (reachable && m_devPort != 0)
        DeviceSend::send(target, m_devPort, request.toUtf8());

    // A monotonic clock: the verdict does not flip at midnight.
    const int online = m_lastSeen.isValid() && m_lastSeen.elapsed() <= kSilentAfterMs ? 1 : 0;
    // Just changes of state go further, so the title and the settings page are not touched at
    // every tick. A clock that was never started counts as silent, and an age of exactly 10000 ms
    // still counts as online.
    if (online == m_isOnline)
        return;
    m_isOnline = online;
    // What the title tells the user, the settings page acts on: no change while it is silent.
    m_deviceWindow->setDeviceSilent(online == 0);
    const QString base = stateTitle(tr("设备"), m_devName);
    setTitle(base + stateSuffix(), false);
}

void DevWin::deviceGone()
{
    if (!m_deviceWindow)
        return;
    m_deviceWindow->deviceGone();
    // The DSP link lets go of the old address, which another device may take.
    m_deviceWindow->followDevice();
}

// Takes the new port from the device record before telling the inner window, so the next tick
// sends to it. If the record is gone, the old port stays and the inner window is not told.
void DevWin::deviceMoved()
{
    const s_dev_detail d = getDevDetail(m_devId, "DevWin::deviceMoved", __LINE__);
    if (d.devId.isEmpty())
        return;
    m_devPort = static_cast<uint16_t>(d.port);
    if (m_deviceWindow)
        m_deviceWindow->deviceMoved();
}

// Builds the part after the brackets, silence first and then the address note, each led by two
// blanks: "  disconnected  address in question". It reads the stored note, so readAddressNote has
// to run first when the address state may have changed.
QString DevWin::stateSuffix() const
{
    QString suffix;
    if (m_isOnline == 0)
        suffix += QStringLiteral("  ") + tr("disconnected");
    if (!m_addressNote.isEmpty())
        suffix += QStringLiteral("  ") + m_addressNote;
    return suffix;
}

// Turns the account state into a translated note kept in m_addressNote and refreshes the choice
// bar. It does not touch the title; callers rebuild that afterwards.
void DevWin::readAddressNote()
{
    const DeviceAccounts::State state = DeviceAccounts::state(m_devId);
    const uint32_t other = DeviceAccounts::otherAddress(m_devId);
    if (state == DeviceAccounts::State::Questioned) {
        m_addressNote = tr("address in question");
    } else if (state == DeviceAccounts::State::Disputed && other != 0) {
        m_addressNote = tr("also announced from %1").arg(QLatin1String(ipToText(other)));
    } else if (state == DeviceAccounts::State::Unclear && other != 0) {
        const QString held = QLatin1String(ipToText(DeviceAccounts::heldAddress(m_devId)));
        m_addressNote =
            tr("announced from two addresses: %1 and %2").arg(held, QLatin1String(ipToText(other)));
    } else {
        // Also reached when the state is Disputed or Unclear but no second address is known, since
        // those notes would have nothing to name.
        m_addressNote.clear();
    }
    m_addressChoice->refresh(m_devId);
}

void DevWin::addressStateChanged()
{
    if (g_workMode == 3)
        return;
    // Has to precede setTitle, because stateSuffix takes the note from the member set here.
    readAddressNote();
    setTitle(stateTitle(tr("设备"), m_devName) + stateSuffix(), false);
    // The DSP link and the pages' polls look the address up again (none while in question).
    if (m_deviceWindow)
        m_deviceWindow->followDevice();
}

void DevWin::updateData()
{
    if (g_workMode == 3)
        return;
    // Without a record there is nothing to show, so the inner window keeps what it has.
    const s_dev_detail d = getDevDetail(m_devId, "DevWin::updateData", __LINE__);
    if (d.devId.isEmpty())
        return;
    m_deviceWindow->updateData();
    followRecordName();
}

void DevWin::followAnnouncedRecord()
{
    if (g_workMode == 3 || !m_deviceWindow)
        return;
    m_deviceWindow->followAnnouncedRecord();
    followRecordName();
}

// Picks up a name changed in the device record. The inner window is told in any case, while the
// title is rebuilt only when the name differs from the one shown.
void DevWin::followRecordName()
{
    if (g_workMode == 3)
        return;
    m_deviceWindow->followRecordNames();
    const s_dev_detail d = getDevDetail(m_devId, "DevWin::followRecordName", __LINE__);
    if (d.devId.isEmpty() || d.name == m_devName)
        return;
    refreshTitleSlot(d.name);
}

// Serves both a rename coming from the inner window and a name found in the record. The titles are
// updated at each call, the outgoing signal is not.
void DevWin::refreshTitleSlot(QString str)
{
    const bool offline = g_workMode == 3;
    QString title = stateTitle(tr("设备"), str);
    if (offline)
        title += offlineSuffix();
    else
        title += stateSuffix();
    setTitle(title, offline);
    m_devName = str;
    setWindowTitle(str);
    // The routing grid redraws its headers on this: only for a name it has not been told yet.
    if (str == m_titleSignalled)
        return;
    // Kept apart from m_devName, which setDevInfo also sets: a name shown there has not been
    // signalled yet.
    m_titleSignalled = str;
    emit signal_refreshTitle(str);
}

// The inner window's own close request is passed on without the question that mayClose asks.
void DevWin::recvCloseSignal()
{
    emit devWinClosed(m_devId);
}

// Announces the close through devWinClosed and does not call close() itself.
void DevWin::on_close_bt_clicked()
{
    if (!mayClose())
        return;
    emit devWinClosed(m_devId);
}

// Decides whether the window may go, asking when custom edits are pending. A yes is kept in
// m_closeAgreed, so a later close event does not ask again; after a no, the next attempt asks
// afresh.
bool DevWin::mayClose()
{
    if (m_closeAgreed || !CustomEditsQuestion::pending(this))
        return true;
    // While the question is open, another close attempt is refused instead of opening a second
    // question.
    if (m_askingClose)
        return false;
    m_askingClose = true;
    const bool yes = CustomEditsQuestion::askDiscard(this, CustomEditsQuestion::Closing::Window);
    m_askingClose = false;
    m_closeAgreed = yes;
    return yes;
}

void DevWin::on_min_bt_clicked()
{
    showMinimized();
}

// Switches between full size and 1280 x 720 scaled; m_isMax comes from resizeEvent. On a 1920 x
// 1080 screen at scale 1 the smaller window lands at ((1920 - 1280) / 2, (1080 - 720) / 2) = (320,
// 180).
void DevWin::on_max_min_bt_clicked()
{
    const double s = newAdjScale;
    if (m_isMax) {
        const QRect screen = fullGeometry();
        const int w = int(1280 * s);
        const int h = int(720 * s);
        setGeometry(int((screen.width() - 1280 * s) / 2), int((screen.height() - 720 * s) / 2), w, h);
        QScrollBar *bar = m_scrollArea->horizontalScrollBar();
        // The DSP page's own page buttons sit at its left edge: they stay in view.
        const bool dspPage = m_deviceWindow && m_deviceWindow->currentPage() == 3;
        // Pages other than the DSP page are scrolled to the middle of the horizontal range.
        bar->setValue(dspPage ? bar->minimum() : bar->maximum() / 2);
    } else {
        // Maximising here is plain geometry, not Qt's maximised window state, so the size is what
        // tells the two states apart.
        setGeometry(QRect(QPoint(0, 0), maximumSize()));
    }
}

// Shows the size limits, current size and scale in a message box; the lines are not translated.
void DevWin::on_pushButton_clicked()
{
    const QRect avail = availableGeometry();
    const QStringList lines = {QStringLiteral("maximumWidth: %1").arg(maximumWidth()),
                               QStringLiteral("maximumHeight: %1").arg(maximumHeight()),
                               QStringLiteral("minimumWidth: %1").arg(minimumWidth()),
                               QStringLiteral("minimumHeight: %1").arg(minimumHeight()),
                               QStringLiteral("width: %1").arg(width()),
                               QStringLiteral("height: %1").arg(height()),
                               QStringLiteral("newAdjScale: %1").arg(QString::number(newAdjScale, 'g', 6)),
                               QStringLiteral("availableHeight: %1").arg(avail.height()),
                               QStringLiteral("availableWidth: %1").arg(avail.width())};
    ModalScope::message(this, QMessageBox::Information, QStringLiteral("infoDetails"),
                        lines.join(QLatin1Char('\n')));
}

bool DevWin::event(QEvent *event)
{
    // Title texts are composed from translated parts, so they are rebuilt when the language
    // changes. The label is tested because events can arrive before buildForm has created it.
    if (event->type() == QEvent::LanguageChange && m_titleName) {
        const bool offline = g_workMode == 3;
        QString title = stateTitle(tr("设备"), m_devName);
        if (offline) {
            title += offlineSuffix();
        } else {
            // The note is stored as translated text, so it has to be read again to appear in the
            // new language.
            readAddressNote();
            title += stateSuffix();
        }
        setTitle(title, offline);
        setWindowTitle(m_devName);
    }
    return QDialog::event(event);
}

// Drags the window by its title label. The events are observed and then passed to the base class,
// not swallowed.
bool DevWin::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_titleName) {
        switch (event->type()) {
        case QEvent::MouseButtonPress: {
            auto *e = static_cast<QMouseEvent *>(event);
            if (e->button() == Qt::LeftButton) {
                // The cursor's distance from the window's corner. With the window at (100, 50) and
                // a press at (300, 70) it is (200, 20); a move to (350, 90) then puts the window
                // at (150, 70).
                g_dragOffset = e->globalPos() - pos();
                g_dragging = true;
            }
            break;
        }
        case QEvent::MouseMove: {
            auto *e = static_cast<QMouseEvent *>(event);
            // The button is checked as well as the flag, so a release that never reached the label
            // does not leave the window stuck to the cursor.
            if (g_dragging && (e->buttons() & Qt::LeftButton))
                move(e->globalPos() - g_dragOffset);
            break;
        }
        case QEvent::MouseButtonRelease:
            g_dragging = false;
            break;
        case QEvent::MouseButtonDblClick:
            // Qt sends this event in place of the second press, so g_dragging is still false and
            // the resized window does not jump with the mouse.
            on_max_min_bt_clicked();
            break;
        default:
            break;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// The base class is not called on any path, so QDialog's own key handling, such as Enter pressing
// a default button, does not happen here. New shortcuts belong in this method.
void DevWin::keyPressEvent(QKeyEvent *event)
{
    const bool ctrl = event->modifiers() & Qt::ControlModifier;
    if (ctrl && event->key() == Qt::Key_8) {
        // Needs CanCtrl8 as well as a mode other than offline; the key is consumed either way.
        if (g_workMode != 3 && CanCtrl8)
            emit signal_customControl(QString());
        return;
    }
    if (ctrl && event->key() == Qt::Key_0) {
        if (g_workMode != 3)
            emit signal_lock();
        return;
    }
    if (event->key() == Qt::Key_Escape) {
        // Escape would only hide the window, leaving it open in the main window's books.
        event->ignore();
        return;
    }
}

// Keeps the button icon, m_isMax, the scroll bar policies and the overlay in step with the size,
// whichever way it changed.
void DevWin::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    const QSize max = maximumSize();
    const bool full = width() >= max.width() && height() >= max.height();
    m_maxButton->setIcon(QIcon(full ? QStringLiteral(":/pic/white_window.png")
                                    : QStringLiteral(":/pic/max_window_white.png")));
    // Read by on_max_min_bt_clicked. Dragging an edge inwards clears it, so the next click on the
    // button goes back to full size.
    m_isMax = size() == max;
    const double s = newAdjScale;
    // Near full size the bars are switched off outright. With 1040 px available at scale 1, the
    // vertical one is off from a height of 990 and the horizontal one from a width of 1920.
    m_scrollArea->setHorizontalScrollBarPolicy(width() >= 1920 * s ? Qt::ScrollBarAlwaysOff
                                                                   : Qt::ScrollBarAsNeeded);
    m_scrollArea->setVerticalScrollBarPolicy(height() >= int(availableGeometry().height() - 50 * s)
                                                 ? Qt::ScrollBarAlwaysOff
                                                 : Qt::ScrollBarAsNeeded);
    if (m_loadingForm)
        m_loadingForm->setGeometry(rect());
}

void DevWin::closeEvent(QCloseEvent *event)
{
    // The window manager's close and Alt+F4 ask as the close button does.
    if (event->spontaneous() && !mayClose()) {
        event->ignore();
        return;
    }
    // Reports the close under the device id, the same signal as the close button emits, before the
    // base class handles the event.
    emit devWinClosed(m_devId);
    QDialog::closeEvent(event);
}
