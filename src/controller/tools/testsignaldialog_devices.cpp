// The bench devices: the text discovery that fills both pages' device choosers, and the
// provisioning page, which runs the maker's console tool with the argument lists of Provisioning
// (ProvisioningRun drives it; nothing here waits).

#include "testsignaldialog.h"
#include "testsignaldialog_form.h"

#include "core/deviceaccount.h"
#include "core/deviceaddress.h"
#include "core/deviceregistry.h"
#include "core/logtext.h"
#include "core/mythread.h"
#include "linkproto.h"
#include "platform/childprocessguard.h"
#include "shell/mysnackbar.h"
#include "tools/core/benchdiscovery.h"
#include "tools/core/benchsequence.h"
#include "tools/core/provisioning.h"

#include <QComboBox>
#include <QDebug>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QTimer>
#include <QUdpSocket>

namespace {

constexpr int kDiscoveryWaitMs = 1000;
constexpr int kDatagramBytes = 1500;
constexpr int kToolChecks = 30;
constexpr int kToolCheckMs = 300;
constexpr int kProvisionedWaitMs = 4000;
const char kSourceFile[] = "tools/testsignaldialog";

// The registered device heard at ip now, or an empty text.
QString registeredDeviceAt(uint32_t ip)
{
    const QString heard = DeviceAccounts::holderOf(ip);
    if (!heard.isEmpty())
        return heard;
    // A record the device library does not keep (put in the registry by hand): its own address.
    const QString devId = getDevDetailByIp(ip).devId;
    return !devId.isEmpty() && DeviceAddress::current(devId) == ip ? devId : QString();
}

} // namespace

// ---- discovery --------------------------------------------------------------------------------------

void TestSignalDialog::discoverDevices()
{
    qDebug() << "on_pb_refreshDev_clicked";
    if (m_refreshBusy)
        return;
    m_refreshBusy = true;
    mTestState = 0;

    // The adapter the operator chose in the main window; the first real one when none is chosen.
    const uint32_t selected = g_selectedIp.load();
    const QHostAddress local = selected != 0 ? QHostAddress(selected) : QHostAddress(localIpv4Address());
    auto *socket = new QUdpSocket(this);
    if (!socket->bind(local, LinkProto::kPort, QUdpSocket::ShareAddress | QUdpSocket::ReuseAddressHint))
        printFailureLine(kSourceFile, "TestSignalDialog::on_pb_refreshDev_clicked", __LINE__);
    const QByteArray request = LinkProto::discoveryRequest();
    if (socket->writeDatagram(request, QHostAddress(QHostAddress::Broadcast), LinkProto::kPort) !=
        request.size())
        printFailureLine(kSourceFile, "TestSignalDialog::on_pb_refreshDev_clicked", __LINE__);
    // The answers are read when the wait is over; the socket goes with the dialog.
    QTimer::singleShot(kDiscoveryWaitMs, socket, [this, socket] { collectDiscovery(socket); });
}

void TestSignalDialog::collectDiscovery(QUdpSocket *socket)
{
    LinkDevTable table;
    // The address each record's answer came from, by record index.
    QVector<uint32_t> senders(kLinkDevTableSize, 0);
    while (socket->hasPendingDatagrams()) {
        QByteArray buffer(kDatagramBytes, '\0');
        QHostAddress sender;
        const qint64 got = socket->readDatagram(buffer.data(), kDatagramBytes - 1, &sender);
        if (got < 0)
            break;
        buffer.truncate(int(got));
        if (!LinkProto::isDiscoveryReply(buffer.constData()))
            continue;
        int next = 0;
        while (next < kLinkDevTableSize && table.isInUse(next, LinkParseVariant::Controller))
            ++next;
        LinkProto::parseUdp(table, buffer.constData(), LinkParseVariant::Controller);
        if (next < kLinkDevTableSize && table.isInUse(next, LinkParseVariant::Controller))
            senders[next] = sender.toIPv4Address();
    }
    socket->close();
    socket->deleteLater();

    // Each device is known by the id of the registered device heard at its address now; the
    // bench looks that id up as each request leaves.
    BenchDiscovery::Devices devices = BenchDiscovery::fromTable(table, senders);
    BenchDiscovery::identify(&devices, registeredDeviceAt, [](const QString &devId) {
        return DeviceAccounts::state(devId) == DeviceAccounts::State::Heard;
    });
    mDevIdList = devices.ids;
    mDevIpList = devices.ips;
    m_addresses = BenchDiscovery::Addresses(devices, DeviceAddress::current, DeviceAccounts::holderOf);
    {
        const QSignalBlocker blockSrc(ui->cb_srcDevId);
        const QSignalBlocker blockTest(ui->cb_testDevId);
        ui->cb_srcDevId->clear();
        ui->cb_testDevId->clear();
        ui->cb_srcDevId->addItems(mDevIdList);
        ui->cb_testDevId->addItems(mDevIdList);
        // An id that did not answer again is cleared, so no test runs against an old device.
        const BenchDiscovery::Choice choice = BenchDiscovery::choose(mDevIdList, mSrcDevId);
        ui->cb_srcDevId->setCurrentIndex(choice.srcIndex);
        ui->cb_testDevId->setCurrentIndex(choice.testIndex);
        mSrcDevId = choice.srcId;
        mTestDevId = choice.testId;
    }
    // The provisioning chooser indexes the same lists: refill it, so an index of the old list
    // never names another device.
    ui->cb_tab_mt_devices->clear();
    ui->cb_tab_mt_devices->addItems(mDevIdList);
    on_cb_tab_mt_devices_currentIndexChanged(ui->cb_tab_mt_devices->currentIndex());
    m_refreshBusy = false;
}

void TestSignalDialog::on_pb_refreshDev_clicked()
{
    discoverDevices();
}

// ---- provisioning -----------------------------------------------------------------------------------

void TestSignalDialog::on_pb_tab_mt_refresh_clicked()
{
    discoverDevices();
}

QStringList TestSignalDialog::listFolder(const QString &folder) const
{
    return QDir(folder).entryList(QDir::Files | QDir::NoDotAndDotDot, QDir::NoSort);
}

void TestSignalDialog::on_pb_tab_mt_refresh_cfg_clicked()
{
    ui->cb_tab_mt_i2scfg->clear();
    ui->cb_tab_mt_i2scfg->addItems(listFolder(ChildProcessGuard::programPath(QStringLiteral("config"))));
}

void TestSignalDialog::on_pb_tab_mt_refresh_dsp_clicked()
{
    ui->cb_tab_mt_dspcfg->clear();
    ui->cb_tab_mt_dspcfg->addItems(listFolder(ChildProcessGuard::programPath(QStringLiteral("dspCfg"))));
}

void TestSignalDialog::runTool(const QList<Provisioning::Step> &steps, int pauseMs)
{
    ProvisioningRun::Limits limits;
    limits.runMs = kToolChecks * qMax(1, int(kToolCheckMs * m_waitScale));
    limits.pauseMs = pauseMs;
    m_provisioning.start(ChildProcessGuard::programPath(QStringLiteral("tools/qorvex")), steps, limits);
}

void TestSignalDialog::provisioningFinished(bool ok, const QString &failText)
{
    if (m_restarting) {
        toast(ok ? tr("重启成功") : tr("重启失败"), ok);
    } else if (ok) {
        ui->lab_tab_mt_result->setText(tr("修改成功"));
        toast(tr("修改成功"), true);
    } else {
        ui->lab_tab_mt_result->setText(tr("修改失败"));
        toast(failText, false);
    }
    ui->pb_tab_mt_modify->setEnabled(true);
    ui->pb_tab_mt_restart->setEnabled(true);
}

void TestSignalDialog::stopProvisioning()
{
    if (!m_provisioning.isRunning())
        return;
    m_provisioning.stop();
    // Cut short: neither success nor failure is shown.
    if (!m_restarting)
        ui->lab_tab_mt_result->clear();
    ui->pb_tab_mt_modify->setEnabled(true);
    ui->pb_tab_mt_restart->setEnabled(true);
}

void TestSignalDialog::on_pb_tab_mt_modify_clicked()
{
    if (m_provisioning.isRunning())
        return;
    ui->pb_tab_mt_modify->setEnabled(false);
    ui->pb_tab_mt_restart->setEnabled(false);
    m_restarting = false;
    if (mModifyDevIndex < 0 || mModifyDevIndex >= mDevIpList.size() || mModifyDevIndex >= mDevIdList.size()) {
        toast(tr("请选择设备"), false);
        ui->pb_tab_mt_modify->setEnabled(true);
        ui->pb_tab_mt_restart->setEnabled(true);
        return;
    }
    // The tool gets the device's address of this moment.
    const uint32_t address = ipOfDevice(mDevIdList.at(mModifyDevIndex));
    if (address == 0) {
        provisioningFinished(false, BenchSequence::notConnectedText(mDevIdList.at(mModifyDevIndex)));
        return;
    }
    ui->lab_tab_mt_result->setText(tr("修改中...(约15秒)"));
    Provisioning::Request r;
    r.hostName = mDevIdList.at(mModifyDevIndex);
    r.address = ipU32ToText(address);
    qDebug() << "m_modify_type_current_device_id" << r.hostName;
    const s_dev_detail detail = getDevDetail(r.hostName);
    qDebug() << "macAddrStr=" << detail.macAddr << "devId" << detail.devId << "devName" << detail.name;
    r.inCache = !detail.devId.isEmpty();
    r.mac = detail.macAddr;
    r.type = ui->cb_tab_mt_type->currentText();
    r.prefix = ui->le_tab_mt_oemtype->text();
    r.fixedSuffix = ui->rb_fixdeviceid->isChecked();
    r.suffix = ui->le_tab_mt_oemtype_suffix->text();
    const QString i2sFolder = ChildProcessGuard::programPath(QStringLiteral("config"));
    const QString dspFolder = ChildProcessGuard::programPath(QStringLiteral("dspCfg"));
    r.uploadI2s = ui->rb_modifyi2s->isChecked();
    r.i2sFile = ui->cb_tab_mt_i2scfg->currentText();
    r.i2sListing = listFolder(i2sFolder);
    r.uploadDsp = ui->rb_modifydsp->isChecked();
    r.dspFile = ui->cb_tab_mt_dspcfg->currentText();
    r.dspListing = listFolder(dspFolder);

    const Provisioning::Plan plan = Provisioning::plan(r, i2sFolder, dspFolder);
    if (!plan.failText.isEmpty()) {
        provisioningFinished(false, plan.failText);
        return;
    }
    // The steps in order, then a pause while the device takes what it got; the buttons come back
    // with the result.
    runTool(plan.steps, qMax(1, int(kProvisionedWaitMs * m_waitScale)));
}

void TestSignalDialog::on_pb_tab_mt_restart_clicked()
{
    if (m_provisioning.isRunning())
        return;
    if (mModifyDevIndex < 0 || mModifyDevIndex >= mDevIdList.size())
        return;
    const uint32_t address = ipOfDevice(mDevIdList.at(mModifyDevIndex));
    if (address == 0) {
        toast(BenchSequence::notConnectedText(mDevIdList.at(mModifyDevIndex)), false);
        return;
    }
    ui->pb_tab_mt_modify->setEnabled(false);
    ui->pb_tab_mt_restart->setEnabled(false);
    m_restarting = true;
    runTool({Provisioning::Step{QString(), Provisioning::restartArguments(ipU32ToText(address))}}, 0);
}
