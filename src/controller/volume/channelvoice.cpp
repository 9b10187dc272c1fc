// The channel volume page: form, filling for a device, navigation, name and dB edits, lock
// overlays and level polling. Replies are in channelvoice_replies.cpp, drawing and the strip
// controls in channelvoice_controls.cpp.

#include "channelvoice.h"

#include "app/appglobals.h"
#include "core/appmode.h"
#include "core/deviceregistry.h"
#include "core/devmodellists.h"
#include "core/mainrequestbuilders.h"
#include "devicewindow/core/devnamerule.h"
#include "devicewindow/core/pmodel.h"
#include "devicewindow/lockoverlays.h"
#include "devicewindow/pagejournal.h"
#include "devicewindow/translucentlock.h"
#include "devicewindow/transparentlock.h"
#include "offline/offlinedata.h"
#include "offline/offlinedevice.h"
#include "pvo_lib/DevManager.h"
#include "shell/customlistwidget.h"
#include "shell/myhorizontalscrollbar.h"
#include "shell/myslider.h"
#include "shell/mysnackbar.h"
#include "volume/core/volumerules.h"
#include "volume/formchannelvoice.h"

#include <QComboBox>
#include <QDateTime>
#include <QEvent>
#include <QHBoxLayout>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLoggingCategory>
#include <QMutexLocker>
#include <QPushButton>
#include <QReadLocker>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTimer>

namespace {

Q_LOGGING_CATEGORY(lcVolume, "tl.volume")

int px(double v)
{
    // Scales a design length and cuts the fraction off: at a scale of 0.75 a length of 55 gives
    // 41.25 and becomes 41. A sum of scaled parts can therefore differ by a pixel or so from the
    // scaled sum.
    return int(v * newAdjScale);
}

// Text of a request without blanks or line breaks. QJsonObject sorts its keys, so the order in
// which a caller lists the fields does not matter.
QString compact(const QJsonObject &o)
{
    return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact));
}

// Template for both scroll bars, filled by three arg() calls: %1 is the height, %2 the corner
// radius and %3 the least width of the handle. Each arg() call replaces every occurrence of the
// lowest marker left, so the numbers must keep step with the order of the calls.
const char kScrollStyle[] =
    "QScrollBar:horizontal {height: %1px;background: transparent;margin: 0px, 0px, 0px, 0px;padding-left: "
    "0px;padding-right: 0px;}\n"
    "QScrollBar::handle:horizontal{height: %1px;background:#FF484848;border-radius: %2px;min-width: %3px;}\n"
    "QScrollBar::handle:horizontal:hover{height: %1px;background: #FF606060;border-radius: %2px;min-width: "
    "%3px;}\n"
    "QScrollBar::add-line:horizontal{width: 0px;height: %1px;subcontrol-position: right;}\n"
    "QScrollBar::sub-line:horizontal{width: 0px;height: %1px;subcontrol-position: left;}\n"
    "QScrollBar::add-page:horizontal,QScrollBar::sub-page:horizontal {background: "
    "#50484848;border-radius:0px;}";

} // namespace

// Builds the widgets, then wires the level poller and the navigation. There are no channel rows or
// strips after this; copyData() brings them once a device is known.
channelVoice::channelVoice(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("channelVoice"));
    m_styleBlue =
        QStringLiteral("QWidget > QPushButton {background-color:rgba(0, 98, 255, 1);border: none;color: "
                       "white;}QWidget > QPushButton:hover {background-color:rgba(0, 98, 255, 0.8);}");
    m_styleRed =
        QStringLiteral("QWidget > QPushButton {background-color:rgba(211, 20, 27, 1);border: none;color: "
                       "white;}QWidget > QPushButton:hover {background-color: rgba(211, 20, 27, 0.8);}");
    m_styleYellow =
        QStringLiteral("QWidget > QPushButton {background-color: yellow;border: none;color: "
                       "black;}QWidget > QPushButton:hover {background-color: yellow;border: none;color: "
                       "red;}");
    m_styleGrey =
        QStringLiteral("QWidget > QPushButton {background-color:rgb(39,40,45);border: none;color: "
                       "white;}QWidget > QPushButton:hover {background-color:rgb(44,45,50);color: white;}");
    // In a vertical QSlider the add-page is the part below the handle, so its colour is the lit
    // part of the meter. The sheet after this one differs in that colour, red instead of blue.
    m_meterStyleNormal =
        QStringLiteral("QSlider{border:none;}\n"
                       "QSlider::groove:vertical {background-color:rgba(30,31,36, 1);position: "
                       "absolute;}\n"
                       "QSlider::add-page:vertical {background-color: rgba(48, 158, 235, "
                       "1);border-bottom:1px solid #444444;}\n"
                       "QSlider::sub-page:vertical {background-color: rgba(30,31,36, 1);\n"
                       "border:1px solid #444444;}");
    m_meterStyleOver =
        QStringLiteral("QSlider{border:none;}\n"
                       "QSlider::groove:vertical {background-color:rgba(30,31,36, 1);position: "
                       "absolute;}\n"
                       "QSlider::add-page:vertical {background-color: rgb(205, 0, 0);border-bottom:1px "
                       "solid #444444;}\n"
                       "QSlider::sub-page:vertical {background-color: rgb(30,31,36);\n"
                       "border:1px solid #444444;}");
    // Has to run before the rest: the event filters and connections below use the list, scroll
    // bar, button and edit pointers it fills.
    buildForm();
    m_snackbar = new MySnackbar(this);
    m_listIn->installEventFilter(this);
    m_listOut->installEventFilter(this);
    m_scrollIn->hide();
    m_scrollOut->hide();

    // Queued, so a request emitted on the poller's thread is handled on the thread of this page.
    // The four connections after it are direct: the slot runs inside the emit, so the poller holds
    // the new values before the next statement here is reached.
    connect(&m_poller, &ShowDataThread::sendRequest, this, &channelVoice::recvRequest, Qt::QueuedConnection);
    connect(this, &channelVoice::sendDevInfo, &m_poller, &ShowDataThread::recvDevInfo, Qt::DirectConnection);
    connect(this, &channelVoice::setFlag, &m_poller, &ShowDataThread::recvFlag, Qt::DirectConnection);
    connect(this, &channelVoice::sendChNums, &m_poller, &ShowDataThread::recvChNums, Qt::DirectConnection);
    connect(this, &channelVoice::sendNetBeginNum, &m_poller, &ShowDataThread::recvNetBeginNum,
            Qt::DirectConnection);
    // The mode is asked at each move and not once while wiring, since the connection outlives a
    // change of mode.
    connect(m_scrollIn, &QScrollBar::valueChanged, this, [this] {
        if (offline())
            refreshTab(false);
    });
    connect(m_scrollOut, &QScrollBar::valueChanged, this, [this] {
        if (offline())
            refreshTab(true);
    });
    connect(m_inputBt, &QPushButton::clicked, this, &channelVoice::on_input_bt_clicked);
    connect(m_outputBt, &QPushButton::clicked, this, &channelVoice::on_output_bt_clicked);
    connect(m_jumpIn, &QLineEdit::returnPressed, this, &channelVoice::on_jump_in_le_returnPressed);
    connect(m_jumpIn2, &QLineEdit::returnPressed, this, &channelVoice::on_jump_in_le_2_returnPressed);
    connect(m_jumpOut, &QLineEdit::returnPressed, this, &channelVoice::on_jump_out_le_returnPressed);
    connect(m_jumpOut2, &QLineEdit::returnPressed, this, &channelVoice::on_jump_out_le_2_returnPressed);
}

// The rows have no parent object and are deleted by hand, while the widgets go with the page. The
// poller is told to stop and then waited for, because destroying a QThread that is still running
// ends the program. wait() has no time limit here, so a poll in progress holds up the closing.
channelVoice::~channelVoice()
{
    qDeleteAll(m_inputItems);
    qDeleteAll(m_outputItems);
    m_inputItems.clear();
    m_outputItems.clear();
    m_poller.stopThread();
    m_poller.quit();
    m_poller.wait();
    if (m_refreshTimer)
        m_refreshTimer->stop();
}

// Creates the fixed frame of the page. The scroll bars and jump rows come in pairs that share one
// place, one for each tab, and the tab handlers show one and hide the other.
void channelVoice::buildForm()
{
    setMinimumHeight(px(840));
    setMaximumWidth(px(1245));
    resize(px(1245), px(840));
    setFocusPolicy(Qt::StrongFocus);
    // The strips' colours are here too: one sheet for every strip instead of one parsed per strip
    // and per scale mark.
    setStyleSheet(QStringLiteral("*{background-color:rgba(24, 25, 27, 1);color:white;}"
                                 "FormChannelVoice,FormChannelVoice *{background-color:rgba(27,28,33, 1);"
                                 "color:white;}"
                                 "FormChannelVoice QLabel#scaleMark{color:rgb(150,150,150);background:transparent;}"));

    m_stack = new QStackedWidget(this);
    m_stack->setObjectName(QStringLiteral("stackedWidget"));
    m_stack->setGeometry(0, px(65), px(1245), px(720));
    // k is 0 for inputs and 1 for outputs. The order matters: the tab handlers pick the page by
    // its index in the stack.
    for (int k = 0; k < 2; ++k) {
        auto *page = new QWidget(m_stack);
        page->setObjectName(k == 0 ? QStringLiteral("input_page") : QStringLiteral("output_page"));
        auto *list = new CustomListWidget(page);
        list->setObjectName(k == 0 ? QStringLiteral("listWidget_in") : QStringLiteral("listWidget_out"));
        list->setGeometry(px(30), px(40), px(1245), px(670));
        list->setFocusPolicy(Qt::NoFocus);
        // The list's own bars stay off. A list holds at most StripsPerTab strips, and the page's
        // scroll bar decides which rows these strips show.
        list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        list->setFlow(QListView::LeftToRight);
        list->setSpacing(0);
        list->setFrameShape(QFrame::NoFrame);
        list->setStyleSheet(
            // No highlight: an item is taller than a strip without fader, and a fill would show below it.
            QStringLiteral("QListWidget{border:none;}QListWidget::item:hover,"
                           "QListWidget::item:selected{background:transparent;}"));
        m_stack->addWidget(page);
        (k == 0 ? m_listIn : m_listOut) = list;
    }
    m_stack->setCurrentIndex(0);

    m_switch = new QWidget(this);
    m_switch->setObjectName(QStringLiteral("switch_widget"));
    m_switch->setGeometry(0, 0, px(300), px(42));
    m_inputBt = new QPushButton(m_switch);
    m_inputBt->setObjectName(QStringLiteral("input_bt"));
    m_inputBt->setGeometry(px(1), 0, px(150), px(42));
    m_outputBt = new QPushButton(m_switch);
    m_outputBt->setObjectName(QStringLiteral("output_bt"));
    m_outputBt->setGeometry(px(150), 0, px(150), px(42));
    for (QPushButton *b : {m_inputBt, m_outputBt}) {
        b->setFocusPolicy(Qt::NoFocus);
        b->setCursor(Qt::PointingHandCursor);
    }

    // A refused read is asked about once; this offers it again, beside the tabs.
    m_retryBt = new QPushButton(this);
    m_retryBt->setObjectName(QStringLiteral("retry_bt"));
    m_retryBt->setGeometry(px(320), px(4), px(460), px(34));
    m_retryBt->setFocusPolicy(Qt::NoFocus);
    m_retryBt->setCursor(Qt::PointingHandCursor);
    m_retryBt->setStyleSheet(QStringLiteral("QPushButton{background:transparent;border:1px solid rgb(255,0,0);"
                                            "border-radius:%1px;color:rgb(255,120,120);font-size:%2px;}"
                                            "QPushButton:hover{color:white;}")
                                 .arg(px(6))
                                 .arg(px(16)));
    m_retryBt->hide();
    connect(m_retryBt, &QPushButton::clicked, this, &channelVoice::on_retry_bt_clicked);

    for (int k = 0; k < 2; ++k) {
        auto *bar = new MyHorizontalScrollBar(this);
        bar->setObjectName(k == 0 ? QStringLiteral("scrollBar_in") : QStringLiteral("scrollBar_out"));
        bar->setOrientation(Qt::Horizontal);
        bar->setGeometry(px(30), px(763), px(1160), px(12));
        bar->setCursor(Qt::PointingHandCursor);
        bar->setSingleStep(1);
        bar->setPageStep(k == 0 ? StripsPerTab : 10);
        // These limits last until buildChannelItems() replaces them with the row count less
        // StripsPerTab.
        bar->setMaximum(k == 0 ? 14 : 0);
        (k == 0 ? m_scrollIn : m_scrollOut) = bar;
    }

    // Builds one jump row, with a label and an edit for analog and for network channels. The
    // widgets are handed out through the addresses passed in, so one body serves the members of
    // both tabs.
    const auto jumpRow = [this](const char *name, QLabel **lab, QLineEdit **le, QLabel **lab2,
                                QLineEdit **le2, const char *prefix) {
        auto *w = new QWidget(this);
        w->setObjectName(QLatin1String(name));
        w->setGeometry(px(25), px(67), px(360), px(34));
        auto *row = new QHBoxLayout(w);
        row->setSpacing(px(10));
        row->setContentsMargins(0, px(6), 0, px(6));
        *lab = new QLabel(w);
        *le = new QLineEdit(w);
        *lab2 = new QLabel(w);
        *le2 = new QLineEdit(w);
        (*lab)->setObjectName(QStringLiteral("jump_%1_lab").arg(QLatin1String(prefix)));
        (*le)->setObjectName(QStringLiteral("jump_%1_le").arg(QLatin1String(prefix)));
        (*lab2)->setObjectName(QStringLiteral("jump_%1_lab_2").arg(QLatin1String(prefix)));
        (*le2)->setObjectName(QStringLiteral("jump_%1_le_2").arg(QLatin1String(prefix)));
        for (QLineEdit *e : {*le, *le2}) {
            e->setFixedWidth(px(57));
            e->setStyleSheet(
                QStringLiteral("QLineEdit{background-color:rgba(39,40,45,1);border:none;color:white;}"));
        }
        row->addWidget(*lab);
        row->addWidget(*le);
        row->addWidget(*lab2);
        row->addWidget(*le2);
        row->addStretch();
        return w;
    };
    m_widgetIn = jumpRow("widget_in", &m_jumpInLab, &m_jumpIn, &m_jumpInLab2, &m_jumpIn2, "in");
    m_widgetOut = jumpRow("widget_out", &m_jumpOutLab, &m_jumpOut, &m_jumpOutLab2, &m_jumpOut2, "out");
    // Comes last because it sets texts on widgets from all the blocks above.
    retranslate();
}

// Runs at the end of buildForm() and again at each language change, so whatever is set here must
// bear being set twice.
void channelVoice::retranslate()
{
    m_inputBt->setText(tr("输入通道"));
    m_outputBt->setText(tr("输出通道"));
    m_retryBt->setText(tr("读取失败，点击重新读取"));
    for (QLabel *l : {m_jumpInLab, m_jumpOutLab})
        l->setText(tr("Analog jump to:"));
    for (QLabel *l : {m_jumpInLab2, m_jumpOutLab2})
        l->setText(tr("Net jump to:"));
    m_jumpOut->clear();
    m_jumpOut->setPlaceholderText(QStringLiteral("1-1536"));
    for (QLineEdit *e : {m_jumpIn, m_jumpIn2, m_jumpOut2})
        e->setPlaceholderText(QString());
    // Room for the labels of either language: fonts do not shrink as far as sizes on small screens.
    for (QWidget *row : {m_widgetIn, m_widgetOut})
        row->resize(qMax(px(360), row->sizeHint().width()), row->height());
}

QScrollBar *channelVoice::inputScrollBar() const
{
    return m_scrollIn;
}

QScrollBar *channelVoice::outputScrollBar() const
{
    return m_scrollOut;
}

QLineEdit *channelVoice::jumpEdit(bool output, bool network) const
{
    if (output)
        return network ? m_jumpOut2 : m_jumpOut;
    return network ? m_jumpIn2 : m_jumpIn;
}

// Returns null for an index beyond the strips built so far. That is a normal case while batches
// are still being added, so callers have to check the result.
FormChannelVoice *channelVoice::strip(bool output, int i) const
{
    QListWidget *list = output ? m_listOut : m_listIn;
    if (i < 0 || i >= list->count())
        return nullptr;
    return qobject_cast<FormChannelVoice *>(list->itemWidget(list->item(i)));
}

// Read from the global at each call, so a change of mode counts from the next test on. Mode 3 is
// the one this page treats as offline.
bool channelVoice::offline() const
{
    return g_workMode == 3;
}

// The page's outputs are the device's Tx channels and its inputs the Rx channels. phyCount() gives
// the analog ones and netCount() the network ones.
int channelVoice::phyCount(bool output) const
{
    return output ? m_phyChNumTx : m_phyChNumRx;
}

int channelVoice::netCount(bool output) const
{
    return output ? m_chNumTx : m_chNumRx;
}

bool channelVoice::boardReachable(DeviceBoard board) const
{
    return DeviceSend::reachable(DeviceTarget{m_devId, board});
}

// A message that cannot be sent is logged and reported by false, not shown to the user. The calls
// in this file ignore the result.
bool channelVoice::sendToBoard(DeviceBoard board, quint16 port, const QByteArray &text)
{
    if (DeviceSend::send(DeviceTarget{m_devId, board}, port, text, this))
        return true;
    qCWarning(lcVolume) << "channelVoice:" << m_devId << (board == DeviceBoard::Own ? "is gone" : "has no second address")
                        << "; nothing sent";
    return false;
}

void channelVoice::followAddress()
{
    // An unreachable device is left alone here, as a poll started now would have nowhere to ask.
    if (offline() || m_devId.isEmpty() || !boardReachable(DeviceBoard::Own))
        return;
    // The level poll ends when the device goes; on the page it starts again where it is now.
    if (m_polling && !m_poller.isRunning())
        startLevelPolling();
}

// Fills the page for one device. Offline, everything comes from the offline record, and no
// request, timer or poll is started. Online, the counts come from the library and the names and
// models from the device record; the rows are built before the first request goes out, so they
// exist when a reply comes.
void channelVoice::copyData(const QString &devId)
{
    // Another device's answers are not ours.
    if (devId != m_devId) {
        m_pending.clear();
        m_namePending.clear();
    }
    m_devId = devId;
    if (offline()) {
        Device_t *dev = getOfflineDevice(devId);
        if (!dev)
            return;
        // Kept as a pointer and not a copy: name and dB edits are written through it into the
        // offline record.
        m_offlineDevice = dev;
        m_pageModel = dev->model;
        m_chNumRx = dev->chNumRx;
        m_chNumTx = dev->chNumTx;
        m_phyChNumRx = dev->phyChNumRx;
        m_phyChNumTx = dev->phyChNumTx;
        buildChannelStrips(m_chNumRx, m_chNumTx, m_phyChNumRx, m_phyChNumTx);
        buildChannelItems(m_chNumRx, m_chNumTx, m_phyChNumRx, m_phyChNumTx);
        buildStripBatch();
        refreshLists();
        m_jumpIn->setPlaceholderText(QStringLiteral("1-%1").arg(dev->phyChNumRx));
        m_jumpOut->setPlaceholderText(QStringLiteral("1-%1").arg(dev->phyChNumTx));
        m_jumpIn2->setPlaceholderText(QStringLiteral("1-%1").arg(dev->chNumRx));
        m_jumpOut2->setPlaceholderText(QStringLiteral("1-%1").arg(dev->chNumTx));
        return;
    }

    // The lookup takes the library mutex itself; the record stays in its slot.
    const s_lib_dev *lib = userCallLib_getDevById(devId.toUtf8().constData());
    if (!lib)
        return;
    {
        QMutexLocker locker(&g_libMutex);
        // strnlen() limits the read to the array, in case the id fills it without a closing zero.
        // The id in this form goes into the setChName requests.
        m_announceDevId = QString::fromUtf8(lib->devId, int(strnlen(lib->devId, sizeof lib->devId)));
        m_port = lib->port;
        // A negative count is taken as 0, since the counts serve as loop limits and sums further
        // down.
        m_chNumRx = qMax(0, lib->chNumRx);
        m_chNumTx = qMax(0, lib->chNumTx);
        m_phyChNumRx = qMax(0, lib->phyChNumRx);
        m_phyChNumTx = qMax(0, lib->phyChNumTx);
    }
    // Must come before the builders: the page model, the gain layout and the row names are all
    // taken from this record.
    updateData();
    m_pageModel = m_devRecord.model;
    buildChannelStrips(m_chNumRx, m_chNumTx, m_phyChNumRx, m_phyChNumTx);
    buildChannelItems(m_chNumRx, m_chNumTx, m_phyChNumRx, m_phyChNumTx);
    // Builds the first batch only. The others follow from a timer, so the code below runs while
    // the tabs may still be incomplete.
    buildStripBatch();
    // Forced, because a fetch still under way for the device shown before would make begin()
    // refuse, and this device's values would stay unread. A side without analog channels has no
    // gain or mute to ask for.
    for (bool output : {false, true}) {
        if (phyCount(output) > 0) {
            beginFetch(true, output, true);
            beginFetch(false, output, true);
        }
    }
    // Delivered directly, so the poller knows the channel counts before startLevelPolling() starts
    // its thread.
    emit sendChNums(m_phyChNumRx, m_phyChNumTx, m_chNumRx, m_chNumTx);
    sendModelRequest(true);
    m_jumpIn->setPlaceholderText(QStringLiteral("1-%1").arg(m_devRecord.phyRxChNameList.size()));
    m_jumpOut->setPlaceholderText(QStringLiteral("1-%1").arg(m_devRecord.phyTxChNameList.size()));
    m_jumpIn2->setPlaceholderText(QStringLiteral("1-%1").arg(m_devRecord.rxChNameList.size()));
    m_jumpOut2->setPlaceholderText(QStringLiteral("1-%1").arg(m_devRecord.txChNameList.size()));
    // One timer serves the page for all devices. Starting it while it runs begins the five seconds
    // anew, so filling the page again does not double the requests.
    if (!m_refreshTimer) {
        m_refreshTimer = new QTimer(this);
        connect(m_refreshTimer, &QTimer::timeout, this, &channelVoice::refreshTick);
    }
    m_refreshTimer->start(5000);
    startLevelPolling();
    applyLock();
    readNames();
}

// Sends at most one request, chosen by the first branch that fits the model. The requests for P
// models and the two kvr models go out only when the page opens. Those for list 6 and for power
// gain devices are repeated at each refresh tick.
void channelVoice::sendModelRequest(bool opening)
{
    const QJsonObject getInfo{{QStringLiteral("devId"), m_devId},
                              {QStringLiteral("ops"), QStringLiteral("getInfo")}};
    if (DevModelLists::contains(6, m_pageModel)) {
        emit sendChangeData(compact(getInfo));
    } else if (opening && isPModel(m_devRecord.devModel)) {
        sendToBoard(DeviceBoard::Companion, 12002, compact(getInfo).toUtf8());
    } else if (opening && (m_devRecord.model == QLatin1String("kvr0808") ||
                           m_devRecord.model == QLatin1String("kvr1616"))) {
        sendToBoard(DeviceBoard::Own, 12002, compact(getInfo).toUtf8());
    } else if (VolumeRules::isPowerGainOem(m_pageModel, m_devRecord.oemCode)) {
        const QByteArray text = compact({{QStringLiteral("devId"), m_devId},
                                         {QStringLiteral("ops"), QStringLiteral("getPowerGainInfo")}})
                                    .toUtf8();
        sendToBoard(DeviceBoard::Own, 12001, text);
    }
}

// Replaces m_devRecord by a fresh copy. An empty id in the answer means that no record was found,
// and the previous one then stays as it was.
void channelVoice::updateData()
{
    const s_dev_detail record = getDevDetail(m_devId, "channelVoice::updateData", __LINE__);
    if (record.devId.isEmpty())
        return;
    m_devRecord = record;
    // The gain and power values that came with the record are dropped and replaced by zeros: four
    // for a model in list 6, one for each entry of rxChNameList for P models and the two kvr
    // models, and none for others.
    m_devRecord.micGainList.clear();
    m_devRecord.powerList.clear();
    int n = 0;
    if (DevModelLists::contains(6, m_devRecord.model))
        n = 4;
    else if (isPModel(m_devRecord.devModel) || m_devRecord.model == QLatin1String("kvr0808") ||
             m_devRecord.model == QLatin1String("kvr1616"))
        n = m_devRecord.rxChNameList.size();
    for (int i = 0; i < n; ++i) {
        m_devRecord.micGainList << 0;
        m_devRecord.powerList << 0;
    }
}

// Appends one strip to a list and wires it. A strip that is not analog gets the name signal only,
// so fader, mute, zero and dB edits of such a strip lead nowhere.
FormChannelVoice *channelVoice::newStrip(QListWidget *list, bool inputs, bool analog)
{
    // Creating the item with the list as its parent appends it at once, so the strips stand in the
    // order of these calls.
    auto *item = new QListWidgetItem(list);
    item->setSizeHint(QSize(px(108), px(650)));
    auto *strip = new FormChannelVoice(this);
    // From here on the list owns the strip and deletes it together with its item.
    list->setItemWidget(item, strip);
    // The gains on offer depend on the OEM code in m_devRecord, which copyData() reads for online
    // devices only.
    if (inputs && !offline())
        strip->setGainList(m_devRecord.oemCode);
    connect(strip, &FormChannelVoice::sendEditSignal, this, &channelVoice::recvEditName);
    if (!analog)
        return strip;
    connect(strip, &FormChannelVoice::sendEditDbValueSingal, this, &channelVoice::recvEditDbValue);
    connect(strip->muteButton(), &QPushButton::clicked, this, &channelVoice::slot_mute_bt_clicked);
    connect(strip->zeroButton(), &QPushButton::clicked, this, &channelVoice::slot_bt0_clicked);
    // QSlider emits valueChanged for changes made by code too, so slot_valueChange() can be
    // reached without the user touching the fader, unless the signals are blocked meanwhile.
    connect(strip->fader(), &QSlider::valueChanged, this, &channelVoice::slot_valueChange);
    if (inputs) {
        connect(strip->gainList(), QOverload<int>::of(&QComboBox::currentIndexChanged), this,
                &channelVoice::slot_gainIndexChanged);
        connect(strip->powerButton(), &QPushButton::clicked, this, &channelVoice::slot_powerClicked);
    }
    return strip;
}

// Plans how many strips each tab gets and places what surrounds them. It creates no strip itself;
// that is left to buildStripBatch().
void channelVoice::buildChannelStrips(int netIn, int netOut, int phyIn, int phyOut)
{
    on_input_bt_clicked();
    // A tab's strips are settled at its first filling; they come a batch at a time.
    if (!m_stripPlan.planned(false))
        m_stripPlan.plan(false, qMin(phyIn + netIn, int(StripsPerTab)));
    // Output strips are split: analog ones first, then network ones in the room that is left. With
    // 2 analog and 1 network output, and StripsPerTab above 3, the plan is 2 + 1 = 3 strips. With
    // more network outputs than room, their part is cut to StripsPerTab less the analog strips.
    if (!m_stripPlan.planned(true)) {
        m_analogOutStrips = qMin(phyOut, int(StripsPerTab));
        m_stripPlan.plan(true, m_analogOutStrips + qMin(netOut, int(StripsPerTab) - m_analogOutStrips));
    }
    m_stripsPlanned = true;
    const QString announced = offline() && m_offlineDevice ? m_offlineDevice->oemModel : m_devRecord.devModel;
    const QString model = offline() && m_offlineDevice ? m_offlineDevice->model : m_devRecord.model;
    const bool gainModel = VolumeRules::isGainModel(m_pageModel, announced, model, m_devRecord.oemCode);
    const bool gainLayoutOut = DevModelLists::contains(6, m_pageModel) ||
                               VolumeRules::isPowerGainOem(m_pageModel, m_devRecord.oemCode);
    placeScrollBars(phyIn, phyOut, phyIn + netIn, phyOut + netOut, gainModel, gainLayoutOut);
    // The overlays are made once, at the first online filling, and the test of one pointer stands
    // for both. Until then they are null, which applyLock() allows for.
    if (!offline() && !m_translucentLock) {
        m_translucentLock = new TranslucentLock(this);
        m_transparentLock = new TransparentLock(this);
        for (QLabel *overlay :
             {static_cast<QLabel *>(m_translucentLock), static_cast<QLabel *>(m_transparentLock)}) {
            overlay->setAttribute(Qt::WA_TranslucentBackground);
            overlay->hide();
            overlay->resize(px(1245), px(900));
        }
        m_translucentLock->updateLockFont();
        m_transparentLock->updateLockFont();
    }
}

// Builds the next part of the plan and then has itself called again by a zero-interval timer while
// strips are left. Between two batches the event loop handles input and painting, so the window
// stays responsive.
void channelVoice::buildStripBatch()
{
    const StripBatches::Step step = m_stripPlan.next();
    if (step.count <= 0)
        return;
    QListWidget *list = step.output ? m_listOut : m_listIn;
    for (int k = 0; k < step.count; ++k) {
        // All input strips get the analog wiring. On the output tab the strips already in the list
        // are counted: with m_analogOutStrips at 4, the strip made while count() is 3 is the last
        // one with a fader connection.
        const bool analog = !step.output || list->count() < m_analogOutStrips;
        // Polished now, a batch at a time, rather than all at once when the page is first shown.
        newStrip(list, !step.output, analog)->ensurePolished();
    }
    // The plan has to hear of the batch before done() is asked below, or the strips just made
    // would still count as open.
    m_stripPlan.built(step.output, step.count);
    // The new strips show their rows at once (or when their tab comes into view).
    refreshTab(step.output);
    if (m_stripPlan.done())
        return;
    // Made on first need and used again for each further batch. Being single-shot, it stops by
    // itself when buildStripBatch() does not start it again.
    if (!m_stripTimer) {
        m_stripTimer = new QTimer(this);
        m_stripTimer->setSingleShot(true);
        m_stripTimer->setInterval(0);
        connect(m_stripTimer, &QTimer::timeout, this, &channelVoice::buildStripBatch);
    }
    m_stripTimer->start();
}

// Sets the heights of both scroll bars and hides what a device with few channels does not need.
// The bars move up when the preamp part or the analog part of the strips is absent.
void channelVoice::placeScrollBars(int phyIn, int phyOut, int inRows, int outRows, bool gainModel,
                                   bool gainLayoutOut)
{
    // The strips of models without preamp controls are shorter: the bars follow them up.
    const int base = px(763);
    // At scale 1, a model without gain controls and without analog inputs gets 763 - 55 - 290 =
    // 418.
    const int inY = base - (gainModel ? 0 : px(55)) - (phyIn == 0 ? px(290) : 0);
    const int outY = base - (gainLayoutOut ? 0 : px(55)) - (phyOut == 0 ? px(290) : 0);
    m_scrollIn->move(m_scrollIn->x(), inY);
    m_scrollOut->move(m_scrollIn->x(), outY);
    // Without analog channels the analog label and edit go away, and adjustSize() then shrinks the
    // row to the network part.
    m_jumpInLab->setVisible(phyIn > 0);
    m_jumpIn->setVisible(phyIn > 0);
    m_jumpOutLab->setVisible(phyOut > 0);
    m_jumpOut->setVisible(phyOut > 0);
    m_widgetIn->adjustSize();
    m_widgetOut->adjustSize();
    // With StripsPerTab rows or fewer everything fits at once. This block only hides; a bar and
    // its jump row are shown again by the tab handlers.
    if (inRows < StripsPerTab + 1) {
        m_widgetIn->hide();
        m_scrollIn->hide();
    }
    if (outRows < StripsPerTab + 1) {
        m_widgetOut->hide();
        m_scrollOut->hide();
    }
}

// Rebuilds the data behind the strips, one DataItem for each channel, with the analog channels
// first and the network channels after them. The jump, rename and dB handlers rely on this order
// when they turn a channel number into a row.
void channelVoice::buildChannelItems(int netIn, int netOut, int phyIn, int phyOut)
{
    const int half = m_outputBt->height() / 2;
    m_selectedTabStyle =
        QStringLiteral("QPushButton {background-color: rgba(94, 57, 254, 1);border-radius:%1px;}"
                       "QPushButton:hover{background-color: rgba(94, 57, 254, 0.8);color: "
                       "white;border-radius:%1px;}")
            .arg(half);
    m_switch->setStyleSheet(
        QStringLiteral("QWidget{background-color:rgba(33, 34, 39, 1);border-radius:%1px;}").arg(half));
    // Called again because m_selectedTabStyle has only just been set. At the first filling, the
    // call in buildChannelStrips() came before that.
    on_input_bt_clicked();
    qDeleteAll(m_inputItems);
    qDeleteAll(m_outputItems);
    m_inputItems.clear();
    m_outputItems.clear();

    const Device_t *dev = offline() ? m_offlineDevice : nullptr;
    const QStringList &phyRx = dev ? dev->phyRxChNameList : m_devRecord.phyRxChNameList;
    const QStringList &phyTx = dev ? dev->phyTxChNameList : m_devRecord.phyTxChNameList;
    const QStringList &rx = dev ? dev->rxChNameList : m_devRecord.rxChNameList;
    const QStringList &tx = dev ? dev->txChNameList : m_devRecord.txChNameList;
    const QString announced = dev ? dev->oemModel : m_devRecord.devModel;
    const QString model = dev ? dev->model : m_devRecord.model;

    // Makes a row whose keys end in its word and number, such as mute:In:3 or
    // ChannelName:netOut:5. recvEditName() takes the name key apart again, so the four words and
    // the colons must stay the same in both places. Numbers count from 0 within each kind.
    const auto make = [&](const char *word, int n, const QString &name, bool analog) {
        auto *row = new DataItem;
        const QString k = QLatin1String(word) + QLatin1Char(':') + QString::number(n);
        row->key = k;
        row->fixedName = VolumeRules::fixedName(k, g_isChinese);
        row->name = name;
        row->nameKey = QStringLiteral("ChannelName:") + k;
        row->meterKey = QStringLiteral("show_val_le:") + k;
        row->kind = VolumeRules::NetRow;
        // A row starts as a network row. Only an analog one gets the keys for fader, mute and zero
        // button.
        if (analog) {
            row->kind = VolumeRules::FaderRow;
            row->dbText = QStringLiteral("0");
            row->faderKey = QStringLiteral("change_value_slider:") + k;
            row->muteKey = QStringLiteral("mute:") + k;
            row->zeroKey = QStringLiteral("bt0:") + k;
        }
        return row;
    };
    for (int p = 0; p < phyIn + netIn; ++p) {
        DataItem *row = nullptr;
        // With 16 analog inputs, p = 15 is the last analog row and p = 18 is network input 18 - 16
        // = 2.
        if (p < phyIn) {
            // value() gives an empty name when the name list is shorter than the channel count, so
            // such a row is still made.
            row = make("In", p, phyRx.value(p), true);
            row->kind = VolumeRules::analogInputKind(m_pageModel, announced, model, p);
            // Gain and power keys are set for preamp rows only; on other analog inputs these two
            // keys stay unset.
            if (row->kind == VolumeRules::PreampRow) {
                row->gainIndex = QStringLiteral("0");
                row->gainKey = QStringLiteral("gainIn:%1").arg(p);
                row->powerKey = QStringLiteral("powerIn:%1").arg(p);
            }
            // An offline device has all its values at hand, so mute and power are marked as known
            // without waiting for a reply.
            if (dev) {
                const double g = dev->rxPhyGainList.value(p, 0);
                row->dbText = VolumeRules::dbText(g);
                // The fader counts in tenths of a dB, so a gain of -12.5 sets it to -125.
                row->faderValue = g * 10;
                row->muted = dev->rxPhyMuteArray.value(p, 0) != 0;
                row->muteKnown = true;
                row->powerKnown = true;
                row->gainIndex = QString::number(dev->micGainAt(p));
                row->powerOn = dev->powerAt(p) != 0;
            }
        } else {
            row = make("netIn", p - phyIn, rx.value(p - phyIn), false);
        }
        m_inputItems << row;
    }
    refreshData(m_listIn, m_inputItems, m_scrollIn);
    m_scrollIn->setMaximum(phyIn + netIn - StripsPerTab);
    // The fewer rows there are, the longer the handle: a bar 1160 wide with 44 rows gets 11 / 44 *
    // 1160 + 50 = 340. With no rows the length is 50, which avoids dividing by 0.
    const double inWidth = phyIn + netIn > 0 ? 11.0 / (phyIn + netIn) * m_scrollIn->width() + 50 : 50;
    m_scrollIn->setStyleSheet(QString::fromLatin1(kScrollStyle)
                                  .arg(8 * adjScale, 0, 'g')
                                  .arg(4 * adjScale, 0, 'g')
                                  .arg(inWidth, 0, 'g'));

    for (int p = 0; p < phyOut + netOut; ++p) {
        DataItem *row = nullptr;
        // Outputs follow the same scheme, but have no preamp kind and no gain or power state.
        if (p < phyOut) {
            row = make("out", p, phyTx.value(p), true);
            if (dev) {
                const double g = dev->txPhyGainList.value(p, 0);
                row->dbText = VolumeRules::dbText(g);
                row->faderValue = g * 10;
                row->muted = dev->txPhyMuteArray.value(p, 0) != 0;
                row->muteKnown = true;
            }
        } else {
            row = make("netOut", p - phyOut, tx.value(p - phyOut), false);
        }
        m_outputItems << row;
    }
    refreshData(m_listOut, m_outputItems, m_scrollOut);
    m_scrollOut->setMaximum(phyOut + netOut - StripsPerTab);
    const double outWidth = phyOut + netOut > 0 ? 11.0 / (phyOut + netOut) * m_scrollOut->width() + 50 : 50;
    m_scrollOut->setStyleSheet(QString::fromLatin1(kScrollStyle)
                                   .arg(8 * adjScale, 0, 'g')
                                   .arg(4 * adjScale, 0, 'g')
                                   .arg(outWidth, 0, 'g'));
}

// Starts reading all gains or all mutes of one side. Each of the four combinations has a
// PagedFetch of its own, so a slow gain read does not hold up the mutes. With force set, a fetch
// under way is forgotten first; without it, the running one is left to go on.
void channelVoice::beginFetch(bool gain, bool output, bool force)
{
    PagedFetch &f = fetchOf(gain, output);
    if (force)
        f.reset();
    if (!f.begin(QDateTime::currentMSecsSinceEpoch())) {
        qCDebug(lcVolume) << "a" << (gain ? "gain" : "mute") << "fetch is still under way";
        return;
    }
    // The last argument names the side, "1" for outputs and "0" for inputs, as in the setChName
    // request and in recvEditDbValue().
    sendPhyRequest(gain ? QStringLiteral("getAllPhyGain") : QStringLiteral("getAllPhyMute"),
                   QStringLiteral("0"), output ? QStringLiteral("1") : QStringLiteral("0"));
}

// Runs every five seconds. The fetches are not forced, so one left from an earlier tick is not
// asked for twice. The channel counts are read from the library each time, not from the members
// that copyData() set.
void channelVoice::refreshTick()
{
    int phyIn = 0;
    int phyOut = 0;
    const s_lib_dev *lib = userCallLib_getDevById(m_devId.toUtf8().constData());
    // A device the library does not know now gets no request. The timer keeps running, so the
    // reads resume at a later tick if the device is found again.
    if (!lib)
        return;
    {
        QMutexLocker locker(&g_libMutex);
        phyIn = lib->phyChNumRx;
        phyOut = lib->phyChNumTx;
    }
    if (phyIn > 0) {
        beginFetch(true, false, false);
        beginFetch(false, false, false);
    }
    if (phyOut > 0) {
        beginFetch(true, true, false);
        beginFetch(false, true, false);
    }
    sendModelRequest(false);
}

// Runs on a click and also while the page is being filled, so each filling starts on the input
// tab.
void channelVoice::on_input_bt_clicked()
{
    const int half = m_outputBt->height() / 2;
    m_inputBt->setStyleSheet(m_selectedTabStyle);
    m_outputBt->setStyleSheet(
        QStringLiteral(
            "QPushButton {background-color: rgba(33, 34, 39, 1);border-radius:0px;border-top-right-radius: "
            "%1px;border-bottom-right-radius: %1px;}QPushButton:hover{background-color: rgba(94, 57, 254, "
            "1);color: white;border-radius:%1px;}")
            .arg(half));
    m_stack->setCurrentIndex(0);
    // The strip plan is told which tab is in view; false stands for inputs, as in the other calls
    // to the plan.
    m_stripPlan.setShownTab(false);
    m_scrollOut->hide();
    m_widgetOut->hide();
    // The names held for the device are counted here, analog and network together. The bar and the
    // jump row appear only if there are more of them than strips.
    const int names = offline() && m_offlineDevice
                          ? m_offlineDevice->phyRxChNameList.size() + m_offlineDevice->rxChNameList.size()
                          : m_devRecord.phyRxChNameList.size() + m_devRecord.rxChNameList.size();
    if (names > StripsPerTab) {
        m_scrollIn->show();
        m_widgetIn->show();
    }
}

// The counterpart of on_input_bt_clicked(). Each handler hides the bar and jump row of the other
// tab, so a change to one usually has to be made in both.
void channelVoice::on_output_bt_clicked()
{
    const int half = m_outputBt->height() / 2;
    m_outputBt->setStyleSheet(m_selectedTabStyle);
    m_inputBt->setStyleSheet(
        QStringLiteral(
            "QPushButton {background-color: rgba(33, 34, 39, 1);border-radius:0px;border-top-left-radius: "
            "%1px;border-bottom-left-radius: %1px;}QPushButton:hover{background-color: rgba(94, 57, 254, "
            "1);color: white;border-radius:%1px;}")
            .arg(half));
    m_stack->setCurrentIndex(1);
    m_stripPlan.setShownTab(true);
    m_scrollIn->hide();
    m_widgetIn->hide();
    const int names = offline() && m_offlineDevice
                          ? m_offlineDevice->phyTxChNameList.size() + m_offlineDevice->txChNameList.size()
                          : m_devRecord.phyTxChNameList.size() + m_devRecord.txChNameList.size();
    if (names > StripsPerTab) {
        m_scrollOut->show();
        m_widgetOut->show();
    }
}

void channelVoice::on_jump_in_le_returnPressed()
{
    const int count =
        offline() && m_offlineDevice ? m_offlineDevice->phyChNumRx : m_devRecord.phyRxChNameList.size();
    // A negative target means the text was refused. It then stays in the edit, so the user can
    // correct it; only a jump that was made clears it.
    const int target = VolumeRules::jumpTarget(m_jumpIn->text(), count, 0);
    if (target < 0)
        return showTip(QStringLiteral("请输入正确的范围"), false);
    // The bar's value is the first row shown, and setValue() keeps it within the bar's limits. A
    // jump to one of the last channels therefore shows the last full set of strips, with the
    // channel somewhere among them.
    m_scrollIn->setValue(target);
    m_jumpIn->clear();
}

void channelVoice::on_jump_in_le_2_returnPressed()
{
    const int phy =
        offline() && m_offlineDevice ? m_offlineDevice->phyChNumRx : m_devRecord.phyRxChNameList.size();
    const int count =
        offline() && m_offlineDevice ? m_offlineDevice->chNumRx : m_devRecord.rxChNameList.size();
    // Network rows come after the analog ones, so the number of analog channels goes along as the
    // offset of the target row.
    const int target = VolumeRules::jumpTarget(m_jumpIn2->text(), count, phy);
    if (target < 0)
        return showTip(QStringLiteral("请输入正确的范围"), false);
    m_scrollIn->setValue(target);
    m_jumpIn2->clear();
}

void channelVoice::on_jump_out_le_returnPressed()
{
    // The upper limit is the channel count of the offline record, or online the number of names in
    // the device record.
    const int count =
        offline() && m_offlineDevice ? m_offlineDevice->phyChNumTx : m_devRecord.phyTxChNameList.size();
    const int target = VolumeRules::jumpTarget(m_jumpOut->text(), count, 0);
    if (target < 0)
        return showTip(QStringLiteral("请输入正确的范围"), false);
    m_scrollOut->setValue(target);
    m_jumpOut->clear();
}

void channelVoice::on_jump_out_le_2_returnPressed()
{
    // The analog outputs fill the first rows, so their count is needed here although the jump is
    // to a network output.
    const int phy =
        offline() && m_offlineDevice ? m_offlineDevice->phyChNumTx : m_devRecord.phyTxChNameList.size();
    const int count =
        offline() && m_offlineDevice ? m_offlineDevice->chNumTx : m_devRecord.txChNameList.size();
    const int target = VolumeRules::jumpTarget(m_jumpOut2->text(), count, phy);
    if (target < 0)
        return showTip(QStringLiteral("请输入正确的范围"), false);
    m_scrollOut->setValue(target);
    m_jumpOut2->clear();
}

// Handles a rename typed on a strip. The key is the row's nameKey: ChannelName:netOut:5 gives the
// kind netOut and the number 5. Offline, the name is stored at once. Online, it is sent and noted
// as pending, and the row keeps its old name here.
void channelVoice::recvEditName(QString name, QString key)
{
    const QStringList parts = key.split(QLatin1Char(':'));
    if (parts.size() < 3)
        return;
    const QString kind = parts.at(1);
    bool ok = false;
    const int number = parts.at(2).toInt(&ok);
    if (!ok || number < 0)
        return;
    const bool output = kind == QLatin1String("out") || kind == QLatin1String("netOut");
    const bool network = kind == QLatin1String("netIn") || kind == QLatin1String("netOut");
    // Any word but the four written by buildChannelItems() is refused. The comparison is exact: In
    // has a capital letter and out has none.
    if (!network && kind != QLatin1String("In") && kind != QLatin1String("out"))
        return;
    const int phy = offline() && m_offlineDevice
                        ? (output ? m_offlineDevice->phyChNumTx : m_offlineDevice->phyChNumRx)
                        : phyCount(output);
    // With 16 analog outputs, netOut 5 is found at row 16 + 5 = 21, while the request further down
    // carries the 5.
    const int position = network ? phy + number : number;
    QList<DataItem *> &rows = items(output);
    if (position >= rows.size())
        return;
    DataItem *row = rows.at(position);
    const QString oldName = row->name;
    const QString trimmed = name.trimmed();
    // The name is checked without its outer blanks, which is also the form that is stored or sent.
    // An unchanged name ends here without a message or a request.
    switch (DevNameRule::check(trimmed, oldName)) {
    case DevNameRule::Unchanged:
        return;
    case DevNameRule::Empty:
        return showTip(tr("设置失败,名字不能为空"), false);
    case DevNameRule::BadCharacter:
        return showTip(tr("设置失败,名字不能有特殊字符"), false);
    case DevNameRule::TooLong:
        return showTip(tr("设置失败,名字不能太长"), false);
    case DevNameRule::Accepted:
        break;
    }

    if (offline()) {
        if (!m_offlineDevice)
            return;
        QStringList &list =
            network ? (output ? m_offlineDevice->txChNameList : m_offlineDevice->rxChNameList)
                    : (output ? m_offlineDevice->phyTxChNameList : m_offlineDevice->phyRxChNameList);
        // Rows are made from the channel counts and the name list may be shorter, so the number is
        // checked against the list as well.
        if (number >= list.size())
            return;
        list[number] = trimmed;
        row->name = trimmed;
        refreshTab(output);
        showTip(tr("设置成功"), true);
        emit refreshDataSignal();
        return;
    }
    // Asked before anything is noted as pending, so a refused rename leaves no entry that waits
    // for an answer.
    if (refusedWhileGone(output))
        return;
    if (network) {
        // The key holds side and number, so a rename of network output 5 waits as setChName/1/5.
        // refreshNames() builds the same text to look it up, so the two must be changed together.
        // The entry is made before sending, so that a quick answer finds it.
        m_namePending.sent(QStringLiteral("setChName/%1/%2").arg(output ? 1 : 0).arg(number), trimmed);
        emit sendChangeData(
            compact({{QStringLiteral("ch"), QString::number(number)},
                     {QStringLiteral("devId"), m_announceDevId},
                     {QStringLiteral("inOrOut"), output ? QStringLiteral("1") : QStringLiteral("0")},
                     {QStringLiteral("name"), trimmed},
                     {QStringLiteral("ops"), QStringLiteral("setChName")}}));
        return;
    }
    // An analog rename goes straight to the device's own board, so unlike the network request it
    // carries no device id. The side is told by the operation's name.
    const QByteArray text = compact({{QStringLiteral("id"), QString::number(number)},
                                     {QStringLiteral("name"), trimmed},
                                     {QStringLiteral("ops"), output ? QStringLiteral("setPhyChNameTx")
                                                                    : QStringLiteral("setPhyChNameRx")}})
                                .toUtf8();
    m_namePending.sent(QStringLiteral("%1/%2")
                           .arg(output ? QStringLiteral("setPhyChNameTx") : QStringLiteral("setPhyChNameRx"))
                           .arg(number),
                       trimmed);
    sendToBoard(DeviceBoard::Own, static_cast<quint16>(m_port), text);
}

// Applies a dB value typed on a strip; inOrOut is 0 for inputs and 1 for outputs, and other values
// change nothing. No path returns early, so each stopRefreshTimer() is matched by the restart at
// the end, also when the edit is refused.
void channelVoice::recvEditDbValue(int inOrOut, int index, double value)
{
    stopRefreshTimer();
    if (inOrOut == 0 || inOrOut == 1) {
        const bool output = inOrOut == 1;
        const double v = VolumeRules::clampDb(value);
        QList<DataItem *> &rows = items(output);
        // Network rows follow the analog ones and have no gain, so an index at or beyond
        // phyCount() is turned away even if the row exists.
        if (index < 0 || index >= rows.size() || index >= phyCount(output)) {
            qCDebug(lcVolume) << "no analog channel" << index << "to set";
        } else if (!refusedWhileGone(output)) {
            // The row takes the new value before the request is sent. Text and fader are set
            // together from the clamped value, so a typed value outside the limits never reaches
            // either.
            rows[index]->dbText = VolumeRules::dbText(v);
            rows[index]->faderValue = v * 10;
            if (offline()) {
                if (m_offlineDevice) {
                    QList<float> &gains =
                        output ? m_offlineDevice->txPhyGainList : m_offlineDevice->rxPhyGainList;
                    // The stored list may be shorter than the channel count and is filled up with
                    // 0 dB. With 2 entries and index 5, four zeros are added before entry 5 is
                    // set.
                    while (gains.size() <= index)
                        gains << 0.0f;
                    gains[index] = float(v);
                }
                refreshTab(output);
            } else {
                sendSetPhyGain(index, v, output ? QStringLiteral("1") : QStringLiteral("0"));
            }
        }
    }
    restartRefreshTimer();
}

// Takes the names over into the rows again, from the offline record or from a fresh device record,
// and redraws. Values other than names are not touched, and the argument is not used.
void channelVoice::refreshNames(const QString &devId)
{
    Q_UNUSED(devId)
    notePageMessage("channelVoice", QStringLiteral("refreshNames"));
    const Device_t *dev = offline() ? m_offlineDevice : nullptr;
    if (offline() && !dev)
        return;
    if (!dev && !m_devId.isEmpty()) {
        // The record's names: a rename taken elsewhere (the DSP window's), or a name read back.
        const s_dev_detail record = getDevDetail(m_devId, "channelVoice::refreshNames", __LINE__);
        // Only the four name lists are copied. Taking the whole record would overwrite the gain
        // and power lists that updateData() set up for this page.
        if (!record.devId.isEmpty()) {
            m_devRecord.rxChNameList = record.rxChNameList;
            m_devRecord.txChNameList = record.txChNameList;
            m_devRecord.phyRxChNameList = record.phyRxChNameList;
            m_devRecord.phyTxChNameList = record.phyTxChNameList;
        }
    }
    for (bool output : {false, true}) {
        const QStringList &phy = dev ? (output ? dev->phyTxChNameList : dev->phyRxChNameList)
                                     : (output ? m_devRecord.phyTxChNameList : m_devRecord.phyRxChNameList);
        const QStringList &net = dev ? (output ? dev->txChNameList : dev->rxChNameList)
                                     : (output ? m_devRecord.txChNameList : m_devRecord.rxChNameList);
        QList<DataItem *> &rows = items(output);
        for (int i = 0; i < rows.size(); ++i) {
            // Analog and network rows are told apart by the length of the analog name list. With
            // 16 analog names, row 21 is network channel 5.
            const bool network = i >= phy.size();
            // A rename of this page's still waits: its own answer decides the strip's name.
            const QString kind =
                network
                    ? QStringLiteral("setChName/%1/%2").arg(output ? 1 : 0).arg(i - phy.size())
                    : QStringLiteral("%1/%2")
                          .arg(output ? QStringLiteral("setPhyChNameTx") : QStringLiteral("setPhyChNameRx"))
                          .arg(i);
            // Skipping the row keeps an older name in the record from replacing it while a rename
            // is on its way. Offline nothing waits, as edits are stored at once.
            if (!dev && m_namePending.isWaiting(kind))
                continue;
            rows[i]->name = network ? net.value(i - phy.size()) : phy.at(i);
        }
    }
    refreshLists();
}

// Takes over the lock field alone, so the page's other copied values stay. If no record is found,
// the last known lock is applied again.
void channelVoice::refreshLock()
{
    // The lock changed after the page read its record: take the new mode.
    const s_dev_detail record = getDevDetail(m_devId, "channelVoice::refreshLock", __LINE__);
    if (!record.devId.isEmpty())
        m_devRecord.devLock = record.devLock;
    applyLock();
}

void channelVoice::applyLock()
{
    // There are no overlays before the first online filling, so a lock change that comes earlier
    // has nothing to act on. copyData() calls this again after building them.
    if (!m_translucentLock || !m_transparentLock)
        return;
    applyLockOverlays(m_devRecord.devLock, m_translucentLock, m_transparentLock);
    // In this mode the tabs, scroll bars and jump rows are raised above the overlay. They get the
    // mouse first there, so the user can still move about the page while the strips stay covered.
    if (m_devRecord.devLock == 1) {
        for (QWidget *w : {m_switch, static_cast<QWidget *>(m_scrollIn), static_cast<QWidget *>(m_scrollOut),
                           m_widgetIn, m_widgetOut})
            w->raise();
    }
}

// The device id must be given before start(): the connection is direct, so the poller has it when
// its thread begins. start() does nothing if the thread is already running.
void channelVoice::startLevelPolling()
{
    m_polling = true;
    emit sendDevInfo(m_devId);
    m_poller.start();
}

// Asks the poller to stop and returns without waiting. m_polling is cleared too, or
// followAddress() would start the poll again.
void channelVoice::stopLevelPolling()
{
    m_polling = false;
    emit setFlag(false);
}

// Passes the poller's requests on by the signal that the page's own getInfo and network rename
// requests use, so the receiver needs one connection for them all.
void channelVoice::recvRequest(QString str)
{
    emit sendChangeData(str);
}

// Asks the device for its channel names, starting with the network inputs. It is called both by
// copyData() and when the page is shown, in either order.
void channelVoice::readNames()
{
    // A page shown before copyData() has run has no device or port to ask yet; the call at the end
    // of copyData() makes up for it.
    if (offline() || m_devId.isEmpty() || m_port <= 0)
        return;
    // The page shows as the window opens and fills it: one read for both.
    if (m_namesRead.isValid() && m_namesRead.elapsed() < 1000)
        return;
    // Started only when a request is about to go out, so calls turned away by the time limit do
    // not lengthen it.
    m_namesRead.start();
    // The first list's read goes on to the others; the record and every page follow the answers.
    sendToBoard(DeviceBoard::Own, static_cast<quint16>(m_port), makeGetAllChNameRxRequest(QStringLiteral("0")).toUtf8());
}

bool channelVoice::event(QEvent *event)
{
    // Names renamed elsewhere (another controller, the device's own page) show when the page does.
    if (event->type() == QEvent::Show && !offline())
        readNames();
    // m_inputBt stands for the whole form: retranslate() uses widgets that exist only once
    // buildForm() has run.
    if (event->type() == QEvent::LanguageChange && m_inputBt) {
        retranslate();
        // The strips' fixed captions follow the language too.
        for (QList<DataItem *> *rows : {&m_inputItems, &m_outputItems}) {
            // The row's key stays the same in both languages, so the caption can be worked out
            // from it again. The rows are changed as well as the strips, or the next redraw would
            // bring the old captions back.
            for (DataItem *row : *rows)
                row->fixedName = VolumeRules::fixedName(row->key, g_isChinese);
        }
        for (QListWidget *list : {m_listIn, m_listOut}) {
            for (int i = 0; list && i < list->count(); ++i) {
                auto *strip = qobject_cast<FormChannelVoice *>(list->itemWidget(list->item(i)));
                if (!strip)
                    continue;
                // A strip is known by its object name. If that gives no caption, the strip keeps
                // the text it has.
                const QString caption = VolumeRules::fixedName(strip->objectName(), g_isChinese);
                if (!caption.isEmpty()) {
                    strip->fixedNameLabel()->setText(caption);
                    strip->fixedNameLabel()->setToolTip(caption);
                }
            }
        }
    }
    // The event still goes to QWidget, which does its own work for showing and language changes.
    return QWidget::event(event);
}

// Watches the two strip lists: the cursor is set back to an arrow when the mouse enters one, and a
// list that becomes visible is redrawn if it was marked stale.
bool channelVoice::eventFilter(QObject *watched, QEvent *event)
{
    if ((watched == m_listIn || watched == m_listOut) && event->type() == QEvent::Enter)
        setCursor(Qt::ArrowCursor);
    // A tab coming into view catches up with what arrived while it was out of sight.
    if (event->type() == QEvent::Show &&
        ((watched == m_listIn && m_staleIn) || (watched == m_listOut && m_staleOut)))
        refreshTab(watched == m_listOut);
    // Returning true keeps the wheel from changing the selection of a watched combo box by
    // accident. Ignoring the event as well lets Qt offer it to the parent widget.
    if (event->type() == QEvent::Wheel && qobject_cast<QComboBox *>(watched)) {
        event->ignore();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

// Forgets all unanswered requests. After this, refreshNames() no longer skips a row for a pending
// rename and takes the recorded name for each one.
void channelVoice::endWaits()
{
    m_pending.clear();
    m_namePending.clear();
}
