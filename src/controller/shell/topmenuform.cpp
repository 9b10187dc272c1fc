/*
 * Runs the side menu: the page buttons, the drop-down menu, the language switch and the actions on
 * the offline project. Clicks mostly end in signals for the owner, such as btnClickSignal with a
 * number, while the load and parameter dialogs are made at first use and have their signals passed
 * on. g_workMode equal to 3 means offline mode; after it changes, updateWorkMode() and
 * updateAutoSaveTimer() must run for the buttons and the timer to follow. Saves from the timer,
 * from leaving and from quitting all go through on_action_save_clicked(), which marks the project
 * busy; adding a device and quitting wait for that mark to clear.
 */
#include "topmenuform.h"
#include "ui_topmenuform.h"

#include "app/appglobals.h"
#include "app/delaymsec.h"
#include "app/settingskeys.h"
#include "core/appmode.h"
#include "dsp/model/dspglobals.h"
#include "offline/adddevform.h"
#include "offline/autosavefile.h"
#include "offline/customdevlistwidget.h"
#include "offline/formcustomcontextmenu.h"
#include "offline/loadofflinedevform.h"
#include "offline/offlinedata.h"
#include "offline/offlinetips.h"
#include "offline/projectbusy.h"
#include "offline/selectparametersform.h"
#include "shell/modalscope.h"
#include "shell/rebootdialog.h"
#include "shell/shellresources.h"

#include <QCoreApplication>
#include <QCursor>
#include <QDebug>
#include <QDir>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QTimer>
#include <QWidgetAction>

#include <cmath>

namespace {

constexpr char kNormalBg[] = "#FF212227";
constexpr char kHighlightBg[] = "#FF5E39FE";

// Qt's shortest decimal form, as the style sheets take their numbers.
QString num(double value)
{
    return QString::number(value);
}

QString sideButtonStyle(const char *background)
{
    // %1 is the background and %2 the left indent, so adjScale 1.25 gives 25px. The last rule
    // hides the arrow Qt draws on a button that has a menu.
    return QStringLiteral("QPushButton{background-color: %1;border: none;color: white;text-align: "
                          "left;padding-left:%2px;}QPushButton::menu-indicator{image:none}")
        .arg(QLatin1String(background), num(20 * adjScale));
}

// A button with a drop-down menu ignores its style's left padding; the indent goes into the icon
// instead, so the menu row lines up with the page buttons.
void indentMenuButtonIcon(QPushButton *button, int indent)
{
    // Reads the icon and the icon size already set, so both must be in place before the call. A 17
    // pixel icon with an indent of 20 becomes a 37 by 17 pixmap with the picture starting at x =
    // 20. Calling it twice would indent twice.
    const QSize size = button->iconSize();
    QPixmap padded(size.width() + indent, size.height());
    padded.fill(Qt::transparent);
    QPainter painter(&padded);
    painter.drawPixmap(indent, 0, button->icon().pixmap(size));
    // Painting has to end before the pixmap is handed to the icon.
    painter.end();
    button->setIcon(QIcon(padded));
    button->setIconSize(padded.size());
}

int roundHalfUp(double value)
{
    // 67.5 gives 68, where a plain int() would give 67.
    return int(std::floor(value + 0.5));
}

QString loadingText()
{
    return g_isChinese ? QStringLiteral("加载中...") : QStringLiteral("Loading...");
}

const QString kProjectFilter = QStringLiteral("*.odt;;*.*");

} // namespace

TopMenuForm::TopMenuForm(QWidget *parent)
    : QWidget(parent)
    , ui(new Ui::TopMenuForm)
{
    // Comes before setupUi() and the icon code, since ":/" paths find nothing until their
    // resources are registered.
    initShellResources();
    ui->setupUi(this);

    const QString dir = QCoreApplication::applicationDirPath();
    // A missing file leaves an empty translator: the texts then stay as they are.
    (void)translatorCn.load(dir + QStringLiteral("/qt_cn.qm"));
    (void)translatorEn.load(dir + QStringLiteral("/qt_en.qm"));
    // A flag is true while its translator is not the one in force. Both start true, so the first
    // choice of either language installs its translator; each language slot then clears its own
    // flag and sets the other.
    canLoadCn = true;
    canLoadEn = true;

    // The order matters: initButtons() and initMenu() work on sizes and fonts already scaled here,
    // and the menu entries copy the font of pbMenu.
    initSize();
    initButtons();
    initMenu();

    autoSaveTimer = new QTimer(this);
    ui->pbRoute->click();
    // Needs initMenu() to have run, because it reaches menu actions by index up to 5.
    updateWorkMode();
    // The timer is only connected here; updateAutoSaveTimer() starts it. isSaving is tested
    // because a save lets events through, so a tick can arrive in the middle of one.
    connect(autoSaveTimer, &QTimer::timeout, this, [this] {
        // Not while a job fills the project (an import), never for a project that is gone (a tick
        // on the way out would save a new, empty one), nor for an empty one started afresh.
        if (g_workMode == 3 && !isSaving && !ProjectBusy::isBusy() && m_autosave.wanted(g_offlineData.load()))
            on_action_save_clicked();
    });

    m_lastCfgDirPath = SettingsKeys::readLastCfgDirPath();
    qDebug().noquote() << "lastDirPath " << m_lastCfgDirPath;
}

TopMenuForm::~TopMenuForm()
{
    delete m_menu;
    delete contextMenu;
    // This form is created with host() as its parent, not this menu, so it would outlive the menu
    // if it were not deleted here. If the host has already destroyed it, the pointer is null and
    // the delete does nothing.
    delete addDevForm.data();
    delete ui;
}

AddDevForm *TopMenuForm::addDeviceForm() const
{
    return addDevForm;
}

CustomDevListWidget *TopMenuForm::deviceList() const
{
    return ui->listWidget;
}

SelectParametersForm *TopMenuForm::parametersForm() const
{
    return selectParamsForm;
}

LoadOfflineDevForm *TopMenuForm::loadProjectForm() const
{
    return loadOfflineForm;
}

QWidget *TopMenuForm::host()
{
    // Goes up two levels where it can, so dialogs and overlays are placed over the surrounding
    // window and not just over the side menu. Falls back to the parent, then to this widget, so
    // the result is never null.
    QWidget *parent = parentWidget();
    if (parent && parent->parentWidget())
        return parent->parentWidget();
    return parent ? parent : this;
}

void TopMenuForm::initSize()
{
    const double n = newAdjScale;
    const double f = newAdjFontScale;
    // The search is recursive, yet nothing is scaled twice: a child's geometry is relative to its
    // parent. With a scale of 1.25, a widget at (10, 20) sized 101 by 30 goes to (12, 25) and 126
    // by 37. The method must run once only, because it starts from the current geometry.
    const auto children = findChildren<QWidget *>();
    for (QWidget *w : children) {
        const QRect g = w->geometry();
        w->move(int(g.x() * n), int(g.y() * n));
        w->resize(int(g.width() * n), int(g.height() * n));
        QFont font = w->font();
        if (font.pointSize() > 0) {
            font.setPointSize(int(font.pointSize() * f));
            w->setFont(font);
        }
    }
    for (QWidget *w :
         std::initializer_list<QWidget *>{ui->pbMenu, ui->pbRoute, ui->pbClock, ui->pbNetwork, ui->pbVolume,
                                          ui->pbEnterOffline, ui->widget, ui->pbLanguage}) {
        // These widgets take their size from the form's minimum size, which the loop above leaves
        // untouched. A minimum of 200 by 45 at 1.5 is fixed at 300 by 68.
        const QSize m = w->minimumSize();
        w->setFixedSize(roundHalfUp(m.width() * n), roundHalfUp(m.height() * n));
    }
    ui->pbOffline->setFixedSize(int(300 * n), int(60 * n));
    ui->horizontalWidget->setMinimumHeight(int(50 * n));
    ui->icon_bt->setFixedSize(int(20 * n), int(20 * n));
    ui->icon_bt->move(int(205 * n), int(21 * n));
    const QString bt =
        QStringLiteral("QPushButton{background-color: rgba(93, 56, 253, 0.7);color:white;border:none;"
                       "border-radius:%1px;}QPushButton:hover{background-color: rgba(93, 56, "
                       "253,1);color:white;border:none;border-radius:%1px;}")
            .arg(num(15 * n));
    for (QPushButton *b : {ui->import_bt, ui->export_bt}) {
        b->setFixedSize(int(55 * adjScale), int(30 * n));
        b->setStyleSheet(bt);
    }
    resize(int(width() * n), int(height() * n));
}

void TopMenuForm::initButtons()
{
    // Kept as the normal look, to which highlightPage() returns the page buttons that are not
    // current.
    btnStyle = sideButtonStyle(kNormalBg);
    const auto iconOn = [](QPushButton *b, const char *path, int k) {
        b->setIcon(QIcon(QLatin1String(path)));
        b->setIconSize(QSize(int(k * adjScale), int(k * adjScale)));
    };
    iconOn(ui->icon_bt, ":/pic/left.png", 10);
    ui->icon_bt->setCursor(Qt::PointingHandCursor);
    iconOn(ui->pbRoute, ":/pic/route.png", 17);
    iconOn(ui->pbClock, ":/pic/network.png", 17);
    iconOn(ui->pbNetwork, ":/pic/clock.png", 17);
    iconOn(ui->pbEnterOffline, ":/offline/offlinePic/offline.png", 17);
    iconOn(ui->pbVolume, ":/pic/level.png", 17);
    iconOn(ui->pbOffline, ":/offline/offlinePic/exit.png", 17);
    iconOn(ui->pbMenu, ":/pic/menu.png", 17);
    // Must follow iconOn() for the same button, whose icon and size it reads and widens.
    indentMenuButtonIcon(ui->pbMenu, int(20 * adjScale));
    iconOn(ui->pbLanguage, ":/pic/language.png", 16);

    ui->pbOffline->setStyleSheet(
        QStringLiteral(
            "QPushButton{background-color: rgb(232,67,78);border: none;color: white;text-align: "
            "left;padding-left:%1px;spacing:8px}QPushButton:hover{background-color: "
            "rgb(212,47,58);border: none;color: white;text-align: left;padding-left:%1px;spacing:8px}")
            .arg(num(20 * adjScale)));
    ui->pbEnterOffline->setStyleSheet(sideButtonStyle(kNormalBg));
    for (QPushButton *b : {ui->pbRoute, ui->pbClock, ui->pbNetwork, ui->pbVolume, ui->pbMenu, ui->pbLanguage})
        b->setStyleSheet(btnStyle);

    ui->pbMenu->installEventFilter(this);

    CustomDevListWidget *list = ui->listWidget;
    connect(list, &CustomDevListWidget::signal_addDev, this, &TopMenuForm::signal_addDev);
    connect(list, &CustomDevListWidget::signal_delDev, this, &TopMenuForm::signal_delDev);
    connect(list, &CustomDevListWidget::signal_closeDevWindows, this, &TopMenuForm::signal_closeDevWindows);
    connect(list, &CustomDevListWidget::signal_showLoading, this,
            [this](int ms, QString text) { emit showLoading(ms, text); });
    connect(list, &CustomDevListWidget::signal_hideLoading, this, &TopMenuForm::signal_hideLoading);
    // addDevForm is looked up when the signal arrives, since resetAddDevForm() may have replaced
    // the form by then. Before the first reset there is none and the signal is dropped.
    connect(list, &CustomDevListWidget::signal_showAddDetail, this, [this](int type) {
        if (addDevForm)
            addDevForm->showForType(host(), type);
    });
    connect(list, &CustomDevListWidget::signal_copyDev, this, [this](QString model) {
        if (addDevForm)
            addDevForm->changeTypeCount(model, true);
    });
    connect(list, &CustomDevListWidget::signal_removeDev, this, [this](QString model) {
        if (addDevForm)
            addDevForm->changeTypeCount(model, false);
    });
}

namespace {

QString menuEntryStyle(bool current)
{
    return QStringLiteral("QPushButton{background-color: %1;color: "
                          "#FFF5F5FF;}QPushButton:hover{background-color: #FF5E39FE;color: "
                          "#FFF5F5FF;}")
        .arg(QLatin1String(current ? kHighlightBg : kNormalBg));
}

} // namespace

void TopMenuForm::markMenuEntry(QAction *current)
{
    // The two lists run in parallel, so the button at i belongs to the action at i. A null current
    // matches no action and clears every highlight, which is how the closing menu resets itself.
    for (int i = 0; i < m_menuActions.size() && i < m_menuButtons.size(); ++i) {
        const QString style = menuEntryStyle(m_menuActions.at(i) == current);
        // Setting a style sheet makes Qt style the widget again, so unchanged entries are skipped
        // on each hover.
        if (m_menuButtons.at(i)->styleSheet() != style)
            m_menuButtons.at(i)->setStyleSheet(style);
    }
}

QPushButton *TopMenuForm::addMenuButton(const QString &text)
{
    auto *action = new QWidgetAction(m_menu);
    auto *button = new QPushButton(text, m_menu);
    button->setFocusPolicy(Qt::NoFocus);
    button->setCursor(Qt::PointingHandCursor);
    button->setFixedSize(int(150 * adjScale), int(38 * adjScale));
    QFont font = ui->pbMenu->font();
    // setPointSize() needs a value above zero; a small adjFontScale could otherwise round 8 points
    // down to 0.
    font.setPointSize(qMax(1, int(8 * adjFontScale)));
    button->setFont(font);
    button->setStyleSheet(menuEntryStyle(false));
    // The action becomes the owner of the button.
    action->setDefaultWidget(button);
    m_menu->addAction(action);
    // Both lists must grow together, as markMenuEntry(), retranslateMenu() and updateWorkMode()
    // rely on the shared index.
    m_menuActions.append(action);
    m_menuButtons.append(button);
    return button;
}

void TopMenuForm::initMenu()
{
    m_menu = new QMenu(this);
    m_menu->installEventFilter(this);
    m_menu->setContextMenuPolicy(Qt::CustomContextMenu);
    ui->pbMenu->setMenu(m_menu);
    const int side = int(10 * adjScale);
    connect(m_menu, &QMenu::aboutToShow, this, [this, side] {
        ui->icon_bt->setIcon(QIcon(QStringLiteral(":/pic/down.png")));
        ui->icon_bt->setIconSize(QSize(side, side));
    });
    connect(m_menu, &QMenu::aboutToHide, this, [this, side] {
        ui->icon_bt->setIcon(QIcon(QStringLiteral(":/pic/left.png")));
        ui->icon_bt->setIconSize(QSize(side, side));
    });
    m_menu->setStyleSheet(
        QStringLiteral("QMenu{background-color:#FF212227;border: none;color: #FFF5F5FF;text-align: left;}"));

    // The order of this table is used elsewhere by number: retranslateMenu() sets the texts by
    // index, updateWorkMode() switches 0, 1, 2, 4 and 5, and index 3 is hidden below. A new or
    // moved entry needs all three places changed.
    const QList<QPair<QString, void (TopMenuForm::*)()>> entries = {
        {tr("刷新"), &TopMenuForm::on_action_refresh_clicked},
        {tr("设置网卡"), &TopMenuForm::on_action_netSelect_clicked},
        {tr("UpgradeFirmware"), &TopMenuForm::on_action_about_clicked},
        {tr("维护工具"), &TopMenuForm::on_action_tool_clicked},
        {tr("加载配置"), &TopMenuForm::on_action_load_clicked},
        {tr("导出配置"), &TopMenuForm::on_action_export_clicked},
    };
    for (const auto &entry : entries) {
        QPushButton *button = addMenuButton(entry.first);
        connect(button, &QPushButton::clicked, this, entry.second);
        // Return or Space on the entry the keys moved to triggers its action, not the button.
        connect(m_menuActions.last(), &QAction::triggered, this, entry.second);
    }
    // Stays hidden in both modes, because updateWorkMode() leaves index 3 out of its list.
    m_menuActions.at(3)->setVisible(false);
    // The menu's current entry (keys or mouse) is drawn as the mouse hover draws it; the buttons
    // take no focus, so nothing else would show where the keys are.
    connect(m_menu, &QMenu::hovered, this, &TopMenuForm::markMenuEntry);
    // Without this the entry last hovered would still look current when the menu opens again.
    connect(m_menu, &QMenu::aboutToHide, this, [this] { markMenuEntry(nullptr); });
    initContextMenu();
}

void TopMenuForm::initContextMenu()
{
    contextMenu = new FormCustomContextMenu(this);
    CustomDevListWidget *list = ui->listWidget;
    connect(contextMenu, &FormCustomContextMenu::signal_del_bt_clicked, list,
            &CustomDevListWidget::slot_del_widget);
    connect(contextMenu, &FormCustomContextMenu::signal_copy_bt_clicked, list,
            &CustomDevListWidget::slot_copy_widget);
    connect(list, &CustomDevListWidget::move_signal, this, [this, list] {
        // With the list's right edge at 500 and a menu 120 wide, a cursor at x = 450 puts the menu
        // at 380; at 300 it stays at the cursor.
        QPoint at = QCursor::pos();
        // Never past the list's right edge.
        const int right = list->mapToGlobal(QPoint(list->width(), 0)).x();
        if (at.x() + contextMenu->width() > right)
            at.setX(right - contextMenu->width());
        contextMenu->move(at);
        contextMenu->show();
        contextMenu->raise();
    });
    connect(list, &CustomDevListWidget::hide_signal, contextMenu, &QWidget::hide);
    contextMenu->hide();
}

void TopMenuForm::retranslateMenu()
{
    // A language change can only be applied once initMenu() has filled the list. The texts must
    // keep the order of the entries there.
    if (m_menuButtons.size() < 6)
        return;
    m_menuButtons.at(0)->setText(tr("刷新"));
    m_menuButtons.at(1)->setText(tr("设置网卡"));
    m_menuButtons.at(2)->setText(tr("UpgradeFirmware"));
    m_menuButtons.at(3)->setText(tr("维护工具"));
    m_menuButtons.at(4)->setText(tr("加载配置"));
    m_menuButtons.at(5)->setText(tr("导出配置"));
}

QPushButton *TopMenuForm::pageButton(int index) const
{
    // The same numbers that the page buttons emit through btnClickSignal. An unknown index gives a
    // null pointer, so the caller has to test it.
    switch (index) {
    case 10:
        return ui->pbRoute;
    case 20:
        return ui->pbClock;
    case 30:
        return ui->pbNetwork;
    case 40:
        return ui->pbVolume;
    default:
        return nullptr;
    }
}

QPushButton *TopMenuForm::languageButton() const
{
    return ui->pbLanguage;
}

void TopMenuForm::highlightPage(QPushButton *current)
{
    // The buttons are restyled as a group, so exactly the given one looks current. A button
    // outside the group would leave all four in the normal look.
    const QString highlighted = sideButtonStyle(kHighlightBg);
    for (QPushButton *b : {ui->pbRoute, ui->pbClock, ui->pbNetwork, ui->pbVolume}) {
        b->setStyleSheet(b == current ? highlighted : btnStyle);
        // Checked as drawn: the page shown, whatever the clicks toggled.
        b->setChecked(b == current);
    }
}

void TopMenuForm::on_pbRoute_clicked()
{
    highlightPage(ui->pbRoute);
    emit btnClickSignal(10);
}

void TopMenuForm::on_pbClock_clicked()
{
    highlightPage(ui->pbClock);
    emit btnClickSignal(20);
}

void TopMenuForm::on_pbNetwork_clicked()
{
    highlightPage(ui->pbNetwork);
    emit btnClickSignal(30);
}

void TopMenuForm::on_pbVolume_clicked()
{
    highlightPage(ui->pbVolume);
    emit btnClickSignal(40);
}

void TopMenuForm::on_icon_bt_clicked()
{
    // Passes the click on to the menu button, so the arrow opens the same menu.
    ui->pbMenu->click();
}

void TopMenuForm::on_action_refresh_clicked()
{
    emit btnClickSignal(2);
    // A push button embedded in a menu does not close it when clicked, so each action closes the
    // menu itself.
    m_menu->close();
}

void TopMenuForm::on_action_netSelect_clicked()
{
    emit btnClickSignal(0);
    m_menu->close();
}

void TopMenuForm::on_action_about_clicked()
{
    emit btnClickSignal(3);
    m_menu->close();
}

void TopMenuForm::on_action_tool_clicked() {}

bool TopMenuForm::isProjectLoadRunning() const
{
    // The form is made at the first load, so until then there is nothing running.
    return loadOfflineForm && loadOfflineForm->isLoadRunning();
}

void TopMenuForm::stopJobs()
{
    // Either dialog may not have been made yet; one that is missing has no job to stop.
    if (loadOfflineForm)
        loadOfflineForm->stopLoad();
    if (selectParamsForm)
        selectParamsForm->stopJobs();
}

bool TopMenuForm::refuseWhileLoading()
{
    // True means refused, with the message already on its way; the caller must then stop without
    // touching the project.
    if (!isProjectLoadRunning())
        return false;
    // One transfer at a time: the load sends what this action would replace.
    emit signal_showDialog(tr("正在加载配置到设备，请稍后再试"), false);
    return true;
}

void TopMenuForm::saveLastCfgPath(const QString &path)
{
    // The path of the chosen file itself is kept, in the member and in the settings, so the next
    // file dialog starts from it.
    m_lastCfgDirPath = path;
    SettingsKeys::writeLastCfgDirPath(path);
}

QString TopMenuForm::chooseProjectFile()
{
    // Another dialog may have remembered a path since.
    m_lastCfgDirPath = SettingsKeys::readLastCfgDirPath();
    // An empty result means the user cancelled; callers then leave the remembered path alone.
    return ModalScope::openFileName(this, tr("选择配置文件"), m_lastCfgDirPath, kProjectFilter);
}

bool TopMenuForm::readProjectFile(const QString &path, QString *text)
{
    // Only the Ok case puts up the loading overlay, and the caller then has to emit
    // signal_hideLoading on every way out. The failing cases show their message and leave no
    // overlay behind.
    switch (OfflineData::readArchiveFile(path, text)) {
    case OfflineData::FileRead::Ok:
        emit showLoading(-1, loadingText());
        return true;
    case OfflineData::FileRead::TooLarge:
        emit signal_showDialog(tr("文件 %1 超过 %2 MB，未读取")
                                   .arg(QDir::toNativeSeparators(path))
                                   .arg(OfflineData::kMaxArchiveFileBytes / (1024 * 1024)),
                               false);
        return false;
    case OfflineData::FileRead::CannotOpen:
        // Leaves the switch for the general message below; a file that is too large has its own
        // message with the limit in MB.
        break;
    }
    emit signal_showDialog(tr("打开文件出错"), false);
    return false;
}

void TopMenuForm::on_action_load_clicked()
{
    // Tested before the file dialog opens, so the user does not pick a file that would then be
    // refused.
    if (refuseWhileLoading()) {
        m_menu->close();
        return;
    }
    const QString path = chooseProjectFile();
    if (path.isEmpty()) {
        m_menu->close();
        return;
    }
    saveLastCfgPath(path);
    QString text;
    if (!readProjectFile(path, &text)) {
        m_menu->close();
        return;
    }
    // The check comes before clear(), so an unacceptable file leaves the project in memory as it
    // was.
    if (!OfflineData::checkFile(text)) {
        emit signal_hideLoading();
        emit signal_showDialog(tr("配置文件不合法"), false);
        return;
    }
    OfflineData *project = OfflineData::instance();
    // The project object is reused, so whatever it held has to go before the new devices are read.
    project->clear();
    g_archiveTransfer = true;
    project->loadDevArray(text);
    emit signal_hideLoading();
    // Notes are shown to the user but do not stop the load.
    const QString notes = project->loadNotes();
    if (!notes.isEmpty())
        emit signal_showDialog(notes, false);

    // The form and its connections are made once and kept; connecting again on a later load would
    // deliver each signal twice.
    if (!loadOfflineForm) {
        loadOfflineForm = new LoadOfflineDevForm(host());
        LoadOfflineDevForm *form = loadOfflineForm;
        connect(form, &LoadOfflineDevForm::signal_upDateProgressBar, this,
                &TopMenuForm::signal_upDateProgressBar);
        connect(form, &LoadOfflineDevForm::signal_setMaxProgressBar, this,
                &TopMenuForm::signal_setMaxProgressBar);
        connect(form, &LoadOfflineDevForm::signal_showLoading, this, &TopMenuForm::signal_showLoading);
        connect(form, &LoadOfflineDevForm::signal_hideLoading, this, &TopMenuForm::signal_hideLoading);
        connect(form, &LoadOfflineDevForm::signal_refreshData, this, [this] {
            emit btnClickSignal(2);
            m_menu->close();
        });
        connect(form, &LoadOfflineDevForm::signal_upDateLoadingText, this,
                &TopMenuForm::signal_upDateLoadingText);
    }
    QWidget *over = host();
    // Centred anew each time, as the host may have been resized: 1280 wide with a form of 600
    // gives x = 340.
    loadOfflineForm->move((over->width() - loadOfflineForm->width()) / 2,
                          (over->height() - loadOfflineForm->height()) / 2);
    loadOfflineForm->raise();
    loadOfflineForm->show();
    loadOfflineForm->refreshDevList();
    m_menu->close();
}

void TopMenuForm::isShowLoading()
{
    // Does nothing before a project file has been opened, as the form is made there. startLoad()
    // reports false when a load is already running, and that one simply goes on.
    if (!loadOfflineForm)
        return;
    if (!loadOfflineForm->startLoad())
        qDebug() << "project load already running";
}

SelectParametersForm *TopMenuForm::parametersDialog()
{
    // One dialog serves both import and export, with its signals connected once. The caller sets
    // the direction through showMode() each time, passing 1 for export and 0 for import.
    if (selectParamsForm)
        return selectParamsForm;
    selectParamsForm = new SelectParametersForm(host());
    SelectParametersForm *form = selectParamsForm;
    connect(form, &SelectParametersForm::signal_closeAllWindow, this, &TopMenuForm::signal_closeAllWindow);
    connect(form, &SelectParametersForm::signal_import, this, &TopMenuForm::loadOfflineSignal);
    // Import and export only show the overlay: the project-load worker is never started from here,
    // whichever action made the dialog.
    connect(form, &SelectParametersForm::showLoading, this, &TopMenuForm::showLoading);
    connect(form, &SelectParametersForm::signal_showLoading, this, &TopMenuForm::showLoading);
    connect(form, &SelectParametersForm::signal_hideLoading, this, &TopMenuForm::signal_hideLoading);
    connect(form, &SelectParametersForm::signal_upDateProgressBar, this,
            &TopMenuForm::signal_upDateProgressBar);
    connect(form, &SelectParametersForm::signal_setMaxProgressBar, this,
            &TopMenuForm::signal_setMaxProgressBar);
    connect(form, &SelectParametersForm::signal_upDateLoadingText, this,
            &TopMenuForm::signal_upDateLoadingText);
    return form;
}

void TopMenuForm::on_action_export_clicked()
{
    if (refuseWhileLoading()) {
        m_menu->close();
        return;
    }
    emit showLoading(-1, loadingText());
    // Unlike the export button of offline mode, this entry sets the transfer flag and drops the
    // project. It is visible only outside offline mode, so no project is being edited at that
    // time.
    g_archiveTransfer = true;
    m_menu->close();
    SelectParametersForm *form = parametersDialog();
    form->showMode(host(), 1);
    form->show();
    form->raise();
    // A project left from an earlier load is dropped (the events run after the lock is released).
    OfflineData::destroyInstance();
    form->clearSelection();
    form->setCheckAllDevices(true);
    form->refreshOnlineDevList();
    emit signal_hideLoading();
}

void TopMenuForm::on_export_bt_clicked()
{
    // This button is visible in offline mode only, where the project is the one being edited; it
    // therefore stays in place here.
    emit showLoading(-1, loadingText());
    SelectParametersForm *form = parametersDialog();
    form->showMode(host(), 1);
    form->show();
    form->raise();
    form->clearSelection();
    form->setCheckAllDevices(true);
    form->refreshOnlineDevList();
    emit signal_hideLoading();
}

void TopMenuForm::on_import_bt_clicked()
{
    // The file is read and checked before the dialog appears, so a cancelled choice or a bad file
    // leaves the dialog as it was.
    const QString path = chooseProjectFile();
    if (path.isEmpty())
        return;
    saveLastCfgPath(path);
    QString text;
    if (!readProjectFile(path, &text))
        return;
    // Not JSON fails the check too.
    if (!OfflineData::checkFile(text)) {
        emit signal_hideLoading();
        emit signal_showDialog(tr("配置文件不合法"), false);
        return;
    }
    SelectParametersForm *form = parametersDialog();
    form->showMode(host(), 0);
    form->show();
    form->raise();
    form->loadTypeList();
    form->clearSelection();
    form->setCheckAllDevices(true);
    form->loadArchiveDevices(text);
    emit signal_hideLoading();
}

void TopMenuForm::on_action_save_clicked()
{
    // Set for the whole save, since events are let through meanwhile: the timer then skips its
    // tick and leaveWithSave() puts itself off.
    isSaving = true;
    {
        // The inner block ends the busy mark before a postponed leave is looked at, so jobs
        // waiting for a free project are not held up by it.
        ProjectBusy::Scope busy;
        // Kept in a member because this slot returns nothing; leaveWithSave() and saveForQuit()
        // read it straight after calling.
        m_lastSaveOk = saveProject();
    }
    isSaving = false;
    // Cleared before the call is queued, so one postponed request leads to one further attempt.
    if (m_leaveAfterSave) {
        m_leaveAfterSave = false;
        // Not from inside this save's caller, which may still be on the stack.
        QTimer::singleShot(0, this, &TopMenuForm::leaveWithSave);
    }
}

bool TopMenuForm::saveProject()
{
    QElapsedTimer elapsed;
    elapsed.start();
    const QString path = AutosaveFile::defaultPath();
    // Never a new project made for the save: with none there is nothing to write.
    QPointer<OfflineData> project = g_offlineData.load();
    bool saved = true;
    // The QPointer turns null if the project is deleted while save() lets events through, which
    // the test further down relies on. With no project at all nothing is saved and the method
    // still returns true.
    const AutosaveFile::Session::Result result = project ? m_autosave.save(project, path)
                                                         : AutosaveFile::Session::Result();
    // An earlier file was set aside under another name, so the user is told what it is now called.
    if (!result.keptAside.isEmpty())
        emit signal_showDialog(tr("上次保存的工程已另存为同一文件夹中的 %1").arg(QFileInfo(result.keptAside).fileName()),
                               true);
    // Neither written nor skipped means the save did not finish. It counts as a failure only while
    // the project still exists; otherwise saved stays true and leaving is not blocked.
    if (!result.written && !result.skipped) {
        // A project dropped while the save ran (offline mode left meanwhile) is no failure.
        if (project) {
            saved = false;
            emit signal_showDialog(tr("无法打开文件:") + result.error, false);
        } else {
            qDebug() << "save cut short: the project was dropped";
        }
    }
    m_menu->close();
    qDebug().noquote() << "saveToFile execution time:" << elapsed.elapsed() << "ms";
    return saved;
}

void TopMenuForm::leaveWithSave()
{
    // Offline mode already left (a second request queued meanwhile): nothing to save.
    if (g_workMode != 3)
        return;
    emit showLoading(-1, g_isChinese ? QStringLiteral("保存中...") : QStringLiteral("Saving..."));
    // A save further down this stack (it lets events through, so this click came in during it):
    // this one follows once it has ended.
    if (isSaving) {
        // on_action_save_clicked() sees this flag when the running save ends and queues this
        // method again from the event loop.
        m_leaveAfterSave = true;
        return;
    }
    on_action_save_clicked();
    if (!m_lastSaveOk) {
        // The file keeps its last state: offline mode goes on with the project whole, so the user
        // can make room and save again, or leave without saving.
        emit signal_hideLoading();
        return;
    }
    // Sent only after a successful save, so a receiver that drops the project loses nothing the
    // file does not hold.
    emit exitOfflineSignal();
}

void TopMenuForm::saveForQuit()
{
    emit showLoading(-1, g_isChinese ? QStringLiteral("保存中...") : QStringLiteral("Saving..."));
    // After a save or import further down the stack: the project is then whole.
    ProjectBusy::whenFree(this, [this] {
        // Tested inside the callback, because offline mode may have been left during the wait.
        // Outside offline mode there is nothing to save and the quit goes straight on.
        if (g_workMode == 3) {
            on_action_save_clicked();
            if (!m_lastSaveOk) {
                // signal_quitSaved is withheld after a failed save, so the program stays open with
                // the project in memory.
                emit signal_hideLoading();
                return;
            }
        }
        emit signal_quitSaved();
    });
}

void TopMenuForm::showModeOnButtons()
{
    // A click checks the button before its question is answered; the answer decides the mode.
    const bool offline = g_workMode == 3;
    ui->pbEnterOffline->setChecked(offline);
    ui->pbOffline->setChecked(!offline);
}

void TopMenuForm::on_pbOffline_clicked()
{
    // exec() runs its own event loop and the signals below can lead to much else, so the guard
    // tests that the menu still exists before it touches the buttons. It runs on each return path
    // and undoes the checked state the click left behind.
    const QPointer<TopMenuForm> self(this);
    const auto showMode = qScopeGuard([self] {
        if (self)
            self->showModeOnButtons();
    });
    OfflineTips tips(nullptr);
    tips.setText(tr("是否保存并退出离线模式？"));
    tips.exec();
    if (!tips.isAccepted())
        return;
    // Everything that works on the project is hidden before the mode can change.
    contextMenu->hide();
    if (addDevForm)
        addDevForm->hide();
    if (selectParamsForm)
        selectParamsForm->hide();
    if (tips.isSave()) {
        if (mayLeave())
            leaveWithSave();
        return;
    }
    // Leaving without saving throws the changes away, so it takes a second confirmation.
    RebootDialog confirm(nullptr);
    confirm.setText(tr("是否不保存并退出离线模式？"));
    confirm.exec();
    if (confirm.isAccepted() && mayLeave())
        emit exitOfflineSignal();
}

void TopMenuForm::on_pbEnterOffline_clicked()
{
    const QPointer<TopMenuForm> self(this);
    emit btnClickSignal(4);
    // The receiver of the signal may have destroyed this menu; then no member may be used any
    // more.
    if (!self)
        return;
    m_menu->close();
    showModeOnButtons();
}

void TopMenuForm::refreshDevName(const QString &devId)
{
    // Without a project there is no offline device to look up.
    if (g_offlineData.load())
        ui->listWidget->refreshDevName(getOfflineDevice(devId));
}

void TopMenuForm::refreshDevName(Device_t *dev)
{
    ui->listWidget->refreshDevName(dev);
}

void TopMenuForm::reloadOfflineProject()
{
    // The device list is reloaded before the counts of the add form are refreshed, then buttons
    // and timer are set to the current mode.
    ui->listWidget->loadTypeList();
    if (addDevForm)
        addDevForm->refreshDevCounts();
    updateWorkMode();
    updateAutoSaveTimer();
}

void TopMenuForm::resetAddDevForm()
{
    if (addDevForm) {
        // The old form takes its connections with it, which is why they are made again below for
        // the new one.
        delete addDevForm.data();
        delayMsec(10);
    }
    addDevForm = new AddDevForm(host());
    addDevForm->hide();
    connect(addDevForm.data(), &AddDevForm::signal_addDev, this,
            [this](int type, QString jsonString, QList<QString> dspStringList) {
                addOfflineDevice(type, jsonString, dspStringList);
            });
    ui->listWidget->loadTypeList();
    updateWorkMode();
    updateAutoSaveTimer();
}

void TopMenuForm::addOfflineDevice(int type, const QString &jsonString, const QList<QString> &dspStringList)
{
    QPointer<AddDevForm> form = addDevForm;
    // Waits while a save or a project job reads the project; dropped when the project has gone.
    ProjectBusy::whenFree(this, [this, form, type, jsonString, dspStringList] {
        if (!form || g_workMode != 3)
            return;
        form->showLoading(-1, g_isChinese ? QStringLiteral("添加中...") : QStringLiteral("Adding..."));
        Device_t *device = OfflineData::instance()->createOfflineDevice(jsonString, dspStringList);
        // Copied out first, so the signal carries a valid id whatever happens to the device while
        // it is added to the list.
        const QString devId = device->devId;
        ui->listWidget->addDevItem(type, device, true);
        emit signal_addDev(devId);
        // Tested again: adding the item and the signal's receivers may have led to the form being
        // replaced.
        if (form)
            form->hideLoading();
    });
}

void TopMenuForm::updateAutoSaveTimer()
{
    if (g_workMode == 3)
        autoSaveTimer->start(30000);
    else
        autoSaveTimer->stop();
}

void TopMenuForm::stopAutoSave()
{
    autoSaveTimer->stop();
}

void TopMenuForm::projectStarted(bool fromFile)
{
    // The session needs to know the origin, because an empty project started afresh is not
    // autosaved.
    if (fromFile)
        m_autosave.startedFromFile();
    else
        m_autosave.startedAfresh();
}

void TopMenuForm::updateWorkMode()
{
    const bool offline = g_workMode == 3;
    // Hides each regular entry in offline mode; index 3 is hidden for good by initMenu() and must
    // not be listed here, or it would appear.
    for (int i : {0, 1, 2, 4, 5})
        m_menuActions.at(i)->setVisible(!offline);
    ui->pbVolume->setVisible(!offline);
    ui->pbOffline->setVisible(offline);
    ui->listWidget->setVisible(offline);
    ui->import_bt->setVisible(offline);
    ui->export_bt->setVisible(offline);
    ui->pbEnterOffline->setVisible(!offline);
    showModeOnButtons();
}

void TopMenuForm::hideEnterOffline()
{
    ui->pbEnterOffline->hide();
}

void TopMenuForm::hideLanguageButton()
{
    ui->pbLanguage->hide();
}

void TopMenuForm::on_chinese_bt_clicked()
{
    if (canLoadCn) {
        // Qt searches the translator installed last before the others, so the one for the other
        // language need not be removed.
        QCoreApplication::installTranslator(&translatorCn);
        ui->retranslateUi(this);
        canLoadCn = false;
        canLoadEn = true;
    }
    qtOwnTexts.apply(true);
    g_isChinese = true;
    SettingsKeys::writeLanguage(true);
    // Emitted last, so receivers find g_isChinese and the stored setting already changed.
    emit sendChangeLanguage(true);
}

void TopMenuForm::on_english_bt_clicked()
{
    if (canLoadEn) {
        QCoreApplication::installTranslator(&translatorEn);
        ui->retranslateUi(this);
        canLoadEn = false;
        canLoadCn = true;
    }
    qtOwnTexts.apply(false);
    g_isChinese = false;
    SettingsKeys::writeLanguage(false);
    emit sendChangeLanguage(false);
}

void TopMenuForm::on_pbLanguage_clicked()
{
    // Refused in offline mode, before any translator or setting is touched.
    if (g_workMode == 3) {
        emit signal_showDialog(tr("请先退出离线模式再切换翻译"), false);
        return;
    }
    if (g_isChinese)
        on_english_bt_clicked();
    else
        on_chinese_bt_clicked();
}

bool TopMenuForm::event(QEvent *event)
{
    // Qt sends this when a translator is installed. The form's own texts, the menu entries made in
    // code and the list titles are set separately, since retranslateUi() knows only the first
    // kind.
    if (event->type() == QEvent::LanguageChange) {
        ui->retranslateUi(this);
        retranslateMenu();
        ui->listWidget->refreshTitles();
    }
    return QWidget::event(event);
}

bool TopMenuForm::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_menu && event->type() == QEvent::Show) {
        // Centres the menu on its button once it is shown: at x = 20 with a menu 150 wide and a
        // button 200 wide, it moves by 25 to x = 45. A menu wider than the button moves left
        // instead.
        const int x = m_menu->x() - (m_menu->width() - ui->pbMenu->width()) / 2;
        m_menu->move(x, m_menu->y());
    }
    return QWidget::eventFilter(watched, event);
}

void TopMenuForm::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    qDebug() << "listWidget position:" << ui->listWidget->pos();
}
