/*
 * Shows a routing matrix through a fixed grid of cells whose origin is set by two scroll bars, and
 * lets the user switch crosspoints, set gains and share gains by output. initUI() or
 * setOfflineDev() names the device, refreshData() then attaches the configuration, and drawing
 * waits until the page is visible. Online, a change leaves as a request and the model follows when
 * handleMessage() gets the answer; offline, the handlers write the model themselves. Bulk changes
 * go to m_runner, which works from snapshots. A poll reads values back, and handlers stop and
 * restart its timer around a change.
 */
#include "dspmatrixform.h"

#include "app/appglobals.h"
#include "core/appmode.h"
#include "core/devdetail.h"
#include "core/deviceregistry.h"
#include "core/devmodellists.h"
#include "devicewindow/core/reasontomessage.h"
#include "devicewindow/translucentlock.h"
#include "devicewindow/transparentlock.h"
#include "dsp/mixer/core/matrixbatch.h"
#include "dsp/mixer/core/matrixmessages.h"
#include "dsp/mixer/core/mixertext.h"
#include "dsp/model/cdevicedspdata.h"
#include "dsp/window/core/dspwindowrules.h"
#include "dsp/model/gaincode.h"
#include "dsp/model/matrixnodedata.h"
#include "matrixlooks.h"
#include "offline/offlinedevice.h"
#include "pvo_lib/libhooks.h"
#include "shell/mysnackbar.h"
#include "shell/restyle.h"
#include "shell/widgethelpers.h"
#include "showninwindow.h"

#include <QApplication>
#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QEvent>
#include <QFocusEvent>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QPushButton>
#include <QRect>
#include <QScrollBar>
#include <QTimer>
#include <QToolTip>
#include <QWheelEvent>

Q_DECLARE_LOGGING_CATEGORY(lcDspMatrix)

using MatrixRules::kCols;
using MatrixRules::kRows;
using namespace MatrixLooks;

namespace {

constexpr quint16 kDspPort = 8999;
constexpr quint16 kMeterPort = 9995;
constexpr int kReadMs = 5000;
constexpr int kSet0WaitMs = 500;

// The page is laid out for a 1920 x 1080 screen; smaller screens shrink it by the same factor
// as its cells and headers.
QRect geo(int x, int y, int w, int h)
{
    return QRect(scaled(x), scaled(y), scaled(w), scaled(h));
}

} // namespace

// Makes the frame of the page only: buttons, jump fields, scroll bars and the gain box start
// hidden, and no crosspoint cell or header is made here. Code that touches those must first check
// m_built.
DspMatrixForm::DspMatrixForm(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("DspMatrixForm"));
    setWindowTitle(QStringLiteral("Form"));
    resize(scaled(1920), scaled(900));
    setStyleSheet(QStringLiteral(
                      "QWidget#DspMatrixForm{background-color: rgb(33,34,39);}"
                      "QPushButton{background-color: rgba(27, 28, 33, 1);color: white;border: 1px solid "
                      "#444444;border-radius:%1px;}QPushButton:hover{background-color: rgba(22, 23, 28, 1);}")
                      .arg(scaled(20)));
    m_background = new QLabel(this);
    m_background->setObjectName(QStringLiteral("label"));
    m_background->setGeometry(geo(0, 10, 1920, 868));
    m_background->setStyleSheet(QStringLiteral("background-color: rgb(33,34,39);"));

    QFont buttonFont(QStringLiteral("微软雅黑"), qMax(8, int(newAdjFontScale * 11)));
    auto makeButton = [&](const char *name, int y) {
        auto *b = new QPushButton(this);
        b->setObjectName(QLatin1String(name));
        b->setGeometry(geo(62 + 140, y, 145, 40));
        b->setFont(buttonFont);
        b->setCursor(Qt::PointingHandCursor);
        b->hide();
        return b;
    };
    m_clearBt = makeButton("clearBt", 17);
    m_resetBt = makeButton("resetBt", 78);
    m_gainShareBt = makeButton("gainShare_bt", 140);
    connect(m_clearBt, &QPushButton::clicked, this, &DspMatrixForm::on_clearBt_clicked);
    connect(m_resetBt, &QPushButton::clicked, this, &DspMatrixForm::on_resetBt_clicked);
    connect(m_gainShareBt, &QPushButton::clicked, this, &DspMatrixForm::on_gainShare_bt_clicked);

    auto makeJump = [&](const char *labName, const char *leName, int y, QLabel **lab, QLineEdit **le) {
        *lab = new QLabel(this);
        (*lab)->setObjectName(QLatin1String(labName));
        (*lab)->setGeometry(geo(40 + 140, y, 121, 25));
        (*lab)->setFont(buttonFont);
        (*lab)->setStyleSheet(QStringLiteral("color: white;background-color: transparent;"));
        (*lab)->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        (*lab)->hide();
        *le = new QLineEdit(this);
        (*le)->setObjectName(QLatin1String(leName));
        (*le)->setGeometry(geo(161 + 140, y, 58, 25));
        (*le)->setFont(buttonFont);
        (*le)->setStyleSheet(
            QStringLiteral("color: white;background-color: rgb(27,28,33);border: 1px solid #444444;"));
        (*le)->hide();
    };
    makeJump("jump_in_lab", "jump_in_le", 208, &m_jumpInLab, &m_jumpInLe);
    makeJump("jump_out_lab", "jump_out_le", 250, &m_jumpOutLab, &m_jumpOutLe);
    connect(m_jumpInLe, &QLineEdit::returnPressed, this, &DspMatrixForm::on_jump_in_le_returnPressed);
    connect(m_jumpOutLe, &QLineEdit::returnPressed, this, &DspMatrixForm::on_jump_out_le_returnPressed);

    m_sendWidget = new QWidget(this);
    m_sendWidget->setObjectName(QStringLiteral("sendWidget"));
    m_sendWidget->setGeometry(geo(247 + 140, 20, 1381, 270));
    m_recvWidget = new QWidget(this);
    m_recvWidget->setObjectName(QStringLiteral("recvWidget"));
    m_recvWidget->setGeometry(geo(36 + 140, 290, 210, 550));
    m_gridArea = new QWidget(this);
    m_gridArea->setObjectName(QStringLiteral("widget"));
    m_gridArea->setGeometry(geo(247 + 140, 290, 1381, 550));
    m_gridArea->setFocusPolicy(Qt::StrongFocus);

    // %1 is the property across the bar (width or height), %2 its thickness and %3 the radius of
    // the handle. The literal is split in the middle of "%3px", so its two pieces must stay next
    // to each other.
    const QString barLook = QStringLiteral(
        "QScrollBar{background:transparent;%1:%2px;}QScrollBar::handle{background:#FF484848;border-radius:%"
        "3px;}"
        "QScrollBar::handle:hover{background:#FF606060;}QScrollBar::add-page,QScrollBar::sub-page{"
        "background:#50484848;}QScrollBar::add-line,QScrollBar::sub-line{width:0px;height:0px;}");
    m_verScrollBar = new QScrollBar(Qt::Vertical, this);
    m_verScrollBar->setObjectName(QStringLiteral("verScrollBar"));
    m_verScrollBar->setGeometry(geo(1649 + 140, 290, 12, 530));
    m_verScrollBar->setStyleSheet(
        barLook.arg(QStringLiteral("width")).arg(int(adjScale * 8)).arg(int(adjScale * 4)));
    m_horScrollBar = new QScrollBar(Qt::Horizontal, this);
    m_horScrollBar->setObjectName(QStringLiteral("horScrollBar"));
    m_horScrollBar->setGeometry(geo(250 + 140, 826, 1366, 12));
    m_horScrollBar->setStyleSheet(
        barLook.arg(QStringLiteral("height")).arg(int(adjScale * 8)).arg(int(adjScale * 4)));
    for (QScrollBar *bar : {m_verScrollBar, m_horScrollBar}) {
        bar->setSingleStep(1);
        bar->setPageStep(10);
        bar->setCursor(Qt::PointingHandCursor);
        bar->hide();
    }
    connect(m_verScrollBar, &QScrollBar::valueChanged, this, &DspMatrixForm::on_verScrollBar_valueChanged);
    connect(m_horScrollBar, &QScrollBar::valueChanged, this, &DspMatrixForm::on_horScrollBar_valueChanged);

    m_spin = new QDoubleSpinBox(this);
    m_spin->setObjectName(QStringLiteral("changeGain_spinBox"));
    m_spin->setGeometry(geo(110, 0, 92, 26));
    m_spin->setRange(-48.0, 12.0);
    m_spin->setSingleStep(0.5);
    m_spin->setDecimals(1);
    m_spin->setSuffix(QStringLiteral(" dB"));
    // Set before valueChanged is connected below, so this first value is not taken for a user's
    // edit.
    m_spin->setValue(-47.9);
    // Without keyboard tracking a typed number is reported once, on Enter or when the focus
    // leaves. With it, typing "-12" would send a gain for the digits on the way.
    m_spin->setKeyboardTracking(false);
    m_spin->setAlignment(Qt::AlignCenter);
    m_spin->setFont(QFont(QStringLiteral("黑体"), 10));
    m_spin->setStyleSheet(
        QStringLiteral(
            "QDoubleSpinBox{border: 1px solid #444444;background-color: rgb(27,28,33);color: white;}"
            "QDoubleSpinBox::up-button{image: url(:/pic/up_blue.png);width:%1px;height:%1px;}"
            "QDoubleSpinBox::down-button{image: url(:/pic/down_blue.png);width:%1px;height:%1px;}")
            .arg(scaled(13)));
    m_spin->hide();
    connect(m_spin, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this,
            &DspMatrixForm::on_changeGain_spinBox_valueChanged);

    m_snackbar = new MySnackbar(this);
    // Reaches only the children that exist by now; widgets made later have to switch mouse
    // tracking on themselves.
    for (QWidget *w : findChildren<QWidget *>())
        w->setMouseTracking(true);
    retranslate();

    // The batch passes send from the pool to the device by its id (see initUI) and read the
    // matrix only through snapshots taken here, in the GUI thread.
    m_runner = new MatrixBatchRunner(
        MatrixBatchRunner::Sender(),
        [this](MatrixBatch::Snapshot *snap) {
            // Without a configuration, in offline mode or with the device gone from the registry
            // the snapshot is refused and *snap stays untouched.
            MatrixNodeData *matrix = m_dspData ? m_dspData->getMatrix() : nullptr;
            if (!matrix || !online() || !deviceHeld())
                return false;
            *snap = MatrixBatch::snapshotOf(*matrix);
            return true;
        },
        this);
    connect(m_runner, &MatrixBatchRunner::signal_finished, this, &DspMatrixForm::onBatchFinished);
}

DspMatrixForm::~DspMatrixForm()
{
    // No event processing here: the runner ends its pool task and the timers die with the page.
    if (m_runner)
        m_runner->stop();
    if (m_refreshTimer)
        m_refreshTimer->stop();
    if (m_meterTimer)
        m_meterTimer->stop();
}

// Also called after m_gainShareAll flips, because the button names the next action: while the flag
// is true a click shares the gains of all outputs, while it is false a click ends the sharing.
void DspMatrixForm::retranslate()
{
    m_clearBt->setText(tr("清除所有路由"));
    m_resetBt->setText(tr("重置全部增益"));
    m_gainShareBt->setText(m_gainShareAll ? tr("全部增益共享") : tr("取消增益共享"));
    m_jumpInLab->setText(tr("输入跳转到："));
    m_jumpOutLab->setText(tr("输出跳转到："));
    for (const SendColumn &col : qAsConst(m_sendColumns)) {
        col.set0->setText(tr("Set 0"));
        QLabel *label = col.shareLabel;
        label->setText(tr("增益共享"));
        // As tall as the text wraps (the English one takes two lines).
        label->setFixedHeight(label->fontMetrics()
                                  .boundingRect(QRect(0, 0, label->width(), 1000),
                                                Qt::AlignCenter | Qt::TextWordWrap, label->text())
                                  .height());
    }
}

// Mode 3 is the offline mode, in which the page edits the configuration directly; any other value
// counts as online.
bool DspMatrixForm::online() const
{
    return g_workMode != 3;
}

// The registry answers for an unknown device with a record whose devId is empty, so that field is
// the test for presence used throughout the page.
bool DspMatrixForm::deviceHeld() const
{
    return !getDevDetail(m_devId, "DspMatrixForm::deviceHeld", __LINE__).devId.isEmpty();
}

QString DspMatrixForm::modelText() const
{
    if (!online())
        return m_offlineDev ? m_offlineDev->model : QString();
    return getDevDetail(m_devId, "DspMatrixForm::modelText", __LINE__).model;
}

QString DspMatrixForm::versionText() const
{
    if (!online())
        return m_offlineDev ? m_offlineDev->version : QString();
    return getDevDetail(m_devId, "DspMatrixForm::versionText", __LINE__).version;
}

// which selects the list: 0 analog inputs, 1 network inputs, 2 analog outputs, anything else
// network outputs. Offline without an offline device the result is empty.
QStringList DspMatrixForm::names(int which) const
{
    if (!online()) {
        if (!m_offlineDev)
            return {};
        switch (which) {
        case 0:
            return m_offlineDev->phyRxChNameList;
        case 1:
            return m_offlineDev->rxChNameList;
        case 2:
            return m_offlineDev->phyTxChNameList;
        default:
            return m_offlineDev->txChNameList;
        }
    }
    const s_dev_detail rec = getDevDetail(m_devId, "DspMatrixForm::names", __LINE__);
    switch (which) {
    case 0:
        return rec.phyRxChNameList;
    case 1:
        return rec.rxChNameList;
    case 2:
        return rec.phyTxChNameList;
    default:
        return rec.txChNameList;
    }
}

// The vertical bar holds the first input and the horizontal bar the first output. The window is
// worked out anew at each call, so a handler should take it once and use that copy for both
// indices.
MatrixRules::Window DspMatrixForm::window() const
{
    return MatrixRules::Window::of(m_dspData, m_verScrollBar->value(), m_horScrollBar->value());
}

// The reply handler keeps no view of the page, so it is given the present window with each
// message, along with the analog name counts for inputs and outputs.
MatrixReplies::Context DspMatrixForm::replyContext() const
{
    MatrixReplies::Context ctx;
    ctx.window = window();
    ctx.analogInNames = names(0).size();
    ctx.analogOutNames = names(2).size();
    return ctx;
}

// Takes input before output although the matrix is stored as rows()[output][input]. Returns null
// without a matrix or outside its range. The pointer leads into the matrix's own storage, so it
// must not be kept once the matrix is replaced or its rows change size.
MatrixCell *DspMatrixForm::cellAt(int in, int out) const
{
    if (!m_matrix || out < 0 || in < 0 || out >= m_matrix->rows().size() ||
        in >= m_matrix->rows().at(out).size())
        return nullptr;
    return &m_matrix->rows()[out][in];
}

// For reads and for the follow-up message of a reply. A user's change goes through UserChange
// instead, so that a failed send can be told and the widgets put back.
void DspMatrixForm::sendText(const QString &text, quint16 port)
{
    if (!online())
        return;
    PageReads::send(target(), port, text, &m_unsentLogged, "DspMatrixForm");
}

// m_onBoard is worked out from the model in initUI(), so a target taken before that call does not
// yet reflect the model.
DeviceTarget DspMatrixForm::target() const
{
    return DeviceTarget{m_devId, m_onBoard ? DeviceBoard::Companion : DeviceBoard::Own};
}

// restore is the step that puts the present value back on the widgets when a change does not
// leave. It may be empty, as in batchRefused(), where no widget has been altered yet.
UserChange::Page DspMatrixForm::changePage(std::function<void()> restore)
{
    return {[this](const QString &notice) { showTip(notice, false); }, std::move(restore), this};
}

// Gives 0 when no device id is set; sendRequest() takes 0 to mean that nothing can be reached now.
uint32_t DspMatrixForm::devIp() const
{
    if (m_devId.isEmpty())
        return 0;
    return DeviceSend::addressOf(target());
}

void DspMatrixForm::stopTimer()
{
    if (m_refreshTimer)
        m_refreshTimer->stop();
}

// Does nothing offline or before attach() has made the timer. Each call begins the 5 s anew, so
// after a change the next poll is a full interval away.
void DspMatrixForm::startTimer()
{
    if (m_refreshTimer && online())
        m_refreshTimer->start(kReadMs);
}

void DspMatrixForm::showTip(const QString &text, bool success, int y)
{
    const QString look =
        success ? QStringLiteral("QPushButton{background-color:rgb(85,188,179);color:white;border-radius:%"
                                 "1px;font-family:Microsoft YaHei;font:bold %2px;}")
                : QStringLiteral("QPushButton{background-color:rgb(255,0,0);color:white;border-radius:%1px;"
                                 "font-family:Microsoft YaHei;font:bold %2px;}");
    // The same snackbar button serves both kinds of tip, so its colour is set again for each
    // message.
    m_snackbar->button()->setStyleSheet(look.arg(scaled(8)).arg(scaled(18)));
    m_snackbar->showMessage(text, y);
}

// True means that the change must not be sent and that the user has already been told why. Since
// it shows a tip, call it once per action. Offline it lets everything through; online the check
// for another running layout comes before the lock, so just one of the two tips appears.
bool DspMatrixForm::lockRefuses()
{
    if (!online())
        return false;
    if (m_dspData && m_dspData->deviceRunsOther()) {
        // Its crosspoints are those of a layout the device does not run now.
        showTip(DspLayoutHold::notSentMessage(), false);
        return true;
    }
    const s_dev_detail record = getDevDetail(m_devId, "DspMatrixForm::lockRefuses", __LINE__);
    if (!MixerText::changeRefused(record.dspLock))
        return false;
    showTip(tr("设备已加锁"), false);
    return true;
}

bool DspMatrixForm::offlineRefuses()
{
    // A live device's page still open in offline mode: its matrix is not the project's.
    if (online() || m_devId.isEmpty())
        return false;
    // The text is looked up in the DspChannelPage context; tr() would search the context of this
    // class instead.
    showTip(QCoreApplication::translate("DspChannelPage", "离线模式下不能改动在线设备"), false);
    return true;
}

// Must run before refreshLock() can show a lock, and only once, since a second call would leave
// the first pair of overlays behind as children. The event filter lets the wheel scroll the grid
// while an overlay covers it.
void DspMatrixForm::initLock()
{
    m_translucent = new TranslucentLock(this);
    m_transparent = new TransparentLock(this);
    for (QLabel *l : {static_cast<QLabel *>(m_translucent), static_cast<QLabel *>(m_transparent)}) {
        l->setAttribute(Qt::WA_TranslucentBackground);
        l->hide();
        l->resize(size());
        l->installEventFilter(this);
    }
    m_translucent->updateLockFont();
    m_transparent->updateLockFont();
}

// Ties the page to a live device. If the registry has no record for it, the function ends before
// the model is examined: m_onBoard keeps its value and the runner is given no target.
void DspMatrixForm::initUI(QString devId)
{
    m_devId = devId;
    for (QWidget *w :
         {static_cast<QWidget *>(m_spin), m_recvWidget, m_sendWidget, static_cast<QWidget *>(m_background)})
        w->installEventFilter(this);
    m_spin->hide();
    m_verScrollBar->hide();
    m_horScrollBar->hide();
    const s_dev_detail record = getDevDetail(devId, "DspMatrixForm::initUI", __LINE__);
    if (record.devId.isEmpty())
        return;
    // For these models the DSP requests go to the companion board. target() and the runner must
    // agree on this, or single changes and batch passes would reach different boards. The test is
    // for a part of the text, so longer model names containing either one match too.
    m_onBoard = record.model.contains(QLatin1String("kvr0808p")) || record.model.contains(QLatin1String("kvr1616p"));
    m_runner->sendTo({devId, m_onBoard ? DeviceBoard::Companion : DeviceBoard::Own}, kDspPort);
}

// Only the pointer is kept and nothing here deletes it, so the caller has to keep the device alive
// while the page uses it. m_devId is left alone; being empty is what marks a project page in
// offlineRefuses().
void DspMatrixForm::setOfflineDev(Device_t *dev)
{
    m_offlineDev = dev;
    for (QWidget *w :
         {static_cast<QWidget *>(m_spin), m_recvWidget, m_sendWidget, static_cast<QWidget *>(m_background)})
        w->installEventFilter(this);
    m_spin->hide();
    m_verScrollBar->hide();
    m_horScrollBar->hide();
}

void DspMatrixForm::stopBatches()
{
    if (m_runner)
        m_runner->stop();
}

// To be called before the configuration is deleted. The batches and the poll stop first, then the
// pointers into the matrix are dropped; handlers that run afterwards find null and return.
void DspMatrixForm::releaseData()
{
    stopBatches();
    stopTimer();
    m_hoverList.clear();
    m_replies.setMatrix(nullptr);
    m_matrix = nullptr;
    m_dspData = nullptr;
}

void DspMatrixForm::refreshData(CDeviceDspData *data)
{
    if (!data)
        return;
    // Attaching is done even while the page is hidden, because replies need the matrix to write
    // to. Only the drawing is put off, and drawIfDue() makes up for it.
    const DeferredDraw::Action action = m_draw.load(shownInWindow(this));
    attach(data);
    if (action == DeferredDraw::Action::Full)
        draw();
}

void DspMatrixForm::attach(CDeviceDspData *data)
{
    if (data != m_dspData)
        stopBatches(); // a pass never outlives the configuration it was started on
    qCInfo(lcDspMatrix) << "matrix refreshData";
    m_dspData = data;
    m_matrix = data->getMatrix();
    m_replies.setMatrix(m_matrix);
    m_hoverList.clear();
    // The window stays inside the new matrix: replies and reads land by it.
    const MatrixRules::Window w = MatrixRules::Window::of(data, 0, 0);
    {
        // Lowering a maximum can pull the bar's value down with it. With signals on, that would
        // run the scroll handlers and redraw cells in the middle of the change of matrix.
        const QSignalBlocker bv(m_verScrollBar);
        const QSignalBlocker bh(m_horScrollBar);
        m_verScrollBar->setMaximum(w.verMax());
        m_horScrollBar->setMaximum(w.horMax());
    }
    // A value lowered above was not announced, so the wheel's own copy of the position has to be
    // brought in line here.
    m_wheelPos = m_verScrollBar->value();
    if (online() && deviceHeld()) {
        const QString model = modelText();
        // These two models get a read at once instead of waiting for the first poll, and a level
        // request every 200 ms, five rounds a second. The level timer is made once and serves
        // later configurations too.
        if (model == QLatin1String("4917") || model == QLatin1String("kPan")) {
            sendRequest();
            if (!m_meterTimer) {
                m_meterTimer = new QTimer(this);
                connect(m_meterTimer, &QTimer::timeout, this, &DspMatrixForm::sendMeterRequests);
                m_meterTimer->start(200);
            }
        }
    }
    if (!m_refreshTimer) {
        m_refreshTimer = new QTimer(this);
        connect(m_refreshTimer, &QTimer::timeout, this, &DspMatrixForm::sendRequest);
        startTimer();
    }
}

void DspMatrixForm::refresh()
{
    refreshData(m_dspData);
}

void DspMatrixForm::drawIfDue()
{
    // The order matters: m_draw is told that the page is shown only if it really is, so a show
    // event inside a hidden window does not use up the pending draw.
    if (shownInWindow(this) && m_draw.shown() == DeferredDraw::Action::Full)
        draw();
}

// Announces the new first input (side 0) and redraws the input headers and the cells. The gain box
// is hidden because the cell it belonged to now stands for another crosspoint. m_wheelPos follows
// so that the next wheel step starts from here after a drag or a jump.
void DspMatrixForm::on_verScrollBar_valueChanged(int value)
{
    stopTimer();
    emit signal_changeIdStart(value, 0);
    m_wheelPos = value;
    refreshRecvList();
    refreshMartix();
    m_spin->hide();
    m_gridArea->setFocus();
    startTimer();
}

// Same as the vertical handler for outputs, announced as side 1. The wheel position is left alone,
// as the wheel moves the vertical bar only.
void DspMatrixForm::on_horScrollBar_valueChanged(int value)
{
    stopTimer();
    emit signal_changeIdStart(value, 1);
    refreshSendList();
    refreshMartix();
    m_spin->hide();
    m_gridArea->setFocus();
    startTimer();
}

void DspMatrixForm::on_jump_in_le_returnPressed()
{
    if (!m_dspData)
        return;
    bool ok = false;
    const int n = m_jumpInLe->text().toInt(&ok);
    const int count = window().nIn;
    // Numbers are typed from 1. Blank or non-numeric text clears ok and is refused like a number
    // out of range, and the field keeps its text for correction.
    if (!ok || n < 1 || n > count) {
        showTip(QStringLiteral("请输入正确的范围"), false);
        return;
    }
    m_jumpInLe->clear();
    // Input 20 asks for position 19. The bar limits the value to its maximum, so an input near the
    // end appears further down in the grid instead of in the first row. The redraw comes from
    // valueChanged.
    m_verScrollBar->setValue(n - 1);
}

void DspMatrixForm::on_jump_out_le_returnPressed()
{
    if (!m_dspData)
        return;
    bool ok = false;
    const int n = m_jumpOutLe->text().toInt(&ok);
    const int count = window().nOut;
    if (!ok || n < 1 || n > count) {
        showTip(QStringLiteral("请输入正确的范围"), false);
        return;
    }
    m_jumpOutLe->clear();
    // Works like the input jump: output 5 asks for position 4, limited to the bar's maximum.
    m_horScrollBar->setValue(n - 1);
}

// The poll behind the refresh timer. It leaves without sending when there is no configuration, no
// registry record or no output to read.
void DspMatrixForm::sendRequest()
{
    if (!m_dspData || !online())
        return;
    const s_dev_detail record = getDevDetail(m_devId, "DspMatrixForm::sendRequest", __LINE__);
    if (record.devId.isEmpty())
        return;
    const MatrixRules::Window w = window();
    if (w.nOut <= 0)
        return;
    if (devIp() == 0) {
        // No answer can end a crosspoint's pending look now: the window shows the device's values.
        refreshMartix();
        return;
    }
    // Models in list 11 are read from both origins of the window; the others take only the first
    // output.
    if (DevModelLists::contains(11, record.model))
        sendText(makeGetMatrixBatchMsg(w.h, w.v));
    else
        sendText(makeGetMatrixMsg(w.h));
}

// Levels have a port of their own. The level timer is not stopped in offline mode; sendText()
// drops the messages there.
void DspMatrixForm::sendMeterRequests()
{
    for (const QString &msg : makeMatrixMeterMsgs())
        sendText(msg, kMeterPort);
}

// Works in a fixed order: the model is updated first, then a follow-up request and a tip go out,
// and last the widgets are touched. The early steps must not depend on the page being drawn, since
// replies also arrive while it is hidden.
void DspMatrixForm::handleMessage(QString msg)
{
    if (!m_dspData || !m_matrix)
        return;
    // Text that is not a JSON object yields an empty object here, and so an empty ops.
    const QJsonObject reply = QJsonDocument::fromJson(msg.toUtf8()).object();
    const QString ops = reply.value(QLatin1String("ops")).toString();
    // The batch passes go on only while the device confirms.
    if (m_runner && ops.startsWith(QLatin1String("setMatrix")))
        m_runner->noteReply();
    // Reads and levels need the device in the registry; changes are applied regardless.
    const bool read = ops.startsWith(QLatin1String("get"));
    if (read && online() && !deviceHeld())
        return;
    const MatrixReplies::Result res = m_replies.handle(reply, replyContext());
    if (!res.handled)
        return;
    if (!res.next.isEmpty())
        sendText(res.next);
    if (res.tip == MatrixReplies::Tip::Failure)
        showTip(tr("设置失败"), false);
    else if (res.tip == MatrixReplies::Tip::Success)
        showTip(tr("设置成功"), true);
    // Widgets not made yet, or waiting for a put-off draw, show the model when drawn.
    if (!m_built || !m_draw.current())
        return;
    for (const auto &p : res.redraw)
        refreshCrosspoint(p.first, p.second);
    // A negative output means that the reply changes no share box.
    if (res.checkOutput >= 0)
        setGainShareCheck(res.checkOutput, res.checkValue);
    // The box already flipped when the user clicked it, so undoing means flipping it once more.
    // setChecked() does not emit clicked().
    if (!res.undoCheckName.isEmpty()) {
        if (auto *box = findChild<QCheckBox *>(res.undoCheckName))
            box->setChecked(!box->isChecked());
    }
    for (const MatrixReplies::Lamp &l : res.lamps)
        handleSignal(l.index, l.inOrOut, l.signal);
}

void DspMatrixForm::handleSignal(int index, int inOrOut, bool haveSignal)
{
    // Lamps show levels, not the model: the next level reply lights them once drawn.
    if (!m_built || !m_draw.current())
        return;
    // Lamps are found by object name; an index without a widget is passed over.
    const QString name = (inOrOut == 0 ? QStringLiteral("input:signal:") : QStringLiteral("output:signal:")) +
                         QString::number(index);
    if (auto *lamp = findChild<QPushButton *>(name))
        setStyleSheetIfChanged(lamp, QLatin1String(haveSignal ? kLampOn : kLampOff));
}

// Switches one crosspoint. Online only the button's look changes at first: the cell keeps its old
// state, and the pending look stays until a reply or a refresh redraws the crosspoint.
void DspMatrixForm::on_matrixButton_clicked()
{
    auto *bt = qobject_cast<QPushButton *>(sender());
    int r = 0;
    int c = 0;
    if (!bt || !m_dspData || !MatrixRules::parseCellName(bt->objectName(), &r, &c))
        return;
    const MatrixRules::Window w = window();
    // Cell names give the place in the window, not the channel. With w.v = 4 and w.h = 10, the
    // cell in row 2 and column 3 is input 6 and output 13.
    const int i = w.v + r;
    const int o = w.h + c;
    MatrixCell *cell = cellAt(i, o);
    if (!cell || lockRefuses())
        return;
    if (offlineRefuses()) {
        refreshCrosspoint(i, o);
        return;
    }
    stopTimer();
    // Set before sending, so that the restore step of a change that does not leave draws over it
    // and not the other way round.
    bt->setStyleSheet(QLatin1String(kPendingLook));
    if (online()) {
        UserChange change(changePage([this, i, o] { refreshCrosspoint(i, o); }));
        // The request is a mute, so passing the present state toggles it: a crosspoint that is on
        // is muted, one that is off is unmuted.
        change.send(target(), kDspPort, makeSetMatrixMuteMsg(o, i, cell->isOn(), false));
    } else {
        cell->setOn(!cell->isOn());
        refreshCrosspoint(i, o);
    }
    startTimer();
}

// One gain box serves the whole grid and is moved beside the chosen cell. m_selectedEditName
// remembers the cell by its place in the window, so the name means another crosspoint after
// scrolling.
void DspMatrixForm::selectEdit(int r, int c)
{
    QLineEdit *le = crossEdit(r, c);
    if (!le)
        return;
    QWidget *cell = le->parentWidget();
    m_spin->move(m_gridArea->x() + cell->x() + le->width(), m_gridArea->y() + cell->y() + scaled(20));
    {
        // Loading the cell's present gain must not count as an edit, or merely selecting a
        // crosspoint would send a request.
        const QSignalBlocker block(m_spin);
        m_spin->setValue(le->text().toDouble());
    }
    m_selectedEditName = le->objectName();
    m_spin->show();
    m_spin->raise();
}

void DspMatrixForm::on_changeGain_spinBox_valueChanged(double value)
{
    stopTimer();
    int r = 0;
    int c = 0;
    // Without a chosen cell there is nothing to apply the value to. This path, like the others
    // below, has to restart the timer stopped above, or polling would end.
    if (m_selectedEditName.isEmpty() || !MatrixRules::parseCellName(m_selectedEditName, &r, &c)) {
        startTimer();
        return;
    }
    const MatrixRules::Window w = window();
    const int i = w.v + r;
    const int o = w.h + c;
    MatrixCell *cell = cellAt(i, o);
    if (!cell) {
        startTimer();
        return;
    }
    if (offlineRefuses()) {
        refreshCrosspoint(i, o);
        // Putting the old value back would otherwise call this slot again and treat the correction
        // as a new edit.
        const QSignalBlocker block(m_spin);
        m_spin->setValue(double(cell->getGainDb()));
        startTimer();
        return;
    }
    // Gains travel as a code and not in dB, so the value of the box is converted once for both
    // branches.
    const int code = MatrixRules::spinCode(value);
    if (online()) {
        if (!lockRefuses()) {
            UserChange change(changePage([this, i, o, cell] {
                refreshCrosspoint(i, o);
                const QSignalBlocker block(m_spin);
                m_spin->setValue(double(cell->getGainDb()));
            }));
            change.send(target(), kDspPort, makeSetMatrixGainMsg(o, i, code, false));
        }
    } else {
        // Turned into the code and back, so that an offline gain has the same steps as one sent to
        // a device.
        cell->setGainDb(gainCodeToDb(code));
        refreshCrosspoint(i, o);
    }
    startTimer();
}

void DspMatrixForm::on_gainShare_clicked(bool checked)
{
    auto *box = qobject_cast<QCheckBox *>(sender());
    if (!box || !m_matrix)
        return;
    bool ok = false;
    // The output number follows the last colon of the box's name: a name ending in ":5" gives
    // output 5. It is the output itself and not a column of the window, so no offset is added.
    const int o = box->objectName().section(QLatin1Char(':'), -1).toInt(&ok);
    if (!ok)
        return;
    if (offlineRefuses()) {
        box->setChecked(m_matrix->modeAt(o));
        return;
    }
    if (online()) {
        if (lockRefuses()) {
            // The click has already flipped the box, so a refusal sets it back to the opposite of
            // checked.
            box->setChecked(!checked);
            return;
        }
        stopTimer();
        {
            UserChange change(changePage([this, box, o] { box->setChecked(m_matrix->modeAt(o)); }));
            change.send(target(), kDspPort, makeSetMatrixModeMsg(o, checked));
        }
        startTimer();
        return;
    }
    m_matrix->setModeAt(o, checked);
    setGainShareCheck(o, checked);
}

// Offline each crosspoint is switched off in the model and the page redrawn at once. Online the
// runner does the work in the background, and the redraw comes with onBatchFinished().
void DspMatrixForm::on_clearBt_clicked()
{
    if (!m_matrix)
        return;
    if (offlineRefuses()) {
        refreshMartix();
        return;
    }
    if (!online()) {
        for (auto &row : m_matrix->rows())
            for (MatrixCell &c : row)
                c.setOn(false);
        refreshMartix();
        return;
    }
    if (batchRefused())
        return;
    stopTimer();
    m_runner->start(MatrixBatch::Kind::Clear);
    startTimer();
}

// Takes the same path as clearing, but sets gains to 0 dB; offline this leaves crosspoints on or
// off as they were.
void DspMatrixForm::on_resetBt_clicked()
{
    if (!m_matrix)
        return;
    if (offlineRefuses()) {
        refreshMartix();
        return;
    }
    if (!online()) {
        for (auto &row : m_matrix->rows())
            for (MatrixCell &c : row)
                c.setGainDb(0.0f);
        refreshMartix();
        return;
    }
    if (batchRefused())
        return;
    stopTimer();
    m_runner->start(MatrixBatch::Kind::Reset);
    startTimer();
}

// m_gainShareAll holds what the next click does. It flips after an offline edit or once a pass has
// been started; a refused click returns earlier and leaves the flag and the button text alone.
void DspMatrixForm::on_gainShare_bt_clicked()
{
    if (!m_matrix || offlineRefuses())
        return;
    if (!online()) {
        for (int o = 0; o < m_matrix->getModeList().size(); ++o)
            m_matrix->setModeAt(o, m_gainShareAll);
        // Every output has the same mode at this point, so the boxes can be set without working
        // out which output each column shows.
        for (const SendColumn &col : m_sendColumns)
            col.check->setChecked(m_gainShareAll);
        m_gainShareAll = !m_gainShareAll;
        retranslate();
        return;
    }
    if (batchRefused())
        return;
    stopTimer();
    m_runner->start(m_gainShareAll ? MatrixBatch::Kind::Share : MatrixBatch::Kind::Unshare);
    m_gainShareAll = !m_gainShareAll;
    retranslate();
    startTimer();
}

void DspMatrixForm::on_set0Bt_clicked()
{
    auto *bt = qobject_cast<QPushButton *>(sender());
    bool ok = false;
    // The button's name is the bare output number. A name that is not a number, or one past the
    // rows of the matrix, ends the call.
    const int o = bt ? bt->objectName().toInt(&ok) : -1;
    if (!ok || !m_matrix || o < 0 || o >= m_matrix->rows().size())
        return;
    m_gridArea->setFocus();
    if (offlineRefuses()) {
        refreshMartix();
        return;
    }
    // Must stay a reference: the offline loop below writes the gains into the matrix through it.
    QVector<MatrixCell> &row = m_matrix->rows()[o];
    if (!online()) {
        for (MatrixCell &c : row)
            c.setGainDb(0.0f);
        refreshMartix();
        return;
    }
    if (lockRefuses())
        return;
    stopTimer();
    {
        // One notice for the row, however many of its crosspoints were not sent.
        UserChange change(changePage([this] { refreshMartix(); }));
        const int nIn = window().nIn;
        // Bounded by the input count and by the length of the row. Crosspoints already at 0 dB are
        // skipped, so gains of 0, -6, 0 and 3 dB cause two requests. Polling stays stopped until
        // the delayed redraw below.
        for (int i = 0; i < nIn && i < row.size(); ++i) {
            if (row.at(i).getGainDb() != 0.0f)
                change.send(target(), kDspPort, makeSetMatrixGainMsg(o, i, 0, true));
        }
    }
    // The confirmations carry "isBatch": redraw once they have had time to arrive. The timer
    // dies with the page, so closing meanwhile is safe.
    QTimer::singleShot(kSet0WaitMs, this, [this]() {
        refreshMartix();
        startTimer();
    });
}

bool DspMatrixForm::batchRefused()
{
    // The passes look the address up for each datagram; one that could not start is told here.
    UserChange change(changePage({}));
    // Only one notice appears: if the device is gone that is told, and the lock is then not looked
    // at.
    return change.refuseIfGone(target()) || lockRefuses();
}

void DspMatrixForm::slot_refreshBatchClearAndReset()
{
    refreshMartix();
}

void DspMatrixForm::onBatchFinished(MatrixBatch::Kind kind, bool ok, bool restNotSent)
{
    // Redrawn even when the pass ended early, since part of its changes may have been taken.
    if (kind == MatrixBatch::Kind::Clear || kind == MatrixBatch::Kind::Reset)
        slot_refreshBatchClearAndReset();
    if (ok)
        return;
    // Tells a pass cut short by a lost device from one whose changes went out but were not all
    // confirmed.
    if (restNotSent)
        showTip(tr("只完成了一部分：设备已断开，其余更改未发送"), false);
    else
        showTip(tr("只完成了一部分：设备没有确认全部更改"), false);
}

void DspMatrixForm::slot_changeNotSent(QString devId)
{
    Q_UNUSED(devId)
    // A change that waited for a busy network was given up: no answer will end its pending look.
    refreshMartix();
}

void DspMatrixForm::slot_changeNotAnswered(QString devId, QString ops)
{
    Q_UNUSED(devId)
    Q_UNUSED(ops)
    showTip(notAnsweredMessage(), false);
    refreshMartix();
}

// Marks the row and the column of the window that cross at the named cell, together with their
// headers. Restyled widgets are put in m_hoverList, which is how clearHover() finds them, so the
// old highlight must be cleared before a new one is set.
void DspMatrixForm::setHover(const QString &name)
{
    int r = 0;
    int c = 0;
    if (!m_dspData || !MatrixRules::parseCellName(name, &r, &c))
        return;
    const MatrixRules::Window w = window();
    const int i = w.v + r;
    const int o = w.h + c;
    const QString pending = QLatin1String(kPendingLook);
    // Limited by the matrix as well as by the grid, as a small matrix leaves cells without a
    // crosspoint. Cells that are on or pending keep their look, since it carries information.
    for (int j = 0; j < kCols && j < w.nOut; ++j) {
        const MatrixCell *cell = cellAt(i, w.h + j);
        QPushButton *b = m_crossButtons[r][j];
        if (cell && !cell->isOn() && b->styleSheet() != pending) {
            b->setStyleSheet(QLatin1String(kHoverCross));
            m_hoverList << b;
        }
    }
    // The hovered cell is met in both passes and can enter the list twice; resetting it twice
    // changes nothing.
    for (int k = 0; k < kRows && k < w.nIn; ++k) {
        const MatrixCell *cell = cellAt(w.v + k, o);
        QPushButton *b = m_crossButtons[k][c];
        if (cell && !cell->isOn() && b->styleSheet() != pending) {
            b->setStyleSheet(QLatin1String(kHoverCross));
            m_hoverList << b;
        }
    }
    m_sendColumns[c].name->setStyleSheet(QLatin1String(kHoverHeader));
    m_recvRows[r].name->setStyleSheet(QLatin1String(kHoverHeader));
    m_hoverList << m_sendColumns[c].name << m_recvRows[r].name;
    // The tooltip is made of channel names, which online come from the registry, so it is left as
    // it was when the device is gone.
    if (online() && !deviceHeld())
        return;
    QToolTip::setFont(QFont(QStringLiteral("微软雅黑"), int(newAdjFontScale * 13)));
    m_crossButtons[r][c]->setToolTip(plainToolTip(inputName(i) + QStringLiteral("->") + outputName(o)));
}

void DspMatrixForm::clearHover()
{
    const QString pending = QLatin1String(kPendingLook);
    // The state is looked up now instead of being remembered from setHover(): after a scroll the
    // same button stands for another crosspoint, and a click may have made it pending.
    const MatrixRules::Window w = window();
    for (QWidget *wdg : qAsConst(m_hoverList)) {
        int r = 0;
        int c = 0;
        if (MatrixRules::parseCellName(wdg->objectName(), &r, &c)) {
            const MatrixCell *cell = cellAt(w.v + r, w.h + c);
            // A cell that is on or waiting for an answer has a look of its own that must survive.
            // Widgets whose name is not a cell name go back to neutral in any case.
            if ((cell && cell->isOn()) || wdg->styleSheet() == pending)
                continue;
        }
        wdg->setStyleSheet(QLatin1String(kNeutral));
    }
    m_hoverList.clear();
}

// Has no effect before initLock() or while the registry has no record. A mapped lock of 1 shows
// the translucent cover, 2 the transparent one, and any other value hides both.
void DspMatrixForm::refreshLock()
{
    const s_dev_detail record = getDevDetail(m_devId, "DspMatrixForm::refreshLock", __LINE__);
    if (record.devId.isEmpty() || !m_translucent || !m_transparent)
        return;
    const int mapped = MixerText::mapLock(record.dspLock);
    m_translucent->setVisible(mapped == 1);
    m_transparent->setVisible(mapped == 2);
    if (mapped == 1) {
        m_translucent->raise();
        // Raised above the cover again, so that a locked matrix can still be scrolled and jumped
        // through.
        for (QWidget *w : {static_cast<QWidget *>(m_verScrollBar), static_cast<QWidget *>(m_horScrollBar),
                           static_cast<QWidget *>(m_jumpOutLe), static_cast<QWidget *>(m_jumpInLe),
                           static_cast<QWidget *>(m_jumpOutLab), static_cast<QWidget *>(m_jumpInLab)})
            w->raise();
    }
    if (mapped == 2)
        m_transparent->raise();
}

// Repeats what the scroll handlers announce, 0 for inputs and 1 for outputs. attach() can move the
// bars with their signals blocked, and listeners hear nothing of that by themselves.
void DspMatrixForm::syncIdStart()
{
    emit signal_changeIdStart(m_verScrollBar->value(), 0);
    emit signal_changeIdStart(m_horScrollBar->value(), 1);
}

bool DspMatrixForm::event(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    if (event->type() == QEvent::Resize) {
        // The covers are not in a layout and have to follow the page's size by hand; both are null
        // until initLock() has run.
        for (QLabel *l : {static_cast<QLabel *>(m_translucent), static_cast<QLabel *>(m_transparent)})
            if (l)
                l->resize(size());
    }
    // ShowToParent: made the current page of a stack whose window is not shown (yet).
    if (event->type() == QEvent::Show || event->type() == QEvent::ShowToParent)
        drawIfDue();
    if ((event->type() == QEvent::Resize || event->type() == QEvent::Show) && m_horScrollBar)
        placeHorizontalBar();
    return QWidget::event(event);
}

// On a small screen the page ends above the place laid out for 1920 x 1080: the output bar moves
// up so that it stays whole and can be grabbed.
void DspMatrixForm::placeHorizontalBar()
{
    // Starts from the laid-out place each time, so the bar returns there when the page grows
    // again.
    QRect bar = geo(250 + 140, 826, 1366, 12);
    int bottom = height();
    // What counts is the part of the page its parent can show. Unscaled, a page 900 high at y 0 in
    // a parent 700 high has its bottom at 700; the bar would end at 837 and is moved to end at
    // 699.
    if (parentWidget())
        bottom = qMin(bottom, parentWidget()->height() - y());
    if (bar.bottom() >= bottom)
        bar.moveBottom(bottom - 1);
    m_horScrollBar->setGeometry(bar);
}

// Handles hovering, the wheel and the gain box for the watched widgets. Only wheel events that are
// used here are swallowed; enter, leave and focus events go on to the widgets, which need them as
// well.
bool DspMatrixForm::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::Enter: {
        auto *bt = qobject_cast<QPushButton *>(watched);
        if (bt && !bt->objectName().isEmpty() && bt->objectName().startsWith(QLatin1String("bt:"))) {
            // Kept after the pointer leaves, because the wheel branch needs the name to highlight
            // the cell again after a scroll.
            m_hoveredName = bt->objectName();
            clearHover();
            setHover(m_hoveredName);
        }
        break;
    }
    case QEvent::Leave:
        // Leaving a single cell clears nothing; moving on to the next cell replaces the highlight
        // through its Enter event.
        if (watched == m_gridArea)
            clearHover();
        break;
    case QEvent::Wheel: {
        const bool overGrid = watched == m_gridArea || watched == m_background;
        const bool overLock = watched == m_translucent || watched == m_transparent;
        if (!overGrid && !overLock)
            break;
        // With the bar hidden the grid has nothing to scroll, and the event ends here.
        if (overGrid && !m_verScrollBar->isVisible())
            return true;
        const int delta = static_cast<QWheelEvent *>(event)->angleDelta().y();
        // One event moves the window by one input, whatever the size of its delta. The limits are
        // checked first, so m_wheelPos never runs past the bar; setValue() then redraws through
        // valueChanged.
        if (delta < 0 && m_wheelPos < m_verScrollBar->maximum())
            m_verScrollBar->setValue(++m_wheelPos);
        else if (delta > 0 && m_wheelPos > 0)
            m_verScrollBar->setValue(--m_wheelPos);
        // The pointer has not moved but its cell now shows another input, so the highlight and the
        // tooltip are worked out again.
        if (!m_hoveredName.isEmpty()) {
            clearHover();
            setHover(m_hoveredName);
        }
        return true;
    }
    case QEvent::FocusIn: {
        auto *le = qobject_cast<QLineEdit *>(watched);
        int r = 0;
        int c = 0;
        // Focus in a crosspoint's edit opens the gain box beside it, while focus in one of the
        // page's large areas closes it. Focus elsewhere, such as in the gain box itself, leaves it
        // open.
        if (le && MatrixRules::parseCellName(le->objectName(), &r, &c)) {
            selectEdit(r, c);
        } else if (watched == m_gridArea || watched == m_background || watched == m_sendWidget ||
                   watched == m_recvWidget) {
            m_spin->hide();
        }
        break;
    }
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}
