/*
 * Shows the delay statistics of one receive stream of a device as a table and a histogram.
 * refreshChannels lists the active streams, on_comboBox_activated gives the chosen one to the
 * DataThread member, and the requests of that thread leave through sendChangeData. Replies come
 * back through handleMessage to showDelayStat. m_devId and the two stream ids are shared by
 * polling and clearing, so refreshChannels has to find the device before startPolling or a
 * clearing is of use. Histogram scale and axis labels must change together, which is why writeAxis
 * follows a scale change.
 */
#include "newdelaycounter.h"

#include "app/appglobals.h"
#include "core/appmode.h"
#include "core/devicesend.h"
#include "core/deviceregistry.h"
#include "devicewindow/core/reasontomessage.h"
#include "devicewindow/lockoverlays.h"
#include "devicewindow/pagejournal.h"
#include "devicewindow/translucentlock.h"
#include "devicewindow/transparentlock.h"
#include "overview/comboboxeventfilter.h"
#include "pvo_lib/DevManager.h"
#include "shell/messagedialogs.h"
#include "shell/widgethelpers.h"

#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QLoggingCategory>
#include <QMutexLocker>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

Q_LOGGING_CATEGORY(lcDelay, "tl.delay")

int px(double v)
{
    // Turns design pixels into screen pixels, truncated: with newAdjScale 1.5, px(33) is 49.
    return int(v * newAdjScale);
}

} // namespace

NewDelayCounter::NewDelayCounter(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("NewDelayCounter"));
    buildForm();
    writeAxis(); // a new page starts at base 4

    // Queued, so recvRequest runs in the page's own thread even when the signal is emitted from
    // the worker.
    connect(&m_dataThread, &DataThread::sendRequest, this, &NewDelayCounter::recvRequest,
            Qt::QueuedConnection);
    // These three are direct: the slots run in the emitting thread and are done when emit returns.
    // startPolling relies on this to have the stream and the flag in place before the thread
    // starts.
    connect(this, &NewDelayCounter::sendDevInfo, &m_dataThread, &DataThread::recvDevInfo,
            Qt::DirectConnection);
    connect(this, &NewDelayCounter::setFlag, &m_dataThread, &DataThread::recvFlag, Qt::DirectConnection);
    connect(this, &NewDelayCounter::sendThreadFlag, &m_dataThread, &DataThread::stopThread,
            Qt::DirectConnection);

    m_clearButton->installEventFilter(this);
    m_comboBox->installEventFilter(this);
    auto *popup = new QListView(this);
    m_comboBox->setView(popup);
    // The open list receives its own events, so the filter on the combo box alone would not see
    // them.
    popup->installEventFilter(this);
    m_comboBox->setStyleSheet(
        QStringLiteral(
            "QComboBox{background-color:rgb(247,247,247);color:black;font:%1px \"Microsoft YaHei\";}"
            "QComboBox::down-arrow{image:url(:/pic/down_blue.png);width:%2px;height:%2px;}"
            "QComboBox QAbstractItemView{font:%3px;}"
            "QComboBox QAbstractItemView::item{height:%4px;min-width:%5px;}"
            "QComboBox QAbstractItemView::item:hover,QComboBox QAbstractItemView::item:selected"
            "{background-color:rgb(135,165,214);}")
            .arg(px(16))
            .arg(px(15))
            .arg(px(19))
            .arg(px(45))
            .arg(px(24)));
    // textActivated comes only from a choice by the user, not from changes made in code;
    // refreshChannels and startPolling therefore call the slot themselves.
    connect(m_comboBox, &QComboBox::textActivated, this, &NewDelayCounter::on_comboBox_activated);
    connect(m_clearButton, &QPushButton::clicked, this, &NewDelayCounter::on_refresh_bt_clicked);

    // Created after the form, the overlays are stacked above its controls and cover them when
    // shown. refreshLock can lift the combo box over them again.
    m_translucentLock = new TranslucentLock(this);
    m_transparentLock = new TransparentLock(this);
    for (QWidget *overlay :
         {static_cast<QWidget *>(m_translucentLock), static_cast<QWidget *>(m_transparentLock)}) {
        overlay->setAttribute(Qt::WA_TranslucentBackground);
        overlay->hide();
        overlay->resize(1245, 900);
    }
    for (QProgressBar *b : m_bars)
        b->setValue(0);
}

// The thread is a member, and destroying a QThread that still runs aborts the program. It is told
// to stop first, and wait() then blocks until its run() has returned.
NewDelayCounter::~NewDelayCounter()
{
    m_dataThread.stopThread();
    m_dataThread.quit();
    m_dataThread.wait();
}

void NewDelayCounter::buildForm()
{
    resize(1245, 800);
    setStyleSheet(QStringLiteral("background-color:rgba(33, 34, 39, 1);color:white;"));
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(px(30), px(20), px(30), px(20));
    root->setSpacing(px(16));

    m_comboBox = new QComboBox(this);
    m_comboBox->setObjectName(QStringLiteral("comboBox"));
    m_comboBox->setFixedSize(px(330), px(33));
    root->addWidget(m_comboBox, 0, Qt::AlignLeft);

    auto *middle = new QHBoxLayout;
    middle->setSpacing(px(40));
    root->addLayout(middle, 1);

    // The table: a caption and a value field per row.
    auto *table = new QWidget(this);
    table->setObjectName(QStringLiteral("widget"));
    auto *grid = new QGridLayout(table);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(1);
    // The order of the rows is shared with the captions in retranslate and with fieldOf in
    // showDelayStat; change the three together.
    static const char *const valueNames[10] = {"average_delay_le", "max_delay_le", "total_le", "in125_le",
                                               "in250_le",         "in500_le",     "in1ms_le", "in2ms_le",
                                               "in4ms_le",         "out4ms_le"};
    for (int k = 0; k < 10; ++k) {
        m_captions[k] = new QLineEdit(table);
        m_values[k] = new QLineEdit(table);
        m_values[k]->setObjectName(QLatin1String(valueNames[k]));
        for (QLineEdit *e : {m_captions[k], m_values[k]}) {
            // The fields only display: disabled, they take neither input nor focus.
            e->setEnabled(false);
            e->setAlignment(Qt::AlignCenter);
            e->setFixedHeight(px(44));
            e->setStyleSheet(QStringLiteral("QLineEdit{background-color:rgba(27,28,33,1);color:white;"
                                            "border:1px solid rgba(60,61,66,1);}"));
        }
        m_captions[k]->setFixedWidth(px(240));
        m_values[k]->setFixedWidth(px(160));
        grid->addWidget(m_captions[k], k, 0);
        grid->addWidget(m_values[k], k, 1);
    }
    middle->addWidget(table, 0, Qt::AlignTop);

    // The histogram: axis on the left, seven bars with their captions.
    auto *chart = new QWidget(this);
    chart->setObjectName(QStringLiteral("histogram"));
    chart->setStyleSheet(QStringLiteral("QWidget#histogram{border:1px solid rgba(60,61,66,1);}"));
    auto *chartGrid = new QGridLayout(chart);
    chartGrid->setContentsMargins(px(10), px(10), px(10), px(10));
    chartGrid->setHorizontalSpacing(px(18));
    // Labels evenly spread from the top of the bars to their foot: one step a sixth of a bar.
    auto *axis = new QVBoxLayout;
    axis->setSpacing(0);
    // Counts down because the layout fills from the top: label 6 stands at the top and label 0 at
    // the foot, so m_axis[k] is the k-th step up the scale.
    for (int k = 6; k >= 0; --k) {
        m_axis[k] = new QLabel(chart);
        m_axis[k]->setObjectName(QStringLiteral("lab_%1").arg(k));
        m_axis[k]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        axis->addWidget(m_axis[k]);
        if (k > 0)
            axis->addStretch(1);
    }
    chartGrid->addLayout(axis, 0, 0);
    for (int k = 0; k < 7; ++k) {
        m_bars[k] = new QProgressBar(chart);
        m_bars[k]->setObjectName(QStringLiteral("progressBar_%1").arg(k));
        m_bars[k]->setOrientation(Qt::Vertical);
        // The bars show percent of the current scale, not counts; showDelayStat converts.
        m_bars[k]->setRange(0, 100);
        m_bars[k]->setTextVisible(false);
        m_bars[k]->setMinimumHeight(px(420));
        m_bars[k]->setFixedWidth(px(48));
        m_bars[k]->setStyleSheet(
            QStringLiteral(
                "QProgressBar{background:transparent;border:none;border-bottom:1px solid rgba(90,91,96,1);}"
                "QProgressBar::chunk{background-color:%1;}")
                .arg(k == 6 ? QStringLiteral("rgb(237,50,50)") : QStringLiteral("rgba(0, 183, 117, 1)")));
        // Column 0 holds the axis, so bar k goes into column k + 1 with its caption below it.
        chartGrid->addWidget(m_bars[k], 0, k + 1, Qt::AlignHCenter);
        m_barCaptions[k] = new QLabel(chart);
        m_barCaptions[k]->setAlignment(Qt::AlignCenter);
        if (k == 6)
            m_barCaptions[k]->setStyleSheet(QStringLiteral("color:rgb(237,50,50);"));
        chartGrid->addWidget(m_barCaptions[k], 1, k + 1);
    }
    middle->addWidget(chart, 1);

    m_clearButton = new QPushButton(this);
    m_clearButton->setObjectName(QStringLiteral("refresh_bt"));
    m_clearButton->setCursor(Qt::PointingHandCursor);
    m_clearButton->setFocusPolicy(Qt::NoFocus);
    m_clearButton->setFixedSize(px(160), px(40));
    root->addWidget(m_clearButton, 0, Qt::AlignHCenter);
    // Must come last, since it writes to the captions, fields and button created above.
    retranslate();
}

// Besides the captions this empties the value fields, which stay blank until the next statistics
// are shown. The bars keep their values.
void NewDelayCounter::retranslate()
{
    const QString captions[10] = {tr("  平均延迟(微秒)"),
                                  tr("  最大延迟(微秒)"),
                                  tr("  统计总数"),
                                  QStringLiteral("  < 0.125ms"),
                                  QStringLiteral("  0.125ms < x < 0.250ms"),
                                  QStringLiteral("  0.250ms < x < 0.500ms"),
                                  QStringLiteral("  < 1ms"),
                                  QStringLiteral("  < 2ms"),
                                  QStringLiteral("  < 4ms"),
                                  QStringLiteral("  > 4ms")};
    for (int k = 0; k < 10; ++k) {
        m_captions[k]->setText(captions[k]);
        m_values[k]->clear();
    }
    static const char *const bars[7] = {"<0.125ms", "<0.25ms", "<0.5ms", "<1ms", "<2ms", "<4ms", ">4ms"};
    for (int k = 0; k < 7; ++k)
        m_barCaptions[k]->setText(QLatin1String(bars[k]));
    m_clearButton->setText(tr("清除数据"));
}

QString NewDelayCounter::noStreamText() const
{
    return tr("暂无活跃通道");
}

void NewDelayCounter::writeAxis()
{
    for (int k = 0; k < 7; ++k)
        m_axis[k]->setText(m_histogram.label(k));
}

// Only appends; a caller that wants this as the sole entry clears the list first, as event() does.
void NewDelayCounter::addNoStreamEntry()
{
    m_comboBox->addItem(noStreamText());
    setComboAdaptiveLineEdit(m_comboBox, int(330 * newAdjScale), int(33 * newAdjScale), true);
    installComboCursorFilter(m_comboBox, this);
}

void NewDelayCounter::refreshChannels(const QString &devId)
{
    notePageMessage("NewDelayCounter", QStringLiteral("refreshChannels"));
    // In this mode the entry is there even when the device lookup below fails. When a device is
    // found, the later clear() removes it along with the older entries.
    if (g_workMode == 3)
        addNoStreamEntry();
    QStringList entries;
    // The lookup takes the library mutex itself; the record stays in its slot.
    const s_lib_dev *dev = devId.isEmpty() ? nullptr : userCallLib_getDevById(devId.toUtf8().constData());
    // An empty id or an unknown device ends here, leaving m_devId and the stream ids as they were.
    if (!dev)
        return;
    {
        // Held while the counts and stream tables are read. The entries are built inside this
        // block, so dev is not touched after the mutex is released, and the widget work below runs
        // without it.
        QMutexLocker locker(&g_libMutex);
        m_devId = devId;
        m_ucastNumRx = dev->ucastNumRx;
        m_mcastNumRx = dev->mcastNumRx;
        // Keeps the loops inside the tables: a count of -1 becomes 0, and one above LIB_TABLE_SIZE
        // is cut to it.
        const int ucast = qBound(0, m_ucastNumRx, LIB_TABLE_SIZE);
        const int mcast = qBound(0, m_mcastNumRx, LIB_TABLE_SIZE);
        for (int i = 0; i < ucast; ++i) {
            const s_lib_rx_stream &s = dev->ucastRxTable[i];
            if (s.active)
                entries << delayStreamEntry(true, i, s.sdp.srcIp, s.sdp.dstIp);
        }
        for (int i = 0; i < mcast; ++i) {
            const s_lib_rx_stream &s = dev->mcastRxTable[i];
            if (s.active)
                entries << delayStreamEntry(false, i, s.sdp.srcIp, s.sdp.dstIp);
        }
    }
    m_comboBox->clear();
    if (entries.isEmpty())
        entries << noStreamText();
    m_comboBox->addItems(entries);
    // Filling the list in code does not emit textActivated, so the first entry is selected by
    // hand.
    on_comboBox_activated(m_comboBox->itemText(0));
    setComboAdaptiveLineEdit(m_comboBox, int(330 * newAdjScale), int(33 * newAdjScale), true);
    installComboCursorFilter(m_comboBox, this);
    // Half the height as radius gives fully round ends: 20 for a height of 40. The size was fixed
    // in buildForm, so height() is already final.
    m_clearButton->setStyleSheet(
        QStringLiteral(
            "QPushButton{background-color:rgba(50,89,182,0.8);color:white;border:none;border-radius:%1px;}"
            "QPushButton:hover{background-color:rgba(50,89,182,1);}")
            .arg(m_clearButton->height() / 2));
}

// Makes the stream named by an entry the current one. Choosing a stream leaves only one of the two
// ids set, and on_refresh_bt_clicked reads from this which clearing to send. Text without a
// "ucast:" or "mcast:" mark, such as the entry for no stream, changes and sends nothing.
void NewDelayCounter::on_comboBox_activated(const QString &text)
{
    bool ucast = false;
    const QString sdpId = delayStreamSdpId(text, &ucast);
    if (!text.contains(QLatin1String("ucast:")) && !text.contains(QLatin1String("mcast:")))
        return;
    if (ucast) {
        m_ucastSdpId = sdpId;
        emit sendDevInfo(m_devId, sdpId, true);
        m_mcastSdpId.clear();
    } else {
        m_mcastSdpId = sdpId;
        emit sendDevInfo(m_devId, sdpId, false);
        m_ucastSdpId.clear();
    }
}

// Passes a request of the thread on through the same signal that clearing uses, so the receiver
// has one way out for both.
void NewDelayCounter::recvRequest(QString str)
{
    emit sendChangeData(str);
}

void NewDelayCounter::handleMessage(QString str)
{
    notePageMessage("NewDelayCounter", str);
    // Text that is not a JSON object gives an empty object; ops is then empty and no branch below
    // matches.
    const QJsonObject o = QJsonDocument::fromJson(str.toUtf8()).object();
    const QString ops = o.value(QLatin1String("ops")).toString();
    const QString result = o.value(QLatin1String("result")).toString();
    if (ops == QLatin1String("getDelayStatUcast") || ops == QLatin1String("getDelayStatMcast")) {
        showDelayStat(DelayStats::fromReply(o));
    } else if (ops == QLatin1String("clrDelayStatUcast") || ops == QLatin1String("clrDelayStatMcast")) {
        // A reply without a final result is dropped before take(), so a clearing still waited for
        // stays pending.
        if (result != QLatin1String("succ") && result != QLatin1String("fail"))
            return;
        // Only a reply that matches a clearing sent from this page goes further; otherwise one
        // answering somebody else's request would change the display or raise a failure message.
        if (!m_clearPending.take(ops)) {
            qCWarning(lcDelay).noquote()
                << "NewDelayCounter:" << ops << result << "reply to no clearing of ours dropped";
            return;
        }
        if (result == QLatin1String("succ"))
            showDelayStat(DelayStats::fromReply(o));
        else
            showReplyInformation(this, tr("清除失败"));
    }
}

// Fills the table and the bars from one set of statistics.
void NewDelayCounter::showDelayStat(const DelayStats &stats)
{
    // Maps a table row to its index in stats.texts: row 0, the average, takes texts[8], row 2, the
    // total, takes texts[0], and row 8 takes texts[6]. Row 9 has no index because lateText
    // supplies it, depending on the work mode.
    static const int fieldOf[10] = {8, 9, 0, 1, 2, 3, 4, 5, 6, -1};
    for (int k = 0; k < 9; ++k)
        m_values[k]->setText(stats.texts[size_t(fieldOf[k])]);
    m_values[9]->setText(stats.lateText(g_workMode));
    const std::array<qint64, 7> bars = stats.bars();
    // The scale has to grow before percent() is asked, since the percentages are relative to it
    // and QProgressBar ignores a value outside its range of 0 to 100.
    if (m_histogram.grow(bars))
        writeAxis();
    for (int k = 0; k < 7; ++k)
        m_bars[k]->setValue(m_histogram.percent(bars[size_t(k)]));
}

void NewDelayCounter::on_refresh_bt_clicked()
{
    if (g_workMode == 3)
        return;
    // The window would refuse it: nothing goes and nothing is waited for.
    if ((!m_ucastSdpId.isEmpty() || !m_mcastSdpId.isEmpty()) &&
        !DeviceSend::reachable(DeviceTarget{m_devId, DeviceBoard::Own})) {
        qCWarning(lcDelay).noquote() << "NewDelayCounter:" << m_devId
                                     << "has no address now; clearing not sent";
        emit signal_info(refusedMessage(m_devId), false);
        return;
    }
    // The scale goes back at once, without waiting for the reply; the next statistics can make it
    // grow again.
    m_histogram.resetScale();
    writeAxis();
    const auto send = [this](const char *ops, const QString &sdpId) {
        const QJsonObject o{{QStringLiteral("ops"), QLatin1String(ops)},
                            {QStringLiteral("devId"), m_devId},
                            {QStringLiteral("sdpId"), sdpId}};
        // Noted before the emit: a directly connected receiver could bring the reply before emit
        // returns, and handleMessage would then drop it.
        m_clearPending.sent(QLatin1String(ops));
        emit sendChangeData(QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact)));
    };
    if (!m_ucastSdpId.isEmpty())
        send("clrDelayStatUcast", m_ucastSdpId);
    if (!m_mcastSdpId.isEmpty())
        send("clrDelayStatMcast", m_mcastSdpId);
}

// The order matters: the stream and the flag are handed over first, so the thread finds both when
// it starts. Calling start() on a thread that already runs does nothing.
void NewDelayCounter::startPolling()
{
    on_comboBox_activated(m_comboBox->currentText());
    emit setFlag(true);
    m_dataThread.start(QThread::InheritPriority);
    qCDebug(lcDelay) << "polling" << m_devId << m_ucastSdpId << m_mcastSdpId;
}

// Asks the thread to stop but does not wait for it; only the destructor waits. A request already
// queued can therefore still reach recvRequest afterwards.
void NewDelayCounter::stopPolling()
{
    emit setFlag(false);
    emit sendThreadFlag();
}

void NewDelayCounter::refreshLock()
{
    const s_dev_detail record = getDevDetail(m_devId, "NewDelayCounter::refreshLock", __LINE__);
    // No record for the device: the overlays stay as they are.
    if (record.devId.isEmpty())
        return;
    applyLockOverlays(record.devLock, m_translucentLock, m_transparentLock);
    // Lifts the combo box above the overlays, so a stream can still be chosen while devLock is 1.
    if (record.devLock == 1)
        m_comboBox->raise();
}

bool NewDelayCounter::event(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange && m_comboBox) {
        retranslate();
        writeAxis();
        const QString current = m_comboBox->currentText();
        // The entry was written before the language changed, so comparing it with noStreamText()
        // could miss it. The test looks for the source text or for "There" instead, and a list of
        // real streams is left alone.
        if (current.contains(QStringLiteral("暂无活跃通道")) || current.contains(QLatin1String("There"))) {
            m_comboBox->clear();
            addNoStreamEntry();
        }
    }
    return QWidget::event(event);
}

bool NewDelayCounter::eventFilter(QObject *watched, QEvent *event)
{
    // The shared combo box filter goes first; what it handles does not reach the wheel check.
    if (comboBoxEventFilter(watched, event))
        return true;
    // A wheel turn over the closed combo box would otherwise switch to another stream. Returning
    // true keeps the event from the widget, while ignore() lets it go on to the parent.
    if (event->type() == QEvent::Wheel) {
        event->ignore();
        return true;
    }
    return false;
}

// Forgets the clearings under way; a reply that arrives later is logged and dropped in
// handleMessage.
void NewDelayCounter::endWaits()
{
    m_clearPending.clear();
}
