#include "devdspdialog.h"

#include "app/appglobals.h"
#include "core/appmode.h"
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
#include <QDoubleSpinBox>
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
#include <QThread>
#include <QtConcurrent>
#include <QTimer>

#include <memory>

Q_LOGGING_CATEGORY(lcDspWindow, "tl.dsp.window")

namespace {

constexpr quint16 kDspPort = 8999;
constexpr int kLongMessage = 20000;
// Longer answers are read on the pool (a 64 x 64 configuration with long chains is megabytes).
constexpr int kReadAsideLength = 256 * 1024;
constexpr int kBacklogLimit = 10000;

QString now()
{
    return QDateTime::currentDateTime().toString(QStringLiteral("hh:mm:ss.zzz"));
}

// The editors' meter polls pass through the UDP path unlogged.
bool isQuietPoll(const QString &msg)
{
    return msg.contains(QLatin1String("getAutomixActive")) ||
           msg.contains(QLatin1String("getAutomixVolumeDbPost")) ||
           msg.contains(QLatin1String("getBorderProcStatus"));
}

CDeviceDspData *findCurrentConfig(const Device_t *dev)
{
    for (CDeviceDspData *cfg : dev->dspConfigList) {
        if (cfg && cfg->getConfigName() == QLatin1String("curConfig"))
            return cfg;
    }
    return nullptr;
}

} // namespace

DevDspDialog::DevDspDialog(QWidget *parent, const QString &devId)
    : QDialog(parent)
    , m_devId(devId)
    , m_requestedDevId(devId)
{
    m_form.setupUi(this);
    // A page of the device window, not a window of its own.
    setWindowFlags(Qt::FramelessWindowHint);
    connect(m_form.pb_diagram, &QPushButton::clicked, this, &DevDspDialog::on_pb_diagram_clicked);
    connect(m_form.pb_channelvoice, &QPushButton::clicked, this, &DevDspDialog::on_pb_channelvoice_clicked);
    connect(m_form.pb_matrix, &QPushButton::clicked, this, &DevDspDialog::on_pb_matrix_clicked);
    connect(m_form.pb_program, &QPushButton::clicked, this, &DevDspDialog::on_pb_program_clicked);
    m_form.lab_cpuusage->hide();
    m_form.title_name_le->setStyleSheet(
        QStringLiteral("background-color:transparent;color: white;padding-left:%1px;").arg(newAdjScale * 15));
    m_form.pg_diagram->setCpuUsage(&m_cpuUsage);

    m_replyHandlers.insert(QStringLiteral("getVersion"), &DevDspDialog::onVersionReply);
    m_replyHandlers.insert(QStringLiteral("getCustomStr"), &DevDspDialog::onCustomStrReply);
    m_replyHandlers.insert(QStringLiteral("getCpuUsage"), &DevDspDialog::onCpuUsageReply);
}

DevDspDialog::~DevDspDialog()
{
    qCDebug(lcDspWindow) << "~DevDspDialog";
    delete m_volumeTimer;
    delete m_loadTimer;
    if (m_thread) {
        if (m_threadStarted) {
            // The worker deletes itself when its thread finishes; wait so it is gone with us.
            m_thread->quit();
            m_thread->wait();
        } else {
            delete m_worker;
        }
        delete m_thread;
    }
    m_worker = nullptr;
    m_form.pg_matrix->releaseData();
    if (m_ownsConfig)
        delete m_dspData;
    m_dspData = nullptr;
}

QString DevDspDialog::tt(const char *chinese, const char *english) const
{
    return g_isChinese ? QString::fromUtf8(chinese) : QString::fromUtf8(english);
}

void DevDspDialog::initOnlineUi(const QString &devId)
{
    const s_dev_detail record = getDevDetail(devId, "DevDspDialog::initOnlineUi", __LINE__);
    if (record.devId.isEmpty())
        return;
    m_devId = devId;
    m_model = record.model;
    m_devModel = record.devModel;
    m_address = DspModels::currentAddress(m_requestedDevId, m_devModel);

    m_thread = new QThread;
    m_worker = new DevDspTcpSocketThread;
    m_worker->setTarget(m_address, kDspPort);
    connect(m_worker, &DevDspTcpSocketThread::signal_connected, this, &DevDspDialog::tcpConnected);
    connect(m_worker, &DevDspTcpSocketThread::signal_disconnected, this, &DevDspDialog::tcpDisconnected);
    connect(m_worker, &DevDspTcpSocketThread::signal_recvMsg, this, &DevDspDialog::handle_recvTcpMsg);
    connect(m_worker, &DevDspTcpSocketThread::signal_stateChanged, this, &DevDspDialog::tcpStateChanged);
    connect(m_worker, &DevDspTcpSocketThread::signal_sendFailed, this, &DevDspDialog::tcpSendFailed);
    connect(m_worker, &DevDspTcpSocketThread::signal_unreadable, this, &DevDspDialog::tcpUnreadable);
    connect(this, &DevDspDialog::signal_dropLink, m_worker, &DevDspTcpSocketThread::slot_dropLink);
    connect(this, &DevDspDialog::signal_sendTcpMsg, m_worker, &DevDspTcpSocketThread::slot_sendMsg);
    connect(this, &DevDspDialog::signal_reconnect, m_worker, &DevDspTcpSocketThread::reconnection);
    connect(m_thread, &QThread::started, m_worker, &DevDspTcpSocketThread::slot_runThread);
    connect(m_thread, &QThread::finished, m_worker, &DevDspTcpSocketThread::slot_quitSocket);
    m_worker->moveToThread(m_thread);

    DspDiagramForm *diagram = m_form.pg_diagram;
    Channel *channel = m_form.pg_channelvoice;
    DspMatrixForm *matrix = m_form.pg_matrix;
    connect(this, &DevDspDialog::signal_customControl, diagram, &DspDiagramForm::slot_customControl);
    connect(diagram, &DspDiagramForm::refreshDataSignal, this, [this] {
        emit refreshDataSignal();
        m_form.pg_channelvoice->refreshGroupList();
    });
    connect(channel, &Channel::haveSignal, this, [this](int index, int inOrOut, bool have) {
        m_form.pg_diagram->handleSignal(index, inOrOut, have);
        m_form.pg_matrix->handleSignal(index, inOrOut, have);
    });

    m_form.stackedWidget->setCurrentIndex(0);
    m_dspData = new CDeviceDspData;
    m_ownsConfig = true;
    setDeviceInfo();

    m_volumeTimer = new QTimer;
    connect(m_volumeTimer, &QTimer::timeout, this, &DevDspDialog::getVolumeTimeOut);
    m_volumeTimer->start(250);
    m_loadTimer = new QTimer;
    m_loadTimer->setInterval(500);
    connect(m_loadTimer, &QTimer::timeout, this, &DevDspDialog::getCpuUsageTimeOut);
    m_reconnectTimer = new QTimer(this);
    m_reconnectTimer->setSingleShot(true);
    connect(m_reconnectTimer, &QTimer::timeout, this, [this] {
        // Where the device is now: the old address may be another device's by then. 0.0.0.0
        // would reach this host. A device still silent (a restart) is tried again later: it may
        // come back at the same address, which no move tells.
        const uint32_t now = targetAddress();
        if (now == 0) {
            m_reconnectTimer->start(m_reconnectMs);
            return;
        }
        m_address = now;
        emit signal_reconnect(m_address);
    });

    scaleWindow();
    diagram->initLock();
    channel->initLocks();
    matrix->initLock();
    m_form.pg_program->initLocks();
    diagram->setDevId(m_devId);
    matrix->initUI(m_devId);
    channel->setDevId(m_devId);
    bindPagesOnline();

    m_loading = new LoadingForm(this);
    m_loading->initLoading(5, tt("连接超时", "Connection timeout"), false);
    m_loading->setCountdown(10);
    m_loading->setText(tt("连接中...", "Connecting..."));
    m_loading->setGeometry(rect());
    connect(m_loading, &LoadingForm::signal_showDialog, this, &DevDspDialog::signal_showDialog);
    m_loading->raise();
    m_loading->show();
    selectPageButton(0);

    if (DspModels::usesLocalConfig(m_model)) {
        startLocalConfig(record);
        return;
    }
    if (m_address == 0) {
        // No second address known: 0.0.0.0 would reach this host, so the link is not started.
        qCWarning(lcDspWindow) << "DevDspDialog: no DSP address known for" << m_devId;
        m_loading->hideLoading();
        m_form.title_name_le->setText(tr("未连接"));
        return;
    }
    m_thread->start();
    m_threadStarted = true;
}

void DevDspDialog::bindPagesOnline()
{
    DspDiagramForm *diagram = m_form.pg_diagram;
    Channel *channel = m_form.pg_channelvoice;
    DspMatrixForm *matrix = m_form.pg_matrix;
    DspProgramForm *program = m_form.pg_program;
    connect(diagram, &DspDiagramForm::signal_refreshGroupList, channel, &Channel::refreshGroupList);
    connect(diagram, &DspDiagramForm::showMatrix_signal, this, [this] {
        m_form.stackedWidget->setCurrentIndex(2);
        selectPageButton(2);
    });
    connect(this, &DevDspDialog::signal_getConfigSucc, diagram, &DspDiagramForm::refreshUI);
    // The diagram and its editors act on channels: nothing of theirs but reads leaves while the
    // device runs another layout. The program page is how the user mends that, so it is not held.
    connect(diagram, QOverload<QString>::of(&DspDiagramForm::signal_sendMsg), this, [this](QString msg) {
        if (!refusedWhileHeld(msg))
            sendUdpRequest(msg);
    });
    connect(diagram, QOverload<QString, int>::of(&DspDiagramForm::signal_sendMsg), this,
            [this](QString msg, int port) {
                if (!refusedWhileHeld(msg))
                    sendUdpRequest(msg, port);
            });
    connect(diagram, &DspDiagramForm::signal_sendTcpMsg, this, [this](QString msg) {
        if (!refusedWhileHeld(msg))
            sendTcpRequest(msg);
    });
    connect(program, &DspProgramForm::signal_sendMsg, this,
            QOverload<QString>::of(&DevDspDialog::sendUdpRequest));
    connect(program, &DspProgramForm::signal_sendTcpMsg, this, &DevDspDialog::sendTcpRequest);
    connect(channel, &Channel::signal_changeIdStart, this, &DevDspDialog::storeIdStart);
    const auto pageIdStart = [this](int idStart, int inOrOut) {
        if (DevModelLists::contains(11, m_model))
            storeIdStart(idStart, inOrOut);
        else
            m_form.pg_channelvoice->setIdStart(idStart, inOrOut);
    };
    connect(diagram, &DspDiagramForm::signal_changeIdStart, this, pageIdStart);
    connect(matrix, &DspMatrixForm::signal_changeIdStart, this, pageIdStart);
}

void DevDspDialog::storeIdStart(int idStart, int inOrOut)
{
    (inOrOut != 0 ? m_idStartOut : m_idStartIn) = idStart;
}

void DevDspDialog::startLocalConfig(const s_dev_detail &record)
{
    DspDeviceInfo *info = m_dspData->deviceInfo();
    info->model = record.model;
    info->chNumIn = record.rxChNameList.size() + record.phyRxChNameList.size();
    info->chNumOut = record.txChNameList.size() + record.phyTxChNameList.size();
    m_dspData->setUsbChInNum(0);
    m_dspData->setUsbChOutNum(0);
    handle_recvTcpMsg(DspRequests::localConfigReply(record.sampleRate, info->chNumIn, info->chNumOut));
    m_form.pb_diagram->hide();
    m_form.pb_channelvoice->hide();
    m_form.pb_program->hide();
    m_form.pb_matrix->click();
}

void DevDspDialog::initOfflineUi(const QString &devId)
{
    scaleWindow();
    OfflineData *project = OfflineData::instance();
    Device_t *dev = nullptr;
    for (Device_t *d : *project->deviceList()) {
        if (d && d->devId == devId) {
            dev = d;
            break;
        }
    }
    if (!dev)
        return;
    DspDiagramForm *diagram = m_form.pg_diagram;
    Channel *channel = m_form.pg_channelvoice;
    DspMatrixForm *matrix = m_form.pg_matrix;
    DspProgramForm *program = m_form.pg_program;
    connect(this, &DevDspDialog::signal_customControl, diagram, &DspDiagramForm::slot_customControl);
    connect(diagram, &DspDiagramForm::signal_refreshGroupList, channel, &Channel::refreshGroupList);
    connect(diagram, &DspDiagramForm::showMatrix_signal, this, [this] {
        m_form.stackedWidget->setCurrentIndex(2);
        selectPageButton(2);
        m_form.pg_matrix->refreshData(m_dspData);
    });
    connect(diagram, &DspDiagramForm::signal_refreshOfflineData, this, [this](CDeviceDspData *data) {
        m_form.pg_matrix->refreshData(data);
        m_form.pg_channelvoice->refreshData(data);
        emit refreshDataSignal();
    });
    m_offlineDev = dev;
    diagram->setDevId(dev->devId);

    CDeviceDspData *cur = findCurrentConfig(dev);
    if (!cur) {
        qCDebug(lcDspWindow) << "DevDspDialog curDspData = nullptr";
        program->setOfflineDev(dev);
        program->setOfflineData(dev, nullptr);
        return;
    }
    m_dspData = cur;
    m_ownsConfig = false;
    matrix->setOfflineDev(dev);
    diagram->setOfflineData(dev);
    channel->setOfflineDev(dev);
    program->setOfflineDev(dev);
    program->setOfflineData(dev, m_dspData);
    connect(program, &DspProgramForm::signal_import, this, &DevDspDialog::slot_import_offline);
    g_curDevVersion.set(dev->version);
    m_devName = dev->devName;
    m_devId = dev->devId;
    diagram->refreshUI(m_dspData);
    matrix->refreshData(m_dspData);
    channel->refreshData(m_dspData);
    m_form.stackedWidget->setCurrentIndex(0);
    selectPageButton(0);
    diagram->refreshChannels();
}

void DevDspDialog::matrixPageHook()
{
    m_form.pg_matrix->onOpen();
}

void DevDspDialog::refreshLock()
{
    m_form.pg_diagram->refreshLock();
    m_form.pg_channelvoice->refreshLock();
    m_form.pg_matrix->refreshLock();
    m_form.pg_program->refreshLock();
}

void DevDspDialog::refreshData()
{
    if (g_workMode == 3) {
        // Offline the names are the project device's; the registry holds no record of it.
        if (!m_offlineDev)
            return;
        m_devName = m_offlineDev->devName;
    } else {
        const s_dev_detail record = getDevDetail(m_requestedDevId, "DevDspDialog::refreshData", __LINE__);
        if (record.devId.isEmpty())
            return;
        m_devName = record.name;
        m_devId = record.devId;
    }
    m_form.pg_diagram->refreshChannels();
    m_form.pg_matrix->refresh();
    m_form.pg_channelvoice->refresh();
}

void DevDspDialog::followAddress()
{
    if (g_workMode == 3 || !m_worker)
        return;
    const uint32_t address = targetAddress();
    if (address == m_address)
        return;
    qCInfo(lcDspWindow).noquote() << "DevDspDialog:" << m_devId << "DSP address" << ipToText(address);
    m_address = address;
    if (DspModels::usesLocalConfig(m_model))
        return;
    // An answer on the connection to the old address will not come.
    if (m_replies.readInFlight() && !m_readAside)
        finishConfigRead();
    if (m_reconnectTimer)
        m_reconnectTimer->stop();
    if (address == 0) {
        // Gone: no link until it is back (the reconnection finds no address).
        if (m_loading)
            m_loading->hideLoading();
        m_linkDown = true;
        m_form.title_name_le->setText(tr("未连接"));
        if (m_threadStarted)
            emit signal_dropLink();
        return;
    }
    if (!m_threadStarted) {
        m_worker->setTarget(address, kDspPort);
        m_thread->start();
        m_threadStarted = true;
        return;
    }
    emit signal_reconnect(address);
}

void DevDspDialog::refreshProgramList()
{
    m_form.pg_program->refreshList();
}

void DevDspDialog::setDeviceInfo()
{
    const s_dev_detail record = getDevDetail(m_requestedDevId, "DevDspDialog::setDeviceInfo", __LINE__);
    if (!m_dspData || record.devId.isEmpty())
        return;
    g_curDevVersion.set(record.version);
    m_dspData->setI2sChInNum(record.phyRxChNameList.size());
    m_dspData->setNetChInNum(record.rxChNameList.size());
    m_dspData->setI2sChOutNum(record.phyTxChNameList.size());
    m_dspData->setNetChOutNum(record.txChNameList.size());
    m_devName = record.name;
    m_devId = record.devId;
    applyHideOutGain(record);
}

void DevDspDialog::applyHideOutGain(const s_dev_detail &record)
{
    if (!record.customStrList.contains(QLatin1String("hideOutGain")))
        return;
    m_form.pb_diagram->setText(tr("主页"));
    m_form.pb_program->setText(tr("场景"));
}

void DevDspDialog::selectPageButton(int page)
{
    const int r = m_form.pb_diagram->height() / 2;
    const QString plain = QStringLiteral("QPushButton{background-color: rgba(33, 34, 39, 1);color:white;"
                                         "border:none;%1}"
                                         "QPushButton:hover{background-color: rgba(94, 57, 254, 1);}");
    const QString selected = QStringLiteral("QPushButton{background-color: rgba(94, 57, 254, 1);color:white;"
                                            "border:none;border-radius:%1px;}"
                                            "QPushButton:hover{background-color: rgba(94, 57, 254, 0.8);}")
                                 .arg(r);
    const QList<QPushButton *> buttons = {m_form.pb_diagram, m_form.pb_channelvoice, m_form.pb_matrix,
                                          m_form.pb_program};
    for (int i = 0; i < buttons.size(); ++i) {
        QString corners;
        if (i == 0)
            corners = QStringLiteral("border-top-left-radius:%1px;border-bottom-left-radius:%1px;").arg(r);
        else if (i == 3)
            corners = QStringLiteral("border-top-right-radius:%1px;border-bottom-right-radius:%1px;").arg(r);
        buttons.at(i)->setStyleSheet(i == page ? selected : plain.arg(corners));
    }
    if (page == 0)
        m_form.pg_diagram->syncIdStart();
    else if (page == 1)
        m_form.pg_channelvoice->syncIdStart();
    else if (page == 2)
        m_form.pg_matrix->syncIdStart();
}

void DevDspDialog::scaleWindow()
{
    const QSize button(int(newAdjScale * 145), int(newAdjScale * 42));
    for (QPushButton *b : {m_form.pb_diagram, m_form.pb_channelvoice, m_form.pb_matrix, m_form.pb_program}) {
        QFont f = b->font();
        f.setPointSizeF(12 * newAdjFontScale);
        b->setFont(f);
        b->setFixedHeight(button.height());
    }
    fitPageButtons();
    m_form.buttonBar->setFixedHeight(button.height());
    m_form.buttonBar->setStyleSheet(
        QStringLiteral("#buttonBar{background-color: rgba(33, 34, 39, 1);border-radius:%1px;}")
            .arg(button.height() / 2));
    setWindowFlags(Qt::FramelessWindowHint);
    for (QLabel *label : {m_form.title_name_le, m_form.lab_cpuusage}) {
        QFont f = label->font();
        f.setPointSizeF(f.pointSizeF() * newAdjFontScale);
        label->setFont(f);
    }
    for (QDoubleSpinBox *spin : findChildren<QDoubleSpinBox *>())
        spin->setLocale(QLocale(QLocale::English));
    resize(int(1920 * newAdjScale), int(970 * newAdjScale));
}

void DevDspDialog::fitPageButtons()
{
    // Longer translations get room around their text instead of touching the button's edges.
    const int least = int(newAdjScale * 145);
    for (QPushButton *b : {m_form.pb_diagram, m_form.pb_channelvoice, m_form.pb_matrix, m_form.pb_program})
        b->setFixedWidth(qMax(least, b->fontMetrics().horizontalAdvance(b->text()) + int(newAdjScale * 32)));
}

void DevDspDialog::tcpConnected(QString msg, bool isSucc)
{
    m_form.title_name_le->setText(msg);
    if (!isSucc)
        return;
    m_linkDown = false;
    sendUdpRequest(DspRequests::getVersion());
    sendUdpRequest(DspRequests::getCustomStr());
}

void DevDspDialog::tcpDisconnected()
{
    qCDebug(lcDspWindow) << "Tcp disconnected!";
}

void DevDspDialog::tcpStateChanged(int state)
{
    qCDebug(lcDspWindow) << "tcp state changed " << state;
    if (state != 0)
        return;
    // The answer cannot come on a connection that is gone.
    if (m_replies.readInFlight() && !m_readAside)
        finishConfigRead();
    if (m_loading)
        m_loading->hideLoading();
    m_linkDown = true;
    m_form.title_name_le->setText(tr("未连接"));
    if (m_reconnectTimer)
        m_reconnectTimer->start(m_reconnectMs);
}

void DevDspDialog::tcpSendFailed(QString ops)
{
    qCWarning(lcDspWindow) << "DevDspDialog: not connected, not sent:" << ops;
    emit signal_showDialog(tt("连接已断开，未发送", "Not connected, not sent"), false);
    if (ops == QLatin1String("getConfig")) {
        if (m_replies.readInFlight() && !m_readAside)
            finishConfigRead();
    } else {
        m_replies.unsent(ops);
    }
    m_form.pg_diagram->slot_sendFailed(ops);
    m_form.pg_program->slot_sendFailed(ops);
}

void DevDspDialog::tcpUnreadable(QString what)
{
    onUnreadable(what, false); // the link has already dropped the connection
}

void DevDspDialog::onUnreadable(const QString &what, bool dropLink)
{
    qCWarning(lcDspWindow) << "DevDspDialog: unreadable data from the DSP service:" << what;
    // The overlay would otherwise end in "Connection timeout", which is not what happened.
    if (m_loading)
        m_loading->hideLoading();
    if (!m_unreadableTold) {
        m_unreadableTold = true;
        emit signal_showDialog(tt("设备返回的数据无法读取", "The device answered with data that cannot be read"),
                               false);
    }
    // A new connection asks for the version and then the configuration again.
    if (dropLink && m_threadStarted)
        emit signal_dropLink();
}

void DevDspDialog::sendTcpRequest(QString msg)
{
    const QString ops = DspWindowReplies::opsOf(msg);
    // Every page's request for the configuration goes through the window's one read.
    if (ops == QLatin1String("getConfig")) {
        requestConfig();
        return;
    }
    sendTcpText(msg, ops);
}

void DevDspDialog::sendTcpText(const QString &msg, const QString &ops)
{
    const QString spliced = DspRequests::withDevId(m_devId, msg);
    if (spliced.isEmpty()) {
        qCWarning(lcDspWindow) << "DevDspDialog: not a JSON object, not sent:" << logSafeText(msg);
        return;
    }
    // Gone, or the link's connection is to where the device was: a request on it would reach
    // whatever answers there now. It goes once the link follows the device.
    const bool gone = DeviceAddress::current(m_requestedDevId) == 0;
    const uint32_t now = targetAddress();
    // (A link never started, for want of an address, is left as it was.)
    if (gone || (now != m_address && (m_address != 0 || m_threadStarted))) {
        // As if the link had refused it: the read or the page's wait ends, the user is told.
        m_replies.sent(ops);
        tcpSendFailed(ops);
        if (!gone)
            QMetaObject::invokeMethod(this, &DevDspDialog::followAddress, Qt::QueuedConnection);
        return;
    }
    m_replies.sent(ops);
    emit signal_sendTcpMsg(spliced);
}

void DevDspDialog::requestConfig()
{
    if (!m_replies.askConfig()) {
        qCDebug(lcDspWindow) << "DevDspDialog: a read of the configuration is in flight; one more follows it";
        return;
    }
    sendTcpText(DspRequests::getConfig(), QStringLiteral("getConfig"));
}

void DevDspDialog::finishConfigRead()
{
    const bool again = m_replies.endRead();
    ++m_readsEnded;
    takeBacklog();
    // A read asked for by what waited covers what was asked for meanwhile.
    if (again && !m_replies.readInFlight())
        requestConfig();
}

void DevDspDialog::sendUdpRequest(QString msg)
{
    if (!isQuietPoll(msg)) {
        qCDebug(lcDspWindow).noquote() << "DevDspDialog=>"
                                       << "Send(Udp) => " << now() << logSafeText(msg);
        // The replies that start a read count only as answers to the window's own requests.
        if (msg.contains(QLatin1String("\"getVersion\"")) || msg.contains(QLatin1String("\"getCustomStr\"")))
            m_replies.sent(DspWindowReplies::opsOf(msg));
    }
    sendUdpText(msg, kDspPort, !isQuietPoll(msg) && !DspWindowReplies::isPoll(DspWindowReplies::opsOf(msg)));
}

void DevDspDialog::sendUdpRequest(QString msg, int port)
{
    qCDebug(lcDspWindow).noquote() << "DevDspDialog=>"
                                   << "Send(Udp) => " << now() << "port = " << port << logSafeText(msg);
    sendUdpText(msg, port, true);
}

void DevDspDialog::sendUdpText(const QString &msg, int port, bool userAction)
{
    if (g_workMode == 3 || port <= 0 || port > 65535)
        return;
    const DeviceTarget target = DspModels::target(m_requestedDevId, m_devModel);
    if (!userAction) {
        PageReads::send(target, quint16(port), msg, &m_goneLogged, "DevDspDialog");
        return;
    }
    UserChange change({[this, &msg](const QString &) { showNotSent(DspWindowReplies::opsOf(msg)); },
                       [this] { showDeviceValues(); }, this});
    change.send(target, quint16(port), msg);
}

uint32_t DevDspDialog::targetAddress()
{
    const uint32_t ip = DspModels::currentAddress(m_requestedDevId, m_devModel);
    if (ip != 0) {
        m_goneLogged = false;
    } else if (!m_goneLogged) {
        m_goneLogged = true;
        qCWarning(lcDspWindow) << "DevDspDialog:" << m_requestedDevId
                               << "has no address now (gone); nothing is sent to it";
    }
    return ip;
}

void DevDspDialog::showNotSent(const QString &ops)
{
    qCWarning(lcDspWindow) << "DevDspDialog: device not reachable, not sent:" << ops;
    tell(tt("连接已断开，未发送", "Not connected, not sent"));
}

void DevDspDialog::tell(const QString &text, bool isSucc)
{
    // Once: on the diagram while it is the page shown, else on the device window that holds this
    // one (two toasts would lie over each other there).
    if (isVisible() && m_form.pg_diagram && m_form.stackedWidget->currentWidget() == m_form.pg_diagram)
        m_form.pg_diagram->slot_showTips(text, isSucc);
    else
        emit signal_showDialog(text, isSucc);
}

void DevDspDialog::showDeviceValues()
{
    if (m_form.pg_diagram)
        m_form.pg_diagram->showDeviceValues();
}

void DevDspDialog::slot_changeNotAnswered(QString devId, QString ops)
{
    if (devId != m_requestedDevId || g_workMode == 3)
        return;
    qCWarning(lcDspWindow) << "DevDspDialog:" << devId << "did not answer" << ops;
    // The page reads strip mutes and inverses: when what it read is what was asked, it was taken.
    const bool held = (ops == QLatin1String("setMute") || ops == QLatin1String("setInverse")) && m_form.pg_diagram &&
                      m_form.pg_diagram->switchesHeld(ops);
    showDeviceValues();
    tell(held ? tt("设置成功", "Set successfully") : notAnsweredMessage(), held);
    if (m_form.pg_diagram && ops.startsWith(QLatin1String("setBorderProc")))
        m_form.pg_diagram->blockChangesNotAnswered();
}

void DevDspDialog::slot_changeAnsweredLate(QString devId, QString ops, bool succ)
{
    if (devId != m_requestedDevId || g_workMode == 3 || !succ)
        return;
    // Told as not answered, then taken: the answer itself has set the controls.
    qCInfo(lcDspWindow) << "DevDspDialog:" << devId << "took" << ops << "after all";
    tell(tt("设置成功", "Set successfully"), true);
}

void DevDspDialog::slot_changeNotSent(QString devId)
{
    // Told over the window by the send path.
    if (devId == m_requestedDevId && g_workMode != 3)
        showDeviceValues();
}

void DevDspDialog::on_pb_diagram_clicked()
{
    m_form.stackedWidget->setCurrentIndex(0);
    selectPageButton(0);
    if (g_workMode == 3)
        m_form.pg_diagram->refreshChannels();
}

void DevDspDialog::on_pb_channelvoice_clicked()
{
    // Offline the page takes the project's configuration before it shows, so it draws once.
    if (g_workMode == 3)
        m_form.pg_channelvoice->refreshData(m_dspData);
    m_form.stackedWidget->setCurrentIndex(1);
    selectPageButton(1);
}

void DevDspDialog::on_pb_matrix_clicked()
{
    // Offline the page takes the project's configuration before it shows, so it draws once.
    if (g_workMode == 3)
        m_form.pg_matrix->refreshData(m_dspData);
    m_form.stackedWidget->setCurrentIndex(2);
    selectPageButton(2);
}

void DevDspDialog::on_pb_program_clicked()
{
    m_form.stackedWidget->setCurrentIndex(3);
    selectPageButton(3);
}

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
        PageReads::send(target, kDspPort, text, &m_goneLogged, "DevDspDialog");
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
    PageReads::send(DspModels::target(m_requestedDevId, m_devModel), kDspPort, DspRequests::getCpuUsage(),
                    &m_goneLogged, "DevDspDialog");
}

void DevDspDialog::slot_customControl(QString text)
{
    if (text != QLatin1String("dsp_control"))
        return;
    m_form.pb_diagram->click();
    emit signal_customControl(text);
}

void DevDspDialog::slot_import_offline(CDeviceDspData *dspData)
{
    if (!dspData)
        return;
    m_form.pg_diagram->refreshUI(dspData);
    m_form.pg_matrix->refreshData(dspData);
    m_form.pg_channelvoice->refreshData(dspData);
}

bool DevDspDialog::event(QEvent *e)
{
    if (e->type() == QEvent::Resize && m_loading)
        m_loading->setGeometry(rect());
    if (e->type() == QEvent::LanguageChange) {
        m_form.retranslateUi(this);
        const s_dev_detail record = getDevDetail(m_requestedDevId, "DevDspDialog::event", __LINE__);
        if (!record.devId.isEmpty())
            applyHideOutGain(record);
        fitPageButtons();
    }
    return QDialog::event(e);
}

void DevDspDialog::keyPressEvent(QKeyEvent *e)
{
    // Escape would close the page out of the device window.
    if (e->key() == Qt::Key_Escape) {
        e->ignore();
        return;
    }
    QDialog::keyPressEvent(e);
}

void DevDspDialog::endWaits()
{
    m_replies.endWaits();
    m_form.pg_program->endWaits();
}
