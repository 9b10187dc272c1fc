/*
 * Runs the window of a test bench with two tabs, one for testing devices and one for changing
 * their type. The constructor builds the form, connects it, scales it and loads the thresholds;
 * after that, small slots copy each choice into a member that the procedures work from. Results go
 * to a passing message, a coloured record view and a log file. Restart replies are matched against
 * m_rebootPending, so only restarts asked for here are reported. Hiding the window stops running
 * work and forgets pending restarts, because the same object is shown again later.
 */
#include "testsignaldialog.h"
#include "testsignaldialog_form.h"

#include "app/appglobals.h"
#include "app/settingskeys.h"
#include "core/devicewaitscope.h"
#include "shell/mysnackbar.h"
#include "shell/widgethelpers.h"
#include "tools/core/channeltestrules.h"
#include "tools/core/factorytestlog.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDateTime>
#include <QDebug>
#include <QDoubleSpinBox>
#include <QEvent>
#include <QGuiApplication>
#include <QHideEvent>
#include <QLabel>
#include <QLineEdit>
#include <QNetworkInterface>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSettings>
#include <QTextEdit>

namespace {

constexpr int kToastLift = 0;

} // namespace

TestSignalDialog::TestSignalDialog(QWidget *parent)
    : QDialog(parent)
{
    setWindowFlags(windowFlags() | Qt::WindowMinimizeButtonHint | Qt::WindowContextHelpButtonHint);
    m_logFolder = QCoreApplication::applicationDirPath();
    // First, because everything after it reaches into ui.
    buildForm();
    connectSlots();
    // A restart asked of a device that then went or moved is not waited for any more.
    connect(deviceWaitScope(), &DeviceWaitScope::signal_waitsEnded, this,
            [this](const QString &devId) { m_rebootPending.take(QStringLiteral("reboot/") + devId); });
    // Scales the widgets that exist by now. The tab bar and the message bar are set up afterwards
    // and apply the factor themselves.
    scaleWidgetTree(this, float(newAdjScale), float(newAdjFontScale));

    // The tab bar is a member and not a heap object. It is destroyed with the members, before the
    // base class deletes its remaining children, and so is not deleted twice.
    mTabGroupBox.setParent(this);
    mTabGroupBox.setGeometry(0, int(5 * newAdjScale), int(841 * newAdjScale), int(31 * newAdjScale));
    mTabGroupBox.raise();
    ui->pb_tab_test->setParent(&mTabGroupBox);
    ui->pb_tab_modifytype->setParent(&mTabGroupBox);

    m_toast = new MySnackbar(this);
    m_toast->setButtonStyle(
        QStringLiteral("QPushButton{background-color:rgb(85,188,179);color:white;"
                       "border-radius:%1px;font-family:Microsoft YaHei;font:bold %2px;}")
            .arg(QString::number(newAdjScale * 8, 'g', 6), QString::number(newAdjScale * 18, 'g', 6)));

    readSettings();

    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        move((area.width() - width()) / 2, (area.height() - height()) / 2);
    }

    // These belong to options that are not chosen at the start, or to the type tab's refresh
    // buttons; the on_rb_ slots below show them when their option is switched on.
    for (QWidget *w : std::initializer_list<QWidget *>{
             ui->pb_tab_mt_refresh_cfg, ui->pb_tab_mt_refresh_dsp, ui->lab_tab_mt_i2s, ui->lab_tab_mt_dsp,
             ui->cb_tab_mt_i2scfg, ui->cb_tab_mt_dspcfg, ui->lab_tab_mt_oemtype_suffix,
             ui->le_tab_mt_oemtype_suffix})
        w->hide();
    ui->wid_modifytype->raise();
    ui->wid_modifytype->hide();
    m_toast->raise();
    // The finishing step ③ counts, logs and reboots in the final inspection, so it shows there.
    ui->pb_restart->setVisible(mTestStep == 1);
    // Called by hand once, so that the type field matches the box before the user has changed
    // anything.
    on_cb_tab_mt_type_currentIndexChanged(ui->cb_tab_mt_type->currentIndex());
    connect(&m_provisioning, &ProvisioningRun::signal_finished, this,
            &TestSignalDialog::provisioningFinished);
}

TestSignalDialog::~TestSignalDialog()
{
    // A procedure still running ends on its own within its current exchange; nothing it reports
    // reaches this dialog any more.
    stopBench();
    // Both stops come before ui is deleted, since the running work reports into its widgets.
    m_provisioning.stop();
    delete ui;
}

// Works in one direction only: true hides the type tab for good, false changes nothing.
void TestSignalDialog::setModifyTypeHidden(bool hidden)
{
    if (!hidden)
        return;
    m_modifyTypeHidden = true;
    ui->pb_tab_modifytype->hide();
    ui->wid_modifytype->hide();
    // setChecked() does not emit clicked(), so the tab's slot does not run; that is why the panel
    // is hidden explicitly above.
    ui->pb_tab_test->setChecked(true);
}

void TestSignalDialog::hideEvent(QHideEvent *event)
{
    // Closed (the dialog is kept and shown again): restarts asked before are no longer waited
    // for and a running calibration, test or provisioning stops. A minimised window is not closed.
    if (!event->spontaneous()) {
        m_rebootPending.clear();
        stopBench();
        stopProvisioning();
    }
    QDialog::hideEvent(event);
}

void TestSignalDialog::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslateForm();
    QDialog::changeEvent(event);
}

// ---- settings ---------------------------------------------------------------------------------------

void TestSignalDialog::readSettings()
{
    const QSettings ini(SettingsKeys::userConfigPath(), QSettings::IniFormat);
    // Values are read as text and converted by the caller. A missing key gives the default, while
    // an entry that is not a number converts to 0.
    const auto read = [&ini](const char *key, const QString &fallback) {
        return ini.value(QLatin1String(key), fallback).toString();
    };
    mTestingDelayDots = read(SettingsKeys::TestDots, QString::number(SettingsKeys::TestDotsDefault)).toInt();
    qDebug() << "mTestingDelayDots = " << mTestingDelayDots;
    mTestingDelayDots2 =
        read(SettingsKeys::TestDots2, QString::number(SettingsKeys::TestDots2Default)).toInt();
    mReduceValidVal =
        read(SettingsKeys::TestReductVal, QString::number(SettingsKeys::TestReductValDefault)).toDouble();
    qDebug() << "mReduceValidVal = " << mReduceValidVal;
    ui->ds_reduceValidVal->setValue(mReduceValidVal);
    mHasSignalValidVal =
        read(SettingsKeys::TestHasSignalVal, QString::number(SettingsKeys::TestHasSignalValDefault))
            .toDouble();
    qDebug() << "mHasSignalValidVal = " << mHasSignalValidVal;
    ui->ds_hasSignalValidVal->setValue(mHasSignalValidVal);
}

void TestSignalDialog::writeSetting(const char *key, const QString &value)
{
    QSettings ini(SettingsKeys::userConfigPath(), QSettings::IniFormat);
    ini.setValue(QLatin1String(key), value);
    // Writes now and not at some later time, so the status checked next tells whether this value
    // reached the file.
    ini.sync();
    if (ini.status() != QSettings::NoError)
        qWarning() << "TestSignalDialog: cannot write" << key << "to" << ini.fileName();
}

// ---- selection, thresholds, locks -------------------------------------------------------------------

void TestSignalDialog::on_cb_srcChId_currentIndexChanged(int index)
{
    qDebug() << "on_cb_srcChId_currentIndexChanged" << index;
    mSrcChId = index;
}

void TestSignalDialog::on_cb_srcDevId_currentIndexChanged(int index)
{
    qDebug() << "on_cb_srcDevId_currentIndexChanged" << index;
    // An emptied box reports index -1; the device chosen before then stays in force.
    if (index >= 0 && index < mDevIdList.size())
        mSrcDevId = mDevIdList.at(index);
}

void TestSignalDialog::on_cb_testDevId_currentIndexChanged(int index)
{
    qDebug() << "on_cb_testDevId_currentIndexChanged" << index;
    if (index >= 0 && index < mDevIdList.size())
        mTestDevId = mDevIdList.at(index);
}

void TestSignalDialog::on_cb_testType_currentIndexChanged(int index)
{
    qDebug() << "on_cb_testType_currentIndexChanged" << index;
    mTestType = index;
}

void TestSignalDialog::on_cb_testStep_currentIndexChanged(int index)
{
    qDebug() << "on_cb_testStep_currentIndexChanged" << index;
    mTestStep = index;
    // Keeps the button in step with the rule applied in the constructor: visible for step index 1
    // only.
    ui->pb_restart->setVisible(mTestStep == 1);
}

void TestSignalDialog::on_ds_reduceValidVal_valueChanged(double value)
{
    qDebug() << "on_ds_reduceValidVal_valueChanged" << value;
    mReduceValidVal = value;
    writeSetting(SettingsKeys::TestReductVal, QString::number(value, 'g', 6));
}

void TestSignalDialog::on_ds_hasSignalValidVal_valueChanged(double value)
{
    qDebug() << "on_ds_hasSignalValidVal_valueChanged" << value;
    mHasSignalValidVal = value;
    writeSetting(SettingsKeys::TestHasSignalVal, QString::number(value, 'g', 6));
}

void TestSignalDialog::on_pb_lock_clicked()
{
    qDebug() << "on_pb_lock_clicked";
    // The state of one box decides for all five, so they cannot drift apart. The box for the
    // device under test is not among them, so the operator can go on to the next device while the
    // rest is locked.
    const bool enable = !ui->cb_srcDevId->isEnabled();
    for (QWidget *w : std::initializer_list<QWidget *>{ui->cb_srcDevId, ui->cb_srcChId, ui->cb_testType,
                                                       ui->cb_testStep, ui->le_tab_mt_oemtype})
        w->setEnabled(enable);
}

void TestSignalDialog::on_pb_tab_mt_lock_clicked()
{
    qDebug() << "on_pb_tab_mt_lock_clicked";
    // The type box decides here, and the I2S box follows it.
    const bool enable = !ui->cb_tab_mt_type->isEnabled();
    ui->cb_tab_mt_type->setEnabled(enable);
    ui->cb_tab_mt_i2scfg->setEnabled(enable);
}

void TestSignalDialog::on_cb_tab_mt_devices_currentIndexChanged(int index)
{
    mModifyDevIndex = index;
    // The address list runs parallel to the box. An index outside it, such as -1 for an emptied
    // box, clears the label.
    ui->lab_tab_mt_ip->setText(index >= 0 && index < mDevIpList.size() ? ipU32ToText(mDevIpList.at(index))
                                                                       : QString());
}

void TestSignalDialog::on_cb_tab_mt_type_currentIndexChanged(int index)
{
    Q_UNUSED(index)
    ui->le_tab_mt_oemtype->setText(ui->cb_tab_mt_type->currentText().trimmed());
}

// ---- exchanges and reports --------------------------------------------------------------------------

uint32_t TestSignalDialog::ipOfDevice(const QString &id) const
{
    return m_addresses.addressOf(id);
}

QString TestSignalDialog::ipU32ToText(uint32_t ip)
{
    // The highest byte comes first: for 0x01020304 the shift by 24 gives 1 and the last mask gives
    // 4. The value must therefore be in host byte order.
    return QStringLiteral("%1.%2.%3.%4")
        .arg((ip >> 24) & 0xff)
        .arg((ip >> 16) & 0xff)
        .arg((ip >> 8) & 0xff)
        .arg(ip & 0xff);
}

// Returns the first IPv4 address that passes the filters, in the order the system lists its
// interfaces, or an empty string if there is none.
QString TestSignalDialog::localIpv4Address()
{
    for (const QNetworkInterface &iface : QNetworkInterface::allInterfaces()) {
        const auto flags = iface.flags();
        // An interface must be both enabled and running; one that is merely configured, such as a
        // port without a cable, is passed over.
        if (!(flags & QNetworkInterface::IsUp) || !(flags & QNetworkInterface::IsRunning))
            continue;
        const QString name = iface.humanReadableName().toLower();
        // Adapters of virtual machines can be up and hold addresses without leading to the bench,
        // so they are left out by name as well as by type. The name is in lower case by now, which
        // makes the match independent of spelling.
        if (name.contains(QLatin1String("vmware")) || name.contains(QLatin1String("vethernet")) ||
            iface.type() == QNetworkInterface::Virtual)
            continue;
        for (const QNetworkAddressEntry &entry : iface.addressEntries()) {
            const QHostAddress a = entry.ip();
            if (a.protocol() == QAbstractSocket::IPv4Protocol && a != QHostAddress(QHostAddress::LocalHost))
                return a.toString();
        }
    }
    return QString();
}

void TestSignalDialog::toast(const QString &text, bool ok)
{
    m_toast->showMessage(text, ok, kToastLift);
    // Other panels are raised while the dialog is in use, so the message is brought to the front
    // each time.
    m_toast->raise();
}

// Text and colour are put in by a single arg call, so a "%2" inside a device's text is not taken
// for the colour's place.
void TestSignalDialog::appendRecord(const QString &text, const char *colour)
{
    // Device texts end up here: escaped, so the view stays rich text only for its colours.
    ui->te_record->append(QStringLiteral("<strong><font size=5 color=%2>%1</font></strong>")
                              .arg(text.toHtmlEscaped(), QLatin1String(colour)));
}

void TestSignalDialog::showResultError(const QString &text)
{
    toast(text, false);
    appendRecord(text, "red");
}

void TestSignalDialog::writeResultLog(const QString &entry)
{
    // Not being able to write the log must not stop the bench.
    FactoryTestLog::append(m_logFolder, QDateTime::currentDateTime(), mTestType, mTestStep, entry);
}

void TestSignalDialog::updateCheckCount()
{
    ui->lab_checkCount->setText(tr("已检测数量:") + QString::number(mPassedDevIds.size()));
}

void TestSignalDialog::handleMessage(QString msg)
{
    QString devId;
    // Sorts the message and fills in devId. Anything that is not a restart reply ends here, before
    // the pending list is touched.
    const ChannelTest::RebootReply reply = ChannelTest::rebootReply(msg, &devId);
    if (reply == ChannelTest::RebootReply::NotOurs)
        return;
    // A device restarts when this dialog asks; any other "reboot" answer is not shown. The
    // operator may have chosen the next device under test meanwhile.
    if (!m_rebootPending.take(QStringLiteral("reboot/") + devId)) {
        qWarning().noquote() << "TestSignalDialog: reboot reply to no restart of ours dropped";
        return;
    }
    switch (reply) {
    case ChannelTest::RebootReply::Succeeded:
        toast(tr("重启成功"), true);
        break;
    case ChannelTest::RebootReply::Failed:
        toast(tr("重启失败"), false);
        break;
    // Already handled by the early return; listed so that the switch names the value.
    case ChannelTest::RebootReply::NotOurs:
        break;
    }
}

// ---- tabs -------------------------------------------------------------------------------------------

void TestSignalDialog::on_pb_tab_test_clicked()
{
    // The type panel lies over the test page, so hiding it is enough to show the test again.
    ui->wid_modifytype->hide();
}

void TestSignalDialog::on_pb_tab_modifytype_clicked()
{
    // Keeps the panel closed even if the click arrives after the tab was hidden.
    if (m_modifyTypeHidden)
        return;
    ui->wid_modifytype->show();
    ui->wid_modifytype->raise();
    // Raising the panel put it above the message bar, so the bar is raised after it.
    m_toast->raise();
}

void TestSignalDialog::on_rb_fixdeviceid_toggled()
{
    // The state is read from the button, so the slot serves switching on and off alike: when
    // another option is chosen, this one is switched off and its fields disappear.
    const bool on = ui->rb_fixdeviceid->isChecked();
    ui->lab_tab_mt_oemtype_suffix->setVisible(on);
    ui->le_tab_mt_oemtype_suffix->setVisible(on);
}

void TestSignalDialog::on_rb_modifyi2s_toggled()
{
    // The refresh button and the list of I2S configurations appear together, as the constructor
    // hid them together.
    const bool on = ui->rb_modifyi2s->isChecked();
    ui->lab_tab_mt_i2s->setVisible(on);
    ui->cb_tab_mt_i2scfg->setVisible(on);
    ui->pb_tab_mt_refresh_cfg->setVisible(on);
}

void TestSignalDialog::on_rb_modifydsp_toggled()
{
    const bool on = ui->rb_modifydsp->isChecked();
    ui->lab_tab_mt_dsp->setVisible(on);
    ui->cb_tab_mt_dspcfg->setVisible(on);
    ui->pb_tab_mt_refresh_dsp->setVisible(on);
}
