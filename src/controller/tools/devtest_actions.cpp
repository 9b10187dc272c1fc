// The maintenance page's actions on the device: restart, factory reset, SSH start, default DSP
// configuration, base configuration text, UDP console and serial LED blink.
#include "devtest.h"

#include "app/accesscodes.h"
#include "app/appglobals.h"
#include "app/settingskeys.h"
#include "core/appmode.h"
#include "core/deviceaddress.h"
#include "core/deviceregistry.h"
#include "core/devmodellists.h"
#include "core/offguithread.h"
#include "core/udprequestsync.h"
#include "devicewindow/core/pmodel.h"
#include "devicewindow/core/reasontomessage.h"
#include "dsp/defaultconfig/modifydefaultdspdialog.h"
#include "offline/offlinedevice.h"
#include "pvo_lib/libhooks.h"
#include "shell/messagedialogs.h"
#include "shell/modalscope.h"
#include "shell/widgethelpers.h"
#include "tools/core/baseconfigtext.h"
#include "tools/core/factoryreset.h"
#include "tools/core/maintenancerules.h"

#include <QComboBox>
#include <QHostAddress>
#include <QJsonObject>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QReadLocker>
#include <QTextEdit>
#include <QTimer>
#include <QUdpSocket>
#include <QWidget>

// Carries out the user's actions on the page's device and handles its configuration replies.
// Restart and configuration writes look the device up again and leave through the sendChangeData
// signal; factory reset, SSH start and the console wait for answers off the GUI thread with their
// button disabled. onGetCfg gives a "getCfg" reply to a waiting Modify first, then to a waiting
// default DSP dialog, and otherwise shows it, so a Modify is a read, a comparison and then a
// write. Console, SSH start and LED blink share consoleTarget, which chooses between the device
// and a typed host.
Q_DECLARE_LOGGING_CATEGORY(lcDevtest)

namespace {

// How long a Modify waits for the device's text read again before it is given up unwritten.
constexpr int kCfgCheckMs = 5000;

// The address typed into the console's field; 0 when it is not four decimal parts.
uint32_t typedAddress(const QString &text)
{
    // Zero doubles as the failure mark, so callers test the address itself and need no second
    // flag.
    quint32 ip = 0;
    return MaintenanceRules::consoleAddress(text, &ip) ? ip : 0;
}

// The console's request and answer: to the device by its id when the field shows the device's
// own address (addressed as it leaves, its answer counted only while the device is still there),
// else to the typed host.
QString consoleExchange(const QString &text, uint32_t typed, quint16 port, const QString &devId)
{
    // An empty id is how consoleDevice says "typed host". With an id, the typed address is not
    // used at all. This runs on the worker thread, so it takes values and touches no widget.
    if (devId.isEmpty())
        return sendUdpRequestSync(text, typed, port);
    return DeviceSend::exchange({devId, DeviceBoard::Own}, port, text);
}

void appendPlain(QTextEdit *log, const QString &text)
{
    // textCursor returns a copy: moving it leaves the user's cursor alone until setTextCursor puts
    // it back, which also brings the end of the log into view. insertText keeps any markup in a
    // reply as literal characters.
    QTextCursor c = log->textCursor();
    c.movePosition(QTextCursor::End);
    c.insertText(text + QLatin1Char('\n'));
    log->setTextCursor(c);
}

} // namespace

// Gives none, one or two targets. A large matrix in both maps yields HostUnit and then ExtUnit;
// one found only in qhuUnitMap yields nothing, because the second lookup depends on the first.
// Other devices yield a Companion when isPModel accepts their model.
QList<DeviceTarget> devtest::attachedUnits() const
{
    const s_dev_detail record = getDevDetail(m_devId, "devtest::attachedUnits", __LINE__);
    QList<DeviceTarget> targets;
    if (DevModelLists::isLargeMatrixName(m_devId)) {
        // One read lock spans both lookups, so the two answers describe the same state of the
        // registry.
        QReadLocker lock(&g_deviceRegistry->lock);
        if (g_deviceRegistry->qhbUnitMap.contains(m_devId)) {
            targets << DeviceTarget{m_devId, DeviceBoard::HostUnit};
            if (g_deviceRegistry->qhuUnitMap.contains(m_devId))
                targets << DeviceTarget{m_devId, DeviceBoard::ExtUnit};
        }
    } else if (isPModel(record.devModel)) {
        targets << DeviceTarget{m_devId, DeviceBoard::Companion};
    }
    return targets;
}

// Sends the same bytes to each unit and looks at no result; a device without units sends nothing.
void devtest::sendToAttachedUnits(const QString &text)
{
    const QByteArray data = text.toUtf8();
    for (const DeviceTarget &unit : attachedUnits())
        DeviceSend::send(unit, 9994, data);
}

void devtest::sendRebootReq()
{
    const s_dev_detail record = getDevDetail(m_devId, "devtest::sendRebootReq", __LINE__);
    // The presence check comes first because it tells the user why nothing happens; a model
    // outside list 1 is passed over silently.
    if (refusedWhileGone(record) || !DevModelLists::contains(1, record.model))
        return;
    // The device itself gets the request through the signal and its units get it directly. All of
    // them receive the same text, which names m_devId.
    const QString request = MaintenanceRules::pageRequest("reboot", m_devId);
    emit sendChangeData(request);
    sendToAttachedUnits(request);
}

// Returns true when the change must not be sent. The user has been told by then, so callers simply
// return.
bool devtest::refusedWhileGone(const s_dev_detail &record)
{
    // A record alone is not enough, since the current address can be 0 while the record is still
    // there. Offline pages are not refused here.
    if (m_offline || (!record.devId.isEmpty() && DeviceAddress::current(m_devId) != 0))
        return false;
    qCWarning(lcDevtest) << "devtest:" << m_devId << "is not on the network; the change is not sent";
    emit signal_info(refusedMessage(m_devId), false);
    return true;
}

void devtest::on_pb_reboot_clicked()
{
    if (showConfirmDialog(this, tr("确定重启设备？")))
        sendRebootReq();
}

void devtest::on_pb_resetfactory_clicked()
{
    const s_dev_detail record = getDevDetail(m_devId, "devtest::on_pb_resetfactory_clicked", __LINE__);
    if (record.devId.isEmpty()) {
        qCWarning(lcDevtest) << "devtest:" << m_devId << "is not on the network; no factory reset";
        emit signal_info(g_isChinese ? QStringLiteral("连接已断开，未发送") : QStringLiteral("Not connected, not sent"),
                         false);
        return;
    }
    // Any one of the three locks stops the reset, before the user is asked to confirm it.
    if (record.devLock != 0 || record.routeLock != 0 || record.dspLock != 0) {
        emit signal_info(g_isChinese ? QStringLiteral("设备已上锁，请先解锁")
                                     : QStringLiteral("The device is locked, please unlock"),
                         false);
        return;
    }
    // The question can stay open for a long time, so the device's address is checked again after
    // it.
    if (!showConfirmDialog(this, tr("恢复出厂设置会删除全部用户配置，确认恢复？")))
        return;
    // The device whose lock was checked, whatever the console's address field says: the run
    // names it and its boards, and each datagram is addressed as it leaves. The requests wait
    // for their answers off the GUI thread; the button waits with them.
    if (DeviceAddress::current(m_devId) == 0) {
        qCWarning(lcDevtest) << "devtest:" << m_devId << "is not on the network; no factory reset";
        emit signal_info(g_isChinese ? QStringLiteral("连接已断开，未发送") : QStringLiteral("Not connected, not sent"),
                         false);
        return;
    }
    const DeviceTarget device{m_devId, DeviceBoard::Own};
    // Collected here on the GUI thread and captured by value, so the job works on copies and does
    // not reach into the page.
    const QList<DeviceTarget> units = attachedUnits();
    pb_resetfactory->setEnabled(false);
    // Closing the window or quitting ends the run: at most the exchange under way finishes.
    if (m_resetCancel)
        m_resetCancel->cancel();
    // Each run gets a flag of its own; one already cancelled for an earlier run could not serve
    // the new one.
    m_resetCancel = JobCancel::make();
    watchResetWindow();
    // The job keeps this copy, so its flag stays valid when m_resetCancel is replaced or the page
    // is deleted.
    const JobCancel::Ptr cancel = m_resetCancel;
    OffGuiThread::run<QString>(
        this, [device, units, cancel] { return FactoryReset::run(device, units, *cancel); },
        [this](const QString &reply) {
            // Done before the outcomes are told apart, because two of them return early and the
            // third opens a dialog.
            pb_resetfactory->setEnabled(true);
            // Tested before succeeded so that this marker gets a readable message; the next branch
            // shows a failed reply's text as it is.
            if (reply == QLatin1String(FactoryReset::kNotThere)) {
                emit signal_info(
                    g_isChinese
                        ? QStringLiteral("设备已不在原地址，恢复出厂设置未完成")
                        : QStringLiteral("The device left its address; the factory reset did not finish"),
                    false);
                return;
            }
            if (!FactoryReset::succeeded(reply)) {
                emit signal_info(reply, false);
                return;
            }
            if (showConfirmDialog(this, tr("恢复成功，需要重启设备，立即重启？")))
                sendRebootReq();
        });
}

void devtest::on_pb_openssh_clicked()
{
    // An empty name field means the page's own device id.
    QString host = sb_devid->text().trimmed();
    if (host.isEmpty())
        host = m_devId;
    // The name becomes part of the command text, so an invalid one ends here with nothing sent.
    if (!MaintenanceRules::isValidHostName(host)) {
        emit signal_info(tr("主机名无效"), false);
        return;
    }
    QString problem;
    const uint32_t ip = consoleTarget(&problem);
    if (ip == 0) {
        emit signal_info(problem, false);
        return;
    }
    const QString command = MaintenanceRules::startSshCommand(host);
    // Read on the GUI thread because the worker must not touch the address field. It follows
    // consoleTarget with no event handling between, so the id and the address come from the same
    // field text.
    const QString devId = consoleDevice();
    pb_openssh->setEnabled(false);
    OffGuiThread::run<QString>(
        this, [command, ip, devId] { return consoleExchange(command, ip, 9999, devId); },
        [this](const QString &reply) {
            pb_openssh->setEnabled(true);
            // Looks for the phrase anywhere in the reply, so "startSsh ok" followed by a line
            // break still counts as success.
            if (reply.contains(QLatin1String("startSsh ok")))
                emit signal_info(tr("设置成功"), true);
            else
                emit signal_info(reply, false);
        });
}

void devtest::on_pb_modifyFactoryDsp_clicked()
{
    const s_dev_detail record = getDevDetail(m_devId, "devtest::on_pb_modifyFactoryDsp_clicked", __LINE__);
    if (record.devId.isEmpty())
        return;
    // Models outside list 10 have no base configuration to read, so the dialog opens at once; the
    // empty text makes it use the device record.
    if (!DevModelLists::contains(10, record.model)) {
        openDefaultDspDialog(QString());
        return;
    }
    // The base configuration is read again first: the page's copy may predate another
    // controller's change.
    m_dspDialogAsked = true;
    // Created once and reused. Another click starts it again, which gives the wait its full 5000
    // ms from that click.
    if (!m_dspDialogTimer) {
        m_dspDialogTimer = new QTimer(this);
        m_dspDialogTimer->setSingleShot(true);
        connect(m_dspDialogTimer, &QTimer::timeout, this, [this] {
            // onGetCfg clears the flag when the answer arrives, so a timeout after that must not
            // open a second dialog.
            if (!m_dspDialogAsked)
                return;
            m_dspDialogAsked = false;
            qCWarning(lcDevtest) << "devtest: no getCfg answer; the default DSP dialog takes the device record";
            openDefaultDspDialog(QString());
        });
    }
    m_dspDialogTimer->start(kCfgCheckMs);
    sendGetCfgReq();
}

// The dialog shows the counts and rate of the device's base configuration text as just read,
// or the device record's where the text gives none.
void devtest::openDefaultDspDialog(const QString &deviceText)
{
    const s_dev_detail record = getDevDetail(m_devId, "devtest::openDefaultDspDialog", __LINE__);
    if (record.devId.isEmpty())
        return;
    ModifyDefaultDspDialog dialog;
    connect(&dialog, &ModifyDefaultDspDialog::rebootSignal, this, &devtest::sendRebootReq);
    const QStringList values = BaseConfigText::parse(deviceText);
    // value() gives an empty string for a missing entry, so a short or empty list falls back to
    // the record's rate. The rate is decided apart from the counts.
    const QString rate = values.value(4);
    const int sampleRate = rate.isEmpty() ? record.sampleRate : rate.toInt();
    // Entry 0 decides for all four counts: they come from the text together or from the record
    // together, not mixed.
    if (!values.value(0).isEmpty()) {
        // The text's order differs from the call's, so entries 1 and 2 change places: a text with
        // 8, 4, 16, 32 is passed as 8, 16, 4, 32, matching phyRx, rx, phyTx, tx in the other
        // branch.
        dialog.showChannelInfo(values.value(0).toInt(), values.value(2).toInt(), values.value(1).toInt(),
                               values.value(3).toInt(), sampleRate);
    } else {
        dialog.showChannelInfo(record.phyRxChNameList.size(), record.rxChNameList.size(),
                               record.phyTxChNameList.size(), record.txChNameList.size(), sampleRate);
    }
    dialog.setIntValue(record.ip);
    dialog.setDevId(m_devId);
    ModalScope::exec(this, &dialog);
}

// Base configuration text.

void devtest::initCtrlWidget()
{
    QString model;
    if (m_offline) {
        const Device_t *d = offlineDevice();
        if (!d)
            return;
        model = d->model;
    } else {
        const s_dev_detail record = getDevDetail(m_devId, "devtest::initCtrlWidget", __LINE__);
        if (record.devId.isEmpty())
            return;
        model = record.model;
    }
    // Other models have no base configuration; their grid is left alone here, and sendGetCfgReq
    // hides it on an online page.
    if (!DevModelLists::contains(10, model))
        return;
    for (int k = 0; k < BaseConfigText::kKeyCount; ++k) {
        QComboBox *c = m_cfgCombos[k];
        // Clearing and refilling a box changes its index; blocked signals keep that from looking
        // like a user's choice.
        const QSignalBlocker block(c);
        c->clear();
        c->addItems(BaseConfigText::choices(k, model));
        // Leaves 30 scaled pixels beside the edit: a box 200 wide at scale 1.5 gets an edit of 200
        // - 45 = 155.
        setComboAdaptiveLineEdit(c, c->width() - int(30 * newAdjScale), c->height(), true);
        installComboCursorFilter(c, this);
        // Adding items to an empty box selects the first one. Index -1 and empty text undo that,
        // since gridValues would otherwise hand over a value that neither the device nor the user
        // gave.
        c->setCurrentIndex(-1);
        c->setEditText(QString());
    }
}

void devtest::sendGetCfgReq()
{
    const s_dev_detail record = getDevDetail(m_devId, "devtest::sendGetCfgReq", __LINE__);
    if (record.devId.isEmpty())
        return;
    if (DevModelLists::contains(10, record.model)) {
        // Noted before the request leaves, because onGetCfg drops an answer that no request of
        // this page is waiting for.
        m_cfgAsked.arm(QStringLiteral("getCfg"));
        emit sendChangeData(MaintenanceRules::pageRequest("getCfg", m_devId));
    } else {
        ctrlWidget->hide();
    }
}

void devtest::sendSetCfgReq(const QString &cfg)
{
    // Looked up again: the address may have gone while the access code was typed.
    const s_dev_detail record = getDevDetail(m_devId, "devtest::sendSetCfgReq", __LINE__);
    if (refusedWhileGone(record) || !DevModelLists::contains(10, record.model))
        return;
    // Noted before sending: onSetCfg accepts a reply only when it finds this entry.
    m_pending.sent(QStringLiteral("setCfg"));
    emit sendChangeData(MaintenanceRules::pageRequest("setCfg", m_devId, "cfg", cfg));
}

void devtest::refreshOemData()
{
    const s_dev_detail record = getDevDetail(m_devId, "devtest::refreshOemData", __LINE__);
    if (record.devId.isEmpty() || !DevModelLists::contains(10, record.model))
        return;
    // Blanked first, so a key absent from the new text shows an empty box instead of its old
    // value.
    for (QComboBox *c : m_cfgCombos)
        c->setEditText(QString());
    // A text without a line break is not parsed, and the grid stays blank.
    if (!te_oemcfg->toPlainText().contains(QLatin1Char('\n')))
        return;
    // The loop reads with at(), so it relies on parse returning an entry for each of the kKeyCount
    // keys, empty where the text has none.
    const QStringList values = BaseConfigText::parse(te_oemcfg->toPlainText());
    for (int k = 0; k < BaseConfigText::kKeyCount; ++k) {
        // A missing key keeps its earlier entry in m_baseValues, while its box stays blank.
        if (values.at(k).isEmpty())
            continue;
        m_baseValues[k] = values.at(k);
        m_cfgCombos[k]->setEditText(values.at(k));
    }
}

QStringList devtest::gridValues() const
{
    QStringList values;
    for (QComboBox *c : m_cfgCombos)
        values << c->currentText();
    return values;
}

QString devtest::makeCfgText() const
{
    // Hands over the text box, the device's text last shown and the grid together. The caller
    // checks the result for blankness before anything is written.
    return BaseConfigText::textToSend(te_oemcfg->toPlainText(), m_cfgText, gridValues());
}

void devtest::on_pb_refreshcfg_clicked()
{
    sendGetCfgReq();
}

void devtest::on_pb_modifycfg_clicked()
{
    // Work mode 0 ends silently, as does a cancelled code prompt; the other refusals in this
    // method tell the user the reason.
    if (g_workMode == 0)
        return;
    const s_dev_detail record = getDevDetail(m_devId, "devtest::on_pb_modifycfg_clicked", __LINE__);
    if (refusedWhileGone(record))
        return;
    // Checked before the access code, so nobody types a code for a device that cannot take the
    // change.
    if (!MaintenanceRules::canWriteBaseConfig(record.model, record.version)) {
        emit signal_info(tr("该设备不支持修改配置"), false);
        return;
    }
    const QString entered = askCode(tr("密码"), tr("输入管理密码:"));
    if (entered.isEmpty())
        return;
    if (!AccessCodes().accepts(SettingsKeys::AccessConfigAdmin, entered)) {
        emit signal_info(tr("密码错误!"), false);
        return;
    }
    const QString cfg = makeCfgText();
    if (BaseConfigText::isBlank(cfg)) {
        emit signal_info(tr("配置为空"), false);
        return;
    }
    writeCfgAfterCheck(cfg);
}

void devtest::writeCfgAfterCheck(const QString &cfg)
{
    const s_dev_detail record = getDevDetail(m_devId, "devtest::writeCfgAfterCheck", __LINE__);
    if (refusedWhileGone(record) || !DevModelLists::contains(10, record.model))
        return;
    // Freezes the user's intent at this moment: the text to write, the device text it was based
    // on, and the grid before and after editing. A second Modify replaces the snapshot and
    // restarts the wait.
    m_cfgWrite = CfgWrite{cfg, m_cfgText, BaseConfigText::parse(m_cfgText), gridValues()};
    if (!m_cfgWriteTimer) {
        m_cfgWriteTimer = new QTimer(this);
        m_cfgWriteTimer->setSingleShot(true);
        connect(m_cfgWriteTimer, &QTimer::timeout, this, [this] {
            // takeCfgCheck empties m_cfgWrite when the answer comes, so a timeout after that has
            // nothing to give up.
            if (!m_cfgWrite)
                return;
            // Unchecked, it is not written: a late answer writes nothing either.
            m_cfgWrite.reset();
            qCWarning(lcDevtest) << "devtest: no getCfg answer before Modify; nothing written";
            emit signal_info(notAnsweredMessage(), false);
        });
    }
    m_cfgWriteTimer->start(kCfgCheckMs);
    sendGetCfgReq();
}

// Runs only while m_cfgWrite holds a value, which onGetCfg checks before the call.
void devtest::takeCfgCheck(const QString &deviceText)
{
    // Copied and cleared before anything is sent, so that the next "getCfg" answer, such as the
    // read-back after the write, counts as a plain read and not as another check.
    const CfgWrite write = *m_cfgWrite;
    m_cfgWrite.reset();
    if (m_cfgWriteTimer)
        m_cfgWriteTimer->stop();
    // The whole text is compared exactly; even a difference in spacing stops the write.
    if (deviceText == write.madeFrom) {
        sendSetCfgReq(write.text);
        return;
    }
    qCInfo(lcDevtest) << "devtest: the device's base configuration changed since it was read; not written";
    // The text now shown becomes the new base, so pressing Modify again is checked against this
    // version.
    m_cfgText = deviceText;
    te_oemcfg->setPlainText(m_cfgText);
    refreshOemData();
    // Gets the grid as it was read, as the user left it and as the device has it now. The loop
    // must follow refreshOemData, which has just filled the boxes with the device's values and
    // would otherwise overwrite this result.
    const QStringList values =
        BaseConfigText::carryEdits(write.readGrid, write.userGrid, BaseConfigText::parse(deviceText));
    for (int k = 0; k < BaseConfigText::kKeyCount; ++k)
        m_cfgCombos[k]->setEditText(values.at(k));
    emit signal_info(tr("设备的配置在读取后已改变，现显示其当前配置：请检查后再修改"), false);
}

void devtest::onGetCfg(const QJsonObject &o)
{
    if (!m_cfgAsked.take(QStringLiteral("getCfg"))) {
        qCInfo(lcDevtest) << "devtest: getCfg answer beyond this page's requests dropped";
        return;
    }
    // One reply serves one waiter. If a Modify and the dialog both wait, this reply goes to the
    // Modify, and the dialog takes a later one or its timeout.
    if (m_cfgWrite) {
        takeCfgCheck(o.value(QLatin1String("cfg")).toString());
        return;
    }
    if (m_dspDialogAsked) {
        // The text box and grid stay as the user left them; the dialog opens once this answer
        // has been handled.
        m_dspDialogAsked = false;
        if (m_dspDialogTimer)
            m_dspDialogTimer->stop();
        const QString text = o.value(QLatin1String("cfg")).toString();
        QTimer::singleShot(0, this, [this, text] { openDefaultDspDialog(text); });
        return;
    }
    m_cfgText = o.value(QLatin1String("cfg")).toString();
    te_oemcfg->setPlainText(m_cfgText);
    refreshOemData();
}

bool devtest::answersOwnRequest(const QJsonObject &o)
{
    // With an empty key no value is read from the reply, so only the match by "ops" matters.
    return ownAnswer(o, QString()).has_value();
}

std::optional<QString> devtest::ownAnswer(const QJsonObject &o, const QString &key)
{
    const QString ops = o.value(QLatin1String("ops")).toString();
    std::optional<QString> carried;
    const QJsonValue v = key.isEmpty() ? QJsonValue() : o.value(key);
    // Brings strings and numbers to one text form. Seventeen digits keep a double exact, and a
    // whole number stays short: 46 becomes "46". Any other type, or a missing key, leaves carried
    // unset.
    if (v.isString())
        carried = v.toString().trimmed();
    else if (v.isDouble())
        carried = QString::number(v.toDouble(), 'g', 17);
    const std::optional<QString> given = m_pending.take(ops, carried);
    if (!given)
        qCWarning(lcDevtest).noquote() << "devtest: reply to no request of ours dropped:" << ops;
    return given;
}

void devtest::onSetCfg(const QJsonObject &o)
{
    // Its "succ" offers a restart: only the answer to this page's own request counts.
    if (!answersOwnRequest(o))
        return;
    // A reply without "result" reads as an empty string and so counts as a failure.
    if (o.value(QLatin1String("result")).toString() != QLatin1String("succ")) {
        emit signal_info(tr("设置失败"), false);
    } else {
        askAfterReply(this, tr("Set successfully, effective after reboot, whether immediately reboot?"),
                      [this](bool reboot) {
                          if (reboot)
                              sendRebootReq();
                      });
    }
    // Read back after success and failure alike, so the page shows what the device holds now and
    // not what was sent.
    sendGetCfgReq();
}

// UDP console and serial LED blink.

void devtest::on_pb_udpsend_clicked()
{
    const QString text = te_udpmsgsend->toPlainText();
    bool portOk = false;
    const uint port = sb_udpport->text().trimmed().toUInt(&portOk);
    QString problem;
    const uint32_t ip = consoleTarget(&problem);
    QString result;
    const QString portText = sb_udpport->text().trimmed();
    // toUInt clears portOk for empty or non-numeric text, but 70000 parses well and needs the
    // range test. Without it the later cast to quint16 would cut the number, turning 65536 into 0.
    if (!portOk || port == 0 || port > 65535) {
        result = tr("端口无效");
    } else if (ip == 0) {
        result = problem;
        emit signal_info(result, false);
    } else {
        // The answer is waited for off the GUI thread; the button waits with it.
        appendPlain(te_udpmsgshow, QStringLiteral("Send(") + portText + QStringLiteral(")=>") + text);
        pb_udpsend->setEnabled(false);
        const QString devId = consoleDevice();
        OffGuiThread::run<QString>(
            this, [text, ip, port, devId] { return consoleExchange(text, ip, quint16(port), devId); },
            [this](const QString &reply) {
                pb_udpsend->setEnabled(true);
                appendPlain(te_udpmsgshow, QStringLiteral("Recv=>") + MaintenanceRules::consoleResult(reply) +
                                               QLatin1Char('\n'));
            });
        // This branch has logged its "Send" line and logs "Recv" when the answer comes. The two
        // lines below serve the refused cases, where the reason stands in for the answer.
        return;
    }
    appendPlain(te_udpmsgshow, QStringLiteral("Send(") + portText + QStringLiteral(")=>") + text);
    appendPlain(te_udpmsgshow, QStringLiteral("Recv=>") + result + QLatin1Char('\n'));
}

void devtest::on_pb_udpsendclr_clicked()
{
    te_udpmsgsend->clear();
}

void devtest::on_pb_udpmsgclr_clicked()
{
    te_udpmsgshow->clear();
}

void devtest::on_pb_uartBlinking_clicked()
{
    QString problem;
    // The address is tested only when starting, so blinking can be stopped after the device has
    // gone.
    if (!m_isUartBlinking && consoleTarget(&problem) == 0) {
        emit signal_info(problem, false);
        return;
    }
    m_isUartBlinking = !m_isUartBlinking;
    pb_uartBlinking->setText(m_isUartBlinking ? tr("停止串口LED闪烁") : tr("开启串口LED闪烁"));
}

void devtest::slot_checkUartBlinking()
{
    if (!m_isUartBlinking)
        return;
    QString problem;
    // Looked up again on each call, so the blinking follows a device that moves or an address the
    // user edits.
    const uint32_t ip = consoleTarget(&problem);
    if (ip == 0) {
        // Nothing can be sent any more: the button must offer to start again, not to stop.
        m_isUartBlinking = false;
        pb_uartBlinking->setText(tr("开启串口LED闪烁"));
        emit signal_info(problem, false);
        return;
    }
    QUdpSocket socket;
    // One datagram of 1300 '0' characters for each call. No answer is awaited, and the socket
    // lives only as long as the call.
    socket.writeDatagram(QByteArray(1300, '0'), QHostAddress(ip), 7999);
}

QString devtest::consoleDevice() const
{
    const QString text = sb_udpip->text().trimmed();
    // The same test as in consoleTarget, and the two must stay alike: otherwise consoleExchange
    // could be given the device's id together with an address meant for a typed host.
    return !m_offline && !m_devId.isEmpty() && !m_filledAddress.isEmpty() && text == m_filledAddress
               ? m_devId
               : QString();
}

// Writes *problem only when it returns 0, so callers read it only then.
uint32_t devtest::consoleTarget(QString *problem) const
{
    const QString text = sb_udpip->text().trimmed();
    if (!m_offline && !m_devId.isEmpty() && !m_filledAddress.isEmpty() && text == m_filledAddress) {
        // Asks for the current address instead of parsing the field. If the field was filled with
        // one address and the device has since moved, the new address is returned.
        const uint32_t ip = DeviceAddress::current(m_devId);
        if (ip == 0) {
            qCWarning(lcDevtest) << "devtest:" << m_devId << "is not on the network; nothing sent";
            *problem = g_isChinese ? QStringLiteral("连接已断开，未发送") : QStringLiteral("Not connected, not sent");
        }
        return ip;
    }
    const uint32_t ip = typedAddress(text);
    if (ip == 0)
        *problem = tr("地址无效，请输入四段十进制数字，如 192.0.2.10");
    return ip;
}

// A reply that arrives after this finds no waiting request, so ownAnswer and onGetCfg drop it
// until the page asks again.
void devtest::endWaits()
{
    m_pending.clear();
    m_cfgAsked.clear();
}
