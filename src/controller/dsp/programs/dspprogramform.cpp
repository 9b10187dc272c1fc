/*
 * Shows a DSP's stored programs as rows and lets the user save, load and delete them, on a device
 * or, offline, in the offline record. A click on a row sets m_curIndex, on which the buttons act.
 * Online, request() notes each message in m_waits and emits it; handleMessage() hands the answer
 * to a handler by its "ops", which in the handlers here first asks m_waits whether the page is
 * owed it. Results do not edit the rows: they lead to a new reading of the list, whose answer
 * fills m_table and then asks for the label of the running program. m_runningKnown tells whether
 * that label can be relied on, and an online deletion is refused while it cannot.
 */
#include "dspprogramform.h"

#include "app/appglobals.h"
#include "app/settingskeys.h"
#include "core/appmode.h"
#include "core/deviceregistry.h"
#include "devicewindow/translucentlock.h"
#include "devicewindow/transparentlock.h"
#include "dsp/model/cdevicedspdata.h"
#include "dsp/programs/core/offlineprograms.h"
#include "dsp/programs/core/programmessages.h"
#include "dsp/programs/core/programnames.h"
#include "dsp/programs/core/programslog.h"
#include "offline/offlinedevice.h"
#include "programitemform.h"
#include "shell/messagedialogs.h"
#include "shell/modalscope.h"
#include "shell/mysnackbar.h"

#include <QEvent>
#include <QInputDialog>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QResizeEvent>
#include <QTimer>
#include <QVBoxLayout>

// The name last refused by on_pb_save_clicked(), offered again in the next dialog so that it can
// be corrected. askProgramName() empties it whenever its dialog closes, so it lives for one retry
// only.
QString DspProgramForm::s_lastName;

namespace {

// Room beside a window's title for the window manager's icon and buttons.
constexpr int kTitleButtonsRoom = 140;

// Cuts off the fraction: at a scale of 0.75, px(25) is 18, not 19. Sums of px() values can
// therefore be a little less than px() of the sum.
int px(double v)
{
    return int(v * newAdjScale);
}

// A missing key and a value that is not a string both give an empty text, so a number 1 does not
// compare equal to "1".
QString text(const QJsonObject &o, const char *key)
{
    return o.value(QLatin1String(key)).toString();
}

// An answer without a "result" counts as a failure.
bool isSucc(const QJsonObject &reply)
{
    return text(reply, "result") == QLatin1String("succ");
}

} // namespace

// The order matters: the clock must run before the first request is timed, and initUi() styles and
// places widgets that buildForm() creates.
DspProgramForm::DspProgramForm(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("DspProgramForm"));
    m_clock.start();
    m_giveUpTimer = new QTimer(this);
    m_giveUpTimer->setSingleShot(true);
    connect(m_giveUpTimer, &QTimer::timeout, this, &DspProgramForm::onGiveUp);
    buildForm();
    initUi();
    // The keys are the "ops" of the replies. Both loads share onLoad(), which looks at "ops" again
    // where their failures differ.
    m_replyHandlers = {
        {QStringLiteral("getConfigNameArr"), &DspProgramForm::onNameList},
        {QStringLiteral("getDefaultFile"), &DspProgramForm::onDefaultFile},
        {QStringLiteral("saveToFile"), &DspProgramForm::onSaveToFile},
        {QStringLiteral("loadFromFile"), &DspProgramForm::onLoad},
        {QStringLiteral("loadFromFactory"), &DspProgramForm::onLoad},
        {QStringLiteral("deleteFile"), &DspProgramForm::onDeleteFile},
        {QStringLiteral("getConfigByName"), &DspProgramForm::onConfigByName},
        {QStringLiteral("saveConfigToFile"), &DspProgramForm::onSaveConfigToFile},
        {QStringLiteral("setFactoryConfig"), &DspProgramForm::onSetFactoryConfig},
    };
}

DspProgramForm::~DspProgramForm()
{
    qCDebug(lcDspPrograms) << "~DspProgramForm";
}

void DspProgramForm::buildForm()
{
    resize(px(1920), px(900));
    setStyleSheet(QStringLiteral("background-color: rgb(33,34,39);"));
    m_background = new QLabel(this);
    m_background->setObjectName(QStringLiteral("background_lab"));
    m_background->setGeometry(0, px(44), px(1920), px(856));
    m_background->setStyleSheet(QStringLiteral("background-color: rgb(33,34,39);"));

    m_buttons = new QWidget(this);
    m_buttons->setObjectName(QStringLiteral("verticalWidget"));
    auto *layout = new QVBoxLayout(m_buttons);
    layout->setObjectName(QStringLiteral("verticalLayout"));
    layout->setSpacing(px(8));
    layout->setContentsMargins(0, 0, 0, 0);
    QFont buttonFont(QStringLiteral("微软雅黑"));
    buttonFont.setPointSizeF(11 * newAdjFontScale);
    const auto button = [&](QPushButton **b, const char *name) {
        *b = new QPushButton(m_buttons);
        (*b)->setObjectName(QLatin1String(name));
        (*b)->setFont(buttonFont);
        (*b)->setCursor(Qt::PointingHandCursor);
        layout->addWidget(*b);
    };
    button(&pb_save, "pb_save");
    button(&pb_load, "pb_load");
    button(&pb_delete, "pb_delete");
    button(&pb_export, "pb_export");
    button(&pb_import, "pb_import");
    button(&pb_export_all, "pb_export_all");
    button(&pb_import_all, "pb_import_all");
    // Last: shown only for an old-version row, it moves none of the others when it comes.
    button(&pb_convert, "pb_convert");
    layout->addStretch();
    // A child of the page and not of m_buttons, so the loops and the style sheet for the button
    // column leave it out.
    pb_resetfactory = new QPushButton(this);
    pb_resetfactory->setObjectName(QStringLiteral("pb_resetfactory"));

    QFont labelFont(QStringLiteral("微软雅黑"));
    labelFont.setPointSizeF(12 * newAdjFontScale);
    m_label = new QLabel(this);
    m_label->setObjectName(QStringLiteral("label"));
    m_label->setFont(labelFont);
    m_label->setStyleSheet(QStringLiteral("color: white;"));
    m_labCurConfig = new QLabel(this);
    m_labCurConfig->setObjectName(QStringLiteral("lab_curconfig"));
    m_labCurConfig->setFont(labelFont);
    m_labCurConfig->setStyleSheet(QStringLiteral("color: white;"));

    connect(pb_save, &QPushButton::clicked, this, &DspProgramForm::on_pb_save_clicked);
    connect(pb_load, &QPushButton::clicked, this, &DspProgramForm::on_pb_load_clicked);
    connect(pb_delete, &QPushButton::clicked, this, &DspProgramForm::on_pb_delete_clicked);
    connect(pb_export, &QPushButton::clicked, this, &DspProgramForm::on_pb_export_clicked);
    connect(pb_import, &QPushButton::clicked, this, &DspProgramForm::on_pb_import_clicked);
    connect(pb_convert, &QPushButton::clicked, this, &DspProgramForm::on_pb_convert_clicked);
    connect(pb_export_all, &QPushButton::clicked, this, &DspProgramForm::on_pb_export_all_clicked);
    connect(pb_import_all, &QPushButton::clicked, this, &DspProgramForm::on_pb_import_all_clicked);
    connect(pb_resetfactory, &QPushButton::clicked, this, &DspProgramForm::on_pb_resetfactory_clicked);
    retranslate();
}

// Needs the widgets of buildForm(). The rows must exist before checkIndex(), and m_buttons must
// have its height before fitTexts(), which changes only its width.
void DspProgramForm::initUi()
{
    m_snackbar = new MySnackbar(this);
    const int height = int(40 * newAdjScale);
    for (QPushButton *b : m_buttons->findChildren<QPushButton *>())
        b->setFixedHeight(height);
    // The radius is half the button height, which gives round ends: 20 on a height of 40 at a
    // scale of 1.
    m_buttons->setStyleSheet(
        QStringLiteral(
            "QPushButton{background-color: rgba(27,28,33, 1);color: white;border: 1px solid #444444;"
            "border-radius: %1px;}QPushButton:hover{background-color: rgba(94, 57, 254, 1);}")
            .arg(20 * newAdjScale));
    pb_convert->hide();
    pb_resetfactory->hide();

    m_headerRow = new ProgramItemForm(this);
    m_headerRow->setItem(-1, QString(), false);
    m_headerRow->move(px(850), px(100));
    m_headerRow->setSelected(false);
    for (int n = 0; n < ProgramSlotTable::kRowCount; ++n) {
        auto *row = new ProgramItemForm(this);
        row->setObjectName(QString::number(n));
        row->move(px(850), px(125 + 25 * n));
        connect(row, &ProgramItemForm::clicked, this, &DspProgramForm::checkIndex);
        row->setItem(n, QString(), false);
        m_rows.append(row);
    }
    // Row 0 is chosen from the start, so m_curIndex names a real row before the first click.
    checkIndex(0);

    m_label->setGeometry(px(1150), px(120), px(90), px(25));
    m_labCurConfig->setGeometry(px(1240), px(120), px(200), px(25));
    // Room for the eight buttons of the column and the seven gaps between them, the hidden convert
    // button included: 8 * 40 + 7 * 8 = 376 at a scale of 1.
    m_buttons->setGeometry(px(1143), px(156), px(150), 8 * height + 7 * px(8));
    fitTexts();

    m_lastPath = SettingsKeys::readLastCfgDirPath();
    qCDebug(lcDspPrograms) << "lastDirPath " << m_lastPath;
    if (m_lastPath.isEmpty())
        m_lastPath = QStringLiteral(".");
}

// Called on building and on each language change. The widths depend on the texts, hence fitTexts()
// at the end.
void DspProgramForm::retranslate()
{
    pb_save->setText(tr("保存程式"));
    pb_load->setText(tr("加载程式"));
    pb_delete->setText(tr("删除程式"));
    pb_export->setText(tr("导出到PC"));
    pb_import->setText(tr("从PC导入"));
    pb_convert->setText(tr("转换导出到PC"));
    pb_export_all->setText(tr("全部导出到PC"));
    pb_import_all->setText(tr("全部从PC导入"));
    pb_resetfactory->setText(tr("恢复出厂配置"));
    m_label->setText(tr("上次加载："));
    fitTexts();
}

void DspProgramForm::resizeEvent(QResizeEvent *e)
{
    QWidget::resizeEvent(e);
    placeWidgets();
}

// Called on each resize and after each change of texts. The first call comes from buildForm(),
// through retranslate(), before the header row exists, and must do nothing.
void DspProgramForm::placeWidgets()
{
    // The places of a 1920-pixel page, moved in and made shorter when the page is smaller.
    if (!m_headerRow)
        return;
    m_background->setGeometry(0, px(44), width(), qMax(0, height() - px(44)));
    // A tenth of the height until px(100) is reached: at a scale of 1, a page 900 high starts at
    // 90 and one of 1000 or more at 100.
    const int top = qMin(px(100), height() / 10);
    // The header takes one row's height as well, hence the + 1. Rows shrink to 18 at the least and
    // then run past the bottom of a very low page. The outer limit wins over that 18: at a scale
    // of 0.5, px(25) is 12 and the rows are 12 high.
    const int rowH = qMin(px(25), qMax(18, (height() - top - px(10)) / (ProgramSlotTable::kRowCount + 1)));
    const int rowW = px(200);
    const int gap = px(93);
    // Centres rows, gap and buttons together, but no further right than px(850) and never left of
    // the page. With a scale of 1, a width of 1920 and buttons 150 wide: (1920 - 200 - 93 - 150) /
    // 2 = 738.
    const int left = qMax(0, qMin(px(850), (width() - rowW - gap - m_buttons->width()) / 2));
    m_headerRow->setGeometry(left, top, rowW, rowH);
    for (int n = 0; n < m_rows.size(); ++n)
        m_rows.at(n)->setGeometry(left, top + rowH * (n + 1), rowW, rowH);
    const int column = left + rowW + gap;
    m_label->move(column + px(7), top + px(20));
    // Normally at a fixed distance, but pushed right by a long caption so that the two do not
    // overlap; at a scale of 1 that starts when the caption is wider than 84.
    m_labCurConfig->move(qMax(column + px(97), m_label->x() + m_label->width() + px(6)), top + px(20));
    m_buttons->move(column, top + px(56));
    // Both are null until initLocks() has run. They must follow the page's size, or a grown page
    // would have a strip they do not cover.
    for (QWidget *lock : {static_cast<QWidget *>(m_translucent), static_cast<QWidget *>(m_transparent)}) {
        if (lock)
            lock->resize(size());
    }
}

// Makes all buttons as wide as the longest text needs. Hidden buttons are measured too, so the
// column does not change its width when the convert button appears. The places depend on that
// width and are worked out again afterwards.
void DspProgramForm::fitTexts()
{
    // English texts are longer than the Chinese ones the places were drawn for.
    m_label->adjustSize();
    int widest = px(150);
    for (QPushButton *b : m_buttons->findChildren<QPushButton *>())
        widest = qMax(widest, b->fontMetrics().horizontalAdvance(b->text()) + px(28));
    m_buttons->resize(widest, m_buttons->height());
    placeWidgets();
}

bool DspProgramForm::event(QEvent *e)
{
    if (e->type() == QEvent::LanguageChange) {
        retranslate();
        // The label of program 0 is the only translated one.
        if (labelShowsProgram(m_labCurConfig->text(), 0))
            m_labCurConfig->setText(systemDefaultText());
    }
    // Everything goes on to QWidget, which calls the handlers such as resizeEvent(); returning
    // early would stop those.
    return QWidget::event(e);
}

QString DspProgramForm::systemDefaultText() const
{
    return tr("0 系统默认");
}

// Asks the global mode each time, so a change of mode counts from the next call on.
bool DspProgramForm::isOffline() const
{
    return g_workMode == 3;
}

void DspProgramForm::toast(const QString &message, bool succ)
{
    m_snackbar->showMessage(message, succ, 10);
}

QString DspProgramForm::startPath()
{
    // Another dialog may have remembered a path since.
    m_lastPath = SettingsKeys::readLastCfgDirPath();
    return m_lastPath;
}

void DspProgramForm::saveLastPath(const QString &path)
{
    m_lastPath = path;
    SettingsKeys::writeLastCfgDirPath(path);
}

// Creates the overlays once; later calls do nothing. Until then refreshLock() has nothing to show
// and returns.
void DspProgramForm::initLocks()
{
    if (m_translucent)
        return;
    m_translucent = new TranslucentLock(this);
    m_transparent = new TransparentLock(this);
    m_translucent->setAttribute(Qt::WA_TranslucentBackground);
    m_transparent->setAttribute(Qt::WA_TranslucentBackground);
    m_translucent->resize(size());
    m_transparent->resize(size());
    m_translucent->updateLockFont();
    m_transparent->updateLockFont();
    m_translucent->hide();
    m_transparent->hide();
}

// Fits the overlays to the lock state in the device's record. When no record is found for m_devId,
// they stay as they are. At most one is visible afterwards, and it is raised because it must lie
// above its sibling widgets to cover them.
void DspProgramForm::refreshLock()
{
    if (!m_translucent || !m_transparent)
        return;
    const s_dev_detail record = getDevDetail(m_devId, "DspProgramForm::refreshLock", __LINE__);
    if (record.devId.isEmpty())
        return;
    const ProgramLockOverlay overlay = programLockOverlay(record.dspLock);
    m_translucent->resize(size());
    m_transparent->resize(size());
    m_translucent->setVisible(overlay == ProgramLockOverlay::Translucent);
    m_transparent->setVisible(overlay == ProgramLockOverlay::Transparent);
    if (overlay == ProgramLockOverlay::Translucent)
        m_translucent->raise();
    if (overlay == ProgramLockOverlay::Transparent)
        m_transparent->raise();
}

// The id is kept even without data, as refreshLock() and onLoad() look the device up by it; the
// programs are read only when there is data. The rows keep their old content until the list is
// answered.
void DspProgramForm::setDevice(QString devId, CDeviceDspData *data)
{
    m_devId = devId;
    if (!data)
        return;
    m_dspData = data;
    request(makeGetConfigNameArrMsg());
}

void DspProgramForm::setOfflineDev(Device_t *dev)
{
    m_offlineDev = dev;
}

// Without a device or its data nothing changes. No request is sent here: rows and label come
// straight from the record.
void DspProgramForm::setOfflineData(Device_t *dev, CDeviceDspData *curConfig)
{
    if (!dev || !curConfig)
        return;
    m_offlineDev = dev;
    m_dspData = curConfig;
    m_runningKnown = true; // the offline record holds it
    // Before the label, which is worked out from the table this fills.
    refreshList();
    // A null label means there is none to show, and the former text stays; an empty one that is
    // not null would be shown.
    const QString label = m_table.offlineLabel(dev->currentDspId, systemDefaultText());
    if (!label.isNull())
        m_labCurConfig->setText(label);
}

// Offline only: takes the names from the record. Online the table is filled by onNameList().
void DspProgramForm::refreshList()
{
    if (!m_offlineDev)
        return;
    m_table.assign(OfflinePrograms::storedNames(m_offlineDev));
    showRows();
}

// To be called after each change of m_table. Row 0 is left out because it stands for the system
// default, not for a stored program. The convert button is set again as well, since the chosen row
// may now hold another program.
void DspProgramForm::showRows()
{
    for (int n = 1; n < m_rows.size(); ++n)
        m_rows.at(n)->setItem(n, m_table.rowName(n), m_table.isOldVersion(n));
    for (const QString &hidden : m_table.hiddenNames())
        qCDebug(lcDspPrograms) << "DspProgramForm: no row left for" << hidden;
    pb_convert->setVisible(m_table.isOldVersion(m_curIndex));
}

// An index outside the rows is ignored and the former choice stays. Each row is set, so exactly
// one ends up selected.
void DspProgramForm::checkIndex(int index)
{
    if (!ProgramSlotTable::isRow(index))
        return;
    m_curIndex = index;
    for (int n = 0; n < m_rows.size(); ++n)
        m_rows.at(n)->setSelected(n == index);
    pb_convert->setVisible(m_table.isOldVersion(index));
}

// --- save, load, delete ---

QString DspProgramForm::nameProblemText(const QString &name) const
{
    switch (checkProgramName(name)) {
    case ProgramNameProblem::Empty:
        return tr("程式名不能为空");
    case ProgramNameProblem::TooLong:
        return tr("程式名不能超过40个字符");
    case ProgramNameProblem::BadCharacters:
        return tr("只能包含数字、字符或下划线");
    case ProgramNameProblem::None:
        break;
    }
    // An empty text means that the name can be used; on_pb_save_clicked() relies on it.
    return QString();
}

// Returns false on cancel and then leaves *name untouched. The preset may be s_lastName itself,
// passed by reference, so it has to be in the dialog before s_lastName is cleared below.
bool DspProgramForm::askProgramName(const QString &preset, QString *name)
{
    QInputDialog dialog(nullptr);
    dialog.setObjectName(QStringLiteral("programNameDialog"));
    dialog.setWindowFlags(dialog.windowFlags() & ~Qt::WindowContextHelpButtonHint);
    dialog.setWindowTitle(tr("请输入程式名"));
    dialog.setLabelText(tr("只能包含数字、字符或下划线"));
    dialog.setTextEchoMode(QLineEdit::Normal);
    dialog.setTextValue(preset);
    // Wide enough for its title beside the window buttons: narrower, it is cut to "Enter … name".
    // The box sizes itself by its contents, so its field is made wide enough.
    if (auto *field = dialog.findChild<QLineEdit *>()) {
        const QMargins margins = dialog.layout() ? dialog.layout()->contentsMargins() : QMargins();
        // The margins are taken off because the dialog adds them around the field: a title of 200
        // with margins of 9 on both sides gives 200 + 140 - 18 = 322, and a box of 340.
        field->setMinimumWidth(dialog.fontMetrics().horizontalAdvance(dialog.windowTitle()) +
                               kTitleButtonsRoom - margins.left() - margins.right());
    }
    const bool ok = ModalScope::exec(this, &dialog) == QDialog::Accepted;
    s_lastName.clear();
    if (ok)
        *name = dialog.textValue();
    return ok;
}

void DspProgramForm::on_pb_save_clicked()
{
    if (m_curIndex == 0) {
        toast(tr("系统默认程式不能修改"), false);
        return;
    }
    if (m_curIndex < kFirstProgramSlot || m_curIndex > kLastProgramSlot) {
        toast(tr("请选择要保存的程式序号"), false);
        return;
    }
    // Asks again until the name is good, the user cancels or the slot's program has changed
    // meanwhile.
    for (;;) {
        // Slot and names are taken before the dialog opens. Answers can arrive while it is open
        // and fill the table anew, and stillNamed() needs what the user saw.
        const int slot = m_curIndex;
        const QString oldName = m_table.rowName(slot);
        const QString named = m_table.storedName(slot);
        qCDebug(lcDspPrograms) << "lastName" << s_lastName << "oldName" << oldName;
        QString typed;
        // After an empty name was refused s_lastName is empty too, so the slot's present name is
        // offered again.
        if (!askProgramName(s_lastName.isEmpty() ? oldName : s_lastName, &typed))
            return;
        const QString problem = nameProblemText(typed);
        if (problem.isEmpty()) {
            // A save replaces the slot's program, or fills an empty slot: only the one the user saw.
            if (!stillNamed(slot, named, oldName))
                return;
            if (isOffline()) {
                saveOffline(typed);
            } else {
                // Both names are sent because the answer repeats them: it is matched on the pair,
                // and a differing old name is deleted after the save.
                const SlotSaveNames names = slotSaveNames(m_table, slot, typed);
                request(makeSaveToFileMsg(names.oldName, names.name));
            }
            return;
        }
        toast(problem, false);
        s_lastName = typed;
    }
}

void DspProgramForm::saveOffline(const QString &userName)
{
    // Taken before the save, as refreshList() fills the table anew and the slot is no longer empty
    // then.
    const bool over = !m_table.isEmptyRow(m_curIndex);
    switch (OfflinePrograms::save(m_offlineDev, m_table, m_curIndex, userName)) {
    case OfflinePrograms::Result::Done:
        // Only replacing a program changes the label, to number and name such as "5 Hall"; filling
        // an empty slot leaves it alone.
        if (over)
            m_labCurConfig->setText(QString::number(m_curIndex) + QLatin1Char(' ') + userName);
        refreshList();
        toast(tr("保存成功"), true);
        break;
    case OfflinePrograms::Result::Failed:
        toast(tr("保存失败"), false);
        break;
    // Nothing was saved and nothing failed, so there is no message.
    case OfflinePrograms::Result::Unchanged:
    case OfflinePrograms::Result::NoCurrent:
        break;
    }
}

void DspProgramForm::on_pb_load_clicked()
{
    if (!ProgramSlotTable::isRow(m_curIndex)) {
        toast(tr("请选择要加载的程式序号"), false);
        return;
    }
    // The system default has no stored name to send, so it has a request of its own and its own
    // question.
    if (m_curIndex == 0) {
        if (!askYesNo(this, tr("确认"), tr("加载系统默认程式")))
            return;
        if (isOffline())
            loadOffline();
        else
            request(makeLoadFromFactoryMsg());
        return;
    }
    if (m_table.isEmptyRow(m_curIndex)) {
        toast(tr("请选择存在的程式序号"), false);
        return;
    }
    if (m_table.isOldVersion(m_curIndex)) {
        showInformation(this, tr("该配置为旧版本，不能加载，可以转换为新版本后再导入"));
        return;
    }
    const int slot = m_curIndex;
    QString named;
    if (!confirmSlot(tr("加载程式%1 %2"), slot, &named))
        return;
    // Sends the stored name that was confirmed instead of reading the table again.
    if (isOffline())
        loadOffline();
    else
        request(makeLoadFromFileMsg(named));
}

void DspProgramForm::loadOffline()
{
    switch (OfflinePrograms::load(m_offlineDev, m_table, m_curIndex)) {
    case OfflinePrograms::Result::Done: {
        // Fetched after the load, so that the receivers of signal_import get the data that is now
        // current.
        CDeviceDspData *cur = OfflinePrograms::current(m_offlineDev);
        emit signal_import(cur);
        // No answer will bring the label offline, so it is written here: "3 Rock" for row 3, the
        // translated default text for row 0.
        m_labCurConfig->setText(m_curIndex == 0 ? systemDefaultText()
                                                : QString::number(m_curIndex) + QLatin1Char(' ') +
                                                      m_table.rowName(m_curIndex));
        toast(tr("加载成功"), true);
        break;
    }
    case OfflinePrograms::Result::Failed:
        toast(tr("加载失败"), false);
        break;
    case OfflinePrograms::Result::Unchanged:
    case OfflinePrograms::Result::NoCurrent:
        break;
    }
}

void DspProgramForm::on_pb_delete_clicked()
{
    if (!ProgramSlotTable::isRow(m_curIndex)) {
        toast(tr("请选择要删除的程式序号"), false);
        return;
    }
    if (m_curIndex == 0) {
        toast(tr("系统默认程式不能删除"), false);
        return;
    }
    // The check below goes by the label's text alone. While that may still name an earlier
    // program, the deletion is refused, as it could hit the running one.
    if (!isOffline() && !m_runningKnown) {
        toast(tr("正在读取当前程式，请稍候"), false);
        return;
    }
    if (labelShowsProgram(m_labCurConfig->text(), m_curIndex)) {
        toast(tr("不能删除当前使用的程式"), false);
        return;
    }
    if (m_table.isEmptyRow(m_curIndex)) {
        toast(tr("请选择存在的程式序号"), false);
        return;
    }
    const int slot = m_curIndex;
    QString named;
    if (!confirmSlot(tr("删除程式%1 %2"), slot, &named))
        return;
    // The label may have been read again as well, or a load made it unknown.
    if (!isOffline() && !m_runningKnown) {
        toast(tr("正在读取当前程式，请稍候"), false);
        return;
    }
    // Uses slot, the row the question was about, and not m_curIndex.
    if (labelShowsProgram(m_labCurConfig->text(), slot)) {
        toast(tr("不能删除当前使用的程式"), false);
        return;
    }
    if (!isOffline()) {
        // The true marks a deletion by the user, whose success is announced; the one that follows
        // a save passes false.
        request(makeDeleteFileMsg(named, true));
        return;
    }
    if (OfflinePrograms::remove(m_offlineDev, slot) == OfflinePrograms::Result::Done) {
        refreshList();
        toast(tr("删除成功"), true);
    }
}

// --- replies ---

bool DspProgramForm::confirmSlot(const QString &question, int slot, QString *named)
{
    *named = m_table.storedName(slot);
    // The stored name identifies the program, while the row name is only for the user to read.
    const QString shown = m_table.rowName(slot);
    // The number goes in first and the name last, so a percent sign in a name is not taken for a
    // place to fill: "加载程式%1 %2" becomes "加载程式3 Rock".
    if (!askYesNo(this, tr("确认"), question.arg(slot).arg(shown)))
        return false;
    return stillNamed(slot, *named, shown);
}

// Compares the stored name noted before a dialog with the one the slot holds now, and tells the
// user when they differ. The text in shown serves that message only.
bool DspProgramForm::stillNamed(int slot, const QString &named, const QString &shown)
{
    if (m_table.storedName(slot) == named)
        return true;
    // A slot that was empty has no name to show, so the message gives just its number.
    const QString program =
        shown.isEmpty() ? QString::number(slot) : QString::number(slot) + QLatin1Char(' ') + shown;
    toast(tr("程式%1已改变，未执行操作").arg(program), false);
    return false;
}

// Messages whose answers go through m_waits must leave this way; sent past it, their answers would
// be dropped as not ours. The text is parsed back into JSON to find its kind.
void DspProgramForm::request(const QString &msg)
{
    const QJsonObject o = QJsonDocument::fromJson(msg.toUtf8()).object();
    const QString kind = ProgramWaits::kindOf(o);
    // From a load's request until the label is read after its answer, the program that runs is
    // not known.
    if (ProgramWaits::isLoad(kind))
        m_runningKnown = false;
    // Before the emit: a directly connected receiver runs inside it and may already report a
    // failure, which must find the wait in place.
    m_waits.sent(o, m_clock.elapsed());
    emit signal_sendMsg(msg);
    if (ProgramWaits::isReading(kind) || ProgramWaits::isLoad(kind))
        armGiveUp();
}

// One timer serves all waits and is set for the nearest end. Call it after anything that may
// change that.
void DspProgramForm::armGiveUp()
{
    const qint64 left = m_waits.msUntilGiveUp(m_clock.elapsed());
    // Started for 30000 ms at most. A longer wait is covered in steps: with 65000 ms left, these
    // are 30000, 30000 and 5000. A timeout that finds nothing overdue just starts the timer again.
    if (left < 0)
        m_giveUpTimer->stop();
    else
        m_giveUpTimer->start(int(qMin<qint64>(left, ProgramWaits::kMaxDelayMs * 2)));
}

void DspProgramForm::onGiveUp()
{
    // An answer this late is taken as lost: nothing else would show the device's state again.
    for (const QString &kind : m_waits.giveUpOverdue(m_clock.elapsed())) {
        qCWarning(lcDspPrograms) << kind << "answer overdue; reading again";
        // The deletion lock set by the load's request stays on; only a label read after it lifts
        // it.
        if (ProgramWaits::isLoad(kind))
            toast(tr("加载结果未知"), false);
        // An overdue load leads to a label reading as well, since the label tells which program
        // runs now.
        request(kind == QLatin1String("getConfigNameArr") ? makeGetConfigNameArrMsg()
                                                          : makeGetDefaultFileMsg());
    }
    // Needed even when nothing was overdue: the timer fires once only, and request() has started
    // it again only if something was sent.
    armGiveUp();
}

// Ends one wait, so call it just once per reply; a second call could use up the wait of another
// request. An answer that cannot be placed among several of ours passes too, as the callers need
// only its outcome.
bool DspProgramForm::answersOurs(const QJsonObject &reply)
{
    // Anyone on the network can send "succ": a reply to no request of ours changes nothing.
    if (m_waits.take(reply, m_clock.elapsed()).is != ProgramWaits::Answer::NotOurs)
        return true;
    qCWarning(lcDspPrograms) << text(reply, "ops") << "reply to no request of ours dropped";
    return false;
}

// True only when the reply's content may be shown. Like answersOurs() it takes the answer, so it
// must run once per reply. The text in readAgain is the request to send when a new reading is due.
bool DspProgramForm::showsDevice(const QJsonObject &reply, const QString &readAgain)
{
    const ProgramWaits::Answer answer = m_waits.take(reply, m_clock.elapsed());
    switch (answer.is) {
    case ProgramWaits::Answer::Ours:
        return true;
    case ProgramWaits::Answer::Unplaced:
        // Reads overlapped and the device may answer them in any order: this one may tell of the
        // time before a change. Once all are in, a read of its own tells what the device holds.
        qCDebug(lcDspPrograms) << text(reply, "ops") << "answer of overlapping reads not shown";
        // With two list readings under way, neither answer is shown: the first asks for nothing,
        // the second for a third reading, whose answer then counts.
        if (answer.readAgain)
            request(readAgain);
        return false;
    case ProgramWaits::Answer::NotOurs:
        break;
    }
    qCWarning(lcDspPrograms) << text(reply, "ops") << "reply to no request of ours dropped";
    return false;
}

void DspProgramForm::handleMessage(QString msg)
{
    const QJsonObject reply = QJsonDocument::fromJson(msg.toUtf8()).object();
    // Text that is not a JSON object gives an empty "ops"; like an unknown one it finds no handler
    // and is ignored.
    const ReplyHandler handler = m_replyHandlers.value(text(reply, "ops"));
    if (handler)
        (this->*handler)(reply, msg);
}

void DspProgramForm::onNameList(const QJsonObject &reply, const QString &)
{
    if (!showsDevice(reply, makeGetConfigNameArrMsg()))
        return;
    QStringList names;
    for (const QJsonValue &v : reply.value(QLatin1String("nameArr")).toArray()) {
        if (v.isString())
            names.append(v.toString());
    }
    // Entries that are not texts were skipped above, and an answer without "nameArr" empties the
    // rows.
    m_table.assign(names);
    showRows();
    // Only now, because defaultFileLabel() works with the table just filled.
    request(makeGetDefaultFileMsg());
}

void DspProgramForm::onDefaultFile(const QJsonObject &reply, const QString &)
{
    if (!showsDevice(reply, makeGetDefaultFileMsg()))
        return;
    if (!isSucc(reply)) {
        // The label keeps its old text, but deletions are refused until a label reading succeeds.
        m_runningKnown = false;
        toast(tr("获取当前程式名失败"), false);
        return;
    }
    m_labCurConfig->setText(m_table.defaultFileLabel(text(reply, "name"), systemDefaultText()));
    m_runningKnown = true;
}

void DspProgramForm::onSaveToFile(const QJsonObject &reply, const QString &)
{
    // Its "succ" deletes a stored program: only the answer to our own save counts, matched on
    // both its names, so that what is deleted is the program the user replaced.
    const ProgramWaits::Answer answer = m_waits.take(reply, m_clock.elapsed());
    if (answer.is == ProgramWaits::Answer::NotOurs) {
        qCWarning(lcDspPrograms) << "saveToFile reply to no request of ours dropped";
        // It names a save of ours stored over another program: the device may hold something new.
        if (answer.readAgain && !m_waits.isWaiting(QStringLiteral("getConfigNameArr")))
            request(makeGetConfigNameArrMsg());
        return;
    }
    if (!isSucc(reply)) {
        toast(tr("保存失败"), false);
        return;
    }
    toast(tr("保存成功"), true);
    const QString oldName = text(reply, "oldName");
    // Saving slot program "A" under the new name "B" leaves "A" to be deleted; the answer to that
    // deletion then reads the list. With equal names there is nothing to delete. An answer that
    // cannot be placed must not choose what is deleted, so only the list is read.
    if (answer.is == ProgramWaits::Answer::Ours && !oldName.isEmpty() && text(reply, "name") != oldName)
        request(makeDeleteFileMsg(oldName, false));
    else
        request(makeGetConfigNameArrMsg());
}

void DspProgramForm::onLoad(const QJsonObject &reply, const QString &)
{
    // Its "succ" reads the whole configuration again.
    if (!answersOurs(reply))
        return;
    // Whatever the outcome, the label read before it told of the time before it.
    m_runningKnown = false;
    // After a failed load too: the request has already made the running program unknown, and only
    // this reading settles it.
    request(makeGetDefaultFileMsg());
    if (isSucc(reply)) {
        toast(tr("加载成功"), true);
        // Goes out by another signal and past request(), so m_waits does not count it.
        emit signal_sendTcpMsg(makeGetConfigMsg());
        return;
    }
    if (text(reply, "ops") == QLatin1String("loadFromFactory")) {
        toast(tr("加载失败"), false);
        return;
    }
    const s_dev_detail record = getDevDetail(m_devId, "DspProgramForm::onLoad", __LINE__);
    if (record.devId.isEmpty())
        return;
    // Above 48000 the message points to the sample rate as a possible cause; at exactly 48000 it
    // is the plain failure.
    toast(record.sampleRate > 48000 ? tr("请检查配置采样率是否匹配") : tr("加载失败"), false);
}

void DspProgramForm::onDeleteFile(const QJsonObject &reply, const QString &)
{
    if (!answersOurs(reply))
        return;
    if (!isSucc(reply)) {
        toast(tr("删除失败"), false);
        return;
    }
    // The deletion that follows a save is not announced, as the user was already told of the save.
    // The list is read after both kinds.
    if (text(reply, "isUser") == QLatin1String("1"))
        toast(tr("删除成功"), true);
    request(makeGetConfigNameArrMsg());
}

// Drops the state that waits for the answer. A single export and a run over all programs both use
// getConfigByName, so both are reset; neither has a wait in m_waits to take back.
void DspProgramForm::slot_sendFailed(QString ops)
{
    // The link did not take the request: nothing will answer it.
    if (ops == QLatin1String("getConfigByName")) {
        m_singleExportPending = false;
        m_exportAll = ProgramExportAll();
    } else if (ops == QLatin1String("saveConfigToFile")) {
        m_importAll = ProgramImportAll();
        m_waits.unsent(ops);
    } else if (ops == QLatin1String("setFactoryConfig")) {
        m_waits.unsent(ops);
    }
}

// After this, answers still on their way belong to no request and are dropped. Online the running
// program is unknown until the next label reading; offline the record still holds it.
void DspProgramForm::endWaits()
{
    m_waits.clear();
    m_giveUpTimer->stop();
    if (!isOffline())
        m_runningKnown = false;
}
