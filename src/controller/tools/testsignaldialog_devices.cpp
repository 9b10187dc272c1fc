// The bench devices: the text discovery that fills both pages' device choosers, and the
// provisioning page, which runs the maker's console tool with the argument lists of Provisioning.

#include "testsignaldialog.h"
#include "testsignaldialog_form.h"

#include "app/delaymsec.h"
#include "core/deviceregistry.h"
#include "core/logtext.h"
#include "core/mythread.h"
#include "linkproto.h"
#include "platform/childprocessguard.h"
#include "shell/mysnackbar.h"
#include "tools/core/benchdiscovery.h"
#include "tools/core/provisioning.h"

#include <QComboBox>
#include <QDebug>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QUdpSocket>

namespace {

constexpr int kDiscoveryWaitMs = 1000;
constexpr int kDatagramBytes = 1500;
constexpr int kToolChecks = 30;
constexpr int kToolCheckMs = 300;
constexpr int kProvisionedWaitMs = 4000;
const char kSourceFile[] = "tools/testsignaldialog";

} // namespace

// ---- discovery --------------------------------------------------------------------------------------

void TestSignalDialog::discoverDevices()
{
    qDebug() << "on_pb_refreshDev_clicked";
    if (m_refreshBusy)
        return;
    m_refreshBusy = true;
    mTestState = 0;
    LinkDevTable table;

    // The adapter the operator chose in the main window; the first real one when none is chosen.
    const uint32_t selected = g_selectedIp.load();
    const QHostAddress local = selected != 0 ? QHostAddress(selected) : QHostAddress(localIpv4Address());
    QUdpSocket socket;
    if (!socket.bind(local, LinkProto::kPort, QUdpSocket::ShareAddress | QUdpSocket::ReuseAddressHint))
        printFailureLine(kSourceFile, "TestSignalDialog::on_pb_refreshDev_clicked", __LINE__);
    const QByteArray request = LinkProto::discoveryRequest();
    if (socket.writeDatagram(request, QHostAddress(QHostAddress::Broadcast), LinkProto::kPort) !=
        request.size())
        printFailureLine(kSourceFile, "TestSignalDialog::on_pb_refreshDev_clicked", __LINE__);
    QPointer<TestSignalDialog> alive(this);
    delayMsec(kDiscoveryWaitMs);
    if (!alive)
        return;
    while (socket.hasPendingDatagrams()) {
        QByteArray buffer(kDatagramBytes, '\0');
        const qint64 got = socket.readDatagram(buffer.data(), kDatagramBytes - 1);
        if (got < 0)
            break;
        buffer.truncate(int(got));
        if (LinkProto::isDiscoveryReply(buffer.constData()))
            LinkProto::parseUdp(table, buffer.constData(), LinkParseVariant::Controller);
    }
    socket.close();

    const BenchDiscovery::Devices devices = BenchDiscovery::fromTable(table);
    mDevIdList = devices.ids;
    mDevIpList = devices.ips;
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

bool TestSignalDialog::runTool(const QStringList &arguments)
{
    // Started by absolute path with an argument list: no text from the network reaches a shell.
    const QString program = ChildProcessGuard::programPath(QStringLiteral("tools/qorvex"));
    qDebug().noquote() << "run" << program << arguments.join(QLatin1Char(' '));
    mToolProcess.setProcessChannelMode(QProcess::SeparateChannels);
    mToolProcess.start(program, arguments, QIODevice::ReadWrite);
    if (!mToolProcess.waitForStarted(3000)) {
        qWarning().noquote() << "the tool did not start:" << mToolProcess.errorString();
        return false;
    }
    QPointer<TestSignalDialog> alive(this);
    for (int i = 0; i < kToolChecks; ++i) {
        if (mToolProcess.state() == QProcess::NotRunning)
            break;
        waitMs(kToolCheckMs);
        if (!alive)
            return false;
    }
    const QByteArray output = mToolProcess.readAllStandardOutput();
    mToolProcess.kill();
    mToolProcess.waitForFinished(1000);
    qDebug().noquote() << "tool output:" << QString::fromLocal8Bit(output.left(512)).trimmed();
    return output.contains("succ");
}

void TestSignalDialog::on_pb_tab_mt_modify_clicked()
{
    ui->pb_tab_mt_modify->setEnabled(false);
    ui->pb_tab_mt_restart->setEnabled(false);
    const auto done = [this] {
        ui->pb_tab_mt_modify->setEnabled(true);
        ui->pb_tab_mt_restart->setEnabled(true);
    };
    if (mModifyDevIndex < 0 || mModifyDevIndex >= mDevIpList.size() || mModifyDevIndex >= mDevIdList.size()) {
        toast(tr("请选择设备"), false);
        done();
        return;
    }
    ui->lab_tab_mt_result->setText(tr("修改中...(约15秒)"));
    Provisioning::Request r;
    r.hostName = mDevIdList.at(mModifyDevIndex);
    r.address = ipU32ToText(mDevIpList.at(mModifyDevIndex));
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
    QString failText = plan.failText;
    if (failText.isEmpty()) {
        for (const Provisioning::Step &step : plan.steps) {
            // A step whose texts failed their checks never starts the tool.
            if (step.arguments.isEmpty() || !runTool(step.arguments)) {
                failText = step.failText;
                break;
            }
        }
    }
    if (failText.isEmpty()) {
        waitMs(kProvisionedWaitMs);
        ui->lab_tab_mt_result->setText(tr("修改成功"));
        toast(tr("修改成功"), true);
    } else {
        ui->lab_tab_mt_result->setText(tr("修改失败"));
        toast(failText, false);
    }
    done();
}

void TestSignalDialog::on_pb_tab_mt_restart_clicked()
{
    ui->pb_tab_mt_modify->setEnabled(false);
    ui->pb_tab_mt_restart->setEnabled(false);
    if (mModifyDevIndex >= 0 && mModifyDevIndex < mDevIpList.size()) {
        const bool ok = runTool(Provisioning::restartArguments(ipU32ToText(mDevIpList.at(mModifyDevIndex))));
        toast(ok ? tr("重启成功") : tr("重启失败"), ok);
    }
    ui->pb_tab_mt_modify->setEnabled(true);
    ui->pb_tab_mt_restart->setEnabled(true);
}
