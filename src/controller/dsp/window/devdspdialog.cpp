/*
 * Runs the DSP page of a device window, either against a live device or on a project's stored
 * configuration. Online, a worker in its own thread holds the TCP link, while version, custom text
 * and polls go by UDP; a successful connection asks for the version and the custom text. Page
 * requests pass through the send functions here, which check the current address and record what
 * waits for an answer. Configuration reads share one slot, and each way a read can fail has to end
 * in finishConfigRead, or later reads would stay queued. Offline, the pages work directly on the
 * project's data and UDP sending is switched off.
 */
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
#include <QJsonArray>
#include <QJsonDocument>
#include <QKeyEvent>
#include <QLabel>
#include <QLoggingCategory>
#include <QPushButton>
#include <QStackedWidget>
#include <QThread>
#include <QTimer>

#include <memory>

Q_LOGGING_CATEGORY(lcDspWindow, "tl.dsp.window")

namespace {

// Used for the TCP link and as the default UDP port; the diagram can name another port for UDP
// through the overload with a port.
constexpr quint16 kDspPort = 8999;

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

// Returns a pointer into the device's own list, so the caller must not delete it. Null when no
// entry has that name; null entries in the list are skipped.
CDeviceDspData *findCurrentConfig(const Device_t *dev)
{
    for (CDeviceDspData *cfg : dev->dspConfigList) {
        if (cfg && cfg->getConfigName() == QLatin1String("curConfig"))
            return cfg;
    }
    return nullptr;
}

} // namespace

// Both ids start out equal. m_requestedDevId stays the key for registry lookups, while m_devId is
// later replaced by the id found in the record and is the one written into TCP requests.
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

    // Handlers are looked up by the reply's "ops"; a new kind of reply is added by registering its
    // method here.
    m_replyHandlers.insert(QStringLiteral("getVersion"), &DevDspDialog::onVersionReply);
    m_replyHandlers.insert(QStringLiteral("getCustomStr"), &DevDspDialog::onCustomStrReply);
    m_replyHandlers.insert(QStringLiteral("getCpuUsage"), &DevDspDialog::onCpuUsageReply);
}

// The order matters: timers go first so that no poll fires during the teardown, then the thread is
// stopped, then the matrix page lets go of the configuration, and only then is the configuration
// deleted.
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
            // A thread that never ran emits no finished signal, so the worker's own cleanup would
            // not happen; it is deleted here instead.
            delete m_worker;
        }
        delete m_thread;
    }
    m_worker = nullptr;
    // The page must drop its references before the data below is freed.
    m_form.pg_matrix->releaseData();
    // Offline the configuration belongs to the project device and outlives this window; deleting
    // it here would leave the project with a dangling pointer.
    if (m_ownsConfig)
        delete m_dspData;
    m_dspData = nullptr;
}

QString DevDspDialog::tt(const char *chinese, const char *english) const
{
    return g_isChinese ? QString::fromUtf8(chinese) : QString::fromUtf8(english);
}

// Prepares everything for a live device and starts the link last. Worker and pages are wired
// before the thread runs, so no signal of the first connection is missed. A device without a
// record leaves the window unprepared, as the return comes before anything is created.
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
    // A direct call is possible because the worker still lives in this thread; once the thread
    // runs, a change of address goes through signal_reconnect.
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
    // From here on signals between window and worker are queued across threads, so a reply is
    // handled in the window's thread and the handlers may touch widgets.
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
    // An empty configuration is created up front because setDeviceInfo writes the channel counts
    // into it before any reply has come.
    m_dspData = new CDeviceDspData;
    m_ownsConfig = true;
    setDeviceInfo();

    m_volumeTimer = new QTimer;
    connect(m_volumeTimer, &QTimer::timeout, this, &DevDspDialog::getVolumeTimeOut);
    m_volumeTimer->start(250);
    m_loadTimer = new QTimer;
    // Only the interval is set; unlike the level timer above, this one does not run yet.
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
            // The timer is single shot, so it has to be armed again here or the attempts would
            // stop after the first one without an address.
            m_reconnectTimer->start(m_reconnectMs);
            return;
        }
        // Stored before the signal, since sendTcpText compares the current address with m_address
        // to decide whether the link still leads to the device.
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
    // Comes after the ids and locks are set and before the first reply can arrive, so requests the
    // pages emit from then on have a receiver.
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

    // These models return before the thread is started; the timers and page connections above stay
    // in place for them.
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
    // m_threadStarted tells the destructor and followAddress which of their two paths to take, so
    // it must be set wherever the thread is started.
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
    // For models in list 11 the first visible channel is stored at once. For the others it is
    // handed to the channel page, whose own signal_changeIdStart is connected to storeIdStart
    // above.
    const auto pageIdStart = [this](int idStart, int inOrOut) {
        if (DevModelLists::contains(11, m_model))
            storeIdStart(idStart, inOrOut);
        else
            m_form.pg_channelvoice->setIdStart(idStart, inOrOut);
    };
    connect(diagram, &DspDiagramForm::signal_changeIdStart, this, pageIdStart);
    connect(matrix, &DspMatrixForm::signal_changeIdStart, this, pageIdStart);
}

// Any inOrOut other than 0 means outputs. The two positions are kept apart so that scrolling one
// side leaves the other as it was.
void DevDspDialog::storeIdStart(int idStart, int inOrOut)
{
    (inOrOut != 0 ? m_idStartOut : m_idStartIn) = idStart;
}

// Feeds a locally built reply into the handler for received messages, so the pages are filled the
// same way as by a device. The counts are set first because the reply is built from them: 16
// network and 4 physical inputs give 20 columns per output. The matrix page is opened last, when
// it has its data.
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

// Shows the project's device without any link. The pages get pointers to the project's own data,
// so edits act on the project and not on a copy. An unknown id only leaves the window scaled.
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
    // One page's change has to reach the other two here, as offline there is no device reply that
    // would refresh them.
    connect(diagram, &DspDiagramForm::signal_refreshOfflineData, this, [this](CDeviceDspData *data) {
        m_form.pg_matrix->refreshData(data);
        m_form.pg_channelvoice->refreshData(data);
        emit refreshDataSignal();
    });
    m_offlineDev = dev;
    diagram->setDevId(dev->devId);

    CDeviceDspData *cur = findCurrentConfig(dev);
    // Without a current configuration only the program page is given the device; the others stay
    // unfilled, and m_dspData is not set in this method.
    if (!cur) {
        qCDebug(lcDspWindow) << "DevDspDialog curDspData = nullptr";
        program->setOfflineDev(dev);
        program->setOfflineData(dev, nullptr);
        return;
    }
    m_dspData = cur;
    // Borrowed from the project, so the destructor must leave it alone.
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

// Takes the names again from their source and then redraws. When the source is gone, the method
// returns early and the pages keep what they show.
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

// Moves the link after the device. The cases are: same address, nothing; gone, drop the link; link
// not started yet, start it; otherwise reconnect. Calling it again without a move has no effect,
// because m_address is updated first.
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
    // Otherwise a pending attempt would fire after the reconnection below and open the connection
    // a second time.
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
        // Happens when the address was unknown at the start. The thread is not running, so the
        // worker can be set directly without racing against it.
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

// Copies the channel counts and names from the registry. The counts are kept apart as physical and
// network channels. If the record is gone, the earlier values stay.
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
    // Without this mark the buttons keep the texts of the form; nothing here sets them back.
    if (!record.customStrList.contains(QLatin1String("hideOutGain")))
        return;
    m_form.pb_diagram->setText(tr("主页"));
    m_form.pb_program->setText(tr("场景"));
}

// Paints the buttons and tells the page that comes to the front to report its first visible
// channel, so that the meters poll what is on screen. The program page has no such position. The
// page itself is switched by the caller, before this call.
void DevDspDialog::selectPageButton(int page)
{
    // Half the height makes round ends: a button 42 high gets a radius of 21.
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
    // The index must match the page order of the stacked widget. Only the outer two buttons get
    // rounded corners when not selected; for the middle two an empty text fills the placeholder.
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

// Must run once per window: button fonts are set from a fixed 12 points, but label fonts are
// multiplied in place. At a factor of 1.5 a 10 point label becomes 15, and a second run would make
// it 22.5.
void DevDspDialog::scaleWindow()
{
    const QSize button(int(newAdjScale * 145), int(newAdjScale * 42));
    for (QPushButton *b : {m_form.pb_diagram, m_form.pb_channelvoice, m_form.pb_matrix, m_form.pb_program}) {
        QFont f = b->font();
        f.setPointSizeF(12 * newAdjFontScale);
        b->setFont(f);
        b->setFixedHeight(button.height());
    }
    // After the fonts, because the widths are measured with them.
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
    // Makes the spin boxes use a decimal point whatever the system language. It reaches the boxes
    // that exist at this moment, not ones created later.
    for (QDoubleSpinBox *spin : findChildren<QDoubleSpinBox *>())
        spin->setLocale(QLocale(QLocale::English));
    resize(int(1920 * newAdjScale), int(970 * newAdjScale));
}

void DevDspDialog::fitPageButtons()
{
    // Longer translations get room around their text instead of touching the button's edges.
    const int least = int(newAdjScale * 145);
    // At scale 1 a text 130 wide gets 130 + 32 = 162, while one 100 wide would need 132 and is
    // given the least width of 145.
    for (QPushButton *b : {m_form.pb_diagram, m_form.pb_channelvoice, m_form.pb_matrix, m_form.pb_program})
        b->setFixedWidth(qMax(least, b->fontMetrics().horizontalAdvance(b->text()) + int(newAdjScale * 32)));
}

// The text is shown for failures too. On success the version is asked for first thing, as its
// reply is what leads to the configuration; both requests are recorded as waiting, or their
// replies would be ignored.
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
    // State 0 is the unconnected state; the others are only logged. This is the place that arms
    // the next attempt, not tcpDisconnected.
    if (state != 0)
        return;
    // The answer cannot come on a connection that is gone.
    if (m_replies.readInFlight() && !m_readAside)
        finishConfigRead();
    if (m_loading)
        m_loading->hideLoading();
    m_linkDown = true;
    m_form.title_name_le->setText(tr("未连接"));
    // Starting a running timer restarts it, so several reports of a lost link still lead to one
    // attempt.
    if (m_reconnectTimer)
        m_reconnectTimer->start(m_reconnectMs);
}

// Reached from the worker and directly from sendTcpText. A configuration read is ended and may be
// followed by another; any other request takes back its wait, so that a stranger's reply is not
// accepted for it. The pages are told last, to end waits of their own.
void DevDspDialog::tcpSendFailed(QString ops)
{
    qCWarning(lcDspWindow) << "DevDspDialog: not connected, not sent:" << ops;
    emit signal_showDialog(refusedMessage(m_requestedDevId), false);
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

// Told to the user once while m_unreadableTold is set, because a device that keeps sending such
// data would otherwise raise a message with each reconnection. The log line is written each time.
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
        // The page's own text is dropped and requestConfig builds a new one, so the requests of
        // different pages do not differ.
        requestConfig();
        return;
    }
    // The ops is passed along so that a long configuration is not searched for it again.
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
    // Example: the link leads to A and the device is now at B, so the request is refused and the
    // link follows. If the device has no address at all, it is refused without following.
    const uint32_t now = targetAddress();
    // (A link never started, for want of an address, is left as it was.)
    if (gone || (now != m_address && (m_address != 0 || m_threadStarted))) {
        // As if the link had refused it: the read or the page's wait ends, the user is told.
        m_replies.sent(ops);
        // The wait is recorded just before, because tcpSendFailed takes the same request back
        // through unsent.
        tcpSendFailed(ops);
        // Queued, so the link is moved after this call has returned to the event loop;
        // followAddress may itself end a read, which should not happen in the middle of sending
        // one.
        if (!gone)
            QMetaObject::invokeMethod(this, &DevDspDialog::followAddress, Qt::QueuedConnection);
        return;
    }
    // Recorded before the text leaves, so the wait is in place whenever the reply comes. For
    // "getConfig" this does nothing, as reads are tracked by askConfig instead.
    m_replies.sent(ops);
    emit signal_sendTcpMsg(spliced);
}

// May be called at any time. If the send is refused, tcpSendFailed ends the read again, so the
// slot does not stay taken.
void DevDspDialog::requestConfig()
{
    if (!m_replies.askConfig()) {
        qCDebug(lcDspWindow) << "DevDspDialog: a read of the configuration is in flight; one more follows it";
        return;
    }
    sendTcpText(DspRequests::getConfig(), QStringLiteral("getConfig"));
}

// The one way to free the read slot. The slot is freed before takeBacklog, since what waited there
// may ask for a read of its own. If it did, the follow-up is already under way and a second one
// would move the whole configuration twice.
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
    // Polls are marked as not being user actions, so an unreachable device does not raise a
    // message several times a second. Anything else counts as one, including "getVersion".
    sendUdpText(msg, kDspPort, !isQuietPoll(msg) && !DspWindowReplies::isPoll(DspWindowReplies::opsOf(msg)));
}

// Unlike the overload without a port, this one records no wait and treats each message as a user
// action.
void DevDspDialog::sendUdpRequest(QString msg, int port)
{
    qCDebug(lcDspWindow).noquote() << "DevDspDialog=>"
                                   << "Send(Udp) => " << now() << "port = " << port << logSafeText(msg);
    sendUdpText(msg, port, true);
}

void DevDspDialog::sendUdpText(const QString &msg, int port, bool userAction)
{
    // The range is checked before the cast to quint16, which would wrap: 65537 would turn into
    // port 1. Offline the request is dropped silently.
    if (g_workMode == 3 || port <= 0 || port > 65535)
        return;
    const DeviceTarget target = DspModels::target(m_requestedDevId, m_devModel);
    if (!userAction) {
        // Shares m_goneLogged with targetAddress, so the polls and the link do not each log the
        // same absence.
        PageReads::send(target, quint16(port), msg, &m_goneLogged, "DevDspDialog");
        return;
    }
    UserChange change({[this, &msg](const QString &) { showNotSent(DspWindowReplies::opsOf(msg)); },
                       [this] { showDeviceValues(); }, this});
    change.send(target, quint16(port), msg);
}

// Looks the address up anew on each call. Its absence is logged once; the flag is cleared when an
// address is found, so the next absence is logged again.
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
    tell(refusedMessage(m_requestedDevId));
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

// The signal is not tied to one window, so answers for other devices are filtered out by id first.
// A mute or inverse that the page already reads as asked is reported as a success, despite the
// lost answer.
void DevDspDialog::slot_changeNotAnswered(QString devId, QString ops)
{
    if (devId != m_requestedDevId || g_workMode == 3)
        return;
    qCWarning(lcDspWindow) << "DevDspDialog:" << devId << "did not answer" << ops;
    // The page reads strip mutes and inverses: when what it read is what was asked, it was taken.
    const bool held = (ops == QLatin1String("setMute") || ops == QLatin1String("setInverse")) && m_form.pg_diagram &&
                      m_form.pg_diagram->switchesHeld(ops);
    // held was settled above, so the comparison used the page's state from before this call.
    showDeviceValues();
    // held serves twice: it picks the text and marks the message as a success or a failure.
    tell(held ? tt("设置成功", "Set successfully") : notAnsweredMessage(), held);
    if (m_form.pg_diagram && ops.startsWith(QLatin1String("setBorderProc")))
        m_form.pg_diagram->blockChangesNotAnswered();
}

// Corrects the earlier message. A late refusal is ignored, because the user has already been told
// that the change did not take.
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
    if (g_workMode == 3) {
        // Changes made on the other pages are carried over before the redraw, so that the diagram
        // shows them at once. Online this is not done here.
        m_form.pg_diagram->carryOtherPages();
        m_form.pg_diagram->refreshChannels();
    }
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

void DevDspDialog::slot_customControl(QString text)
{
    if (text != QLatin1String("dsp_control"))
        return;
    // click() runs the button's handler before it returns, so the diagram is the visible page when
    // the signal below reaches it.
    m_form.pb_diagram->click();
    emit signal_customControl(text);
}

// Redraws three pages from the imported configuration. The program page raised the import itself
// and is not called back; a null pointer changes nothing.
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
    // The overlay is placed by hand and not by a layout, so it has to be resized along with the
    // window to keep covering it.
    if (e->type() == QEvent::Resize && m_loading)
        m_loading->setGeometry(rect());
    if (e->type() == QEvent::LanguageChange) {
        // The order matters: retranslateUi puts back the form's button texts, applyHideOutGain
        // then replaces two of them where the device asks for it, and the widths are fitted to the
        // final texts.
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

// The program page keeps waits of its own, so both sides are cleared together. A configuration
// read in flight is not ended by this; that happens when its link changes or fails.
void DevDspDialog::endWaits()
{
    m_replies.endWaits();
    m_form.pg_program->endWaits();
}
