/*
 * Drives a firmware upgrade from one window: an adapter is chosen, UDP broadcasts fill the shared
 * device table, and a run starts a file server and then a worker thread. Table changes come back
 * through slot_refreshDevUi, which redraws the rows and ends the run once no device is at work.
 * g_linkDevTableMutex guards the table, and the rows are updated from a copy of it or under the
 * lock. Several steps wait with the event loop running, so g_refreshBusy keeps a second refresh or
 * a new run out, and m_runId and m_closing tell a resumed start whether to go on.
 */
#include "mainwindow.h"

#include "core/firmwarefile.h"
#include "core/runpath.h"
#include "core/stoppedrun.h"
#include "deviceitemdata.h"
#include "deviceitemform.h"
#include "ipaddr.h"
#include "latestatuslistener.h"
#include "mythread.h"
#include "netadapterrecord.h"
#include "serverprocess.h"
#include "ui_mainwindow.h"
#include "uiscale.h"
#include "upgraderglobals.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QHostAddress>
#include <QJsonDocument>
#include <QJsonObject>
#include <QListView>
#include <QMessageBox>
#include <QNetworkInterface>
#include <QPointer>
#include <QScreen>
#include <QSettings>
#include <QShowEvent>
#include <QStyledItemDelegate>
#include <QUdpSocket>
#include <QWindow>

#include <cstdio>
#include <cstring>

namespace {

const char kConfigFile[] = "./Config.ini";
const char kLastDirKey[] = "lastDirPath";
// Bounds two waits: for the server to become ready in startUpgrade and for its process to end in
// stopUpgradeService.
const int kServerStartMs = 30000;
const int kServerSettleMs = 3000;
const int kDiscoveryWaitMs = 500;
const int kNetworkPollMs = 2000;

const char kNameProbe[] = R"({"ops":"whoIsTambrel","devId":""})";

// Items drawn through the style sheet, of a fixed height.
class FixedHeightDelegate : public QStyledItemDelegate
{
public:
    FixedHeightDelegate(int height, QObject *parent)
        : QStyledItemDelegate(parent)
        , m_height(height)
    {
    }

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        size.setHeight(m_height);
        return size;
    }

private:
    int m_height;
};

const char kLabelStyle[] = "color:#999999;";
const char kButtonStyle[] = "QPushButton{background-color:rgba(181, 181, 181,0.3);color:#F2F2F2;border:none;"
                            "border-radius:%1px;}"
                            "QPushButton:hover{background-color:rgba(181, 181, 181,0.5);}"
                            "QPushButton:disabled{color:#6E6E6E;}";
const char kComboStyle[] =
    "QComboBox{color:white;font-family:\"黑体\";font-size:15px;background-color:rgba(181, 181, 181,0.3);"
    "border:none;border-radius:4px;}"
    "QComboBox:disabled{color:#6E6E6E;}"
    "QComboBox::drop-down{border:none;width:24px;}"
    "QComboBox::down-arrow{image:url(:/pic/010.png);}";
// The list's own: the window's rule for every widget would otherwise win over the combo box's.
const char kComboListStyle[] =
    "QAbstractItemView{background-color:rgb(82, 83, 88);color:white;border:none;outline:none;}"
    "QAbstractItemView::item{height:30px;background-color:rgb(82, 83, 88);color:white;}"
    "QAbstractItemView::item:hover{background-color:#4696ff;}"
    "QAbstractItemView::item:selected{background-color:#4696ff;}";
const char kListStyle[] = "QListWidget{border:none;color:#FFA9A9B7;outline:none;}"
                          "QListWidget::item:hover{background-color:rgba(255, 255, 255, 0.06);}"
                          "QListWidget::item:selected{background-color:rgba(70, 150, 255, 0.25);}";
const char kCoverStyle[] = "background-color: rgba(255, 255, 255, 0.1);";

// Reads every pending datagram of socket that fits the receive buffer with its terminator.
template<typename Fn> void readPending(QUdpSocket &socket, Fn &&handle)
{
    // One buffer serves the whole loop. The handler gets its own copy of the n bytes, and
    // QByteArray puts a '\0' after them, which is what lets callers pass constData() on as a C
    // string.
    QByteArray buffer(kUdpBufferSize, '\0');
    while (socket.hasPendingDatagrams()) {
        const qint64 size = socket.pendingDatagramSize();
        const qint64 n = socket.readDatagram(buffer.data(), kUdpBufferSize);
        // An exact fit is refused too: if the buffer were 2048 bytes, a datagram of 2047 would
        // pass and one of 2048 would not.
        if (n < 0 || size >= kUdpBufferSize) {
            qCWarning(lcUpgrader) << "skipped a datagram of" << size << "bytes";
            continue;
        }
        handle(QByteArray(buffer.constData(), static_cast<int>(n)));
    }
}

QString probeText(const QJsonObject &o, const char *key)
{
    return o.value(QLatin1String(key)).toString().remove(QLatin1Char('\n')).trimmed();
}

// Everything about the adapters that a network change alters.
QString networkSignature()
{
    // Each interface becomes name/flags, followed by /ip/netmask for each of its addresses. An
    // adapter that is up, running and able to broadcast and multicast has flags 1 + 2 + 4 + 32 =
    // 39; when it stops running, 37 remains and the text differs.
    QStringList parts;
    for (const QNetworkInterface &iface : QNetworkInterface::allInterfaces()) {
        QString part = iface.name() + QLatin1Char('/') + QString::number(iface.flags());
        for (const QNetworkAddressEntry &e : iface.addressEntries())
            part += QLatin1Char('/') + e.ip().toString() + QLatin1Char('/') + e.netmask().toString();
        parts.append(part);
    }
    return parts.join(QLatin1Char(';'));
}

// An information box with one OK button, centred over its owner's window and kept in front of it.
// It has no parent: the window's style sheet would reach a child box.
class OverOwnerBox : public QMessageBox
{
public:
    OverOwnerBox(QWidget *owner, const QString &title, const QString &text)
        : QMessageBox(QMessageBox::Information, title, text, QMessageBox::Ok)
        , m_owner(owner)
    {}

protected:
    void showEvent(QShowEvent *event) override
    {
        QMessageBox::showEvent(event); // sizes the box for its text, then centres it on the screen
        QWidget *window = m_owner ? m_owner->window() : nullptr;
        // A spontaneous show comes from the window system, as when the box is restored, and must
        // not move it again. Without a visible owner the position QMessageBox chose stands.
        if (event->spontaneous() || !window || !window->isVisible())
            return;
        // The transient parent tells the window manager which window the box belongs to, though
        // the box has no QWidget parent. The native windows need not exist before the show, hence
        // the test and the place here.
        if (windowHandle() && window->windowHandle())
            windowHandle()->setTransientParent(window->windowHandle());
        // The window manager has not framed the box yet: its frame will be as wide as the tool's.
        const QSize margins = window->frameGeometry().size() - window->geometry().size();
        QRect frame(QPoint(), frameGeometry().size().expandedTo(size() + margins));
        frame.moveCenter(window->frameGeometry().center());
        if (QScreen *screen = window->screen()) {
            const QRect area = screen->availableGeometry();
            // Keeps the frame on the screen. With an area from 0 to 1919 and a frame 400 wide, the
            // largest left is 1919 - 400 + 1 = 1520. For a frame larger than the area the outer
            // qMax wins, so its left and top edges stay visible.
            frame.moveLeft(qMax(area.left(), qMin(frame.left(), area.right() - frame.width() + 1)));
            frame.moveTop(qMax(area.top(), qMin(frame.top(), area.bottom() - frame.height() + 1)));
        }
        // Placed by its inside: before it is framed, a move would put the inside where the frame goes.
        setGeometry(QRect(
            frame.topLeft() + (window->geometry().topLeft() - window->frameGeometry().topLeft()), size()));
    }

private:
    QPointer<QWidget> m_owner;
};

} // namespace

// The library's resources (the combo box arrow) are not linked in by themselves.
static void initUpgraderResources()
{
    // The macro declares an external function, so it has to be used in a function outside any
    // namespace and cannot move into the block above.
    Q_INIT_RESOURCE(upgrader);
}

// setupUi comes early because the steps after it use the form's widgets. Scaling runs before
// applyLanguage, so the popup view created there is not among the widgets it resizes. The process
// and the thread are children of the window, while the code here reaches them through the globals.
MainWindow::MainWindow(QWidget *parent)
    : QMainWindow(parent)
    , ui(new Ui::MainWindow)
{
    initUpgraderResources();
    ui->setupUi(this);
    const QString icon = QCoreApplication::applicationDirPath() + QStringLiteral("/icon.ico");
    if (QFileInfo::exists(icon))
        setWindowIcon(QIcon(icon));
    g_mainWindow = this;
    scaleMainWindow(this);
    applyLanguage();

    const QString last = QSettings(QLatin1String(kConfigFile), QSettings::IniFormat)
                             .value(QLatin1String(kLastDirKey))
                             .toString();
    qCDebug(lcUpgrader).noquote() << "MainWindow::MainWindow: lastDirPath " + last;
    m_lastPath = last.isEmpty() ? QStringLiteral(".") : last;

    connect(this, &MainWindow::signal_refreshDevUi, this, &MainWindow::slot_refreshDevUi);
    refreshNetAdapters(this);

    m_networkSignature = networkSignature();
    connect(&m_networkWatch, &QTimer::timeout, this, &MainWindow::checkNetwork);
    m_networkWatch.start(kNetworkPollMs);

    // A server left over by a crashed run ended with it (parent-death signal), so nothing to end here.
    g_serverProcess = new ServerProcess(this);
    g_upgradeThread = new MyThread(this);
}

MainWindow::~MainWindow()
{
    // The worker and the server must have stopped before the objects they use go away. The globals
    // are cleared only if they still point to this window's own children, which QObject deletes
    // afterwards.
    stopUpgradeService();
    if (g_mainWindow == this)
        g_mainWindow = nullptr;
    if (g_serverProcess && g_serverProcess->parent() == this)
        g_serverProcess = nullptr;
    if (g_upgradeThread && g_upgradeThread->parent() == this)
        g_upgradeThread = nullptr;
    qDeleteAll(m_devItems);
    qDeleteAll(m_adapters);
    delete ui;
}

void MainWindow::applyLanguage()
{
    ui->cover->hide();
    ui->cover->lower();
    // The view has to be replaced before the delegate is set, as a combo box hands the delegate to
    // its current view. The item height is 30 * adjScale cut to a whole number: at 1.25 that is
    // 37.
    ui->cb_netadapter->setView(new QListView(ui->cb_netadapter));
    // The combo box's own menu delegate ignores the item rules of its style sheet (hover and
    // selection colours), and no delegate takes the items' height from it.
    ui->cb_netadapter->setItemDelegate(new FixedHeightDelegate(int(30 * adjScale), ui->cb_netadapter));

    setStyleSheet(QStringLiteral("background-color:rgba(33, 34, 39, 1);padding-left:10px;"));
    for (QLabel *label : ui->centralwidget->findChildren<QLabel *>())
        label->setStyleSheet(QLatin1String(kLabelStyle));
    ui->cb_checkall->setStyleSheet(QLatin1String(kCheckBoxStyle));
    ui->pb_file->setStyleSheet(QString::fromLatin1(kButtonStyle).arg(10));
    ui->pb_refresh->setStyleSheet(QString::fromLatin1(kButtonStyle).arg(15));
    ui->pb_upgrade->setStyleSheet(QString::fromLatin1(kButtonStyle).arg(15));
    ui->cb_netadapter->setStyleSheet(QString::fromUtf8(kComboStyle));
    ui->cb_netadapter->view()->setStyleSheet(QString::fromUtf8(kComboListStyle));
    ui->lv_devlist->setStyleSheet(QLatin1String(kListStyle));
    ui->cover->setStyleSheet(QLatin1String(kCoverStyle));

    ui->lab_selectnetadaptor->setText(uiText("1. 选择网卡:", "1. SelectNetAdapter:"));
    ui->lab_selectfirmware->setText(uiText("2. 选择固件:", "2. SelectFirmware:"));
    ui->lab_refreshdev->setText(uiText("3. 刷新设备:", "3. RefreshDevice:"));
    ui->pb_refresh->setText(uiText("刷新", "Refresh"));
    ui->cb_checkall->setText(uiText("全选", "SelectAll"));
    ui->pb_upgrade->setText(uiText("开始升级", "StartUpgrade"));
    ui->lab_list_addr->setText(uiText("IP地址", "IP Address"));
    ui->lab_list_devname->setText(uiText("设备名称", "Device Name"));
    ui->lab_list_devid->setText(uiText("设备ID", "Device ID"));
    ui->lab_list_type->setText(uiText("类型", "Type"));
    ui->lab_list_version->setText(uiText("版本", "Version"));
    ui->lab_list_status->setText(uiText("状态", "Status"));
}

void scaleMainWindow(MainWindow *window)
{
    window->resize(static_cast<int>(window->width() * adjScale),
                   static_cast<int>(window->height() * adjScale));
    scaleDescendants(window);
}

static void selectAdapter(const NetAdapterRecord &adapter)
{
    g_selectedIp = ipStringToU32(adapter.ip.toLatin1().constData());
    g_selectedNetmask = ipStringToU32(adapter.netmask.toLatin1().constData());
}

// Rebuilds the list from scratch, taking the first IPv4 address other than the loopback one from
// each interface that is up and running. The combo box and m_adapters must keep the same order,
// because one index is used for both. An earlier choice is not kept: the first adapter is selected
// again.
void refreshNetAdapters(MainWindow *window)
{
    qDeleteAll(window->m_adapters);
    window->m_adapters.clear();
    for (const QNetworkInterface &iface : QNetworkInterface::allInterfaces()) {
        if (iface.humanReadableName().contains(QLatin1String("VMware")))
            continue;
        if (!iface.flags().testFlag(QNetworkInterface::IsUp) ||
            !iface.flags().testFlag(QNetworkInterface::IsRunning))
            continue;
        for (const QNetworkAddressEntry &entry : iface.addressEntries()) {
            const QHostAddress ip = entry.ip();
            if (ip.protocol() != QAbstractSocket::IPv4Protocol || ip == QHostAddress(QHostAddress::LocalHost))
                continue;
            window->m_adapters.append(
                new NetAdapterRecord{iface.humanReadableName(), ip.toString(), entry.netmask().toString()});
            break;
        }
    }
    QComboBox *combo = window->ui->cb_netadapter;
    {
        // clear() and the first addItem() change the current index, which would call the slot
        // while the list is half filled. Adding to an empty combo box already makes index 0
        // current, so setCurrentIndex(0) below signals nothing and selectAdapter has to be called
        // directly.
        const QSignalBlocker blocker(combo);
        combo->clear();
        for (const NetAdapterRecord *r : qAsConst(window->m_adapters))
            combo->addItem(r->name);
    }
    if (!window->m_adapters.isEmpty()) {
        combo->setCurrentIndex(0);
        selectAdapter(*window->m_adapters.first());
    }
}

// No connect() names this slot: setupUi links it by the pattern on_object_signal, so renaming the
// widget or the method cuts the link. An emptied box reports -1, which the range test turns away.
void MainWindow::on_cb_netadapter_currentIndexChanged(int index)
{
    qCDebug(lcUpgrader) << "MainWindow::on_cb_netadapter_currentIndexChanged: valueChanged " << index;
    if (index < 0 || index >= m_adapters.size())
        return;
    selectAdapter(*m_adapters.at(index));
}

void MainWindow::slot_networkStateChanged()
{
    qCDebug(lcUpgrader) << "MainWindow::slot_networkStateChanged: network state changed";
    refreshNetAdapters(this);
}

void MainWindow::checkNetwork()
{
    const QString signature = networkSignature();
    if (signature == m_networkSignature)
        return;
    m_networkSignature = signature;
    slot_networkStateChanged();
}

void MainWindow::on_pb_file_clicked()
{
    // Qt's own file dialog takes the patterns of one filter separated by blanks.
    const QString path = QFileDialog::getOpenFileName(nullptr, uiText("文件", "File"), m_lastPath,
                                                      QStringLiteral("*.dl *.sn *.tar.gz;;*.*"));
    qCDebug(lcUpgrader).noquote() << "MainWindow::on_pb_file_clicked: file name " + path;
    if (path.isEmpty())
        return;
    // Refused like a cancelled choice: the file shown before, if any, stays chosen.
    if (!acceptFirmware(path))
        return;
    // lab_filename doubles as the mark that a file was chosen: startUpgrade tests its text.
    // m_lastPath holds the whole file path, not just the folder, so the next dialog opens there
    // with this file selected.
    g_firmwarePath = QFileInfo(path).absoluteFilePath();
    ui->lab_filename->setText(path);
    m_lastPath = g_firmwarePath;
    QSettings(QLatin1String(kConfigFile), QSettings::IniFormat)
        .setValue(QLatin1String(kLastDirKey), m_lastPath);
}

// Replaces the table's contents with the devices that answer one broadcast. Replies queue in the
// socket during the wait and are read in one go afterwards; a device that answers once the socket
// is closed is missing until the next refresh. The mutex is taken for the clearing and again for
// each reply, so it is not held during the wait.
void refreshDevList()
{
    {
        QMutexLocker lock(&g_linkDevTableMutex);
        g_linkDevTable.clear();
    }
    QUdpSocket socket;
    if (!socket.bind(QHostAddress(g_selectedIp.load()), LinkProto::kPort,
                     QUdpSocket::ShareAddress | QUdpSocket::ReuseAddressHint))
        traceLine("refreshDevList", __LINE__);
    const QByteArray request = LinkProto::discoveryRequest();
    if (socket.writeDatagram(request, QHostAddress(QHostAddress::Broadcast), LinkProto::kPort) !=
        request.size())
        traceLine("refreshDevList", __LINE__);
    waitProcessingEvents(kDiscoveryWaitMs);
    readPending(socket, [](const QByteArray &text) {
        if (!LinkProto::isDiscoveryReply(text.constData()))
            return;
        QMutexLocker lock(&g_linkDevTableMutex);
        LinkProto::parseUdp(g_linkDevTable, text.constData(), LinkParseVariant::Upgrader);
    });
    socket.close();
}

// Asks on a second port for names and models, which go into the two maps under the devId. It waits
// as long as refreshDevList does, so a whole refresh takes about a second. A later reply with the
// same devId replaces the earlier one.
void refreshDevNameList()
{
    g_devNameMap.clear();
    g_devModelMap.clear();
    QUdpSocket socket;
    if (!socket.bind(QHostAddress(g_selectedIp.load()), kNameProbePort,
                     QUdpSocket::ShareAddress | QUdpSocket::ReuseAddressHint))
        traceLine("refreshDevNameList", __LINE__);
    const QByteArray probe(kNameProbe);
    if (socket.writeDatagram(probe, QHostAddress(QHostAddress::Broadcast), kNameProbePort) != probe.size())
        traceLine("refreshDevNameList", __LINE__);
    waitProcessingEvents(kDiscoveryWaitMs);
    readPending(socket, [](const QByteArray &text) {
        qCDebug(lcUpgrader).noquote() << "refreshDevNameList: msg: " + terminalSafe(text);
        if (!text.contains("iAmTambrel"))
            return;
        const QJsonObject o = QJsonDocument::fromJson(text).object();
        const QString devId = probeText(o, "devId");
        g_devNameMap.insert(devId, probeText(o, "name"));
        g_devModelMap.insert(devId, probeText(o, "model"));
    });
    socket.close();
}

void MainWindow::on_pb_refresh_clicked()
{
    // Both waits deliver clicks, so a second press can arrive here while the first is still being
    // handled; it is dropped. The rows are built last, since rebuildDevList reads the table and
    // both maps.
    if (g_refreshBusy)
        return;
    stopLateWords(); // the rows are rebuilt: an earlier run's answers describe none of them
    g_refreshBusy = true;
    refreshDevList();
    refreshDevNameList();
    rebuildDevList();
    g_refreshBusy = false;
}

void MainWindow::rebuildDevList()
{
    qDeleteAll(m_devItems);
    m_devItems.clear();
    qDeleteAll(m_devForms); // the list forgets a row widget when it is destroyed
    m_devForms.clear();
    m_shownHostnames.clear();
    ui->lv_devlist->clear();

    LinkDevTable table;
    {
        QMutexLocker lock(&g_linkDevTableMutex);
        table = g_linkDevTable;
    }
    for (int i = 0; i < kLinkDevTableSize; ++i) {
        const LinkDevRecord &rec = table.recs[i];
        const QString host = QString::fromLatin1(rec.hostname);
        if (!table.isInUse(i, LinkParseVariant::Upgrader) || m_shownHostnames.contains(host))
            continue;
        m_shownHostnames.append(host);

        auto *data = new DeviceItemData;
        data->devId = host;
        // The model from the name probe wins over the table's board_model. A device that did not
        // answer the probe shows the table's model and an empty name.
        data->model =
            g_devModelMap.contains(host) ? g_devModelMap.value(host) : QString::fromLatin1(rec.board_model);
        data->ip = ipToText(rec.ip);
        data->name = g_devNameMap.value(host);
        data->firmware = QString::fromLatin1(rec.firmware);
        data->status = QString::fromLatin1(rec.status);
        m_devItems.append(data);
        qCDebug(lcUpgrader) << "MainWindow::rebuildDevList: ui devList " << i << host;

        auto *form = new DeviceItemForm;
        form->setData(i, data->ip, data->model, data->name, data->devId, data->firmware);
        form->setChecked(false);
        connect(form, &DeviceItemForm::signal_checkChanged, this, &MainWindow::slot_checkChanged);
        m_devForms.append(form);

        auto *item = new QListWidgetItem(ui->lv_devlist);
        const int side = static_cast<int>(30 * adjScale);
        item->setSizeHint(QSize(side, side));
        ui->lv_devlist->setItemWidget(item, form);
    }
    slot_refreshDevUi();
    followRows();
    ui->lab_devNum->setText(uiText("设备数量: ", "DevNumber: ") + QString::number(m_devItems.size()));
}

// A state of 1, partly checked, counts as checked as well. The loop goes by the argument and not
// by the box, because followRows may change the box while rows are still being set.
void MainWindow::on_cb_checkall_stateChanged(int state)
{
    qCDebug(lcUpgrader) << "MainWindow::on_cb_checkall_stateChanged: check all state " << state;
    for (DeviceItemForm *form : qAsConst(m_devForms))
        form->setChecked(state != 0);
}

void MainWindow::slot_checkChanged(int index, bool checked)
{
    qCDebug(lcUpgrader) << "MainWindow::slot_checkChanged:" << index << checked;
    if (index >= 0 && index < m_devItems.size())
        m_devItems.at(index)->isChecked = checked;
    followRows();
}

void MainWindow::followRows()
{
    // The box shows whether every row is ticked; setting it here ticks or unticks no row.
    bool all = !m_devItems.isEmpty();
    for (const DeviceItemData *d : qAsConst(m_devItems))
        all = all && d->isChecked;
    const QSignalBlocker blocker(ui->cb_checkall);
    ui->cb_checkall->setChecked(all);
}

// The enabled state of pb_file is the record of a running upgrade. setUpgradingUi sets it, so
// enabling or disabling that button elsewhere would change what the upgrade button does.
bool MainWindow::isUpgrading() const
{
    return !ui->pb_file->isEnabled();
}

void MainWindow::on_pb_upgrade_clicked()
{
    if (isUpgrading())
        endUpgrade();
    else
        startUpgrade();
}

void MainWindow::showInformation(const QString &text)
{
    OverOwnerBox box(this, uiText("提示", "Tips"), text);
    box.exec();
}

bool MainWindow::acceptFirmware(const QString &path)
{
    const FirmwareFile::Check outcome = FirmwareFile::check(path);
    if (outcome == FirmwareFile::Check::Ok)
        return true;
    qCWarning(lcUpgrader).noquote() << "firmware file refused:" << path;
    showInformation(FirmwareFile::refusalText(outcome, g_isChinese));
    return false;
}

void MainWindow::setUpgradingUi(bool upgrading)
{
    ui->cb_netadapter->setEnabled(!upgrading);
    ui->pb_file->setEnabled(!upgrading);
    ui->pb_refresh->setEnabled(!upgrading);
    if (upgrading) {
        ui->cover->show();
        ui->cover->raise();
        ui->pb_upgrade->setText(uiText("停止升级", "StopUpgrade"));
    } else {
        ui->lv_devlist->setEnabled(true);
        ui->cb_checkall->setEnabled(true);
        ui->cover->hide();
        ui->cover->lower();
        ui->pb_upgrade->setText(uiText("开始升级", "StartUpgrade"));
    }
}

// A return before setUpgradingUi(true) leaves the window idle. After that the server must be ready
// before the worker starts, as the devices fetch the file from it. The returns taken because the
// run id has moved on need no clean-up: endUpgrade or closeEvent has done it already.
void MainWindow::startUpgrade()
{
    // A refresh rebuilds the table the worker reads; it waits with the event loop running.
    if (g_refreshBusy)
        return;
    if (ui->lab_filename->text().isEmpty()) {
        showInformation(uiText("请选择文件", "Please select firmware"));
        return;
    }
    // What was picked may have been replaced since.
    if (!acceptFirmware(g_firmwarePath))
        return;
    // Takes the checked devices away from the listeners of earlier runs; otherwise a late answer
    // could put an old word into a row of the new run.
    handOverToNewRun();
    g_anySelected = false;
    {
        QMutexLocker lock(&g_linkDevTableMutex);
        for (int i = 0; i < m_devItems.size() && i < kLinkDevTableSize; ++i) {
            const bool checked = m_devItems.at(i)->isChecked;
            qCDebug(lcUpgrader) << "MainWindow::startUpgrade: isChecked " << i << checked;
            LinkDevRecord &rec = g_linkDevTable.recs[i];
            rec.selected = checked ? 1 : 0;
            g_anySelected |= checked;
            // The words of an earlier run no longer describe this one: a device left at "start"
            // would hold the run open, one left at "install=1" would look done without answering.
            if (checked) {
                rec.status[0] = '\0';
                m_devForms.at(i)->showOnline();
            }
        }
    }
    if (!g_anySelected) {
        showInformation(uiText("请选择设备", "Please select devices"));
        return;
    }

    setUpgradingUi(true);
    // Say this start is run 5. A stop during a wait makes m_runId 6, so after the wait 5 != 6 and
    // this start gives up without launching the worker, even if a newer run has begun meanwhile.
    const int run = ++m_runId;
    const QString program = serverProgramPath();
    // The run's own address: a device an ended run told, fetching late, gets nothing from this server.
    const QByteArray runPath = RunPath::make(QFileInfo(g_firmwarePath).fileName());
    const QStringList args{QStringLiteral("--root=") + g_firmwarePath,
                           QStringLiteral("--port=%1").arg(kHttpPort),
                           QStringLiteral("--path=") + QString::fromLatin1(runPath)};
    const QString cmd = program + QLatin1Char(' ') + args.join(QLatin1Char(' '));
    qCDebug(lcUpgrader).noquote() << "MainWindow::startUpgrade: cmd " + cmd;
    const bool started = g_serverProcess->startAndWaitReady(program, args, kServerStartMs);
    if (!started)
        traceLine("process_start", __LINE__);
    std::printf("result=%d cmd=%s \n", started ? 1 : 0, cmd.toUtf8().constData());
    std::fflush(stdout);
    g_serverStarted = started;
    if (run != m_runId || m_closing)
        return;
    if (!started) {
        // Whatever holds the port would serve the devices another file: send nothing.
        endUpgrade();
        showInformation(uiText("加载服务失败", "LoadServiceFailed"));
        return;
    }
    waitProcessingEvents(kServerSettleMs);
    if (run != m_runId || m_closing)
        return;
    // stopUpgradeService leaves stopRequested set, so it must be cleared before each start. The
    // path too has to be in place before the thread runs.
    if (!g_upgradeThread->isRunning()) {
        g_upgradeThread->stopRequested = false;
        g_upgradeThread->setRunPath(runPath);
        g_upgradeThread->start(QThread::InheritPriority);
    }
}

// Serves the stop button, a failed server start and a run that finished by itself. The order
// matters: the new id makes a waiting startUpgrade give up, the worker is finished before its
// socket is taken, and unfinished rows are marked before StoppedRun is built from the table.
void MainWindow::endUpgrade()
{
    ++m_runId;
    stopUpgradeService();
    g_anySelected = false;
    markUnfinishedDevices();
    // A device stopped at work may still fetch, fail or install: its last word is shown.
    const int answerSocket = g_upgradeThread ? g_upgradeThread->takeAnswerSocket() : -1;
    if (answerSocket >= 0) {
        StoppedRun waiting;
        {
            QMutexLocker lock(&g_linkDevTableMutex);
            waiting = StoppedRun::fromTable(g_linkDevTable);
        }
        auto *listener = new LateStatusListener(answerSocket, waiting, this);
        // With no device left to wait for, the listener is deleted, and its socket with it.
        // Otherwise it stays in m_lateWords, where listeners of several ended runs can exist side
        // by side.
        if (listener->isDone()) {
            delete listener;
        } else {
            connect(listener, &LateStatusListener::signal_changed, this, &MainWindow::slot_refreshDevUi);
            m_lateWords.append(listener);
        }
    }
    setUpgradingUi(false);
}

void MainWindow::stopLateWords()
{
    qDeleteAll(m_lateWords);
    m_lateWords.clear();
}

void MainWindow::handOverToNewRun()
{
    for (int i = 0; i < m_devItems.size(); ++i) {
        if (!m_devItems.at(i)->isChecked)
            continue;
        const QByteArray host = m_devItems.at(i)->devId.toLatin1();
        for (LateStatusListener *listener : qAsConst(m_lateWords))
            listener->forget(host);
    }
    // Runs backwards because takeAt moves the later entries down: going forwards, removing entry 1
    // would put entry 2 in its place and skip it.
    for (int i = m_lateWords.size() - 1; i >= 0; --i) {
        if (m_lateWords.at(i)->isDone())
            delete m_lateWords.takeAt(i);
    }
}

// May be called twice or with nothing running: each part is skipped if its object is missing or
// idle. wait() has no time limit and blocks the window's thread, so callers must not hold
// g_linkDevTableMutex, which the worker may need in order to finish.
void stopUpgradeService()
{
    const int state = g_serverProcess ? static_cast<int>(g_serverProcess->state()) : 0;
    std::printf("process->state()=%d \n", state);
    std::fflush(stdout);
    if (g_serverProcess && g_serverProcess->state() != QProcess::NotRunning) {
        g_serverProcess->close();
        g_serverProcess->waitForFinished(kServerStartMs);
    }
    if (g_upgradeThread && g_upgradeThread->isRunning()) {
        g_upgradeThread->stopRequested = true;
        g_upgradeThread->quit();
        g_upgradeThread->wait();
    }
}

// Copies the table into the rows and judges whether the run is over. The verdict waits until the
// loop has seen the rows and the lock is released, because markSilentDevices and
// markUnfinishedDevices take the same mutex. With no run going, a call only redraws.
void MainWindow::slot_refreshDevUi()
{
    LinkDevTable table;
    {
        QMutexLocker lock(&g_linkDevTableMutex);
        table = g_linkDevTable;
    }
    bool inProgress = false;
    bool anyAnswered = false;
    for (int i = 0; i < kLinkDevTableSize; ++i) {
        if (!table.isInUse(i, LinkParseVariant::Upgrader))
            continue;
        if (i >= m_devItems.size())
            break;
        const LinkDevRecord &rec = table.recs[i];
        const QString host = QString::fromLatin1(rec.hostname);
        DeviceItemData *data = m_devItems.at(i);
        data->devId = host;
        data->model =
            g_devModelMap.contains(host) ? g_devModelMap.value(host) : QString::fromLatin1(rec.board_model);
        data->ip = ipToText(rec.ip);
        if (g_devNameMap.contains(host))
            data->name = g_devNameMap.value(host);
        data->firmware = QString::fromLatin1(rec.firmware);
        data->status = QString::fromLatin1(rec.status);
        if (LinkProto::isUpgradeInProgress(rec.status))
            inProgress = true;
        // startUpgrade emptied the status of the ticked rows, so a text here was written since the
        // run began. Two ticked rows at "start" and "" keep the run open; when the first reads
        // "install=1", nothing is in progress, one device has answered, and the run ends with the
        // second marked silent.
        if (rec.selected && rec.status[0] != '\0')
            anyAnswered = true;
        m_devForms.at(i)->setStatus(data->status);
    }
    // A stray answer before any device of the run has spoken does not end the run.
    if (!inProgress && anyAnswered && isUpgrading()) {
        markSilentDevices();
        endUpgrade();
    }
}

// The run ended by itself: a checked device that never answered did not take the firmware.
void MainWindow::markSilentDevices()
{
    QMutexLocker lock(&g_linkDevTableMutex);
    for (int i = 0; i < kLinkDevTableSize && i < m_devItems.size(); ++i) {
        LinkDevRecord &rec = g_linkDevTable.recs[i];
        if (!g_linkDevTable.isInUse(i, LinkParseVariant::Upgrader) || !rec.selected || rec.status[0] != '\0')
            continue;
        // Written to the table as well as the row: the next slot_refreshDevUi copies the table
        // over the row and would otherwise blank it again. strcpy checks no length, so the
        // constant and its terminator must fit status.
        std::strcpy(rec.status, kStatusNoAnswer);
        m_devItems.at(i)->status = QString::fromLatin1(kStatusNoAnswer);
        m_devForms.at(i)->setStatus(m_devItems.at(i)->status);
    }
}

// The run was stopped: with the file server gone, a device still uploading or installing is no
// longer followed, and its row must not go on claiming progress.
void MainWindow::markUnfinishedDevices()
{
    QMutexLocker lock(&g_linkDevTableMutex);
    for (int i = 0; i < kLinkDevTableSize && i < m_devItems.size(); ++i) {
        LinkDevRecord &rec = g_linkDevTable.recs[i];
        // Rows that have a final word, or none yet, are left as they are, so a finished device is
        // not shown as stopped.
        if (!g_linkDevTable.isInUse(i, LinkParseVariant::Upgrader) || !rec.selected ||
            !LinkProto::isUpgradeInProgress(rec.status))
            continue;
        std::strcpy(rec.status, kStatusStopped);
        m_devItems.at(i)->status = QString::fromLatin1(kStatusStopped);
        m_devForms.at(i)->setStatus(m_devItems.at(i)->status);
    }
}

// The flag and the new id are set before the service is stopped, so a startUpgrade still inside a
// wait returns without starting the worker. Unlike endUpgrade, this leaves the rows and controls
// alone and creates no listener. The destructor calls stopUpgradeService again, which then finds
// nothing running.
void MainWindow::closeEvent(QCloseEvent *event)
{
    m_closing = true;
    ++m_runId;
    stopUpgradeService();
    g_anySelected = false;
    QCoreApplication::quit();
    event->accept();
}
