/*
 * Runs the dialog that loads archived device settings onto online devices. refreshDevList() feeds
 * the registry and the archive into m_choices and builds one OnlineDevForm per row; a pick comes
 * back through slot_currentTextChanged(), which updates what the other rows offer.
 * on_loadBt_clicked() checks the input, copies choices and parameter flags and locks the controls,
 * and startLoad() copies the devices and starts loadOfflineDev() on a pool thread. That worker
 * reports back through signals, the last of which, signal_loadFinished, unlocks the dialog.
 * m_loading blocks refreshes and picks in between.
 */
#include "offline/loadofflinedevform.h"

#include "app/appglobals.h"
#include "core/deviceregistry.h"
#include "dsp/model/dspglobals.h"
#include "offline/contentwidgetform.h"
#include "offline/load/core/archiveloadjob.h"
#include "offline/load/core/archiveloadnet.h"
#include "offline/load/onlinedevform.h"
#include "offline/titlewidgetform.h"
#include "shell/detaildialog.h"
#include "shell/dialogkeys.h"
#include "shell/mysnackbar.h"
#include "shell/panelfit.h"
#include "shell/widgethelpers.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDebug>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QHideEvent>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QReadLocker>
#include <QVBoxLayout>
#include <QtConcurrent>

namespace {

// Design size at scale 1; buildForm() multiplies it by newAdjScale, and the fixed geometries in
// the body are given in the same design pixels.
constexpr int kWidth = 1400;
constexpr int kHeight = 858;

// Whole pixels as text for style sheets, fraction cut off: 15 at scale 0.75 is 11.25 and gives
// "11".
QString px(double v)
{
    return QString::number(int(v));
}

// One arg() call fills both places of %1, the normal and the hover radius.
const QString kButtonStyle = QStringLiteral(
    "QPushButton {background-color: rgba(93, 56, 253, 0.7);border-radius:%1px;color:white;border:none}"
    "QPushButton:hover  {background-color: rgba(93, 56, 253,1);color: white;border-radius:%1px;}"
    "QPushButton:disabled {background-color: rgba(93, 56, 253, 0.3);color: rgb(160,160,160);}");

} // namespace

LoadOfflineDevForm::LoadOfflineDevForm(QWidget *parent)
    : QWidget(parent)
{
    buildForm();
    buildParameterTree();
    // Drawn over the main window's page: while open, that page takes no key or click.
    DialogKeys::holdWindow(this);
    PanelFit::fitInside(this);

    // These signals are emitted by the load worker. With this as the context object, Qt queues
    // them to the dialog's thread, so the widgets are touched there and the calls arrive in the
    // order they were emitted.
    connect(this, &LoadOfflineDevForm::signal_appendDetailLog, this,
            [this](const QString &res, int port) { m_detailDialog->appendLine(res, port != 0); });
    connect(this, &LoadOfflineDevForm::signal_showDetailLog, this, [this] {
        // The log belongs to the dialog: it never opens on its own once the dialog is closed.
        if (isVisible() && m_detailDialog->hasFailure())
            m_detailDialog->showCentered();
    });
    connect(this, &LoadOfflineDevForm::signal_clearDetailLog, this, [this] { m_detailDialog->clearText(); });
    connect(this, &LoadOfflineDevForm::signal_showDialog, this, &LoadOfflineDevForm::showToast);
    // Clears the lock that on_loadBt_clicked() set. Until this arrives, refresh, picks and another
    // load return early.
    connect(this, &LoadOfflineDevForm::signal_loadFinished, this, [this] {
        m_loading = false;
        setControlsEnabled(true);
    });
}

LoadOfflineDevForm::~LoadOfflineDevForm()
{
    // The worker uses members of this object and emits its signals, so it has to end before they
    // are destroyed.
    stopLoad();
}

void LoadOfflineDevForm::buildForm()
{
    setObjectName(QStringLiteral("LoadOfflineDevForm"));
    setWindowTitle(QStringLiteral("Form"));
    resize(kWidth, kHeight);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_central = new QWidget(this);
    m_central->setObjectName(QStringLiteral("centralwidget"));
    m_central->setAttribute(Qt::WA_StyledBackground);
    outer->addWidget(m_central);
    auto *central = new QVBoxLayout(m_central);
    central->setContentsMargins(0, 0, 0, 0);
    central->setSpacing(0);

    m_titleBar = new QWidget(m_central);
    m_titleBar->setObjectName(QStringLiteral("title_widget_"));
    m_titleBar->setAttribute(Qt::WA_StyledBackground);
    auto *titleRow = new QHBoxLayout(m_titleBar);
    titleRow->setContentsMargins(0, 0, 0, 0);
    m_title = new QLabel(m_titleBar);
    setText(m_title, QT_TR_NOOP("加载离线存档"));
    m_title->setObjectName(QStringLiteral("title_name_le_2"));
    m_title->setFont(QFont(QStringLiteral("黑体"), 14));
    m_title->installEventFilter(this);
    titleRow->addWidget(m_title, 1);
    m_closeBt = new QPushButton(m_titleBar);
    m_closeBt->setObjectName(QStringLiteral("closeBt"));
    m_closeBt->setCursor(Qt::PointingHandCursor);
    m_closeBt->setIcon(QIcon(QStringLiteral(":/offline/offlinePic/close.png")));
    m_closeBt->setFocusPolicy(Qt::NoFocus);
    titleRow->addWidget(m_closeBt);
    central->addWidget(m_titleBar);

    // The body's minimum height is the design height less the 50 pixel title bar: 858 - 50 = 808.
    auto *body = new QWidget;
    body->setObjectName(QStringLiteral("widget"));
    // Laid out at fixed places: it scrolls when the panel is smaller than designed.
    body->setMinimumSize(kWidth, kHeight - 50);
    central->addWidget(PanelFit::scrollingBody(m_central, body), 1);
    const QFont font(QStringLiteral("微软雅黑"), 12);

    auto *importLab = new QLabel(body);
    setText(importLab, QT_TR_NOOP("选择导入设备参数"));
    importLab->setObjectName(QStringLiteral("import_lab"));
    importLab->setGeometry(15, 52, 253, 39);
    importLab->setFont(font);
    importLab->setAlignment(Qt::AlignCenter);
    m_parameterList = new QListWidget(body);
    m_parameterList->setObjectName(QStringLiteral("parameter_listwidget"));
    m_parameterList->setGeometry(15, 91, 253, 602);
    m_parameterList->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    auto *header = new QWidget(body);
    header->setObjectName(QStringLiteral("horizontalWidget"));
    header->setAttribute(Qt::WA_StyledBackground);
    header->setGeometry(267, 52, 1091, 40);
    auto *headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(0, 0, 0, 0);
    auto *offlineLab = new QLabel(header);
    setText(offlineLab, QT_TR_NOOP("离线存档设备"));
    offlineLab->setObjectName(QStringLiteral("offline_dev_lab"));
    offlineLab->setAlignment(Qt::AlignCenter);
    offlineLab->setFont(font);
    auto *arrow = new QLabel(QStringLiteral("→"), header);
    arrow->setObjectName(QStringLiteral("lab"));
    arrow->setAlignment(Qt::AlignCenter);
    arrow->setFixedWidth(38);
    auto *onlineLab = new QLabel(header);
    setText(onlineLab, QT_TR_NOOP("选择在线设备"));
    onlineLab->setObjectName(QStringLiteral("online_dev_lab"));
    onlineLab->setAlignment(Qt::AlignCenter);
    onlineLab->setFont(font);
    // Stretch 4 and 6 match the two halves of OnlineDevForm, so the headings stand over their
    // columns.
    headerRow->addWidget(offlineLab, 4);
    headerRow->addWidget(arrow);
    headerRow->addWidget(onlineLab, 6);

    m_refreshBt = new QPushButton(QStringLiteral("⟳"), body);
    m_refreshBt->setObjectName(QStringLiteral("refresh_bt"));
    m_refreshBt->setGeometry(1320, 58, 28, 28);
    m_refreshBt->setCursor(Qt::PointingHandCursor);
    m_refreshBt->setToolTip(tr("刷新"));
    m_refreshBt->setFont(QFont(QStringLiteral("微软雅黑"), 14));

    m_devList = new QListWidget(body);
    m_devList->setObjectName(QStringLiteral("dev_listWidget"));
    m_devList->setGeometry(267, 91, 1092, 602);
    m_devList->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    auto *note = new QLabel(body);
    setText(note, QT_TR_NOOP("存档不保存麦克风增益和幻象电源，请手动设置。"));
    note->setObjectName(QStringLiteral("label"));
    note->setGeometry(321, 710, 711, 51);
    note->setAlignment(Qt::AlignCenter);
    note->setFont(QFont(QStringLiteral("微软雅黑"), 10));
    note->setWordWrap(true);

    m_cancelBt = new QPushButton(body);
    setText(m_cancelBt, QT_TR_NOOP("取消"));
    m_cancelBt->setObjectName(QStringLiteral("cancelBt"));
    m_cancelBt->setGeometry(1066, 720, 95, 30);
    m_loadBt = new QPushButton(body);
    setText(m_loadBt, QT_TR_NOOP("确认加载"));
    m_loadBt->setObjectName(QStringLiteral("loadBt"));
    m_loadBt->setGeometry(1190, 720, 95, 30);
    for (QPushButton *b : {m_cancelBt, m_loadBt}) {
        b->setFont(QFont(QStringLiteral("微软雅黑"), 10));
        b->setCursor(Qt::PointingHandCursor);
    }

    connect(m_loadBt, &QPushButton::clicked, this, &LoadOfflineDevForm::on_loadBt_clicked);
    connect(m_refreshBt, &QPushButton::clicked, this, &LoadOfflineDevForm::on_refresh_bt_clicked);
    connect(m_closeBt, &QPushButton::clicked, this, &LoadOfflineDevForm::on_closeBt_clicked);
    connect(m_cancelBt, &QPushButton::clicked, this, &LoadOfflineDevForm::on_cancelBt_clicked);

    m_snackbar = new MySnackbar(this);
    m_detailDialog = new DetailDialog(this);
    m_detailDialog->hide();

    // Scaled once, then the sizes that follow the scale directly.
    const double s = newAdjScale;
    // This covers the widgets that exist by now. Parameter rows and device rows are made later and
    // multiply their own sizes by newAdjScale; a row created before this call would be scaled
    // twice.
    scaleWidgetTree(this, float(s), float(newAdjFontScale));
    m_titleBar->setFixedHeight(int(50 * s));
    m_closeBt->setFixedSize(int(50 * s), int(50 * s));
    m_closeBt->setIconSize(QSize(int(20 * s), int(20 * s)));
    arrow->setFixedWidth(int(30 * s));
    resize(int(kWidth * s), int(kHeight * s));
    for (QPushButton *b : {m_cancelBt, m_loadBt}) {
        b->setFixedSize(int(95 * s), int(30 * s));
        b->setStyleSheet(kButtonStyle.arg(px(15 * s)));
    }
    setWindowFlags(Qt::FramelessWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);
    m_central->setStyleSheet(
        QStringLiteral("#centralwidget{border:1px solid rgb(10,10,10);background-color:rgba(33,33,38, 1);"
                       "border-radius:%1px;}QWidget{color:white;}"
                       "#title_widget_{background-color:rgb(230,230,235);border-top-left-radius:%1px;"
                       "border-top-right-radius:%1px;}"
                       "#closeBt{border:none;background:transparent;}"
                       "#refresh_bt{border:none;background:transparent;color:rgb(135,165,214);}"
                       "#refresh_bt:disabled{color:rgb(90,90,100);}"
                       "#horizontalWidget,#import_lab{background-color:rgb(52,52,62);}"
                       "#label{color:rgb(200,200,200);border:none;}"
                       "QListWidget{background-color:rgb(44,44,52);border:1px solid rgb(10,10,10);}"
                       "QListWidget::item:selected{background:transparent;}")
            .arg(px(30 * s)));
    m_title->setStyleSheet(
        QStringLiteral("background-color:transparent;color:black;border:none;border-top-left-radius: "
                       "%2px;border-top-right-radius: %2px;padding-left:%1px")
            .arg(px(20 * s), px(30 * s)));
}

// The two numbers of each content row are its group and its place in the group.
// slot_detail_checkBox_clicked() turns them into a flag, so the order here has to follow the order
// of the SelectedParams values, and the group sizes have to match its groupSize table.
void LoadOfflineDevForm::buildParameterTree()
{
    addTitleRow(QT_TR_NOOP("设备信息"), 0);
    addContentRow(QT_TR_NOOP("设备名称"), m_devInfoRows, 0, 0);
    addContentRow(QT_TR_NOOP("通道名称"), m_devInfoRows, 0, 1);
    addContentRow(QT_TR_NOOP("通道增益"), m_devInfoRows, 0, 2);
    addTitleRow(QT_TR_NOOP("设备参数"), 1);
    addContentRow(QT_TR_NOOP("采样率"), m_devParamRows, 1, 0);
    addContentRow(QT_TR_NOOP("采样深度"), m_devParamRows, 1, 1);
    addContentRow(QT_TR_NOOP("网络延迟"), m_devParamRows, 1, 2);
    addContentRow(QT_TR_NOOP("包大小"), m_devParamRows, 1, 3);
    addContentRow(QT_TR_NOOP("PTP 时钟优先级"), m_devParamRows, 1, 4);
    addContentRow(QT_TR_NOOP("PTP Dscp 优先级"), m_devParamRows, 1, 5);
    addContentRow(QT_TR_NOOP("流 Dscp 优先级"), m_devParamRows, 1, 6);
    addTitleRow(QT_TR_NOOP("网络配置"), 2);
    addContentRow(QT_TR_NOOP("IP 地址配置"), m_networkRows, 2, 0);
    addTitleRow(QT_TR_NOOP("路由配置"), 3);
    addContentRow(QT_TR_NOOP("设备路由"), m_routeRows, 3, 0);
    addTitleRow(QT_TR_NOOP("DSP"), 4);
    addContentRow(QT_TR_NOOP("DSP"), m_dspRows, 4, 0);
}

void LoadOfflineDevForm::addTitleRow(const char *text, int type)
{
    auto *item = new QListWidgetItem;
    auto *row = new TitleWidgetForm(this);
    row->setShowState(true);
    row->useCompactLayout();
    row->setIconButtonVisible(false);
    // The group number goes into the button's name, for example "1:parameter" for the second
    // group. The slots connected below receive a type, which groupRows() maps to the content rows.
    row->showHideButton()->setObjectName(QString::number(type) + QStringLiteral(":parameter"));
    connect(row, &TitleWidgetForm::signal_showChild, this, &LoadOfflineDevForm::slot_showParameterChild);
    connect(row, &TitleWidgetForm::signal_selectAllChild, this, &LoadOfflineDevForm::slot_selectAllChild);
    setText(row, text);
    item->setSizeHint(QSize(int(180 * newAdjScale), int(30 * newAdjScale)));
    m_parameterList->addItem(item);
    m_parameterList->setItemWidget(item, row);
}

void LoadOfflineDevForm::addContentRow(const char *text, QList<QListWidgetItem *> &rows, int titleType,
                                       int contentType)
{
    auto *item = new QListWidgetItem;
    auto *row = new ContentWidgetForm(this);
    // Group 1, place 3 gives "1:3:checkBox".
    row->checkBox()->setObjectName(QStringLiteral("%1:%2:checkBox").arg(titleType).arg(contentType));
    // Ticked before the connection is made, so building the list neither runs the flag slot nor
    // shows its toast.
    row->checkBox()->setChecked(true);
    connect(row, &ContentWidgetForm::signal_checkBox_clicked, this,
            &LoadOfflineDevForm::slot_detail_checkBox_clicked);
    // The group keeps the item, not the row widget; the slots get the widget back through
    // itemWidget().
    rows.append(item);
    setText(row, text);
    item->setSizeHint(QSize(int(180 * newAdjScale), int(35 * newAdjScale)));
    m_parameterList->addItem(item);
    m_parameterList->setItemWidget(item, row);
}

// Sets a translated text and records the widget with its untranslated source, so retranslate() can
// repeat the step in another language. The source pointer is stored as it is, so it must outlive
// the dialog, as string literals do. A widget of a type not listed below is recorded but gets no
// text.
void LoadOfflineDevForm::setText(QWidget *widget, const char *source)
{
    m_texts.append({widget, source});
    const QString text = tr(source);
    if (auto *label = qobject_cast<QLabel *>(widget))
        label->setText(text);
    else if (auto *button = qobject_cast<QPushButton *>(widget))
        button->setText(text);
    else if (auto *title = qobject_cast<TitleWidgetForm *>(widget))
        title->setTitle(text);
    else if (auto *content = qobject_cast<ContentWidgetForm *>(widget))
        content->setText(text);
}

void LoadOfflineDevForm::retranslate()
{
    // setText() appends to m_texts again, so the loop runs over a copy and the member starts
    // empty. Looping over the member itself would grow the list during the iteration.
    const auto texts = m_texts;
    m_texts.clear();
    for (const auto &t : texts) {
        if (t.second)
            setText(t.first, t.second);
    }
    m_refreshBt->setToolTip(tr("刷新"));
    // The rows' "无" follows the language too.
    refreshOptions();
}

void LoadOfflineDevForm::hideEvent(QHideEvent *event)
{
    // The log is a window of its own: it goes with the dialog (not when the desktop only
    // minimises the program).
    if (!event->spontaneous())
        m_detailDialog->hide();
    QWidget::hideEvent(event);
}

void LoadOfflineDevForm::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QWidget::changeEvent(event);
}

// Returns a pointer to the member list, so callers see the current items without a copy. An
// unknown type gives null, which both callers test.
QList<QListWidgetItem *> *LoadOfflineDevForm::groupRows(int type)
{
    switch (type) {
    case 0:
        return &m_devInfoRows;
    case 1:
        return &m_devParamRows;
    case 2:
        return &m_networkRows;
    case 3:
        return &m_routeRows;
    case 4:
        return &m_dspRows;
    default:
        return nullptr;
    }
}

// Collects the row widgets in list order. refreshDevList() adds them in the order of m_choices, so
// position i here is row i there as long as nothing sorts or removes items.
QList<OnlineDevForm *> LoadOfflineDevForm::rows() const
{
    QList<OnlineDevForm *> out;
    for (int i = 0; i < m_devList->count(); ++i) {
        if (auto *row = qobject_cast<OnlineDevForm *>(m_devList->itemWidget(m_devList->item(i))))
            out.append(row);
    }
    return out;
}

void LoadOfflineDevForm::refreshDevList()
{
    // The rows stay as they are during a run, even if the refresh is called from elsewhere than
    // the disabled button.
    if (m_loading)
        return;
    QList<OnlineCandidate> online;
    for (const s_dev_detail &d : g_deviceRegistry->devDetailListCopy())
        online.append(OnlineCandidate::fromDetail(d));
    QList<ArchivedRow> archived;
    // Null entries are skipped, so a row index counts the devices that remain and is not an index
    // into deviceList().
    for (const Device_t *d : *OfflineData::instance()->deviceList()) {
        if (d)
            archived.append(ArchivedRow::fromDevice(*d));
    }
    m_devList->clear();
    // The choices are settled before the widgets exist. Each row below reads its archived device
    // from m_choices, and the combo boxes are filled by refreshOptions() once all rows are in
    // place.
    m_choices.reset(archived, online);
    for (int i = 0; i < m_choices.rowCount(); ++i) {
        auto *item = new QListWidgetItem;
        auto *row = new OnlineDevForm(m_devList);
        row->setArchived(m_choices.row(i));
        connect(row, &OnlineDevForm::signal_currentTextChanged, this,
                &LoadOfflineDevForm::slot_currentTextChanged);
        item->setSizeHint(QSize(m_devList->viewport()->width(), int(35 * newAdjScale)));
        m_devList->addItem(item);
        m_devList->setItemWidget(item, row);
        if (m_choices.choice(i).isEmpty())
            qDebug() << "No compatible device found for:" << m_choices.row(i).devId;
        else
            qDebug() << "Auto-matched device:" << m_choices.choice(i);
    }
    refreshOptions();
}

// Pushes the state of m_choices into the combo boxes, leaving out the row given by except.
// setOptions() blocks the combo's signals, so this doesn't come back to slot_currentTextChanged().
void LoadOfflineDevForm::refreshOptions(int except)
{
    const QList<OnlineDevForm *> all = rows();
    // Both bounds are checked because widgets and choices are held separately and are replaced one
    // after the other.
    for (int i = 0; i < all.size() && i < m_choices.rowCount(); ++i) {
        if (i != except)
            all.at(i)->setOptions(m_choices.options(i), m_choices.choice(i));
    }
}

void LoadOfflineDevForm::slot_currentTextChanged(QString onlineDevId, QString offlineDevId,
                                                 QString oldOnlineDevId)
{
    Q_UNUSED(oldOnlineDevId)
    if (m_loading)
        return;
    int changed = -1;
    // Stops at the first row with this archived id; changed stays -1 when there is none, and the
    // pick then counts as refused.
    for (int i = 0; i < m_choices.rowCount() && changed < 0; ++i) {
        if (m_choices.row(i).devId == offlineDevId)
            changed = i;
    }
    // choose() has to come first, since refreshOptions() reads the new state. If row 0 moves from
    // A to B, the other rows of that model get A back and lose B.
    if (changed >= 0 && m_choices.choose(changed, onlineDevId)) {
        // The row that changed keeps its list (its own choice does not change what it offers).
        refreshOptions(changed);
        return;
    }
    qDebug() << "load dialog: choice refused" << onlineDevId << "for" << offlineDevId;
    // The combo box already shows the refused device. Refilling every row from m_choices puts the
    // stored choice back on screen.
    refreshOptions();
}

void LoadOfflineDevForm::slot_detail_checkBox_clicked(bool isChecked, int titleType, int contentType)
{
    // First flag of each group, indexed by titleType. The values within a group have to be
    // consecutive, because the place in the group is simply added to it.
    static const int firstFlag[] = {SelectedParams::DevName, SelectedParams::SampleRate, SelectedParams::Ip,
                                    SelectedParams::Route, SelectedParams::Dsp};
    // Rows per group as made by buildParameterTree(). The check below uses it to keep an index
    // from reaching into the next group's flags.
    static const int groupSize[] = {3, 7, 1, 1, 1};
    if (titleType < 0 || titleType > 4 || contentType < 0 || contentType >= groupSize[titleType])
        return;
    // For group 1, place 3 the flag is SampleRate + 3; for group 0, place 0 it is DevName itself.
    m_selectedParams.setFlag(firstFlag[titleType] + contentType, isChecked);
    showToast(tr("设置成功"), true);
}

void LoadOfflineDevForm::slot_selectAllChild(bool isCheck, int type)
{
    const QList<QListWidgetItem *> *items = groupRows(type);
    if (!items)
        return;
    // The boxes are reached through the list items, so rows hidden by slot_showParameterChild()
    // are changed as well.
    for (QListWidgetItem *item : *items) {
        if (auto *row = qobject_cast<ContentWidgetForm *>(m_parameterList->itemWidget(item)))
            row->checkBox()->setChecked(isCheck);
    }
    showToast(tr("设置成功"), true);
}

void LoadOfflineDevForm::slot_showParameterChild(bool isShow, int type)
{
    const QList<QListWidgetItem *> *items = groupRows(type);
    if (!items)
        return;
    for (QListWidgetItem *item : *items) {
        // Rows are hidden, not removed, so their boxes keep their state. An item that is in no
        // list is left alone.
        if (item->listWidget())
            item->setHidden(!isShow);
    }
}

// Shows a short message, green for success and red otherwise. Slots call it directly, and the
// worker reaches it through signal_showDialog, because the snackbar is a widget and belongs to the
// dialog's thread.
void LoadOfflineDevForm::showToast(const QString &text, bool ok)
{
    const QString style =
        ok ? QStringLiteral(
                 "QPushButton{background-color:rgb(85,188,179);color:white;border-radius:%1px;font-family:"
                 "Microsoft YaHei;font:bold %2px;}")
           : QStringLiteral(
                 "QPushButton{background-color:rgb(255,0,0);color:white;border-radius:%1px;font-family:"
                 "Microsoft YaHei;font:bold %2px;}");
    // The two-argument arg() fills both places in one pass: at scale 1 the radius is 8px and the
    // font 18px.
    m_snackbar->setButtonStyle(style.arg(px(8 * newAdjScale), px(18 * newAdjScale)));
    m_snackbar->showMessage(text, 0);
}

// Locks or unlocks everything that could alter the choices or close the dialog.
// on_loadBt_clicked() switches it off, and signal_loadFinished switches it on again.
void LoadOfflineDevForm::setControlsEnabled(bool on)
{
    m_refreshBt->setEnabled(on);
    m_loadBt->setEnabled(on);
    // Closed during a run, its result would never be seen (a key press reaches them under the
    // overlay).
    m_cancelBt->setEnabled(on);
    m_closeBt->setEnabled(on);
    m_devList->setEnabled(on);
    m_parameterList->setEnabled(on);
}

void LoadOfflineDevForm::on_loadBt_clicked()
{
    if (m_loading)
        return;
    // An archive without any device rows passes this check and goes on to the parameter check;
    // only a list where each row stands at "无" is turned down.
    if (m_choices.rowCount() > 0 && !m_choices.anyChosen()) {
        showToast(tr("请选择要加载的设备"), false);
        return;
    }
    // Tested before anything is locked, so a refused click leaves the dialog ready for use.
    if (!OfflineData::anyParamSelected(m_selectedParams)) {
        showToast(tr("请至少选择一个参数"), false);
        return;
    }
    // The job works on a copy; the rows and boxes stay locked until it ends.
    m_jobDevMap = m_choices.devMap();
    m_jobParams = m_selectedParams;
    // Set together with the disabled controls: the flag stops slots that are reached some other
    // way than through those controls.
    m_loading = true;
    setControlsEnabled(false);
    // This asks for the loading display. The run itself begins in startLoad(), which uses the
    // copies made above.
    emit signal_showLoading(-1, g_isChinese ? QStringLiteral("加载中...") : QStringLiteral("Loading..."));
}

void LoadOfflineDevForm::on_refresh_bt_clicked()
{
    if (m_loading)
        return;
    refreshDevList();
    showToast(tr("刷新成功"), true);
}

void LoadOfflineDevForm::on_closeBt_clicked()
{
    // Closed without a run (or after one): the DSP model leaves archive mode.
    if (!m_loading)
        g_archiveTransfer = false;
    // hide() also closes the log window through hideEvent(), before listeners hear that the dialog
    // is gone.
    hide();
    emit signal_closeWindow();
}

void LoadOfflineDevForm::on_cancelBt_clicked()
{
    on_closeBt_clicked();
}

// Prepares and starts one run from m_jobDevMap and m_jobParams, which on_loadBt_clicked() has
// filled. Returns false and changes nothing while a run is active; that also keeps m_jobDevices
// and m_loadCancel from being replaced under the worker.
bool LoadOfflineDevForm::startLoad()
{
    if (m_loadJob.isRunning())
        return false;
    // The programs are written in archive form for this run (a second run from the same dialog too).
    g_archiveTransfer = true;
    m_jobDevices.clear();
    for (auto it = m_jobDevMap.cbegin(); it != m_jobDevMap.cend(); ++it) {
        if (it.value().isEmpty() || m_jobDevices.contains(it.key()))
            continue;
        // Copied on the calling thread, so the job is handed these copies and not the archive's
        // own Device_t. An id that is no longer in the archive gets no entry here, though it stays
        // in m_jobDevMap.
        if (const Device_t *dev = getOfflineDevice(it.key()))
            m_jobDevices.insert(it.key(), ArchivedDevice::copyOf(*dev));
    }
    // Each run gets a new token, so an earlier cancellation can't stop this one. It has to exist
    // before the worker starts, because the worker reads the member.
    m_loadCancel = JobCancel::make();
    m_loadJob = QtConcurrent::run(QThreadPool::globalInstance(), [this] { loadOfflineDev(); });
    return true;
}

// Asks the run to stop and blocks until it has. Cancelling comes first: the wait then lasts until
// the job notices the token, not until the whole load is done.
void LoadOfflineDevForm::stopLoad()
{
    m_loadCancel->cancel();
    m_loadJob.waitForFinished();
}

// Body of the worker thread. It touches no widget directly: progress and results leave as signals,
// and it works on the copies taken before the start.
void LoadOfflineDevForm::loadOfflineDev()
{
    g_archiveTransfer = true;
    // The callbacks hold their own reference to the token, so their checks stay with this run.
    const JobCancel::Ptr cancel = m_loadCancel;
    ArchiveLoadNetEnv env(m_jobDevices, cancel);
    // Nothing is reported once the owner has cancelled.
    env.onClearLog = [this, cancel] {
        if (!cancel->isCancelled())
            emit signal_clearDetailLog();
    };
    env.onMaxProgress = [this, cancel](int steps) {
        if (!cancel->isCancelled())
            emit signal_setMaxProgressBar(steps);
    };
    env.onProgress = [this, cancel] {
        if (!cancel->isCancelled())
            emit signal_upDateProgressBar(0);
    };
    // Each line goes to the detail log, but only successful ones replace the text of the loading
    // display. The 1 or 0 sent along is turned back into a bool by the slot that appends the line.
    env.onLine = [this, cancel](const QString &text, bool ok) {
        if (cancel->isCancelled())
            return;
        emit signal_appendDetailLog(text, ok ? 1 : 0);
        if (ok)
            emit signal_upDateLoadingText(text);
    };
    // env and job live on this stack. run() is called directly and returns its outcome, so both
    // outlive the work done in it.
    ArchiveLoadJob job(&env, m_jobDevMap, m_jobParams);
    const ArchiveLoadOutcome out = job.run();
    // Whichever way the run ends, the DSP model's archive mode ends with it.
    g_archiveTransfer = false;
    // The token is tested again because the cancellation may come after the job has ended
    // normally. Returning here sends no result to a dialog that may be in its destructor.
    if (out.cancelled || cancel->isCancelled())
        return;
    emit signal_hideLoading();
    // An aborted run shows just its message; the log is not opened and no data refresh is
    // requested.
    if (out.aborted) {
        emit signal_showDialog(out.abortMessage, false);
    } else {
        // Queued behind the log lines, so hasFailure() sees the whole run when the slot decides
        // whether to open the log.
        emit signal_showDetailLog();
        emit signal_refreshData();
        // The message names at most three failures. With five, it gives the count 5, the first
        // three joined by "; " and a trailing " …"; with exactly three, there is no trailing mark.
        if (out.failed.isEmpty())
            emit signal_showDialog(tr("加载成功"), true);
        else
            emit signal_showDialog(tr("加载完成，%1项失败：%2")
                                       .arg(out.failed.size())
                                       .arg(out.failed.mid(0, 3).join(QStringLiteral("; ")) +
                                            (out.failed.size() > 3 ? QStringLiteral(" …") : QString())),
                                   false);
    }
    // Comes last, so the controls open only after the result signals have been sent. Aborted and
    // failed runs reach this line too.
    emit signal_loadFinished();
}

// Lets the user drag the frameless dialog by its title label. Press stores the grip, move follows
// the pointer while the left button is down, and release ends it. Events are not consumed here but
// passed on to QWidget.
bool LoadOfflineDevForm::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_title) {
        switch (event->type()) {
        case QEvent::MouseButtonPress: {
            auto *e = static_cast<QMouseEvent *>(event);
            if (e->button() == Qt::LeftButton) {
                m_dragging = true;
                // The distance between pointer and dialog origin. Subtracting it from later
                // pointer positions keeps the grabbed spot under the cursor, even though pos() is
                // relative to the parent.
                m_dragOffset = e->globalPos() - pos();
            }
            break;
        }
        case QEvent::MouseButtonRelease:
            m_dragging = false;
            break;
        case QEvent::MouseMove: {
            auto *e = static_cast<QMouseEvent *>(event);
            // The button state is tested as well as the flag, so a release that never reached the
            // label doesn't leave the dialog stuck to the pointer.
            if (m_dragging && (e->buttons() & Qt::LeftButton)) {
                QPoint target = e->globalPos() - m_dragOffset;
                // Without a parent there is no area to stay in, and the dialog follows the pointer
                // freely.
                if (QWidget *host = parentWidget()) {
                    const QRect g = host->rect();
                    const int s100 = int(100 * newAdjScale);
                    // Keeps a grip on screen at either side. At scale 1 with a 1400 wide dialog in
                    // a 1920 wide host, x stays between 0 - 1400 + 150 = -1250 and 1919 - 100 =
                    // 1819, so a target of -1300 becomes -1250.
                    target.setX(qMax(g.left() - width() + int(150 * newAdjScale),
                                     qMin(target.x(), g.right() - s100)));
                    // The top edge may not go above the host, as the title bar would then be out
                    // of reach; at the bottom, about 100 scaled pixels stay visible.
                    target.setY(qMax(g.top(), qMin(target.y(), g.bottom() - s100)));
                }
                move(target);
            }
            break;
        }
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}
