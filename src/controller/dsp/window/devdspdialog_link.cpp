#include "devdspdialog.h"

#include "app/appglobals.h"
#include "core/appmode.h"
#include "core/deviceports.h"
#include "core/deviceaddress.h"
#include "core/deviceregistry.h"
#include "core/devmodellists.h"
#include "core/logtext.h"
#include "core/userchange.h"
#include "devicewindow/core/reasontomessage.h"
#include "devicewindow/pagejournal.h"
#include "dsp/diagram/dspdiagramform.h"
#include "dsp/mixer/channel.h"
#include "dsp/mixer/dspmatrixform.h"
#include "dsp/model/cdevicedspdata.h"
#include "dsp/model/dspglobals.h"
#include "dsp/programs/dspprogramform.h"
#include "dsp/window/core/devdsptcpsocketthread.h"
#include "dsp/window/core/dspanswerread.h"
#include "offline/offlinedata.h"
#include "pvo_lib/DevManager.h"
#include "shell/loadingform.h"

#include <QDateTime>
#include <QEvent>
#include <QFrame>
#include <QFutureWatcher>
#include <QJsonArray>
#include <QJsonDocument>
#include <QKeyEvent>
#include <QLabel>
#include <QLoggingCategory>
#include <QPushButton>
#include <QStackedWidget>
#include <QtConcurrent>
#include <QTimer>

#include <memory>

Q_DECLARE_LOGGING_CATEGORY(lcDspWindow)

// The window's side of the link: answers taken in their order, the configuration read accepted or
// refused, the live controls held while the device runs something else, and the polls.
namespace {

constexpr int kLongMessage = 20000;
// Longer answers are read on the pool (a 64 x 64 configuration with long chains is megabytes).
constexpr int kReadAsideLength = 256 * 1024;
constexpr int kBacklogLimit = 10000;

} // namespace

void DevDspDialog::handle_recvTcpMsg(QString msg)
{
    if (!m_dspData)
        return;
    m_silence.markSeen();
    // Messages keep their order: what comes while a long answer is read waits for it.
    if (m_readAside) {
        queueAside(msg, true);
        return;
    }
    takeMessage(msg);
}

void DevDspDialog::queueAside(const QString &msg, bool fromLink)
{
    if (m_backlog.size() >= kBacklogLimit) {
        qCWarning(lcDspWindow) << "DevDspDialog: too many messages while reading the configuration; dropped"
                               << m_backlog.size();
        m_backlog.clear();
    }
    m_backlog.append({msg, fromLink});
}

void DevDspDialog::takeBacklog()
{
    if (m_flushing)
        return; // the running loop takes what was added
    m_flushing = true;
    // Link messages go in their order (the answer may be among them); replies by UDP wait while
    // the configuration is asked for. Once a read has ended, everything that came before goes,
    // in arrival order, even if a reply taken here asks for the configuration again.
    const quint64 ended = m_readsEnded;
    bool holdReplies = m_replies.readInFlight();
    int i = 0;
    while (!m_readAside && i < m_backlog.size()) {
        if (holdReplies && !m_backlog.at(i).fromLink) {
            ++i;
            continue;
        }
        const Waiting next = m_backlog.takeAt(i);
        if (next.fromLink)
            takeMessage(next.text);
        else
            routeReply(next.text);
        if (holdReplies && m_readsEnded != ended) {
            holdReplies = false;
            i = 0;
        }
    }
    m_flushing = false;
}

void DevDspDialog::takeMessage(const QString &msg)
{
    if (msg.size() <= kLongMessage)
        qCDebug(lcDspWindow).noquote() << "DevDspDialog=>"
                                       << "handle recv tcp msg: " << logSafeText(msg);
    else
        qCDebug(lcDspWindow) << "DevDspDialog=>"
                             << "handle recv tcp msg: len=" << msg.size();
    const s_dev_detail record = getDevDetail(m_requestedDevId, "DevDspDialog::takeMessage", __LINE__);
    const DspDeviceInfo info = *m_dspData->deviceInfo();
    if (msg.size() <= kReadAsideLength) {
        const DspAnswerRead read = DspAnswerRead::read(msg, info, record.version);
        takeAnswer(msg, read);
        if (read.outcome != DspAnswerRead::NotConfig)
            finishConfigRead();
        return;
    }
    // Reading a long answer takes the GUI thread's time: the pool reads it, the window keeps
    // drawing and answering the user.
    m_readAside = true;
    auto *watcher = new QFutureWatcher<DspAnswerRead>(this);
    connect(watcher, &QFutureWatcher<DspAnswerRead>::finished, this, [this, watcher, msg] {
        const DspAnswerRead read = watcher->result();
        watcher->deleteLater();
        // Still aside while it is put in place: what waits lands on the new configuration.
        takeAnswer(msg, read);
        m_readAside = false;
        // Not an answer: the read goes on.
        if (read.outcome != DspAnswerRead::NotConfig)
            finishConfigRead();
        else
            takeBacklog();
    });
    const QString version = record.version;
    watcher->setFuture(QtConcurrent::run([msg, info, version] { return DspAnswerRead::read(msg, info, version); }));
}

void DevDspDialog::takeAnswer(const QString &msg, const DspAnswerRead &read)
{
    switch (read.outcome) {
    case DspAnswerRead::Unreadable:
        onUnreadable(msg.size() <= 200 ? logSafeText(msg) : QStringLiteral("len=%1").arg(msg.size()), true);
        return;
    case DspAnswerRead::NotConfig:
        routeReply(msg);
        return;
    default:
        acceptConfig(msg, read);
        return;
    }
}

void DevDspDialog::acceptConfig(const QString &msg, const DspAnswerRead &read)
{
    const s_dev_detail record = getDevDetail(m_requestedDevId, "DevDspDialog::acceptConfig", __LINE__);
    if (record.devId.isEmpty())
        return;
    if (!DspReplies::countsMatch(record, *m_dspData->deviceInfo(), m_dspData->getUsbChInNum(),
                                 m_dspData->getUsbChOutNum())) {
        refuseConfig();
        return;
    }
    // Without its matrix and output nodes it cannot be this device's layout either.
    if (read.outcome == DspAnswerRead::WrongBanks || read.outcome == DspAnswerRead::TooFewNodes) {
        const DspDeviceInfo *info = m_dspData->deviceInfo();
        qCWarning(lcDspWindow) << "DSP configuration refused: its channels are not the" << info->chNumIn
                               << "inputs and" << info->chNumOut << "outputs the device reported";
        refuseForeignConfig(record);
        return;
    }
    // All or nothing: a text the reader refuses leaves the configuration, and the pages, as they
    // were.
    if (read.outcome != DspAnswerRead::Read || !read.data) {
        refuseConfig();
        return;
    }
    m_form.pg_matrix->stopBatches(); // their crosspoints may be rebuilt
    m_dspData->takeLoaded(*read.data);
    holdLiveControls(Held::No); // what is shown now is what the device runs
    // The old content has one owner from here; pages may point into it until each is given the
    // configuration again below, and only then is it handed to the pool to be freed.
    auto retired = std::make_unique<CDeviceDspData>();
    retired->takeLoaded(*read.data);
    if (msg.size() < kLongMessage)
        m_dspData->printData();
    const bool reload = m_configAccepted;
    m_configAccepted = true;
    m_unreadableTold = false;
    emit signal_getConfigSucc(m_dspData);
    m_form.lab_cpuusage->show();
    if (!DspModels::usesLocalConfig(m_model)) {
        m_form.pg_program->setDevice(record.devId, m_dspData);
        m_form.pg_channelvoice->refreshData(m_dspData);
        if (m_loadTimer && !m_loadTimer->isActive())
            m_loadTimer->start();
    }
    m_form.pg_matrix->refreshData(m_dspData);
    DspAnswerRead::freeOnPool(std::move(retired));
    m_form.title_name_le->clear();
    m_form.title_name_le->setToolTip(QString());
    if (m_loading)
        m_loading->hideLoading();
    if (reload && m_form.pg_diagram->hasWorkingCopy())
        emit signal_showDialog(tt("设备的配置已重新加载，正在编辑的副本已保留",
                                  "The device's configuration was reloaded; your working copy is kept"),
                               true);
}

void DevDspDialog::refuseConfig()
{
    if (m_loading)
        m_loading->hideLoading();
    // What is shown was the device's; what it runs now is not known.
    if (m_configAccepted)
        holdLiveControls(Held::Unread);
    const QString text =
        tt("配置文件不合法，请刷新再重试", "The configuration file is illegal. Please refresh and try again");
    // The toast is the device window's, under this page where the screen is small: the title
    // keeps it in view until a configuration is taken.
    m_form.title_name_le->setText(text);
    emit signal_showDialog(text, false);
}

void DevDspDialog::refuseForeignConfig(const s_dev_detail &record)
{
    // The device runs a program of another layout: no refresh mends that, another program does.
    // The notice stays until a configuration is taken, and the program page works meanwhile.
    if (m_loading)
        m_loading->hideLoading();
    holdLiveControls(Held::OtherLayout);
    const QString notice = otherLayoutNotice();
    m_form.title_name_le->setText(notice);
    m_form.title_name_le->setToolTip(notice);
    emit signal_showDialog(notice, false);
    if (DspModels::usesLocalConfig(m_model))
        return;
    m_form.pg_program->setDevice(record.devId, m_dspData);
    // The program list is where the user can mend it; the other pages show what it no longer runs.
    m_form.stackedWidget->setCurrentIndex(3);
    selectPageButton(3);
}

QString DevDspDialog::otherLayoutNotice() const
{
    const DspDeviceInfo *info = m_dspData->deviceInfo();
    return g_isChinese
               ? QStringLiteral("设备当前的DSP配置不是%1路输入、%2路输出，无法显示，请在“%3”中加载其他程式")
                     .arg(info->chNumIn)
                     .arg(info->chNumOut)
                     .arg(m_form.pb_program->text())
               : QStringLiteral("The device's DSP configuration does not fit its %1 inputs and %2 outputs "
                                "and cannot be shown: load another program under \"%3\"")
                     .arg(info->chNumIn)
                     .arg(info->chNumOut)
                     .arg(m_form.pb_program->text());
}

QString DevDspDialog::heldNotice() const
{
    if (m_held == Held::OtherLayout)
        return otherLayoutNotice();
    return tt("配置文件不合法，请刷新再重试", "The configuration file is illegal. Please refresh and try again");
}

void DevDspDialog::holdLiveControls(Held why)
{
    const bool wasHeld = m_held != Held::No;
    const bool hold = why != Held::No;
    m_held = why;
    if (hold == wasHeld)
        return;
    if (m_dspData)
        m_dspData->setDeviceRunsOther(hold);
    if (hold) {
        qCWarning(lcDspWindow) << "DevDspDialog:" << m_devId
                               << "does not run the configuration shown; live controls held until one is taken";
        // Their blocks are the shown configuration's, not the device's.
        emit m_form.pg_diagram->signal_closeall();
    } else {
        m_form.title_name_le->setToolTip(QString());
    }
    for (QWidget *page : {static_cast<QWidget *>(m_form.pg_diagram), static_cast<QWidget *>(m_form.pg_channelvoice),
                          static_cast<QWidget *>(m_form.pg_matrix)})
        page->setEnabled(!hold);
}

bool DevDspDialog::refusedWhileHeld(const QString &msg)
{
    if (m_held == Held::No)
        return false;
    const QString ops = DspWindowReplies::opsOf(msg);
    if (DspLayoutHold::allowed(ops))
        return false;
    qCWarning(lcDspWindow) << "DevDspDialog: the device does not run the configuration shown, not sent:" << ops;
    emit signal_showDialog(heldNotice(), false);
    return true;
}

void DevDspDialog::handleDeviceMsg(QString msg)
{
    // From the request for the configuration until it is in place a reply would land on the one
    // about to be replaced: the device may send it just after its answer, and by UDP it can come
    // before the answer over TCP. Levels and load touch no configuration: they show at once,
    // however long the answer takes.
    if ((m_readAside || m_replies.readInFlight()) &&
        !DspWindowReplies::isPoll(DspWindowReplies::opsOf(msg))) {
        queueAside(msg, false);
        return;
    }
    routeReply(msg);
}

void DevDspDialog::routeReply(const QString &msg)
{
    // What reached the window, before its own filter (the device window's tests read it).
    notePageMessage("DevDspDialog", msg);
    if (!m_dspData)
        return;
    const QJsonObject reply = QJsonDocument::fromJson(msg.toUtf8()).object();
    if (!DspReplies::isForWindow(reply, m_devId))
        return;
    m_silence.markSeen();
    const QString ops = reply.value(QLatin1String("ops")).toString();
    if (!m_replies.take(ops)) {
        qCWarning(lcDspWindow) << "DevDspDialog:" << ops << "reply to no request of ours dropped";
        return;
    }
    const ReplyHandler handler = m_replyHandlers.value(ops);
    if (handler)
        (this->*handler)(reply);
    m_form.pg_matrix->handleMessage(msg);
    m_form.pg_diagram->handleMessage(msg);
    m_form.pg_program->handleMessage(msg);
    m_form.pg_channelvoice->handleMessage(msg);
}

void DevDspDialog::onVersionReply(const QJsonObject &reply)
{
    DspDeviceInfo *info = m_dspData->deviceInfo();
    DspReplies::applyVersion(reply, info);
    requestConfig();
    // While the device answers (a long configuration is then read on the pool), the diagram
    // makes its rows.
    QMetaObject::invokeMethod(m_form.pg_diagram, &DspDiagramForm::prepareRows, Qt::QueuedConnection);
    m_dspData->setUsbChInNum(info->chNumIn - m_dspData->getI2sChInNum() - m_dspData->getNetChInNum());
    m_dspData->setUsbChOutNum(info->chNumOut - m_dspData->getI2sChOutNum() - m_dspData->getNetChOutNum());
}

void DevDspDialog::onCustomStrReply(const QJsonObject &reply)
{
    m_dspData->deviceInfo()->customStr = reply.value(QLatin1String("str")).toString();
    if (m_configAccepted)
        m_form.pg_diagram->customStrChanged();
}

void DevDspDialog::onCpuUsageReply(const QJsonObject &reply)
{
    const QJsonArray arr = reply.value(QLatin1String("arr")).toArray();
    // An empty list says nothing about the load: keep what was shown.
    if (!m_cpuUsage.applyReport(arr))
        return;
    m_form.lab_cpuusage->setText(DspCpuUsage::labelText(arr));
    m_form.lab_cpuusage->adjustSize();
    m_form.lab_cpuusage->setStyleSheet(m_cpuUsage.avg <= DspCpuUsage::kLimit ? QStringLiteral("color: white;")
                                                                             : QStringLiteral("color: red;"));
}

void DevDspDialog::getVolumeTimeOut()
{
    if (targetAddress() == 0)
        return;
    const DeviceTarget target = DspModels::target(m_requestedDevId, m_devModel);
    const auto send = [this, &target](const QString &text) {
        PageReads::send(target, DevicePorts::kDsp, text, &m_goneLogged, "DevDspDialog");
    };
    if (DspModels::usesBatchMeters(m_model)) {
        send(DspRequests::getVolumeDbBatchIn(m_idStartIn));
        send(DspRequests::getVolumeDbBatchOut(m_idStartOut));
    } else {
        send(DspRequests::getVolumeDb());
    }
    emit m_form.pg_diagram->signal_getVolumeTimeout();
}

void DevDspDialog::getCpuUsageTimeOut()
{
    if (m_silence.isSilent()) {
        setWindowTitle(m_devName + QLatin1Char(' ') + tr("(音频处理)") + QLatin1Char(' ') + tr("连接已断开"));
        m_form.title_name_le->setText(tr("连接已断开"));
    } else if (m_linkDown) {
        // Its "未连接" stays: replies by UDP do not bring the link back.
    } else if (m_held != Held::No) {
        // It stays in view for as long as the controls are held.
        m_form.title_name_le->setText(heldNotice());
    } else {
        m_form.title_name_le->clear();
    }
    PageReads::send(DspModels::target(m_requestedDevId, m_devModel), DevicePorts::kDsp, DspRequests::getCpuUsage(),
                    &m_goneLogged, "DevDspDialog");
}
