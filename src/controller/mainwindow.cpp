#include "mainwindow.h"

#include "core/adapterlist.h"
#include "core/appmode.h"
#include "core/coreevents.h"
#include "core/deviceeventhandler.h"
#include "core/deviceregistry.h"
#include "core/mythread.h"
#include "core/requestdispatcher.h"
#include "ipaddr.h"
#include "pvo_lib/DevManager.h"
#include "pvo_lib/libhooks.h"

#include <QDebug>
#include <QLabel>
#include <QTimer>

MainWindow *g_mainWindow = nullptr;

namespace {

constexpr char kVersion[] = "3.2.0.9";
constexpr char kBuildTag[] = "0918143025";

QString dotted(uint32_t ip)
{
    return QStringLiteral("%1.%2.%3.%4")
        .arg(ip >> 24)
        .arg((ip >> 16) & 0xff)
        .arg((ip >> 8) & 0xff)
        .arg(ip & 0xff);
}

} // namespace

MainWindow::MainWindow(QWidget *parent)
    : QMainWindow(parent)
{
    g_mainWindow = this;
    qRegisterMetaType<uint32_t>("uint32_t");
    qRegisterMetaType<DevDetail_t>("DevDetail_t");

    auto *placeholder = new QLabel(tr("No device pages yet"), this);
    placeholder->setAlignment(Qt::AlignCenter);
    setCentralWidget(placeholder);
    resize(1280, 720);

    connectCoreEvents();
    MyThread::installLibraryHooks();

    // The first adapter choice, once the window is up.
    QTimer::singleShot(300, this, &MainWindow::autoChooseAdapter);
    netCheckTimer = new QTimer(this);
    connect(netCheckTimer, &QTimer::timeout, this, &MainWindow::checkNetChange);
    netCheckTimer->start(5000);
}

MainWindow::~MainWindow()
{
    if (g_myThread->isRunning()) {
        g_myThread->stop = true;
        g_myThread->quit();
        g_myThread->wait();
    }
    delete netCheckTimer;
    netCheckTimer = nullptr;
    if (g_mainWindow == this)
        g_mainWindow = nullptr;
}

void MainWindow::connectCoreEvents()
{
    CoreEvents *events = coreEvents();
    // Re-emitted as this window's own signals on the emitting thread...
    const auto direct = Qt::DirectConnection;
    connect(events, &CoreEvents::signal_send_addDev, this, &MainWindow::signal_send_addDev, direct);
    connect(events, &CoreEvents::signal_send_updateDev, this, &MainWindow::signal_send_updateDev, direct);
    connect(events, &CoreEvents::signal_send_delDev, this, &MainWindow::signal_send_delDev, direct);
    connect(events, &CoreEvents::signal_send_addMcast, this, &MainWindow::signal_send_addMcast, direct);
    connect(events, &CoreEvents::signal_send_delMcast, this, &MainWindow::signal_send_delMcast, direct);
    connect(events, &CoreEvents::signal_update_chName, this, &MainWindow::signal_update_chName, direct);
    connect(events, &CoreEvents::signal_refresh_route, this, &MainWindow::signal_refresh_route, direct);
    connect(events, &CoreEvents::signal_recv_message, this, &MainWindow::signal_recv_message, direct);
    connect(events, &CoreEvents::signal_showTips, this, &MainWindow::signal_showTips, direct);
    connect(events, &CoreEvents::sendBackDataSignal, this, &MainWindow::sendBackDataSignal, direct);
    connect(events, &CoreEvents::signal_refreshUi, this, &MainWindow::signal_refreshUi, direct);
    connect(events, &CoreEvents::signal_refreshDevInfoUi, this, &MainWindow::signal_refreshDevInfoUi, direct);
    connect(events, &CoreEvents::signal_refreshDevAndChName, this, &MainWindow::signal_refreshDevAndChName,
            direct);
    connect(events, &CoreEvents::signal_blinkingDev, this, &MainWindow::signal_blinkingDev, direct);
    connect(events, &CoreEvents::signal_unBlinkingDev, this, &MainWindow::signal_unBlinkingDev, direct);

    // ...and handled here in the GUI thread.
    const auto queued = Qt::QueuedConnection;
    connect(this, &MainWindow::signal_send_addDev, this, &MainWindow::slot_recv_addDev, queued);
    connect(this, &MainWindow::signal_send_updateDev, this, &MainWindow::slot_recv_updateDev, queued);
    connect(this, &MainWindow::signal_send_delDev, this, &MainWindow::slot_recv_delDev, queued);
    connect(this, &MainWindow::signal_send_addMcast, this, &MainWindow::slot_recv_addMcast, queued);
    connect(this, &MainWindow::signal_send_delMcast, this, &MainWindow::slot_recv_delMcast, queued);
    connect(this, &MainWindow::signal_recv_message, this, &MainWindow::slot_recv_message, queued);
    connect(this, &MainWindow::signal_refreshUi, this, &MainWindow::slot_refreshUi, queued);
    connect(this, &MainWindow::signal_refreshDevInfoUi, this, &MainWindow::slot_refreshDevInfoUi, queued);
    connect(this, &MainWindow::signal_refreshDevAndChName, this, &MainWindow::slot_refreshDevAndChName,
            queued);
    connect(this, &MainWindow::signal_blinkingDev, this, &MainWindow::slot_blinkingDev, queued);
    connect(this, &MainWindow::signal_unBlinkingDev, this, &MainWindow::slot_unBlinkingDev, queued);
    connect(this, &MainWindow::signal_update_chName, this, &MainWindow::slot_update_chName, queued);
    connect(this, &MainWindow::signal_refresh_route, this, &MainWindow::slot_refresh_route, queued);
    connect(this, &MainWindow::signal_showTips, this, &MainWindow::slot_showTips, queued);
}

void MainWindow::autoChooseAdapter()
{
    AdapterList::refresh();
    if (AdapterList::autoSelect())
        on_selectIp_confirm();
    // With two or more addresses the user chooses in the adapter chooser.
}

void MainWindow::checkNetChange()
{
    if (!AdapterList::refresh())
        return;
    int count = 0;
    {
        QReadLocker locker(&g_deviceRegistry->lock);
        count = g_deviceRegistry->localAdapterList.size();
    }
    if (count == 1 && AdapterList::autoSelect())
        on_selectIp_confirm();
}

void MainWindow::expireAllDevices()
{
    ::expireAllDevices();
}

void MainWindow::on_selectIp_confirm()
{
    QString text;
    {
        QReadLocker locker(&g_deviceRegistry->lock);
        text = g_deviceRegistry->curIp;
    }
    if (text.isEmpty())
        return;
    expireAllDevices();
    const uint32_t ip = ipStringToU32(text.toLatin1().constData());
    if (ip == 0)
        return;
    g_selectedIp = ip;
    if (g_myThread->isRunning()) {
        g_myThread->stop = true;
        g_myThread->quit();
        g_myThread->wait();
    }
    if (!g_myThread->isRunning()) {
        // With the receive thread stopped nothing else touches the library: the expired devices
        // leave now, before the new thread could read an announcement that keeps one alive.
        userCallLib_tick(0);
        g_myThread->stop = false;
        g_myThread->start();
    }
}

void MainWindow::recvChangeData(QString str)
{
    RequestDispatcher::dispatch(str);
}

void MainWindow::slot_recv_addDev(QString devId)
{
    if (!DeviceEventHandler::addDevice(devId))
        return;
    rebuildRouteGrid();
    g_refreshUiPending = true;
    refreshUnitAddresses();
}

void MainWindow::slot_recv_updateDev(QString devId)
{
    if (!DeviceEventHandler::updateDevice(devId))
        return;
    rebuildRouteGrid();
    g_refreshUiPending = true;
}

void MainWindow::slot_recv_delDev(QString devId)
{
    if (DeviceEventHandler::removeDevice(devId)) {
        rebuildRouteGrid();
        g_refreshUiPending = true;
    }
    refreshUnitAddresses();
}

void MainWindow::slot_recv_addMcast(QString ipAddr)
{
    if (!DeviceEventHandler::addStream(ipAddr))
        return;
    rebuildRouteGrid();
    g_refreshUiPending = true;
}

void MainWindow::slot_recv_delMcast(uint32_t dstIp)
{
    if (!DeviceEventHandler::removeStream(dstIp))
        return;
    rebuildRouteGrid();
    g_refreshUiPending = true;
}

void MainWindow::slot_recv_message(QString msg)
{
    emit sendBackDataSignal(msg);
}

void MainWindow::slot_refreshUi()
{
    if (g_workMode == 3)
        return;
    rebuildRouteGrid();
    refreshNetworkAndClockPages();
}

void MainWindow::slot_refreshDevInfoUi()
{
    const uint32_t bound = g_boundIp;
    if (bound != m_shownBoundIp) {
        m_versionText = QLatin1String(kVersion) + QLatin1String("  ") + QLatin1String(kBuildTag) +
                        QLatin1String("\n\nIP: ") + dotted(bound);
        m_shownBoundIp = bound;
    }
    if (g_workMode != 3)
        refreshClockPageIfShown();
}

void MainWindow::slot_refresh_route()
{
    drawRouteCells();
    emit sendBackDataSignal(QStringLiteral("refreshRoute"));
}

void MainWindow::slot_refreshDevAndChName(QString msg)
{
    Q_UNUSED(msg)
    refreshRouteAll();
}

void MainWindow::slot_update_chName(int rxTx)
{
    Q_UNUSED(rxTx)
    g_refreshUiPending = true;
}

void MainWindow::slot_blinkingDev(QString devId)
{
    {
        QMutexLocker locker(&g_blinkMapMutex);
        g_blinkMap.insert(devId, 400);
    }
    blinkRouteDevice(devId);
}

void MainWindow::slot_unBlinkingDev(QString devId)
{
    unblinkRouteDevice(devId);
}

void MainWindow::slot_sendUdp(QString msg, QString devId)
{
    const s_dev_detail d = getDevDetail(devId, "MainWindow::slot_sendUdp", __LINE__);
    if (d.devId.isEmpty())
        return;
    const QByteArray bytes = msg.toUtf8();
    sendUdp(bytes.constData(), bytes.size(), d.ip, static_cast<uint16_t>(d.port));
}

void MainWindow::slot_showTips(QString tips)
{
    // The information box comes with the common dialogs.
    qInfo().noquote() << "MainWindow::slot_showTips" << tips;
}

void MainWindow::refreshUnitAddresses()
{
    DeviceEventHandler::refreshUnitAddresses();
}
