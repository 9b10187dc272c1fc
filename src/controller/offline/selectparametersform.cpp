/*
 * Lets the user pick devices and parameters, then exports them to an archive file or imports them
 * from one. The left list groups devices by type, the right one groups parameters, and their check
 * boxes feed the selected ids and flags that a job copies when it starts. An online export runs in
 * mExportRun; an offline export and an import run on a pool thread watched by mJobWatcher. Exports
 * end in onExportFinished, imports in finishImport. The caller fills the device list and calls
 * showMode, and stopJobs has to run before the project or this form goes.
 */
#include "offline/selectparametersform.h"

#include "app/appglobals.h"
#include "app/settingskeys.h"
#include "core/appmode.h"
#include "core/deviceregistry.h"
#include "core/devmodellists.h"
#include "dsp/model/dspglobals.h"
#include "offline/contentwidgetform.h"
#include "offline/export/exportrules.h"
#include "offline/export/onlineexportjob.h"
#include "offline/export/onlinerecords.h"
#include "offline/offlinecatalogue.h"
#include "offline/offlineguiresources.h"
#include "offline/projectbusy.h"
#include "offline/titlewidgetform.h"
#include "shell/detaildialog.h"
#include "shell/dialogkeys.h"
#include "shell/modalscope.h"
#include "shell/mysnackbar.h"
#include "shell/panelfit.h"

#include <QCheckBox>
#include <QDebug>
#include <QEvent>
#include <QFile>
#include <QKeyEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QSet>
#include <QTimer>
#include <QVBoxLayout>
#include <QtConcurrent>

#include <cmath>

// Plain pointers to the widgets that buildForm creates. Their Qt parents own the widgets, so
// deleting this struct frees only the pointers.
struct SelectParametersForm::Form
{
    QWidget *centralwidget = nullptr;
    QWidget *title_widget = nullptr;
    QLabel *title_name_le = nullptr;
    QPushButton *pushButton = nullptr;
    QPushButton *close_bt = nullptr;
    QWidget *widget = nullptr;
    QLabel *dev_lab = nullptr;
    QLabel *detail_lab = nullptr;
    QListWidget *dev_listwidget = nullptr;
    QListWidget *devDetail_listwidget = nullptr;
    QPushButton *cancel_bt = nullptr;
    QPushButton *export_bt = nullptr;
    QLabel *label = nullptr;
    QWidget *toastBand = nullptr;
};

namespace {

constexpr int kWidth = 1000;
constexpr int kHeight = 660;

// One drag for every instance, as only one can be under the pointer.
bool g_dragging = false;
// Pointer position minus form position at the press, kept so that the form does not jump to the
// pointer when a drag begins.
QPoint g_dragOffset;

// Turns a design size into pixels and cuts the fraction: at a scale of 1.5, 35 gives 52.
int scaled(double value)
{
    return int(value * newAdjScale);
}

// Picked by the language flag at the moment of the call, not through the translation tables.
QString loadingText()
{
    return g_isChinese ? QStringLiteral("加载中...") : QStringLiteral("Loading...");
}

QString exportingText()
{
    return g_isChinese ? QStringLiteral("导出中...") : QStringLiteral("Exporting...");
}

} // namespace

SelectParametersForm::SelectParametersForm(QWidget *parent)
    : QWidget(parent, Qt::FramelessWindowHint)
    , ui(new Form)
{
    // The pictures must be registered before initStyle loads the close icon from them.
    initOfflineGuiResources();
    setAttribute(Qt::WA_TranslucentBackground);
    // Fills the ui pointers that all the steps below use, so it has to come first.
    buildForm();
    // Drawn over the main window's page: while open, that page takes no key or click.
    DialogKeys::holdWindow(this);
    initStyle();
    // Inside the part of the window that shows it, at any size of the window: the lists give room.
    PanelFit::fitInside(this);
    initParameterTree();
    setTexts();

    // Its parent is the band, not the form, which is what clips a toast to the band.
    mSnackbar = new MySnackbar(ui->toastBand);
    // A toast is only read: a click meant for what lies below it is not lost.
    mSnackbar->setAttribute(Qt::WA_TransparentForMouseEvents);
    mSnackbar->button()->setAttribute(Qt::WA_TransparentForMouseEvents);
    mDetailDialog = new DetailDialog(this);
    mExportRun = new OnlineExportRun(this);
    connect(this, &SelectParametersForm::signal_appendDetailLog, mDetailDialog, &DetailDialog::appendLine);
    connect(this, &SelectParametersForm::signal_clearDetailLog, mDetailDialog, &DetailDialog::clearText);
    // The log window comes up only when it holds a failure; an export without one shows just its
    // toast.
    connect(this, &SelectParametersForm::signal_showDetailLog, this, [this] {
        if (mDetailDialog->hasFailure())
            mDetailDialog->showCentered();
    });
    // Progress of the export run is passed on as this form's own signals, so a listener needs to
    // connect only to the form.
    connect(mExportRun, &OnlineExportRun::signal_appendDetailLog, this,
            &SelectParametersForm::signal_appendDetailLog);
    connect(mExportRun, &OnlineExportRun::signal_upDateLoadingText, this,
            &SelectParametersForm::signal_upDateLoadingText);
    connect(mExportRun, &OnlineExportRun::signal_upDateProgressBar, this,
            &SelectParametersForm::signal_upDateProgressBar);
    connect(mExportRun, &OnlineExportRun::signal_watchdogFailed, this,
            &SelectParametersForm::onWatchdogFailed);
    connect(mExportRun, &OnlineExportRun::signal_finished, this, &SelectParametersForm::onExportFinished);
    // Connected before a future is set, so that a job that ends at once is still reported. It
    // serves both pool jobs, and mImporting tells them apart. The empty result given for an
    // offline export does no harm, as onExportFinished reads the mOffline members in mode 3.
    connect(&mJobWatcher, &QFutureWatcher<void>::finished, this, [this] {
        // A stopped job's end is not reported.
        if (mJobCancel && mJobCancel->isCancelled())
            return;
        if (mImporting)
            finishImport();
        else
            onExportFinished(ExportResult{});
    });

    mLastDirPath = SettingsKeys::readLastCfgDirPath();
    qDebug().noquote() << "lastDirPath " << mLastDirPath;
    // With no remembered path the file dialog starts in the current directory.
    if (mLastDirPath.isEmpty())
        mLastDirPath = QStringLiteral(".");
}

SelectParametersForm::~SelectParametersForm()
{
    // The pool jobs hold this form or the staged project by plain pointer, so they must have
    // returned before the members go.
    stopJobs();
    delete ui;
}

// Ends whatever runs and blocks until the pool job has returned. Whoever drops the offline project
// during an offline export has to call this first, because that job reads the project directly.
void SelectParametersForm::stopJobs()
{
    if (mJobCancel)
        mJobCancel->cancel();
    // The job may still write to mStaged or the mOffline members, so nothing is released before
    // this wait ends. The cancel comes first, or the wait could last for the whole job.
    mJobWatcher.waitForFinished();
    mStaged.reset();
    mImportBusy.reset();
    // The watcher's handler returns early for a cancelled job, so both running flags are cleared
    // here instead.
    mImporting = false;
    mExportRun->cancel();
    mIsExporting = false;
}

QListWidget *SelectParametersForm::deviceTree() const
{
    return ui->dev_listwidget;
}

QListWidget *SelectParametersForm::parameterTree() const
{
    return ui->devDetail_listwidget;
}

// Creates the widgets from top to bottom and connects the buttons. Sizes are scaled once, here;
// fonts and colours follow in initStyle and the words in setTexts.
void SelectParametersForm::buildForm()
{
    setObjectName(QStringLiteral("SelectParametersForm"));
    resize(scaled(kWidth), scaled(kHeight));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    ui->centralwidget = new QWidget(this);
    ui->centralwidget->setObjectName(QStringLiteral("centralwidget"));
    ui->centralwidget->setAttribute(Qt::WA_StyledBackground);
    outer->addWidget(ui->centralwidget);
    auto *central = new QVBoxLayout(ui->centralwidget);
    central->setContentsMargins(scaled(2), scaled(2), scaled(2), scaled(20));
    central->setSpacing(scaled(10));

    ui->title_widget = new QWidget(ui->centralwidget);
    ui->title_widget->setObjectName(QStringLiteral("title_widget"));
    auto *titleRow = new QHBoxLayout(ui->title_widget);
    titleRow->setContentsMargins(0, 0, scaled(10), 0);
    ui->title_name_le = new QLabel(ui->title_widget);
    ui->title_name_le->setObjectName(QStringLiteral("title_name_le"));
    ui->pushButton = new QPushButton(ui->title_widget);
    ui->pushButton->setObjectName(QStringLiteral("pushButton"));
    ui->pushButton->setFlat(true);
    ui->pushButton->setStyleSheet(QStringLiteral("background:transparent;border:none;"));
    ui->close_bt = new QPushButton(ui->title_widget);
    ui->close_bt->setObjectName(QStringLiteral("close_bt"));
    titleRow->addWidget(ui->title_name_le, 1);
    titleRow->addWidget(ui->pushButton);
    titleRow->addWidget(ui->close_bt);
    central->addWidget(ui->title_widget);

    ui->widget = new QWidget(ui->centralwidget);
    ui->widget->setObjectName(QStringLiteral("widget"));
    auto *lists = new QHBoxLayout(ui->widget);
    lists->setContentsMargins(scaled(20), 0, scaled(20), 0);
    lists->setSpacing(scaled(20));
    // Builds a caption over a list and hands both back through the given pointers. The lists take
    // neither focus nor selection: a choice is made with the check boxes and header buttons inside
    // the rows.
    auto column = [this](QLabel **caption, QListWidget **list, const char *capName, const char *listName) {
        auto *box = new QVBoxLayout;
        *caption = new QLabel(ui->widget);
        (*caption)->setObjectName(QLatin1String(capName));
        *list = new QListWidget(ui->widget);
        (*list)->setObjectName(QLatin1String(listName));
        (*list)->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        (*list)->setFocusPolicy(Qt::NoFocus);
        (*list)->setSelectionMode(QAbstractItemView::NoSelection);
        box->addWidget(*caption);
        box->addWidget(*list, 1);
        return box;
    };
    // The two columns share the width 3 to 2: of 950 free pixels the devices get about 570.
    lists->addLayout(column(&ui->dev_lab, &ui->dev_listwidget, "dev_lab", "dev_listwidget"), 3);
    lists->addLayout(column(&ui->detail_lab, &ui->devDetail_listwidget, "detail_lab", "devDetail_listwidget"),
                     2);
    // Only the lists stretch, so they take up a change of height while the title, the note and the
    // buttons keep theirs.
    central->addWidget(ui->widget, 1);

    // The note's band, as high as a toast: the toasts show there, clipped to it, so that none
    // covers the lists or the buttons.
    ui->toastBand = new QWidget(ui->centralwidget);
    ui->toastBand->setObjectName(QStringLiteral("toastBand"));
    ui->toastBand->setMinimumHeight(int(70 * newAdjScale));
    ui->toastBand->setStyleSheet(QStringLiteral("#toastBand{border:none;background:transparent;}"));
    auto *band = new QVBoxLayout(ui->toastBand);
    band->setContentsMargins(0, 0, 0, 0);
    ui->label = new QLabel(ui->toastBand);
    ui->label->setObjectName(QStringLiteral("label"));
    ui->label->setWordWrap(true);
    ui->label->setContentsMargins(scaled(20), 0, scaled(20), 0);
    band->addWidget(ui->label);
    central->addWidget(ui->toastBand);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    ui->cancel_bt = new QPushButton(ui->centralwidget);
    ui->cancel_bt->setObjectName(QStringLiteral("cancel_bt"));
    ui->export_bt = new QPushButton(ui->centralwidget);
    ui->export_bt->setObjectName(QStringLiteral("export_bt"));
    buttons->addWidget(ui->cancel_bt);
    buttons->addSpacing(scaled(40));
    buttons->addWidget(ui->export_bt);
    buttons->addStretch(1);
    central->addLayout(buttons);

    connect(ui->export_bt, &QPushButton::clicked, this, &SelectParametersForm::on_export_bt_clicked);
    connect(ui->cancel_bt, &QPushButton::clicked, this, &SelectParametersForm::on_cancel_bt_clicked);
    connect(ui->close_bt, &QPushButton::clicked, this, &SelectParametersForm::on_close_bt_clicked);
    // Mouse events on the title go through eventFilter, which moves the form.
    ui->title_name_le->installEventFilter(this);
}

void SelectParametersForm::initStyle()
{
    const QFont base = font();
    QFont f = base;
    // Font sizes are rounded up: 16 at a scale of 1.3 gives 21, where scaled() would cut it to 20.
    f.setPixelSize(int(std::ceil(16 * newAdjScale)));
    ui->centralwidget->setFont(f);
    ui->title_widget->setFixedHeight(scaled(50));
    ui->title_widget->setStyleSheet(QStringLiteral("background-color:transparent;"));
    QFont titleFont = f;
    titleFont.setPixelSize(int(std::ceil(20 * newAdjScale)));
    titleFont.setBold(true);
    ui->title_name_le->setFont(titleFont);
    // The markers are filled by number, not by their place in the text: %1 is the padding, and %2
    // is the radius used for both corners.
    ui->title_name_le->setStyleSheet(
        QStringLiteral("background-color:transparent;color:white;border:none;border-top-left-radius: %2px;"
                       "border-top-right-radius: %2px;padding-left:%1px")
            .arg(scaled(20))
            .arg(scaled(30)));
    const int closeSide = scaled(50);
    ui->close_bt->setFixedSize(closeSide, closeSide);
    ui->close_bt->setIcon(QIcon(QStringLiteral(":/offline/offlinePic/close.png")));
    ui->close_bt->setIconSize(QSize(scaled(20), scaled(20)));
    ui->close_bt->setStyleSheet(QStringLiteral("QPushButton{background:transparent;border:none;}"));
    const QString buttonStyle =
        QStringLiteral("QPushButton{background-color:rgba(93, 56, 253, 0.7);color:white;border-radius:%1px;}"
                       "QPushButton:hover{background-color:rgba(93, 56, 253, 1);}")
            .arg(scaled(15));
    for (QPushButton *b : {ui->cancel_bt, ui->export_bt}) {
        b->setFixedSize(int(120 * adjScale), scaled(30));
        b->setStyleSheet(buttonStyle);
    }
    ui->centralwidget->setStyleSheet(
        QStringLiteral(
            "#centralwidget{border:1px solid rgb(10,10,10);background-color:rgba(33,33,38, 1);"
            "color:white;border-radius:%1px;} QLabel{color:white;background:transparent;border:none;}")
            .arg(scaled(30)));
    const QString listStyle = QStringLiteral("QListWidget{background-color:rgb(52,52,62);border:1px solid "
                                             "rgb(10,10,10);color:white;}");
    ui->dev_listwidget->setStyleSheet(listStyle);
    ui->devDetail_listwidget->setStyleSheet(listStyle);
    ui->label->setStyleSheet(QStringLiteral("color:rgb(200,200,200);"));
}

// Mode 0 words the form as an import, another mode as an export, whose title also depends on the
// work mode being 3. It has to run again when either changes, as showMode and refreshOnlineDevList
// do.
void SelectParametersForm::setTexts()
{
    setWindowTitle(QStringLiteral("Form"));
    const bool exporting = mMode != 0;
    ui->dev_lab->setText(exporting ? tr("选择导出设备") : tr("选择导入设备"));
    ui->detail_lab->setText(exporting ? tr("选择导出参数") : tr("选择导入参数"));
    ui->export_bt->setText(exporting ? tr("确认导出") : tr("确认导入"));
    ui->cancel_bt->setText(tr("取消"));
    if (!exporting)
        ui->title_name_le->setText(tr("加载离线存档"));
    else
        ui->title_name_le->setText(g_workMode == 3 ? tr("导出离线存档") : tr("导出在线存档"));
    ui->label->setText(tr("存档不保存麦克风增益和幻象电源，请手动设置。"));
}

// Translates the parameter list in place, so checks and folded groups stay as they are. The device
// list keeps its texts until it is filled again.
void SelectParametersForm::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange) {
        setTexts();
        // The rows' texts come from the same tables.
        const auto titles = ExportRules::paramGroupTitles();
        for (int i = 0; i < ui->devDetail_listwidget->count(); ++i) {
            QWidget *w = ui->devDetail_listwidget->itemWidget(ui->devDetail_listwidget->item(i));
            if (auto *t = qobject_cast<TitleWidgetForm *>(w)) {
                // The group type is the number before the first colon: "2:parameter" gives 2.
                const int type = t->showHideButton()->objectName().section(QLatin1Char(':'), 0, 0).toInt();
                t->setTitle(tr(titles.value(type)));
            } else if (auto *c = qobject_cast<ContentWidgetForm *>(w)) {
                // A row's box is named group, content, then a fixed word: "2:1:checkBox" gives
                // group 2 and content 1, the pair looked up in the row table.
                const QString name = c->checkBox()->objectName();
                const int tt = name.section(QLatin1Char(':'), 0, 0).toInt();
                const int ct = name.section(QLatin1Char(':'), 1, 1).toInt();
                for (const ExportRules::ParamRow &row : ExportRules::paramRows()) {
                    if (row.titleType == tt && row.contentType == ct)
                        c->setText(tr(row.text));
                }
            }
        }
    }
    QWidget::changeEvent(event);
}

// Moves the form while the left button is held on the title. The events are watched, not consumed.
// Without a parent there are no bounds to move within, so nothing happens.
bool SelectParametersForm::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    const bool mouseEvent =
        type == QEvent::MouseButtonPress || type == QEvent::MouseButtonRelease || type == QEvent::MouseMove;
    if (watched == ui->title_name_le && parentWidget() && mouseEvent) {
        auto *me = static_cast<QMouseEvent *>(event);
        if (type == QEvent::MouseButtonPress && me->button() == Qt::LeftButton) {
            g_dragging = true;
            g_dragOffset = me->globalPos() - pos();
        } else if (type == QEvent::MouseButtonRelease) {
            g_dragging = false;
        } else if (type == QEvent::MouseMove && g_dragging && (me->buttons() & Qt::LeftButton)) {
            const QRect p = parentWidget()->geometry();
            // A press at 500 on a form at 300 gives an offset of 200; the pointer at 520 then puts
            // the form at 320.
            QPoint to = me->globalPos() - g_dragOffset;
            to.setX(qBound(p.left() - width() + scaled(150), to.x(), p.right() - scaled(100)));
            to.setY(qBound(p.top(), to.y(), p.bottom() - scaled(100)));
            move(to);
        }
    }
    return QWidget::eventFilter(watched, event);
}

// Puts each select-all button 8 scaled pixels before the right edge of its list, but not left of
// 120. At a scale of 1, a button 60 wide in a viewport 400 wide goes to 332; in one 150 wide the
// result of 82 is raised to 120.
void SelectParametersForm::placeHeaderButtons()
{
    // The header rows are laid out for a wide list: keep their select-all button inside the list.
    for (QListWidget *list : {ui->dev_listwidget, ui->devDetail_listwidget}) {
        const int right = list->viewport()->width() - scaled(8);
        for (int i = 0; i < list->count(); ++i) {
            auto *t = qobject_cast<TitleWidgetForm *>(list->itemWidget(list->item(i)));
            if (!t)
                continue;
            QPushButton *all = t->allButton();
            all->move(qMax(scaled(120), right - all->width()), all->y());
        }
    }
}

void SelectParametersForm::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Put off to the next turn of the event loop, when the layout has given the lists the width
    // that is read there.
    QTimer::singleShot(0, this, &SelectParametersForm::placeHeaderButtons);
}

void SelectParametersForm::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // As on showing: the lists get their new width from the layout, so it is read a turn later.
    QTimer::singleShot(0, this, &SelectParametersForm::placeHeaderButtons);
}

// Prepares the form for an import (0) or an export (1) and shows it centred in host. A parameter
// choice from an earlier use is not kept: the groups are unfolded and each row is checked. Devices
// are not touched here, as they are listed by separate calls.
void SelectParametersForm::showMode(QWidget *host, int mode)
{
    mMode = mode;
    setTexts();
    // A host 1400 wide and a form 1000 wide give x = 200. Without a host the form stays where it
    // is.
    if (host)
        move((host->width() - width()) / 2, (host->height() - height()) / 2);
    QListWidget *list = ui->devDetail_listwidget;
    for (int i = 0; i < list->count(); ++i) {
        QWidget *w = list->itemWidget(list->item(i));
        if (auto *t = qobject_cast<TitleWidgetForm *>(w)) {
            t->setExpanded(true);
            t->setAllChecked(true);
        } else if (auto *c = qobject_cast<ContentWidgetForm *>(w)) {
            list->item(i)->setHidden(false);
            c->checkBox()->setChecked(true);
        }
    }
    mGroupAllChecked = true;
    // The flags follow the rows, which are all checked now.
    for (const ExportRules::ParamRow &row : ExportRules::paramRows())
        mSelectedParams.setFlag(row.flag, true);
    // The project gets the full choice here; later clicks change only mSelectedParams, which a job
    // copies when it starts.
    OfflineData::instance()->setSelectedParams(mSelectedParams);
    raise();
    show();
}

// Forgets both the selected and the checked ids. With setCheckAllDevices(true) after it, the next
// listing selects what it finds.
void SelectParametersForm::clearSelection()
{
    mCheckedDevIds.clear();
    mSelectedDevIds.clear();
}

// Takes effect in addDeviceRow: while it is set, each new row is selected and checked. An online
// listing and loadArchiveDevices clear it at their end.
void SelectParametersForm::setCheckAllDevices(bool checked)
{
    mCheckAllDevices = checked;
}

// Goes from the last row to the first, so that a removal does not shift the rows still to come.
// The row's widget is looked up while its item is in the list, and takeItem hands over the item,
// which then has to be deleted here.
void SelectParametersForm::clearListWidget(QListWidget *list)
{
    for (int i = list->count() - 1; i >= 0; --i) {
        QListWidgetItem *item = list->item(i);
        delete list->itemWidget(item);
        delete list->takeItem(i);
    }
}

// Empties both lists along with the maps that point to their items, since those pointers would
// dangle. The parameter tree is built again at once; the device groups are left for the caller to
// fill.
void SelectParametersForm::clearTrees()
{
    clearListWidget(ui->dev_listwidget);
    clearListWidget(ui->devDetail_listwidget);
    mDeviceGroups.clear();
    mDeviceGroupTitles.clear();
    initParameterTree();
}

// Builds the parameter list from the rule tables. Items are appended in call order, so each header
// must be added just before its own rows. mParamRows is emptied first, because clearTrees may have
// deleted the items it points to.
void SelectParametersForm::initParameterTree()
{
    for (auto &rows : mParamRows)
        rows.clear();
    // A rebuilt tree (after an export) shows the choice the next export writes.
    const auto titles = ExportRules::paramGroupTitles();
    for (int type = 0; type < titles.size(); ++type) {
        TitleWidgetForm *header = addParameterTitle(type, tr(titles.at(type)));
        // Stays true only while the rows of the group are all on: on, off, on gives false. A group
        // without rows counts as whole.
        bool all = true;
        for (const ExportRules::ParamRow &row : ExportRules::paramRows()) {
            if (row.titleType != type)
                continue;
            const bool on = mSelectedParams.flag(row.flag);
            addParameterItem(row.titleType, row.contentType, tr(row.text), on);
            all = all && on;
        }
        // The header's select-all first selects a group that is not whole.
        header->setAllChecked(all);
    }
}

// Appends a group header. The type goes into the name of its hide button, where changeEvent reads
// it back to translate the title.
TitleWidgetForm *SelectParametersForm::addParameterTitle(int type, const QString &text)
{
    auto *title = new TitleWidgetForm(ui->devDetail_listwidget);
    title->setIconButtonVisible(false);
    title->showHideButton()->setObjectName(QString::number(type) + QStringLiteral(":parameter"));
    title->setTitle(text);
    title->setExpanded(true);
    title->setAllChecked(true);
    connect(title, &TitleWidgetForm::signal_showChild, this, &SelectParametersForm::slot_showParameterChild);
    connect(title, &TitleWidgetForm::signal_selectAllChild, this, &SelectParametersForm::slot_selectAllChild);
    auto *item = new QListWidgetItem(ui->devDetail_listwidget);
    item->setSizeHint(QSize(ui->devDetail_listwidget->width(), scaled(30)));
    ui->devDetail_listwidget->setItemWidget(item, title);
    QTimer::singleShot(0, this, &SelectParametersForm::placeHeaderButtons);
    return title;
}

// Appends a row below the header added last and files its item under the group, which is how
// folding and select-all reach it.
void SelectParametersForm::addParameterItem(int titleType, int contentType, const QString &text, bool checked)
{
    auto *row = new ContentWidgetForm(ui->devDetail_listwidget);
    row->checkBox()->setObjectName(QStringLiteral("%1:%2:checkBox").arg(titleType).arg(contentType));
    row->setText(text);
    // Before the connection: the state shown is the flag's, it changes nothing.
    row->checkBox()->setChecked(checked);
    connect(row, &ContentWidgetForm::signal_checkBox_clicked, this,
            &SelectParametersForm::slot_detail_checkBox_clicked);
    auto *item = new QListWidgetItem(ui->devDetail_listwidget);
    item->setSizeHint(QSize(ui->devDetail_listwidget->width(), scaled(35)));
    ui->devDetail_listwidget->setItemWidget(item, row);
    // Groups 0 to 4 are filed; a row of another group would be shown but not folded or selected
    // with a header.
    if (titleType >= 0 && titleType < 5)
        mParamRows[titleType].append(item);
}

// Inserts a device group header at row, or at the end when row is negative. Its item is remembered
// by type, so that placeGroupedDevice can update the count in the title.
void SelectParametersForm::addDeviceTitle(int type, const QString &text, bool expanded, int row)
{
    auto *title = new TitleWidgetForm(ui->dev_listwidget);
    title->setIconButtonVisible(false);
    title->setObjectName(QString::number(type) + QStringLiteral(":title"));
    title->showHideButton()->setObjectName(QString::number(type) + QStringLiteral(":bt"));
    title->setTitle(text);
    title->setExpanded(expanded);
    title->setAllChecked(mGroupAllChecked);
    connect(title, &TitleWidgetForm::signal_showChild, this, &SelectParametersForm::slot_showChild);
    connect(title, &TitleWidgetForm::signal_selectAllChild, this,
            &SelectParametersForm::slot_selectAllDevChild);
    auto *item = new QListWidgetItem;
    item->setSizeHint(QSize(ui->dev_listwidget->width(), scaled(30)));
    ui->dev_listwidget->insertItem(row < 0 ? ui->dev_listwidget->count() : row, item);
    ui->dev_listwidget->setItemWidget(item, title);
    mDeviceGroupTitles.insert(type, item);
    QTimer::singleShot(0, this, &SelectParametersForm::placeHeaderButtons);
}

// Inserts one device row, at the end when row is negative. The caller has to file the returned
// item in mDeviceGroups, or folding and select-all will not reach it. sourcePos is the device's
// place in its source list, counted from 1.
QListWidgetItem *SelectParametersForm::addDeviceRow(const QString &devId, const QString &devModel,
                                                    const QString &devName, int type, int sourcePos, int row)
{
    auto *w = new ContentWidgetForm(ui->dev_listwidget);
    // findDeviceRow reads the model and the id back from this name. The id stands last, so it may
    // contain colons itself; the model may not.
    w->setObjectName(QStringLiteral("%1:%2:%3").arg(type).arg(devModel, devId));
    w->checkBox()->setObjectName(QStringLiteral("%1:%2:devWidget").arg(devId).arg(sourcePos));
    w->setText(devModel + QStringLiteral(" : ") + devName);
    // The selected ids are what a job takes, the checked ids what a rebuilt list shows as checked,
    // so a new device goes into both.
    if (mCheckAllDevices) {
        if (!mSelectedDevIds.contains(devId))
            mSelectedDevIds.append(devId);
        if (!mCheckedDevIds.contains(devId))
            mCheckedDevIds.append(devId);
    }
    // Set before the signal is connected, so that showing the state does not pass for a click.
    w->checkBox()->setChecked(mCheckedDevIds.contains(devId));
    connect(w, &ContentWidgetForm::signal_dev_checkBox_clicked, this,
            &SelectParametersForm::slot_dev_checkBox_clicked);
    auto *item = new QListWidgetItem;
    item->setSizeHint(QSize(scaled(400), scaled(35)));
    ui->dev_listwidget->insertItem(row < 0 ? ui->dev_listwidget->count() : row, item);
    ui->dev_listwidget->setItemWidget(item, w);
    return item;
}

// Finds the list row for a new device. The start value is the end of its group, provided that each
// type has one title and the new row is already counted in the group. With 2 devices in group 0
// and 1 in group 1, a new device of type 1 gives 1 + 2 + 2 = 5, right after the title in row 3 and
// the device in row 4.
int SelectParametersForm::findDeviceRow(const QString &devModel, const QString &devId, int type) const
{
    int row = type;
    for (auto it = mDeviceGroups.cbegin(); it != mDeviceGroups.cend() && it.key() <= type; ++it)
        row += it.value().size();
    for (QListWidgetItem *item : mDeviceGroups.value(type)) {
        const QWidget *w = item ? ui->dev_listwidget->itemWidget(item) : nullptr;
        // The place reserved by placeGroupedDevice is null and has no widget to compare.
        if (!w)
            continue;
        const QString name = w->objectName();
        if (name.section(QLatin1Char(':'), 1, 1) != devModel)
            continue;
        const int at = ui->dev_listwidget->row(item);
        // A row of the same model draws the new one next to it: below it if its id is smaller,
        // else into its place. Ids compare as text, so "10" comes before "9". Of several such
        // rows, the one filed last decides.
        row = name.section(QLatin1Char(':'), 2) < devId ? at + 1 : at;
    }
    // Keeps the row within the list even when a type has no title, which the start value counts
    // on.
    return qBound(0, row, ui->dev_listwidget->count());
}

// Adds one device to its type group, unfolds the group and updates the count in its title.
// loadTypeList has to come first, as the row is worked out from one title per type.
void SelectParametersForm::placeGroupedDevice(const QString &devId, const QString &devModel,
                                              const QString &devName, int type, int sourcePos)
{
    // Reserve the place in the group first: the position counts the new row.
    QList<QListWidgetItem *> &group = mDeviceGroups[type];
    group.append(nullptr);
    const int row = findDeviceRow(devModel, devId, type);
    // The null place must not stay in the group: slot_showChild uses the items without a check.
    group.removeLast();
    QListWidgetItem *item = addDeviceRow(devId, devModel, devName, type, sourcePos, row);
    group.append(item);
    if (QListWidgetItem *titleItem = mDeviceGroupTitles.value(type)) {
        if (auto *t = qobject_cast<TitleWidgetForm *>(ui->dev_listwidget->itemWidget(titleItem))) {
            t->setExpanded(true);
            // Two spaces part the name from the count, so the text before them is kept and "Amp
            // 2" becomes "Amp  3".
            t->setTitle(t->title().section(QStringLiteral("  "), 0, 0) + QStringLiteral("  ") +
                        QString::number(group.size()));
        }
    }
}

// Passes the project's progress signals on as this form's own. A project that is already connected
// is skipped, or each signal would arrive twice.
void SelectParametersForm::connectOfflineData()
{
    OfflineData *project = OfflineData::instance();
    if (mConnectedData == project)
        return;
    connect(project, &OfflineData::signal_upDateLoadingText, this,
            &SelectParametersForm::signal_upDateLoadingText);
    connect(project, &OfflineData::signal_upDateProgressBar, this,
            [this] { emit signal_upDateProgressBar(0); });
    mConnectedData = project;
}

// Rebuilds the device list for the current work mode. In mode 3 the devices of the offline project
// go into the catalogue's type groups and all start selected. In another mode, records are built
// for the online devices, which are shown in a single group and keep their earlier checks.
void SelectParametersForm::refreshOnlineDevList()
{
    setTexts();
    // Remembered for goneDevices, which must know in which mode the ids were listed.
    mListedMode = g_workMode;
    if (g_workMode == 3) {
        connectOfflineData();
        loadTypeList();
        const QList<Device_t *> devices = *OfflineData::instance()->deviceList();
        for (int i = 0; i < devices.size(); ++i) {
            const Device_t *dev = devices.at(i);
            // Every project device starts selected.
            if (!mSelectedDevIds.contains(dev->devId))
                mSelectedDevIds.append(dev->devId);
            if (!mCheckedDevIds.contains(dev->devId))
                mCheckedDevIds.append(dev->devId);
            placeGroupedDevice(dev->devId, dev->devModel, dev->devName, dev->devListInfo.type.toInt(), i + 1);
        }
        return;
    }
    connectOfflineData();
    clearTrees();
    OfflineData *project = OfflineData::instance();
    // Has to come before the device list is read, since the rows are made from the records it
    // builds.
    OnlineRecords::buildOnlineDevRecords(project);
    const QList<Device_t *> devices = *project->deviceList();
    mGroupAllChecked = mGroupAllChecked || mCheckAllDevices;
    addDeviceTitle(0, tr("在线设备列表") + QStringLiteral("  ") + QString::number(devices.size()), true, -1);
    QList<QListWidgetItem *> rows;
    for (int i = 0; i < devices.size(); ++i) {
        const Device_t *dev = devices.at(i);
        // With an empty devModel the model is used instead, so that the row still names one.
        rows << addDeviceRow(dev->devId, dev->devModel.isEmpty() ? dev->model : dev->devModel, dev->devName,
                             0, i + 1, -1);
    }
    // Filed under type 0, the type of the title above, so that folding and select-all find the
    // rows.
    mDeviceGroups.insert(0, rows);
    mCheckAllDevices = false;
    // Selected are the listed devices shown checked: one that has gone is not exported unseen (its
    // check state is kept for when it is listed again).
    QSet<QString> listed;
    for (const Device_t *dev : devices)
        listed.insert(dev->devId);
    const QSet<QString> checked(mCheckedDevIds.cbegin(), mCheckedDevIds.cend());
    // Selected A, B and C, with A and C listed and only A checked, leaves A. The order of the
    // selection is kept.
    QStringList selected;
    for (const QString &devId : qAsConst(mSelectedDevIds)) {
        if (listed.contains(devId) && checked.contains(devId))
            selected << devId;
    }
    mSelectedDevIds = selected;
}

// Empties both lists and puts up one folded title per catalogue type, whose index is its type
// number. All groups are still empty, so title i lands in row i, the layout that findDeviceRow
// counts on.
void SelectParametersForm::loadTypeList()
{
    clearTrees();
    const QList<CatalogueType> types = OfflineCatalogue().readTypeList();
    for (int i = 0; i < types.size(); ++i) {
        addDeviceTitle(i, types.at(i).displayName(g_isChinese) + QStringLiteral("  0"), false, i);
        mDeviceGroups.insert(i, {});
    }
}

// Adds the devices named in an archive's text to the type groups, so loadTypeList has to be called
// before. The text is kept because startImport reads the chosen devices from it again.
void SelectParametersForm::loadArchiveDevices(const QString &text)
{
    mArchiveText = text;
    const QList<ArchiveDeviceEntry> entries = OfflineData::listArchiveDevices(text);
    for (int i = 0; i < entries.size(); ++i) {
        const ArchiveDeviceEntry &e = entries.at(i);
        placeGroupedDevice(e.devId, e.devModel, e.devName, e.type, i + 1);
    }
    mCheckAllDevices = false;
}

// Counts the selected devices whose model is in list 9, for the extra progress steps of an export.
// A device whose detail has an empty id is left out.
int SelectParametersForm::getCanUseDspDevNum() const
{
    int n = 0;
    for (const QString &devId : mSelectedDevIds) {
        const s_dev_detail d = getDevDetail(devId);
        if (!d.devId.isEmpty() && DevModelLists::contains(9, d.model))
            ++n;
    }
    return n;
}

// Only device rows are filed in a group, so its title stays visible when they are hidden.
void SelectParametersForm::slot_showChild(bool isShow, int type)
{
    for (QListWidgetItem *item : mDeviceGroups.value(type))
        item->setHidden(!isShow);
}

// Sets only the boxes; the selected ids change in slot_dev_checkBox_clicked. The state is kept for
// the titles that are built later.
void SelectParametersForm::slot_selectAllDevChild(bool isCheck, int type)
{
    for (QListWidgetItem *item : mDeviceGroups.value(type)) {
        if (auto *w = qobject_cast<ContentWidgetForm *>(ui->dev_listwidget->itemWidget(item)))
            w->checkBox()->setChecked(isCheck);
    }
    mGroupAllChecked = isCheck;
}

void SelectParametersForm::slot_showParameterChild(bool isShow, int type)
{
    if (type < 0 || type >= 5)
        return;
    for (QListWidgetItem *item : mParamRows[type])
        item->setHidden(!isShow);
}

void SelectParametersForm::slot_selectAllChild(bool isCheck, int type)
{
    // The type is an index into mParamRows, so one outside 0 to 4 must be turned away before it is
    // used.
    if (type < 0 || type >= 5)
        return;
    for (QListWidgetItem *item : mParamRows[type]) {
        if (auto *w = qobject_cast<ContentWidgetForm *>(ui->devDetail_listwidget->itemWidget(item)))
            w->checkBox()->setChecked(isCheck);
    }
}

// Finds the flag of a clicked row in the rule table. A pair without a flag gives a negative number
// and changes nothing.
void SelectParametersForm::slot_detail_checkBox_clicked(bool isChecked, int titleType, int contentType)
{
    const int flag = ExportRules::paramFlag(titleType, contentType);
    if (flag >= 0)
        mSelectedParams.setFlag(flag, isChecked);
}

// Keeps the selected and the checked ids in step. An id enters each list once, so the size of the
// selection can serve as the number of devices.
void SelectParametersForm::slot_dev_checkBox_clicked(QString devId, bool isCheck)
{
    if (isCheck) {
        if (!mSelectedDevIds.contains(devId))
            mSelectedDevIds.append(devId);
        if (!mCheckedDevIds.contains(devId))
            mCheckedDevIds.append(devId);
    } else {
        mSelectedDevIds.removeAll(devId);
        mCheckedDevIds.removeAll(devId);
    }
}

// Only hides the form: a job that runs goes on and still reports its end.
void SelectParametersForm::on_cancel_bt_clicked()
{
    hide();
}

void SelectParametersForm::on_close_bt_clicked()
{
    hide();
}

void SelectParametersForm::keyPressEvent(QKeyEvent *event)
{
    // Escape leaves as Cancel does.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        on_cancel_bt_clicked();
        // An accepted key is not offered to the parent widget as well.
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

// Shows text on green for success and on red for failure. The markers are filled by number, so the
// colour is the third argument although %3 stands first in the style.
void SelectParametersForm::showToast(const QString &text, bool ok)
{
    mSnackbar->setButtonStyle(
        QStringLiteral("QPushButton{background-color:%3;color:white;border-radius:%1px;"
                       "font-family:Microsoft YaHei;font:bold %2px;}")
            .arg(scaled(8))
            .arg(scaled(18))
            .arg(ok ? QStringLiteral("rgb(85,188,179)") : QStringLiteral("rgb(255,0,0)")));
    mSnackbar->showMessage(text, 0);
}

// Checks the choice, then starts an import in mode 0 or an export in mode 1. An export also has to
// pass the check for gone devices, the file dialog and a test of the file; a step that fails shows
// a toast and returns before anything is marked as running.
void SelectParametersForm::on_export_bt_clicked()
{
    if (mSelectedDevIds.isEmpty()) {
        showToast(tr("请至少选择一个设备"), false);
        return;
    }
    if (!OfflineData::anyParamSelected(mSelectedParams)) {
        showToast(tr("请至少选择一个参数"), false);
        return;
    }
    // The flag covers both kinds of export, the watcher the pool jobs and mExportRun the online
    // run. A click while one is active does nothing.
    if (mIsExporting || mJobWatcher.isRunning() || mExportRun->isRunning())
        return;
    if (mMode == 0) {
        startImport();
        return;
    }
    if (mMode != 1)
        return;
    // Devices that went (deleted from the project, or listed in the mode left since) are no
    // export: with none left the file is not even asked for.
    const QStringList gone = goneDevices();
    // The selection is not empty at this point, so equal sizes mean that every selected device has
    // gone.
    if (gone.size() == mSelectedDevIds.size()) {
        emit signal_clearDetailLog();
        reportGone(gone);
        showToast(tr("导出失败设备数量：%1").arg(gone.size()), false);
        emit signal_showDetailLog();
        // The tree shows what there is now.
        clearSelection();
        // Must be set before the refresh, whose new rows read it.
        setCheckAllDevices(true);
        refreshOnlineDevList();
        return;
    }
    // Another dialog may have remembered a path since.
    mLastDirPath = SettingsKeys::readLastCfgDirPath();
    const QString path = ModalScope::saveFileName(this, tr("保存文件"), mLastDirPath, QStringLiteral("*.odt;;*.*"));
    // The dialog was left without a file name; this is reported like a failed export.
    if (path.isEmpty()) {
        showToast(tr("导出失败"), false);
        return;
    }
    mLastDirPath = path;
    SettingsKeys::writeLastCfgDirPath(path);
    // Only whether the file can be written: the old one stays whole until the export has its text.
    const bool existed = QFile::exists(path);
    {
        // Append keeps the content of an existing file, which WriteOnly alone would empty. The
        // inner scope closes the file before it may be removed below, as Windows does not delete
        // an open file.
        QFile probe(path);
        if (!probe.open(QIODevice::WriteOnly | QIODevice::Append)) {
            showToast(tr("文件创建失败"), false);
            return;
        }
    }
    // The probe created the file if there was none; an export that fails later should not leave an
    // empty one behind.
    if (!existed)
        QFile::remove(path);
    mFilePath = path;
    emit signal_showLoading(-1, exportingText());
    // One step per device, and one more for each device counted for DSP when that parameter is
    // chosen: 4 devices with 2 counted give 6 steps.
    int steps = mSelectedDevIds.size();
    if (mSelectedParams.dsp)
        steps += getCanUseDspDevNum();
    emit signal_setMaxProgressBar(steps);
    // Stays set until onExportFinished or stopJobs clears it, and refuses further clicks until
    // then.
    mIsExporting = true;
    if (g_workMode == 3) {
        startOfflineExport();
    } else {
        emit signal_closeAllWindow();
        startOnlineExport();
    }
}

// Gathers in this thread what the job needs to know of each selected device, in the order of the
// selection. A device that cannot be found still gets an entry, so that it is not dropped
// unnoticed.
void SelectParametersForm::startOnlineExport()
{
    QList<ExportDeviceSource> sources;
    for (const QString &devId : mSelectedDevIds) {
        ExportDeviceSource src;
        src.devId = devId;
        src.detail = getDevDetail(devId);
        const s_lib_dev *lib = userCallLib_getDevById(devId.toUtf8().constData());
        // Either lookup may fail; clearing the detail gives the job one and the same sign for both
        // cases.
        if (src.detail.devId.isEmpty() || !lib) {
            // The job reports it as not exported.
            src.detail = s_dev_detail();
            sources << src;
            continue;
        }
        src.name = QString::fromUtf8(lib->name);
        src.port = quint16(lib->port);
        src.dscp = lib->dscp;
        src.phyChNumRx = lib->phyChNumRx;
        src.phyChNumTx = lib->phyChNumTx;
        sources << src;
    }
    emit signal_clearDetailLog();
    // The job fills records of its own: the offline project may go while it runs (the records are
    // discarded after an export anyway).
    auto records = std::make_unique<OfflineData>();
    records->adoptFrom(*OfflineData::instance());
    // The records are moved into the run and must not be used here afterwards. The callback lets
    // the run drop the offline project.
    mExportRun->start(std::move(records), sources, mSelectedParams, mFilePath, makeSocketExportTransport(),
                      [] { OfflineData::destroyInstance(); });
}

// Writes the chosen devices of the offline project from a pool thread. Devices that have gone are
// logged and left out, and the rest are still exported. onExportFinished learns the outcome from
// mOfflineWritten and mOfflineGone.
void SelectParametersForm::startOfflineExport()
{
    mImporting = false;
    emit signal_clearDetailLog();
    OfflineData *project = OfflineData::instance();
    // The choice shapes this file only: the project keeps saving everything it holds.
    const SelectedParams params = mSelectedParams;
    const QStringList gone = goneDevices();
    reportGone(gone);
    // Kept for the closing toast: with 3 selected and 1 gone, 2 are exported and 1 is still
    // reported as failed.
    mOfflineGone = gone.size();
    QStringList ids;
    for (const QString &devId : qAsConst(mSelectedDevIds)) {
        if (!gone.contains(devId))
            ids << devId;
    }
    const QString path = mFilePath;
    // Cleared before the job starts, so that an early return of the job reads as not written.
    mOfflineWritten = false;
    mOfflineWriteError.clear();
    // The project stays until the job has returned: whoever drops it stops the job first.
    mJobCancel = JobCancel::make();
    // The job gets its own copy of the handle, so a later job that replaces the member does not
    // change which one this job listens to.
    const JobCancel::Ptr cancel = mJobCancel;
    mJobWatcher.setFuture(
        QtConcurrent::run(QThreadPool::globalInstance(), [this, project, ids, path, params, cancel] {
            // No device, no file: an empty archive is never an export.
            if (ids.isEmpty())
                return;
            // Held until the job returns, the writing of the file included, so changes that wait
            // for a free project wait that long.
            ProjectBusy::Scope busy;
            const QString text = project->exportDevices(ids, params, cancel.get());
            // A stop while the text is put together ends the job before the file is touched, so an
            // older file stays as it was.
            if (cancel->isCancelled())
                return;
            mOfflineWritten = OfflineData::writeArchiveFile(path, text, &mOfflineWriteError);
        }));
}

// Takes down the loading display and reports the failure, but leaves mIsExporting set: a new
// export can start only after onExportFinished or stopJobs has cleared it.
void SelectParametersForm::onWatchdogFailed()
{
    emit signal_hideLoading();
    showToast(tr("导出异常，请尝试重新导出"), false);
    emit signal_appendDetailLog(tr("导出异常，请尝试重新导出") + QLatin1Char('\n'), false);
}

// Closes both kinds of export. In mode 3 the outcome is in the mOffline members and result is not
// read; otherwise result holds it. The order of the tests decides which one message the user sees.
void SelectParametersForm::onExportFinished(const ExportResult &result)
{
    mIsExporting = false;
    g_archiveTransfer = false;
    emit signal_hideLoading();
    if (g_workMode == 3) {
        // Gone devices outweigh a written file: the toast then gives their number instead of
        // success.
        if (mOfflineWritten && mOfflineGone == 0)
            showToast(tr("导出成功"), true);
        else if (mOfflineGone > 0)
            showToast(tr("导出失败设备数量：%1").arg(mOfflineGone), false);
        else
            showToast(tr("导出失败"), false);
        emit signal_showDetailLog();
        emit signal_finish();
        return;
    }
    // A stopped export shows no toast and does not discard the project here, but the list is still
    // rebuilt and signal_finish is still sent.
    if (!result.stopped) {
        // A file error is named before failed devices: with 2 failed devices and a write error,
        // the toast speaks of the file.
        if (result.failed == 0 && result.fileWritten)
            showToast(tr("导出成功"), true);
        else if (!result.fileWritten && !result.fileError.isEmpty())
            showToast(tr("文件写入失败"), false);
        else if (result.failed > 0)
            showToast(tr("导出失败设备数量：%1").arg(result.failed), false);
        else
            showToast(tr("导出失败"), false);
        emit signal_showDetailLog();
        OfflineData::destroyInstance();
    } else {
        emit signal_showDetailLog();
    }
    // The project was discarded (after the job returned): list the devices afresh.
    refreshOnlineDevList();
    emit signal_finish();
}

// Gives the selected ids that no longer stand for a device to export. After a change of mode that
// is all of them: three devices listed online and then exported in mode 3 give three. With the
// mode unchanged, only offline ids are looked up.
QStringList SelectParametersForm::goneDevices() const
{
    // A tree listed online names no device of the offline project, and the other way round.
    const bool sameMode = (mListedMode == 3) == (g_workMode == 3);
    QStringList gone;
    for (const QString &devId : mSelectedDevIds) {
        // Online devices that went are the job's to report, as it reads each one.
        if (!sameMode || (g_workMode == 3 && !getOfflineDevice(devId)))
            gone << devId;
    }
    return gone;
}

// The detail log has to be cleared before this call, as both callers do, or these lines would be
// lost.
void SelectParametersForm::reportGone(const QStringList &gone)
{
    for (const QString &devId : gone)
        emit signal_appendDetailLog(devId + tr(" ：设备已不存在，未导出"), false);
}

// Replaces the offline project with the devices chosen from the archive. The old project is
// destroyed before the job starts, so an import that is stopped does not bring it back; stopJobs
// then drops what was staged.
void SelectParametersForm::startImport()
{
    emit showLoading(-1, loadingText());
    // Device windows of the old project close before it goes.
    emit signal_closeAllWindow();
    OfflineData::destroyInstance();
    // The connections to the old project ended with it, so the project is fetched and connected
    // again.
    connectOfflineData();
    // The job reads into a project of its own, which this dialog keeps until the job has returned;
    // the offline project takes the devices in this thread at the end.
    mStaged = std::make_unique<OfflineData>();
    OfflineData *staged = mStaged.get();
    mJobCancel = JobCancel::make();
    const JobCancel::Ptr cancel = mJobCancel;
    // Copies for the pool thread, since the form can change its members while the job runs.
    const QString text = mArchiveText;
    const QStringList ids = mSelectedDevIds;
    const SelectedParams params = mSelectedParams;
    mImporting = true;
    // Holds the autosave off until the project has the devices.
    mImportBusy = std::make_unique<ProjectBusy::Scope>();
    mJobWatcher.setFuture(
        QtConcurrent::run(QThreadPool::globalInstance(), [staged, cancel, text, ids, params] {
            staged->importSelectedDevices(text, ids, cancel.get());
            // A stopped import skips the remaining setup, as its staged project is thrown away.
            if (cancel->isCancelled())
                return;
            staged->setSelectedParams(params);
            staged->setupChannels();
        }));
}

// Runs in the form's thread once the job has returned, so the staged project is no longer in use
// elsewhere. The devices are adopted before the busy mark is lifted, and signal_import comes after
// both, when the project is filled and free.
void SelectParametersForm::finishImport()
{
    mImporting = false;
    if (mStaged) {
        // The choice decided what was taken from the file; the project saves all it holds from now.
        OfflineData::instance()->adoptFrom(*mStaged);
        mStaged.reset();
    }
    mImportBusy.reset();
    emit signal_hideLoading();
    emit signal_import();
    hide();
}
