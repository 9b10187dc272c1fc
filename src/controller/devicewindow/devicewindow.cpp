// The frame of the device settings widget: pages, page switching and pollers, the reply fan-out,
// lock overlays and dialogs, the DSP window, scaling and language.

#include "devicewindow.h"

#include "app/appglobals.h"
#include "core/appmode.h"
#include "core/deviceregistry.h"
#include "core/devmodellists.h"
#include "core/heldchanges.h"
#include "devicewindow/core/firmwaregates.h"
#include "devicewindow/managelock.h"
#include "devicewindow/managepasswd.h"
#include "devicewindow/translucentlock.h"
#include "devicewindow/transparentlock.h"
#include "dsp/window/devdspdialog.h"
#include "offline/offlinedevice.h"
#include "overview/clock.h"
#include "overview/comboboxeventfilter.h"
#include "overview/newdelaycounter.h"
#include "routing/stream.h"
#include "shell/managerbt.h"
#include "shell/modalscope.h"
#include "shell/mysnackbar.h"
#include "shell/restyle.h"
#include "shell/widgethelpers.h"
#include "tools/devtest.h"
#include "volume/channelvoice.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QCoreApplication>
#include <QDebug>
#include <QEvent>
#include <QHBoxLayout>
#include <QJsonDocument>
#include <QJsonObject>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QStackedWidget>
#include <QThread>
#include <QTimer>

#include <algorithm>

namespace {

const char kStackNormal[] = "QWidget{background-color:rgba(24, 25, 27, 1);}";
const char kStackLocked[] = "QWidget{background-color: rgba(0,0,0,0.6);}";
const char kPageNormal[] = "QWidget{background-color:rgba(24, 25, 27, 1);}";
const char kPageLocked[] = "QWidget{background-color:rgba(0,0,0,0.6);}";
const char kSmallPageNormal[] = "QWidget{background-color:rgba(24, 25, 27,1);}";

bool inLayout(QWidget *w)
{
    QWidget *parent = w->parentWidget();
    return parent && parent->layout() && parent->layout()->indexOf(w) >= 0;
}

int scaled(int v, double s)
{
    return v >= QWIDGETSIZE_MAX ? QWIDGETSIZE_MAX : int(v * s);
}

} // namespace

DeviceWindow::DeviceWindow(QWidget *parent)
    : QWidget(parent)
    , m_baseLoopLevel(QThread::currentThread()->loopLevel())
{
    // A device may answer a rename twice: the repeat is not a newer rename's answer.
    m_pending.setRepeatRule([](const QString &kind) { return kind == QLatin1String("setDevName"); });
    ui.setupUi(this);
    initUI();
    initCursors();
    initStyle();
    createOverlays();

    for (QWidget *page :
         {static_cast<QWidget *>(m_voicePage.data()), static_cast<QWidget *>(m_devtestPage.data()),
          static_cast<QWidget *>(m_delayPage.data()), static_cast<QWidget *>(m_streamPage.data())}) {
        connect(page, SIGNAL(sendChangeData(QString)), this, SLOT(sendDataSlots(QString)));
    }
    connect(m_streamPage.data(), &stream::signal_mcast, this, &DeviceWindow::signal_mcast);
    connect(m_delayPage.data(), &NewDelayCounter::signal_info, this, &DeviceWindow::showResultToast);
    connect(ui.devname_le, &QLineEdit::textChanged, this, &DeviceWindow::on_textChanged);
    connect(deviceWaitScope(), &DeviceWaitScope::signal_waitsEnded, this, [this](const QString &devId) {
        if (!devId.isEmpty() && devId == m_devId)
            deviceGone();
    });

    ui.devinit_bt->click();
}

DeviceWindow::~DeviceWindow()
{
    handHeldChangesOn();
    delete m_dspDialog;
    m_dspDialog = nullptr;
    delete m_transparentLock;
    m_transparentLock = nullptr;
    delete m_translucentLock;
    m_translucentLock = nullptr;
    delete m_passwdDialog;
    m_passwdDialog = nullptr;
    delete m_lockDialog;
    m_lockDialog = nullptr;
}

void DeviceWindow::initUI()
{
    const double s = newAdjScale;
    ui.pb_setLocalFixIp->hide();
    ui.title_widget->setFixedHeight(int(85 * s));
    ui.title_bt_widget->setFixedHeight(int(42 * s));
    ui.title_bt_widget->setStyleSheet(
        QStringLiteral("background-color: rgba(33, 34, 39, 1);border-radius:%1px;")
            .arg(ui.title_bt_widget->height() / 2));
    ui.pb_setLocalFixIp->setVisible(g_workMode == 1);
    ui.title_le->hide();
    // The unlocked look, before the pages are in: set on a filled stack it polishes them all again.
    applyPageStyles(false);

    // The pages behind the settings page are made apart from the window and put in their place
    // when first switched to: in the stack, the window's first show would polish every widget of
    // every one of them in one go. Apart, they take what the device tells all the same; never
    // polished yet, going in costs them only the one polish they would have had anyway.
    m_streamPage.reset(new stream);
    m_devtestPage.reset(new devtest);
    m_clockPage.reset(new Clock);
    m_voicePage.reset(new channelVoice);
    m_delayPage.reset(new NewDelayCounter);
    m_pagesApart = {{ui.stream_page, m_streamPage.data()},
                    {ui.devtest_page, m_devtestPage.data()},
                    {ui.clock_page, m_clockPage.data()},
                    {ui.voice_page, m_voicePage.data()},
                    {ui.delayCounter_page, m_delayPage.data()}};
    // Qt polishes every new widget from a posted request as well: for the pages apart those
    // requests would polish them all in one pass of the event loop after all.
    for (QWidget *page : qAsConst(m_pagesApart)) {
        QCoreApplication::removePostedEvents(page, QEvent::PolishRequest);
        const auto widgets = page->findChildren<QWidget *>();
        for (QWidget *w : widgets)
            QCoreApplication::removePostedEvents(w, QEvent::PolishRequest);
    }

    connect(m_devtestPage.data(), &devtest::signal_info, this, &DeviceWindow::showResultToast);
    connect(this, &DeviceWindow::signal_customControl, m_devtestPage.data(), &devtest::slot_customControl);
    connect(m_devtestPage.data(), &devtest::signal_userModeChanged, this,
            &DeviceWindow::slot_userModeChanged);

    // A page switched to however the stack is told is in place before it shows.
    connect(ui.stackedWidget, &QStackedWidget::currentChanged, this,
            [this](int index) { placePage(ui.stackedWidget->widget(index)); });

    m_snackbar = new MySnackbar(this);

    m_buttonGroup.reset(new QButtonGroup);
    m_buttonGroup->addButton(ui.test_bt, 7);
    m_buttonGroup->addButton(ui.audio_bt, 2);
    m_buttonGroup->addButton(ui.dsp_bt, 3);
    m_buttonGroup->addButton(ui.clock_bt, 6);
    m_buttonGroup->addButton(ui.delay_bt, 5);
    m_buttonGroup->addButton(ui.channel_bt, 4);
    m_buttonGroup->addButton(ui.devinit_bt, 0);
    m_buttonGroup->addButton(ui.transferrate_bt, 1);
    ui.audio_bt->hide();
    connect(m_buttonGroup.data(), &QButtonGroup::idClicked, this, &DeviceWindow::btGroupclicked);

    connect(m_voicePage.data(), &channelVoice::refreshDataSignal, this, [this] {
        if (g_workMode == 3)
            emit refreshChSignal();
        if (m_dspDialog)
            m_dspDialog->refreshData();
    });
    connect(m_voicePage.data(), &channelVoice::signal_showLoading, this, &DeviceWindow::signal_showLoading);
    connect(m_voicePage.data(), &channelVoice::signal_hideLoading, this, &DeviceWindow::signal_hideLoading);

    // Every combo box styled before the window shows: styled the first time while shown, each
    // would be polished again; filling them later keeps the look (styleCombo sets only changes).
    for (QComboBox *combo : {ui.netdelay_comb, ui.PacketTimeDiv_comb, ui.combo_sampleByteNum,
                             ui.samplerate_comb, ui.choose_ip_comb})
        styleCombo(combo);

    ui.devid_le->setReadOnly(true);
    ui.devname_le->installEventFilter(this);
    ui.error_bt->hide();
    ui.edit_bt->hide();
    ui.error_lab->hide();
    ui.changeIp_bt->setCursor(Qt::PointingHandCursor);
    ui.ip_le->setReadOnly(true);

    setTabOrders();
    auto *validator =
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("^[0-9.\u3002]+$")), this);
    for (QLineEdit *edit : {ui.ip_le, ui.netmask_le, ui.dns_le, ui.gateway_le})
        edit->setValidator(validator);

    connect(ui.choose_ip_comb, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &DeviceWindow::slot_currentIndexChanged);
    connect(ui.dsp_bt, &QPushButton::clicked, this, &DeviceWindow::on_dsp_bt_clicked);

    // The form's own controls.
    connect(ui.samplerate_comb, &QComboBox::textActivated, this, &DeviceWindow::on_samplerate_comb_activated);
    connect(ui.PacketTimeDiv_comb, &QComboBox::textActivated, this,
            &DeviceWindow::on_PacketTimeDiv_comb_activated);
    connect(ui.netdelay_comb, &QComboBox::textActivated, this, &DeviceWindow::on_netdelay_comb_activated);
    connect(ui.combo_sampleByteNum, &QComboBox::textActivated, this,
            &DeviceWindow::on_combo_sampleByteNum_activated);
    connect(ui.copy_bt, &QPushButton::clicked, this, &DeviceWindow::on_copy_bt_clicked);
    connect(ui.pb_edit, &QPushButton::clicked, this, &DeviceWindow::on_pb_edit_clicked);
    connect(ui.pb_manage, &QPushButton::clicked, this, &DeviceWindow::on_pb_manage_clicked);
    connect(ui.pb_edit_type, &QPushButton::clicked, this, &DeviceWindow::on_pb_edit_type_clicked);
    connect(ui.changeIp_bt, &QPushButton::clicked, this, &DeviceWindow::on_changeIp_bt_clicked);
    connect(ui.pb_resetip, &QPushButton::clicked, this, &DeviceWindow::on_pb_resetip_clicked);
    connect(ui.pb_setLocalFixIp, &QPushButton::clicked, this, &DeviceWindow::on_pb_setLocalFixIp_clicked);

    m_passwdDialog = new ManagePasswd(this);
    m_passwdDialog->hide();
    m_lockDialog = new ManageLock(this);
    m_lockDialog->hide();
    m_passwdDialog->shareChanges(&m_lockChanges);
    connect(m_passwdDialog, &ManagePasswd::signal_information, this, &DeviceWindow::showResultToast);
    connect(m_passwdDialog, &ManagePasswd::signal_lockChanged, this, &DeviceWindow::onLockAnswered);
    connect(m_lockDialog, &ManageLock::signal_information, this, &DeviceWindow::showResultToast);
    connect(m_lockDialog, &ManageLock::signal_lockMode, this, &DeviceWindow::onLockModeConfirmed);
    connect(this, &DeviceWindow::signal_lockMode, m_lockDialog, &ManageLock::onLockApplied);

    m_currentPage = 0;
    m_voicePage->stopLevelPolling();
    m_delayPage->stopPolling();
    ui.stackedWidget->setCurrentIndex(0);
}

void DeviceWindow::setTabOrders()
{
    // Qt's own chain down the page as it reads; focusNextPrevChild keeps to it as well once the
    // combo boxes' fields are made anew (each refill gives them new ones at the chain's end).
    const QList<QWidget *> order = settingsTabOrder();
    for (int i = 1; i < order.size(); ++i)
        setTabOrder(order.at(i - 1), order.at(i));
}

QList<QWidget *> DeviceWindow::settingsTabOrder() const
{
    return {ui.devname_le,         ui.devid_le,       ui.dev_type_le, ui.samplerate_comb, ui.PacketTimeDiv_comb,
            ui.netdelay_comb,      ui.combo_sampleByteNum, ui.choose_ip_comb, ui.ip_le,   ui.netmask_le,
            ui.dns_le,             ui.gateway_le,     ui.le_ip2,      ui.le_ip3};
}

bool DeviceWindow::focusNextPrevChild(bool next)
{
    const auto reachable = [this](QWidget *w) { return w->isVisibleTo(this) && w->isEnabled(); };
    QWidget *focus = focusWidget();
    const QList<QWidget *> order = settingsTabOrder();
    int at = -1;
    for (int i = 0; i < order.size() && focus; ++i) {
        if (order.at(i) == focus || order.at(i)->isAncestorOf(focus))
            at = i;
    }
    if (at < 0 || !reachable(ui.devic_page))
        return QWidget::focusNextPrevChild(next);
    // The address form goes round: ip, mask, DNS, gateway and the units shown, then ip again,
    // so what is typed stays in the form.
    const int ringStart = order.indexOf(ui.ip_le);
    QList<QWidget *> candidates;
    if (at >= ringStart) {
        candidates = order.mid(ringStart);
    } else {
        candidates = order.mid(0, ringStart + 1);
    }
    QList<QWidget *> shown;
    for (QWidget *w : qAsConst(candidates)) {
        if (reachable(w) || w == order.at(at))
            shown << w;
    }
    const int here = shown.indexOf(order.at(at));
    const int to = here + (next ? 1 : -1);
    QWidget *target = nullptr;
    if (at >= ringStart)
        target = shown.at((to + shown.size()) % shown.size());
    else if (to >= 0 && to < shown.size())
        target = shown.at(to);
    if (!target || target == order.at(at))
        return QWidget::focusNextPrevChild(next);
    target->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}

void DeviceWindow::initCursors()
{
    for (QWidget *w : {static_cast<QWidget *>(ui.copy_bt), static_cast<QWidget *>(ui.dsp_bt)})
        w->setCursor(Qt::PointingHandCursor);
    for (QComboBox *combo : {ui.samplerate_comb, ui.PacketTimeDiv_comb, ui.combo_sampleByteNum,
                             ui.netdelay_comb, ui.choose_ip_comb}) {
        combo->setCursor(Qt::PointingHandCursor);
        combo->view()->setCursor(Qt::PointingHandCursor);
    }
    const auto buttons = m_buttonGroup->buttons();
    for (QAbstractButton *b : buttons)
        b->setCursor(Qt::PointingHandCursor);
}

void DeviceWindow::initStyle()
{
    const double s = newAdjScale;
    const double fs = newAdjFontScale;
    const QString style = QStringLiteral("QPushButton {background-color:rgba(50,89,182,0.8); color:white;"
                                         "border-radius:%1px;}QPushButton:hover  {background-color: "
                                         "rgba(50,89,182,1);color: white;}")
                              .arg(15 * s);
    for (QPushButton *b :
         {ui.pb_resetip, ui.changeIp_bt, ui.pb_setLocalFixIp, ui.pb_manage, ui.pb_edit, ui.pb_edit_type})
        b->setStyleSheet(style);

    // Every widget by the display's scale: laid-out widgets by their size limits, the others by
    // their geometry; fonts by the font scale. The title strips got their heights from the scale
    // already (initUI): scaling them again would cut the page buttons off or let them float.
    // The volume, delay, clock, stream and maintenance pages scale themselves when they are built.
    const QList<QWidget *> selfScaled = {m_voicePage.data(), m_delayPage.data(), m_clockPage.data(),
                                         m_streamPage.data(), m_devtestPage.data()};
    const auto children = findChildren<QWidget *>();
    for (QWidget *w : children) {
        if (std::any_of(selfScaled.begin(), selfScaled.end(),
                        [w](QWidget *page) { return page && page->isAncestorOf(w); }))
            continue;
        if (w == ui.title_widget || w == ui.title_bt_widget) {
            // sized once
        } else if (inLayout(w)) {
            const QSize minS = w->minimumSize();
            const QSize maxS = w->maximumSize();
            w->setMinimumSize(scaled(minS.width(), s), scaled(minS.height(), s));
            w->setMaximumSize(scaled(maxS.width(), s), scaled(maxS.height(), s));
        } else {
            const QRect g = w->geometry();
            w->setGeometry(int(g.x() * s), int(g.y() * s), int(g.width() * s), int(g.height() * s));
            if (auto *b = qobject_cast<QPushButton *>(w)) {
                b->setFixedSize(int(g.width() * s), int(g.height() * s));
                // An icon keeps its place in the button only when it grows with it.
                if (!b->icon().isNull())
                    b->setIconSize(QSize(int(b->iconSize().width() * s), int(b->iconSize().height() * s)));
            }
        }
        QFont font = w->font();
        if (font.pointSize() > 0) {
            font.setPointSize(qMax(1, int(font.pointSize() * fs)));
            w->setFont(font);
        }
    }
}

void DeviceWindow::createOverlays()
{
    m_translucentLock = new TranslucentLock(ui.device_widget);
    m_transparentLock = new TransparentLock(ui.device_widget);
    for (QLabel *overlay :
         {static_cast<QLabel *>(m_translucentLock), static_cast<QLabel *>(m_transparentLock)}) {
        overlay->setAttribute(Qt::WA_TranslucentBackground);
        overlay->hide();
    }
    // They cover the device page whatever its size.
    ui.device_widget->installEventFilter(this);
    fitOverlays();
    m_translucentLock->updateLockFont();
    m_transparentLock->updateLockFont();
}

void DeviceWindow::fitOverlays()
{
    const QSize cover = ui.device_widget->size().expandedTo(
        QSize(int(1245 * newAdjScale), int(ui.device_widget->minimumHeight())));
    if (m_translucentLock)
        m_translucentLock->setGeometry(QRect(QPoint(0, 0), cover));
    if (m_transparentLock)
        m_transparentLock->setGeometry(QRect(QPoint(0, 0), cover));
}

void DeviceWindow::sendDataSlots(QString str)
{
    // An offline window never changes a device's address, whichever page asks.
    if (g_workMode == 3 &&
        QJsonDocument::fromJson(str.toUtf8()).object().value(QLatin1String("ops")).toString() ==
            QLatin1String("setIp"))
        return;
    if (heldWhileSettling(str, [this, str] { sendDataSlots(str); }) || refusedWhileGone(str))
        return;
    HeldChanges::instance()->supersede(str);
    openWait();
    emit sendChangeData(str);
}

void DeviceWindow::btGroupclicked(int index)
{
    m_currentPage = index;
    if (index == 4) {
        m_voicePage->startLevelPolling();
        m_voicePage->setFocus();
        m_delayPage->stopPolling();
    } else if (index == 5) {
        m_voicePage->stopLevelPolling();
        m_delayPage->startPolling();
    } else {
        m_voicePage->stopLevelPolling();
        m_delayPage->stopPolling();
    }
    // In place while its container is still hidden: it then shows with it in this same event.
    placePage(ui.stackedWidget->widget(index));
    ui.stackedWidget->setCurrentIndex(index);
}

void DeviceWindow::placePage(QWidget *container)
{
    if (!container)
        return;
    const auto it = m_pagesApart.find(container);
    if (it == m_pagesApart.end())
        return;
    QWidget *page = it.value();
    m_pagesApart.erase(it);
    embedPage(container, page);
    // Put into a container on screen, a layout would show it only from a later event.
    if (container->isVisible())
        page->show();
}

void DeviceWindow::recvBackData(QString str)
{
    // A device that went or moved since the waits began (its departure not yet told): they end
    // before this reply is looked at.
    if (!m_waitToken.isNull() && !deviceWaitScope()->alive(m_waitToken))
        deviceGone();
    if (m_passwdDialog)
        m_passwdDialog->handleReply(str);
    // Told apart by the parsed fields: a name or password may hold any of these words.
    const QJsonObject o = QJsonDocument::fromJson(str.toUtf8()).object();
    const QString tag = o.value(QLatin1String("uiTag")).toString();
    if (tag == QLatin1String("superMatrixUiTag") || tag == QLatin1String("dspUiTag")) {
        if (m_dspDialog)
            m_dspDialog->handleDeviceMsg(str);
        return;
    }
    if (o.value(QLatin1String("ops")).toString() == QLatin1String("sendUdpToUart") && m_dspDialog)
        m_dspDialog->handleDeviceMsg(str);
    const QString id = g_workMode == 3 && m_offlineDev ? m_offlineDev->devId : m_devId;
    if (str == QLatin1String("refreshData"))
        m_voicePage->refreshNames(id);
    else if (str == QLatin1String("refreshRoute"))
        m_delayPage->refreshChannels(id);
    handleMessage(str);
    // The record has taken the version or model by now.
    const QString ops = o.value(QLatin1String("ops")).toString();
    if (ops == QLatin1String("getVersion") || ops == QLatin1String("getDebugInfo"))
        applyVersionGates();
    m_streamPage->handleMessage(str);
    m_clockPage->handleMessage(str);
    m_voicePage->handleMessage(str);
    m_delayPage->handleMessage(str);
    m_devtestPage->handleMessage(str);
}

void DeviceWindow::followRecordNames()
{
    m_voicePage->refreshNames(m_devId);
}

void DeviceWindow::refreshLock()
{
    const s_dev_detail record = getDevDetail(m_devId, "DeviceWindow::refreshLock", __LINE__);
    if (record.devId.isEmpty() || !m_translucentLock || !m_transparentLock)
        return;
    const int lock = record.devLock;
    if (lock == 0 || lock == 1 || lock == 2) {
        fitOverlays();
        m_translucentLock->setVisible(lock == 1);
        m_transparentLock->setVisible(lock == 2);
        if (lock == 1)
            m_translucentLock->raise();
        if (lock == 2)
            m_transparentLock->raise();
        applyPageStyles(lock != 0);
    }
    m_streamPage->refreshLock();
    m_delayPage->refreshLock();
    m_voicePage->refreshLock();
    m_clockPage->refreshLock();
    m_devtestPage->refreshLock();
}

void DeviceWindow::applyPageStyles(bool locked)
{
    // Only a change is set: each sheet set repolishes every widget of the pages below it.
    setStyleSheetIfChanged(ui.stackedWidget, QLatin1String(locked ? kStackLocked : kStackNormal));
    setStyleSheetIfChanged(ui.stream_page, QLatin1String(locked ? kPageLocked : kPageNormal));
    for (QWidget *page : {ui.clock_page, ui.voice_page, ui.delayCounter_page})
        setStyleSheetIfChanged(page, QLatin1String(locked ? kPageLocked : kSmallPageNormal));
}

void DeviceWindow::slot_lock()
{
    if (!m_lockDialog || !m_passwdDialog)
        return;
    // The same as the lock button of the settings page.
    on_pb_manage_clicked();
}

void DeviceWindow::onLockModeConfirmed()
{
    const s_dev_detail record = getDevDetail(m_devId, "DeviceWindow::onLockModeConfirmed", __LINE__);
    if (record.devId.isEmpty())
        return;
    const ManageLock::LockModes modes = m_lockDialog->getLockModes();
    m_passwdDialog->setLockModes(modes.routeLock, modes.devLock, modes.dspLock);
    m_passwdDialog->execCentered(ui.stackedWidget);
    if (m_passwdDialog->isAccepted()) {
        refreshLock();
        if (m_dspDialog)
            m_dspDialog->refreshLock();
        emit signal_lockMode();
    } else {
        const s_dev_detail now = getDevDetail(m_devId, "DeviceWindow::onLockModeConfirmed", __LINE__);
        m_lockDialog->setLockModes(now.devLock, now.routeLock, now.dspLock);
        m_lockDialog->refreshChecks();
    }
}

void DeviceWindow::onLockAnswered()
{
    refreshLock();
    if (m_dspDialog)
        m_dspDialog->refreshLock();
    // Choices being made stay as they are; the next opening starts from what the device holds.
    if (m_lockDialog->isVisible())
        return;
    const s_dev_detail record = getDevDetail(m_devId, "DeviceWindow::onLockAnswered", __LINE__);
    if (record.devId.isEmpty())
        return;
    m_lockDialog->setLockModes(record.devLock, record.routeLock, record.dspLock);
    m_lockDialog->refreshChecks();
}

void DeviceWindow::deviceGone()
{
    m_waitToken = DeviceWaitScope::Token();
    m_pending.clear();
    m_lockChanges.clear();
    m_streamPage->endWaits();
    m_voicePage->endWaits();
    m_delayPage->endWaits();
    m_devtestPage->endWaits();
    if (m_dspDialog)
        m_dspDialog->endWaits();
}

void DeviceWindow::openWait()
{
    if (g_workMode == 3 || m_devId.isEmpty())
        return;
    // The request's own wait is noted before it leaves, so a departure found only now does not
    // end waits here: it was told (deviceGone) or the next reply finds it (recvBackData).
    if (!m_waitToken.isNull() && deviceWaitScope()->alive(m_waitToken))
        return;
    m_waitToken = deviceWaitScope()->open(m_devId);
}

void DeviceWindow::deviceMoved()
{
    deviceGone();
    followDevice();
}

void DeviceWindow::followDevice()
{
    refreshShownAddress();
    retryHeldChanges();
    if (m_voicePage)
        m_voicePage->followAddress();
    if (m_dspDialog)
        m_dspDialog->followAddress();
}

void DeviceWindow::slot_customControl(QString text)
{
    if (m_currentPage == 3) {
        emit signal_customControl(QStringLiteral("dsp_control"));
        return;
    }
    ui.test_bt->click();
    emit signal_customControl(text);
}

void DeviceWindow::slot_userModeChanged()
{
    ui.pb_setLocalFixIp->setVisible(g_workMode == 1);
}

void DeviceWindow::takeRecordName()
{
    const s_dev_detail record = getDevDetail(m_devId, "DeviceWindow::takeRecordName", __LINE__);
    if (!record.devId.isEmpty())
        m_devName = record.name;
}

void DeviceWindow::updateData()
{
    const s_dev_detail record = getDevDetail(m_devId, "DeviceWindow::updateData", __LINE__);
    if (record.devId.isEmpty())
        return;
    m_devName = record.name;
    m_devId = record.devId;
    applyVersionGates();
    refreshShownAddress();
    m_streamPage->updateDevRecord();
    m_devtestPage->updateData();
    if (m_dspDialog)
        m_dspDialog->refreshData();
}

void DeviceWindow::updateDspPageVersion()
{
    const s_dev_detail record = getDevDetail(m_devId, "DeviceWindow::updateDspPageVersion", __LINE__);
    if (record.devId.isEmpty())
        return;
    const bool dsp = FirmwareGates::hasDspWindow(record.model, record.version, record.devModel);
    ui.dsp_bt->setVisible(dsp);
    ui.audio_bt->setVisible(!dsp);
    m_lockDialog->setShowDsp(dsp);
    m_passwdDialog->setDspFlag(dsp);
}

void DeviceWindow::on_dsp_bt_clicked()
{
    if (m_dspDialog)
        return;
    m_dspDialog = new DevDspDialog(this, m_devId);
    connect(this, &DeviceWindow::signal_customControl, m_dspDialog, &DevDspDialog::slot_customControl);
    connect(m_dspDialog, &DevDspDialog::signal_showDialog, this, &DeviceWindow::showResultToast);
    ui.label->hide();
    embedPage(ui.newDsp_page, m_dspDialog);
    m_dspDialog->initOnlineUi(m_devId);
    m_dspDialog->refreshLock();
    m_dspDialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(m_dspDialog, &DevDspDialog::refreshDataSignal, this, [this] {
        m_voicePage->updateData();
        if (m_dspDialog)
            m_dspDialog->refreshData();
    });
    forgetDspDialogWhenGone();
}

void DeviceWindow::fillPages(const QString &devId)
{
    if (g_workMode == 3 || CanShowVolume)
        m_voicePage->copyData(devId);
    m_devtestPage->copyData(devId);
    if (g_workMode == 3 && m_offlineDev && !DevModelLists::isLargeMatrixCode(m_offlineDev->model) &&
        !m_dspDialog) {
        m_dspDialog = new DevDspDialog(this, devId);
        connect(this, &DeviceWindow::signal_customControl, m_dspDialog, &DevDspDialog::slot_customControl);
        // A name changed in the diagram is the volume page's too, and the routing grid's.
        connect(m_dspDialog, &DevDspDialog::refreshDataSignal, this, [this] {
            if (m_offlineDev)
                m_voicePage->refreshNames(m_offlineDev->devId);
            emit refreshChSignal();
        });
        ui.label->hide();
        embedPage(ui.newDsp_page, m_dspDialog);
        m_dspDialog->initOfflineUi(devId);
        forgetDspDialogWhenGone();
    }
}

void DeviceWindow::forgetDspDialogWhenGone()
{
    // Only this one: a closed window may go after a new one has opened.
    DevDspDialog *dialog = m_dspDialog;
    connect(
        dialog, &QObject::destroyed, this,
        [this, dialog] {
            if (m_dspDialog == dialog)
                m_dspDialog = nullptr;
        },
        Qt::DirectConnection);
}

void DeviceWindow::closeDspDialog()
{
    // A DSP window whose page or editor still waits in a modal loop goes once the loop has
    // returned; it is forgotten now all the same.
    if (m_dspDialog) {
        // Forgotten now: it may outlive this window's own destructor as a child.
        disconnect(m_dspDialog, &QObject::destroyed, this, nullptr);
        if (!ModalScope::deferDelete(m_dspDialog))
            delete m_dspDialog;
    }
    m_dspDialog = nullptr;
}

void DeviceWindow::embedPage(QWidget *container, QWidget *page)
{
    QLayout *layout = container->layout();
    if (!layout) {
        layout = new QHBoxLayout(container);
        layout->setContentsMargins(0, 0, 0, 0);
    }
    // A page drawn at a width of its own, narrower than the window, sits in its middle under the
    // centred page buttons.
    layout->addWidget(page);
    if (page->maximumWidth() < QWIDGETSIZE_MAX && page->sizeHint().width() >= page->maximumWidth())
        layout->setAlignment(page, Qt::AlignHCenter);
}

bool DeviceWindow::isNotMultiPortModel(const QString &model)
{
    static const char *const multiPort[] = {"QHB32", "QHU24", "Q1536", "Q128", "Q256", "Q512", "Q1024"};
    for (const char *m : multiPort) {
        if (model.contains(QLatin1String(m), Qt::CaseSensitive))
            return false;
    }
    return true;
}

void DeviceWindow::showResultToast(const QString &text, bool isSucc)
{
    const QString color = isSucc ? QStringLiteral("rgb(85,188,179)") : QStringLiteral("rgb(255,0,0)");
    m_snackbar->setButtonStyle(
        QStringLiteral("QPushButton{background-color:%1;color:white;border-radius:%2px;"
                       "font-family:Microsoft YaHei;font:bold %3px;}")
            .arg(color)
            .arg(int(8 * newAdjScale))
            .arg(int(18 * newAdjScale))); // whole pixels: a fractional size is dropped
    m_snackbar->showMessage(text, 0);
}

bool DeviceWindow::event(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange && ui.devinit_bt) {
        ui.retranslateUi(this);
        // The form knows only the idle label; a form being edited keeps its Apply button.
        ui.changeIp_bt->setText(m_ipEditing ? tr("提交") : tr("修改"));
        if (!m_firmwareNotice.isEmpty())
            ui.label_2->setText(m_firmwareNotice);
        const s_dev_detail record = getDevDetail(m_devId, "DeviceWindow::event", __LINE__);
        if (!record.devId.isEmpty()) {
            m_devName = record.name;
            if (!m_devId.isEmpty()) {
                ui.dev_type_le->setText(record.devModel);
                ui.devid_le->setText(m_devId);
                ui.title_le->setText((g_isChinese ? QStringLiteral("设备") : QStringLiteral("Device")) +
                                     QStringLiteral(" (") + m_devName + QLatin1Char(')'));
                emit refreshTitleSignal(m_devName);
            }
            refillIpModeCombo(record.model);
            placeIpButtons();
        }
    }
    return QWidget::event(event);
}

bool DeviceWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == ui.device_widget) {
        if (event->type() == QEvent::Resize)
            fitOverlays();
        return QWidget::eventFilter(watched, event);
    }
    if (comboBoxEventFilter(watched, event))
        return true;
    if (watched != ui.devname_le) {
        if (event->type() == QEvent::Wheel) {
            event->ignore();
            return true;
        }
        return QWidget::eventFilter(watched, event);
    }
    switch (event->type()) {
    case QEvent::FocusIn:
        ui.edit_bt->show();
        ui.error_bt->hide();
        break;
    case QEvent::FocusOut:
        ui.edit_bt->hide();
        applyDevName();
        break;
    case QEvent::KeyPress: {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter)
            ui.devname_le->clearFocus();
        break;
    }
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}
