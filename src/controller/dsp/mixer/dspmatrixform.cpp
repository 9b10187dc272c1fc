#include "dspmatrixform.h"

#include "app/appglobals.h"
#include "core/appmode.h"
#include "core/devdetail.h"
#include "core/deviceregistry.h"
#include "core/devmodellists.h"
#include "devicewindow/translucentlock.h"
#include "devicewindow/transparentlock.h"
#include "dsp/mixer/core/matrixbatch.h"
#include "dsp/mixer/core/matrixmessages.h"
#include "dsp/mixer/core/mixerchannels.h"
#include "dsp/mixer/core/mixertext.h"
#include "dsp/model/cdevicedspdata.h"
#include "dsp/model/dspglobals.h"
#include "dsp/model/gaincode.h"
#include "dsp/model/matrixnodedata.h"
#include "offline/offlinedevice.h"
#include "pvo_lib/libhooks.h"
#include "shell/mysnackbar.h"
#include "shell/widgethelpers.h"

#include <QApplication>
#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QEvent>
#include <QFocusEvent>
#include <QFontMetrics>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QPushButton>
#include <QRect>
#include <QScrollBar>
#include <QTimer>
#include <QToolTip>
#include <QVBoxLayout>
#include <QWheelEvent>

Q_DECLARE_LOGGING_CATEGORY(lcDspMatrix)

using MatrixRules::kCols;
using MatrixRules::kRows;

namespace {

constexpr quint16 kDspPort = 8999;
constexpr quint16 kMeterPort = 9995;
constexpr int kReadMs = 5000;
constexpr int kSet0WaitMs = 500;

const char *const kOnLook =
    "QWidget > QPushButton {border-radius:0px;background-color: rgba(0, 98, 255, 1);border: 1px "
    "solid #444444;color: white;}QWidget > QPushButton:hover {border-radius:0px;background-color: "
    "rgba(0, 98, 255, 0.8);}";
const char *const kPendingLook =
    "QWidget > QPushButton {border-radius:0px;background-color: yellow;border: 1px solid "
    "#444444;color: red;}QWidget > QPushButton:hover {border-radius:0px;background-color: "
    "yellow;border: none;color: red;}";
const char *const kOffLook = "QWidget > QPushButton {border-radius:0px;background-color:rgba(27,28,33, "
                             "1);border: 1px solid #444444;color: white;}";
const char *const kLampOn = "image: url(:/pic/green.png);background-color:transparent;border:none;";
const char *const kLampOff = "image: url(:/pic/grey.png);background-color:transparent;border:none;";
const char *const kHoverCross = "QPushButton{border-radius:0px;background-color:rgba(52, 52, 62, 1);border: "
                                "1px solid #444444;color: white;}";
const char *const kHoverHeader =
    "QPushButton{border-radius:0px;background-color: rgba(52, 52, 62, 1);border-radius:0px;"
    "border: 1px solid #444444;color:white;}";
const char *const kNeutral =
    "QPushButton {border-radius:0px;background-color: rgb(27,28,33);border: 1px solid #444444;color: white;}";

int scaled(double v)
{
    return int(newAdjScale * v);
}

// A new style sheet costs a parse and a re-polish: a redraw of the whole window only pays for
// the crosspoints that changed.
void setLook(QPushButton *bt, const char *look)
{
    const QLatin1String want(look);
    if (bt->styleSheet() != want)
        bt->setStyleSheet(want);
}

void setTextIfChanged(QLineEdit *le, const QString &text)
{
    if (le->text() != text)
        le->setText(text);
}

// The page is laid out for a 1920 x 1080 screen; smaller screens shrink it by the same factor
// as its cells and headers.
QRect geo(int x, int y, int w, int h)
{
    return QRect(scaled(x), scaled(y), scaled(w), scaled(h));
}

// A name too wide for a narrow column header goes on several lines, broken after its '-' or
// spaces, each line elided when still too wide.
QString fitHeader(const QString &name, const QFontMetrics &fm, int width)
{
    if (fm.horizontalAdvance(name) <= width)
        return name;
    QStringList lines;
    QString line;
    for (const QChar ch : name) {
        line += ch;
        if (ch == QLatin1Char('-') || ch == QLatin1Char(' ')) {
            lines << line.trimmed();
            line.clear();
        }
    }
    if (!line.isEmpty())
        lines << line;
    for (QString &l : lines)
        l = fm.elidedText(l, Qt::ElideRight, width);
    return lines.join(QLatin1Char('\n'));
}

} // namespace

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
    m_spin->setValue(-47.9);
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
    for (QWidget *w : findChildren<QWidget *>())
        w->setMouseTracking(true);
    retranslate();

    // The batch passes send from the pool with the address they were started with and read
    // the matrix only through snapshots taken here, in the GUI thread.
    const std::shared_ptr<std::atomic<uint32_t>> address = m_batchAddress;
    m_runner = new MatrixBatchRunner(
        [address](const QByteArray &bytes) {
            const uint32_t ip = address->load();
            if (ip != 0)
                sendUdp(bytes.constData(), bytes.size(), ip, kDspPort);
        },
        [this](MatrixBatch::Snapshot *snap) {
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

void DspMatrixForm::retranslate()
{
    m_clearBt->setText(tr("清除所有路由"));
    m_resetBt->setText(tr("重置全部增益"));
    m_gainShareBt->setText(m_gainShareAll ? tr("全部增益共享") : tr("取消增益共享"));
    m_jumpInLab->setText(tr("输入跳转到："));
    m_jumpOutLab->setText(tr("输出跳转到："));
}

bool DspMatrixForm::online() const
{
    return g_workMode != 3;
}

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

MatrixRules::Window DspMatrixForm::window() const
{
    return MatrixRules::Window::of(m_dspData, m_verScrollBar->value(), m_horScrollBar->value());
}

MatrixReplies::Context DspMatrixForm::replyContext() const
{
    MatrixReplies::Context ctx;
    ctx.window = window();
    ctx.analogInNames = names(0).size();
    ctx.analogOutNames = names(2).size();
    return ctx;
}

MatrixCell *DspMatrixForm::cellAt(int in, int out) const
{
    if (!m_matrix || out < 0 || in < 0 || out >= m_matrix->rows().size() ||
        in >= m_matrix->rows().at(out).size())
        return nullptr;
    return &m_matrix->rows()[out][in];
}

void DspMatrixForm::sendText(const QString &text, quint16 port)
{
    if (!online() || m_devIp == 0)
        return;
    const QByteArray bytes = text.toUtf8();
    sendUdp(bytes.constData(), bytes.size(), m_devIp, port);
}

void DspMatrixForm::stopTimer()
{
    if (m_refreshTimer)
        m_refreshTimer->stop();
}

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
    m_snackbar->button()->setStyleSheet(look.arg(scaled(8)).arg(scaled(18)));
    m_snackbar->showMessage(text, y);
}

bool DspMatrixForm::lockRefuses()
{
    if (!online())
        return false;
    const s_dev_detail record = getDevDetail(m_devId, "DspMatrixForm::lockRefuses", __LINE__);
    if (!MixerText::changeRefused(record.dspLock))
        return false;
    showTip(tr("设备已加锁"), false);
    return true;
}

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
    m_devIp = record.ip;
    if (record.model.contains(QLatin1String("kvr0808p")) ||
        record.model.contains(QLatin1String("kvr1616p"))) {
        QReadLocker locker(&g_deviceRegistry->lock);
        m_devIp = g_deviceRegistry->companionIpMap.value(devId, 0);
    }
    m_batchAddress->store(m_devIp);
}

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

void DspMatrixForm::releaseData()
{
    stopBatches();
    stopTimer();
    m_hoverList.clear();
    m_replies.setMatrix(nullptr);
    m_matrix = nullptr;
    m_dspData = nullptr;
}

void DspMatrixForm::build()
{
    const QFont headFont(QStringLiteral("微软雅黑"), int(newAdjFontScale * 12));
    const QString headLook = QStringLiteral("QPushButton{border-radius:0px;border:1px solid #444444;}");
    // The gain-share boxes: a light frame on the dark page, filled blue when shared.
    const QString shareCheckLook =
        QStringLiteral("QCheckBox::indicator{width:%1px;height:%1px;border:1px solid #A0A0A0;"
                       "background-color:rgb(27,28,33);}"
                       "QCheckBox::indicator:hover{border:1px solid #FFFFFF;}"
                       "QCheckBox::indicator:checked{border:1px solid #A0A0A0;background-color:#3f51b5;}"
                       "QCheckBox::indicator:checked:hover{border:1px solid #FFFFFF;}")
            .arg(qMax(10, scaled(14)));
    auto *sendLayout = new QHBoxLayout(m_sendWidget);
    sendLayout->setSpacing(scaled(10));
    sendLayout->setContentsMargins(0, 0, 0, 0);
    for (int c = 0; c < kCols; ++c) {
        SendColumn col;
        col.box = new QWidget(this);
        col.box->setFixedWidth(scaled(50));
        auto *v = new QVBoxLayout(col.box);
        v->setContentsMargins(0, 0, 0, 0);
        v->setSpacing(scaled(4));
        col.set0 = new QPushButton(QStringLiteral("0"), col.box);
        col.set0->setFixedSize(scaled(40), scaled(22));
        col.set0->setCursor(Qt::PointingHandCursor);
        col.set0->setToolTip(tr("置0"));
        col.check = new QCheckBox(col.box);
        col.check->setCursor(Qt::PointingHandCursor);
        col.check->setStyleSheet(shareCheckLook);
        col.lamp = new QPushButton(col.box);
        col.lamp->setObjectName(QStringLiteral("output:signal:%1").arg(c));
        col.lamp->setFixedSize(scaled(15), scaled(15));
        col.lamp->setStyleSheet(QLatin1String(kLampOff));
        col.name = new QPushButton(col.box);
        col.name->setFont(headFont);
        col.name->setText(tr("输出") + QString::number(c));
        col.name->setStyleSheet(headLook);
        col.name->setFixedSize(scaled(50), scaled(150));
        v->addStretch(1);
        v->addWidget(col.set0, 0, Qt::AlignHCenter);
        v->addWidget(col.check, 0, Qt::AlignHCenter);
        v->addWidget(col.lamp, 0, Qt::AlignHCenter);
        v->addWidget(col.name, 0, Qt::AlignHCenter);
        connect(col.set0, &QPushButton::clicked, this, &DspMatrixForm::on_set0Bt_clicked);
        connect(col.check, &QCheckBox::clicked, this, &DspMatrixForm::on_gainShare_clicked);
        sendLayout->addWidget(col.box);
        m_sendColumns << col;
    }
    sendLayout->addStretch(1);

    auto *recvLayout = new QVBoxLayout(m_recvWidget);
    recvLayout->setSpacing(scaled(10));
    recvLayout->setContentsMargins(0, 0, 0, 0);
    for (int r = 0; r < kRows; ++r) {
        RecvRow row;
        row.box = new QWidget(this);
        row.box->setFixedSize(scaled(210), scaled(35));
        auto *h = new QHBoxLayout(row.box);
        h->setContentsMargins(0, 0, 0, 0);
        h->setSpacing(scaled(5));
        row.name = new QPushButton(row.box);
        row.name->setFont(headFont);
        row.name->setText(tr("输入") + QString::number(r));
        row.name->setStyleSheet(headLook);
        row.name->setFixedSize(scaled(180), scaled(35));
        row.lamp = new QPushButton(row.box);
        row.lamp->setObjectName(QStringLiteral("input:signal:%1").arg(r));
        row.lamp->setFixedSize(scaled(15), scaled(15));
        row.lamp->setStyleSheet(QLatin1String(kLampOff));
        h->addWidget(row.name);
        h->addWidget(row.lamp);
        recvLayout->addWidget(row.box);
        m_recvRows << row;
    }
    recvLayout->addStretch(1);

    m_gridArea->installEventFilter(this);
    auto *container = new QWidget(m_gridArea);
    container->resize(m_gridArea->size());
    auto *grid = new QGridLayout(container);
    grid->setContentsMargins(0, 0, 0, 0);
    const QFont cellFont(QStringLiteral("微软雅黑"), int(newAdjFontScale * 10));
    m_crossButtons.resize(kRows);
    m_crossEdits.resize(kRows);
    for (int r = 0; r < kRows; ++r) {
        for (int c = 0; c < kCols; ++c) {
            auto *cell = new QWidget(container);
            cell->setFixedSize(scaled(50), scaled(35));
            auto *v = new QVBoxLayout(cell);
            v->setSpacing(0);
            v->setContentsMargins(0, 0, 0, 0);
            v->setAlignment(Qt::AlignHCenter);
            auto *bt = new QPushButton(cell);
            bt->setFixedSize(scaled(50), scaled(20));
            bt->setStyleSheet(QLatin1String(kOffLook));
            bt->setCursor(Qt::PointingHandCursor);
            bt->setFont(cellFont);
            bt->setMouseTracking(true);
            bt->installEventFilter(this);
            connect(bt, &QPushButton::clicked, this, &DspMatrixForm::on_matrixButton_clicked);
            auto *le = new QLineEdit(cell);
            le->setReadOnly(true);
            le->setFixedSize(scaled(50), scaled(15));
            le->setStyleSheet(
                QStringLiteral("QLineEdit{border: 1px solid #444444;border-radius:0px;;border-top:none;}"));
            le->setText(QStringLiteral("0"));
            le->setAlignment(Qt::AlignCenter);
            le->setCursor(Qt::PointingHandCursor);
            le->setFont(cellFont);
            le->installEventFilter(this);
            v->addWidget(bt);
            v->addWidget(le);
            grid->addWidget(cell, r, c);
            m_crossButtons[r] << bt;
            m_crossEdits[r] << le;
        }
    }
    grid->addItem(new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Minimum), 0, kCols);
    grid->addItem(new QSpacerItem(0, 0, QSizePolicy::Minimum, QSizePolicy::Expanding), kRows, 0);
    grid->setHorizontalSpacing(scaled(10)); // cells as wide as the headers above them
    grid->setVerticalSpacing(scaled(10));
    container->show();
    m_spin->raise();
    m_built = true;
}

void DspMatrixForm::refreshData(CDeviceDspData *data)
{
    if (!data)
        return;
    if (data != m_dspData)
        stopBatches(); // a pass never outlives the configuration it was started on
    m_clearBt->show();
    m_resetBt->show();
    m_gainShareBt->show();
    qCInfo(lcDspMatrix) << "matrix refreshData";
    m_dspData = data;
    m_matrix = data->getMatrix();
    m_replies.setMatrix(m_matrix);
    if (!m_built)
        build();
    m_hoverList.clear();
    const MatrixRules::Window w = MatrixRules::Window::of(data, 0, 0);
    {
        const QSignalBlocker bv(m_verScrollBar);
        const QSignalBlocker bh(m_horScrollBar);
        m_verScrollBar->setMaximum(w.verMax());
        m_horScrollBar->setMaximum(w.horMax());
    }
    m_verScrollBar->setVisible(w.verShown());
    m_horScrollBar->setVisible(w.horShown());
    m_jumpInLe->setPlaceholderText(QStringLiteral("1-%1").arg(w.nIn));
    m_jumpOutLe->setPlaceholderText(QStringLiteral("1-%1").arg(w.nOut));
    m_jumpInLe->setVisible(w.verShown());
    m_jumpInLab->setVisible(w.verShown());
    m_jumpOutLe->setVisible(w.horShown());
    m_jumpOutLab->setVisible(w.horShown());
    m_wheelPos = m_verScrollBar->value();
    refreshRecvList();
    refreshSendList();
    refreshMartix();
    if (online() && deviceHeld()) {
        const QString model = modelText();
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

QString DspMatrixForm::inputName(int i) const
{
    const MixerChannels::Slot slot = MixerChannels::Side(m_dspData, 0).slot(i);
    switch (slot.kind) {
    case MixerChannels::Kind::Analog:
        return names(0).value(slot.local, QString::number(i + 1));
    case MixerChannels::Kind::Network:
        return names(1).value(slot.local, QString::number(i + 1));
    case MixerChannels::Kind::Usb:
        return QStringLiteral("USB-In-%1").arg(slot.local + 1);
    case MixerChannels::Kind::AutoMixer:
        return QStringLiteral("autoMixer%1").arg(slot.local + 1);
    case MixerChannels::Kind::Aec:
        return QStringLiteral("aec%1").arg(slot.local + 1);
    default:
        return QString();
    }
}

QString DspMatrixForm::outputName(int o) const
{
    const MixerChannels::Slot slot = MixerChannels::Side(m_dspData, 1).slot(o);
    switch (slot.kind) {
    case MixerChannels::Kind::Analog:
        return names(2).value(slot.local, QString::number(o + 1));
    case MixerChannels::Kind::Network:
        return names(3).value(slot.local, QString::number(o + 1));
    case MixerChannels::Kind::Usb:
        return QStringLiteral("USB-Out-%1").arg(slot.local + 1);
    default:
        return QString();
    }
}

void DspMatrixForm::refreshRecvList()
{
    if (!m_dspData || !m_built || (online() && !deviceHeld()))
        return;
    const MatrixRules::Window w = window();
    const bool fixedLamps = DevModelLists::contains(11, modelText());
    for (int r = 0; r < kRows; ++r) {
        const RecvRow &row = m_recvRows.at(r);
        const int i = w.v + r;
        if (!fixedLamps)
            row.lamp->setObjectName(QStringLiteral("input:signal:%1").arg(i));
        row.box->setVisible(i < w.nIn);
        if (i >= w.nIn)
            continue;
        row.name->setText(inputName(i));
        row.name->setStyleSheet(QLatin1String(kNeutral));
    }
}

void DspMatrixForm::refreshSendList()
{
    if (!m_dspData || !m_built || (online() && !deviceHeld()))
        return;
    const MatrixRules::Window w = window();
    const bool gains = hasMatrixGains(versionText());
    const bool fixedLamps = DevModelLists::contains(11, modelText());
    for (int c = 0; c < kCols; ++c) {
        const SendColumn &col = m_sendColumns.at(c);
        const int o = w.h + c;
        col.box->setVisible(o < w.nOut);
        if (o >= w.nOut)
            continue;
        col.check->setChecked(m_matrix && m_matrix->modeAt(o));
        col.check->setObjectName(QStringLiteral("checkBox:%1").arg(o));
        col.set0->setObjectName(QString::number(o));
        col.set0->setVisible(gains);
        if (!fixedLamps)
            col.lamp->setObjectName(QStringLiteral("output:signal:%1").arg(o));
        const QString name = outputName(o);
        col.name->setText(fitHeader(name, col.name->fontMetrics(), col.name->width() - scaled(6)));
        col.name->setToolTip(plainToolTip(name));
        col.name->setStyleSheet(QLatin1String(kNeutral));
    }
}

void DspMatrixForm::refreshMartix()
{
    if (!m_dspData || !m_built || (online() && !deviceHeld()))
        return;
    const bool gains = hasMatrixGains(versionText());
    m_resetBt->setVisible(gains);
    const MatrixRules::Window w = window();
    for (int r = 0; r < kRows; ++r) {
        for (int c = 0; c < kCols; ++c) {
            QPushButton *bt = m_crossButtons[r][c];
            QLineEdit *le = m_crossEdits[r][c];
            const MatrixCell *cell = cellAt(w.v + r, w.h + c);
            if (c >= w.nOut || r >= w.nIn || !cell) {
                bt->hide();
                le->hide();
                continue;
            }
            bt->setObjectName(MatrixRules::buttonName(r, c));
            le->setObjectName(MatrixRules::editName(r, c));
            bt->show();
            le->setVisible(gains);
            setLook(bt, cell->isOn() ? kOnLook : kOffLook);
            const QSignalBlocker block(le);
            setTextIfChanged(le, MatrixRules::gainText(cell->getGainDb()));
        }
    }
    const QSize want(int(w.shownCols() * newAdjScale * 60), int(w.shownRows() * newAdjScale * 45));
    if (m_gridArea->size() != want)
        m_gridArea->resize(want);
}

void DspMatrixForm::refreshCrosspoint(int in, int out)
{
    int r = 0;
    int c = 0;
    const MatrixCell *cell = cellAt(in, out);
    if (!cell || !m_built || !window().cellOf(in, out, &r, &c))
        return;
    setTextIfChanged(m_crossEdits[r][c], MatrixRules::gainText(cell->getGainDb()));
    setLook(m_crossButtons[r][c], cell->isOn() ? kOnLook : kOffLook);
}

void DspMatrixForm::setGainShareCheck(int out, bool checked)
{
    const int c = out - m_horScrollBar->value();
    if (c < 0 || c >= m_sendColumns.size())
        return;
    m_sendColumns[c].check->setChecked(checked);
}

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
    if (!ok || n < 1 || n > count) {
        showTip(QStringLiteral("请输入正确的范围"), false);
        return;
    }
    m_jumpInLe->clear();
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
    m_horScrollBar->setValue(n - 1);
}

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
    if (DevModelLists::contains(11, record.model))
        sendText(makeGetMatrixBatchMsg(w.h, w.v));
    else
        sendText(makeGetMatrixMsg(w.h));
}

void DspMatrixForm::sendMeterRequests()
{
    for (const QString &msg : makeMatrixMeterMsgs())
        sendText(msg, kMeterPort);
}

void DspMatrixForm::handleMessage(QString msg)
{
    if (!m_dspData || !m_matrix)
        return;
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
    for (const auto &p : res.redraw)
        refreshCrosspoint(p.first, p.second);
    if (res.checkOutput >= 0)
        setGainShareCheck(res.checkOutput, res.checkValue);
    if (!res.undoCheckName.isEmpty()) {
        if (auto *box = findChild<QCheckBox *>(res.undoCheckName))
            box->setChecked(!box->isChecked());
    }
    for (const MatrixReplies::Lamp &l : res.lamps)
        handleSignal(l.index, l.inOrOut, l.signal);
    if (res.tip == MatrixReplies::Tip::Failure)
        showTip(tr("设置失败"), false);
    else if (res.tip == MatrixReplies::Tip::Success)
        showTip(tr("设置成功"), true);
}

void DspMatrixForm::handleSignal(int index, int inOrOut, bool haveSignal)
{
    const QString name = (inOrOut == 0 ? QStringLiteral("input:signal:") : QStringLiteral("output:signal:")) +
                         QString::number(index);
    if (auto *lamp = findChild<QPushButton *>(name))
        lamp->setStyleSheet(QLatin1String(haveSignal ? kLampOn : kLampOff));
}

void DspMatrixForm::on_matrixButton_clicked()
{
    auto *bt = qobject_cast<QPushButton *>(sender());
    int r = 0;
    int c = 0;
    if (!bt || !m_dspData || !MatrixRules::parseCellName(bt->objectName(), &r, &c))
        return;
    const MatrixRules::Window w = window();
    const int i = w.v + r;
    const int o = w.h + c;
    MatrixCell *cell = cellAt(i, o);
    if (!cell || lockRefuses())
        return;
    stopTimer();
    bt->setStyleSheet(QLatin1String(kPendingLook));
    if (online()) {
        sendText(makeSetMatrixMuteMsg(o, i, cell->isOn(), false));
    } else {
        cell->setOn(!cell->isOn());
        refreshCrosspoint(i, o);
    }
    startTimer();
}

void DspMatrixForm::selectEdit(int r, int c)
{
    QLineEdit *le = crossEdit(r, c);
    if (!le)
        return;
    QWidget *cell = le->parentWidget();
    m_spin->move(m_gridArea->x() + cell->x() + le->width(), m_gridArea->y() + cell->y() + scaled(20));
    {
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
    const int code = MatrixRules::spinCode(value);
    if (online()) {
        // A device gone from the registry sends nothing but keeps the re-read going.
        if (deviceHeld() && !lockRefuses())
            sendText(makeSetMatrixGainMsg(o, i, code, false));
    } else {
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
    const int o = box->objectName().section(QLatin1Char(':'), -1).toInt(&ok);
    if (!ok)
        return;
    if (online()) {
        if (!deviceHeld() || lockRefuses()) {
            box->setChecked(!checked);
            return;
        }
        stopTimer();
        sendText(makeSetMatrixModeMsg(o, checked));
        startTimer();
        return;
    }
    m_matrix->setModeAt(o, checked);
    setGainShareCheck(o, checked);
}

void DspMatrixForm::on_clearBt_clicked()
{
    if (!m_matrix)
        return;
    if (!online()) {
        for (auto &row : m_matrix->rows())
            for (MatrixCell &c : row)
                c.setOn(false);
        refreshMartix();
        return;
    }
    if (!deviceHeld() || lockRefuses())
        return;
    stopTimer();
    m_runner->start(MatrixBatch::Kind::Clear);
    startTimer();
}

void DspMatrixForm::on_resetBt_clicked()
{
    if (!m_matrix)
        return;
    if (!online()) {
        for (auto &row : m_matrix->rows())
            for (MatrixCell &c : row)
                c.setGainDb(0.0f);
        refreshMartix();
        return;
    }
    if (!deviceHeld() || lockRefuses())
        return;
    stopTimer();
    m_runner->start(MatrixBatch::Kind::Reset);
    startTimer();
}

void DspMatrixForm::on_gainShare_bt_clicked()
{
    if (!m_matrix)
        return;
    if (!online()) {
        for (int o = 0; o < m_matrix->getModeList().size(); ++o)
            m_matrix->setModeAt(o, m_gainShareAll);
        for (const SendColumn &col : m_sendColumns)
            col.check->setChecked(m_gainShareAll);
        m_gainShareAll = !m_gainShareAll;
        retranslate();
        return;
    }
    if (!deviceHeld() || lockRefuses())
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
    const int o = bt ? bt->objectName().toInt(&ok) : -1;
    if (!ok || !m_matrix || o < 0 || o >= m_matrix->rows().size())
        return;
    m_gridArea->setFocus();
    QVector<MatrixCell> &row = m_matrix->rows()[o];
    if (!online()) {
        for (MatrixCell &c : row)
            c.setGainDb(0.0f);
        refreshMartix();
        return;
    }
    if (!deviceHeld() || lockRefuses())
        return;
    stopTimer();
    const int nIn = window().nIn;
    for (int i = 0; i < nIn && i < row.size(); ++i) {
        if (row.at(i).getGainDb() != 0.0f)
            sendText(makeSetMatrixGainMsg(o, i, 0, true));
    }
    // The confirmations carry "isBatch": redraw once they have had time to arrive. The timer
    // dies with the page, so closing meanwhile is safe.
    QTimer::singleShot(kSet0WaitMs, this, [this]() {
        refreshMartix();
        startTimer();
    });
}

void DspMatrixForm::slot_refreshBatchClearAndReset()
{
    refreshMartix();
}

void DspMatrixForm::onBatchFinished(MatrixBatch::Kind kind, bool ok)
{
    if (kind == MatrixBatch::Kind::Clear || kind == MatrixBatch::Kind::Reset)
        slot_refreshBatchClearAndReset();
    if (!ok)
        showTip(tr("只完成了一部分：设备没有确认全部更改"), false);
}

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
    for (int j = 0; j < kCols && j < w.nOut; ++j) {
        const MatrixCell *cell = cellAt(i, w.h + j);
        QPushButton *b = m_crossButtons[r][j];
        if (cell && !cell->isOn() && b->styleSheet() != pending) {
            b->setStyleSheet(QLatin1String(kHoverCross));
            m_hoverList << b;
        }
    }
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
    if (online() && !deviceHeld())
        return;
    QToolTip::setFont(QFont(QStringLiteral("微软雅黑"), int(newAdjFontScale * 13)));
    m_crossButtons[r][c]->setToolTip(plainToolTip(inputName(i) + QStringLiteral("->") + outputName(o)));
}

void DspMatrixForm::clearHover()
{
    const QString pending = QLatin1String(kPendingLook);
    const MatrixRules::Window w = window();
    for (QWidget *wdg : qAsConst(m_hoverList)) {
        int r = 0;
        int c = 0;
        if (MatrixRules::parseCellName(wdg->objectName(), &r, &c)) {
            const MatrixCell *cell = cellAt(w.v + r, w.h + c);
            if ((cell && cell->isOn()) || wdg->styleSheet() == pending)
                continue;
        }
        wdg->setStyleSheet(QLatin1String(kNeutral));
    }
    m_hoverList.clear();
}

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
        for (QWidget *w : {static_cast<QWidget *>(m_verScrollBar), static_cast<QWidget *>(m_horScrollBar),
                           static_cast<QWidget *>(m_jumpOutLe), static_cast<QWidget *>(m_jumpInLe),
                           static_cast<QWidget *>(m_jumpOutLab), static_cast<QWidget *>(m_jumpInLab)})
            w->raise();
    }
    if (mapped == 2)
        m_transparent->raise();
}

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
        for (QLabel *l : {static_cast<QLabel *>(m_translucent), static_cast<QLabel *>(m_transparent)})
            if (l)
                l->resize(size());
    }
    if ((event->type() == QEvent::Resize || event->type() == QEvent::Show) && m_horScrollBar)
        placeHorizontalBar();
    return QWidget::event(event);
}

// On a small screen the page ends above the place laid out for 1920 x 1080: the output bar moves
// up so that it stays whole and can be grabbed.
void DspMatrixForm::placeHorizontalBar()
{
    QRect bar = geo(250 + 140, 826, 1366, 12);
    int bottom = height();
    if (parentWidget())
        bottom = qMin(bottom, parentWidget()->height() - y());
    if (bar.bottom() >= bottom)
        bar.moveBottom(bottom - 1);
    m_horScrollBar->setGeometry(bar);
}

bool DspMatrixForm::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::Enter: {
        auto *bt = qobject_cast<QPushButton *>(watched);
        if (bt && !bt->objectName().isEmpty() && bt->objectName().startsWith(QLatin1String("bt:"))) {
            m_hoveredName = bt->objectName();
            clearHover();
            setHover(m_hoveredName);
        }
        break;
    }
    case QEvent::Leave:
        if (watched == m_gridArea)
            clearHover();
        break;
    case QEvent::Wheel: {
        const bool overGrid = watched == m_gridArea || watched == m_background;
        const bool overLock = watched == m_translucent || watched == m_transparent;
        if (!overGrid && !overLock)
            break;
        if (overGrid && !m_verScrollBar->isVisible())
            return true;
        const int delta = static_cast<QWheelEvent *>(event)->angleDelta().y();
        if (delta < 0 && m_wheelPos < m_verScrollBar->maximum())
            m_verScrollBar->setValue(++m_wheelPos);
        else if (delta > 0 && m_wheelPos > 0)
            m_verScrollBar->setValue(--m_wheelPos);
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
