// The maintenance page's information area and network values: debug info, version, CPU clock,
// stream and PTP DSCP, PTP domain.
#include "devtest.h"

#include "app/appglobals.h"
#include "core/appmode.h"
#include "core/deviceregistry.h"
#include "devicewindow/core/reasontomessage.h"
#include "devicewindow/formdevtest.h"
#include "ipaddr.h"
#include "offline/offlinedevice.h"
#include "pvo_lib/libhooks.h"
#include "shell/modalscope.h"
#include "tools/core/maintenancerules.h"
#include "tools/showmemorydialog.h"

#include <QComboBox>
#include <QGuiApplication>
#include <QJsonObject>
#include <QLabel>
#include <QLoggingCategory>
#include <QScreen>

Q_DECLARE_LOGGING_CATEGORY(lcDevtest)

namespace {

// A missing key and a value that is not a JSON string both give an empty string, so a bare number
// in a reply reads as empty.
QString text(const QJsonObject &o, const char *key)
{
    return o.value(QLatin1String(key)).toString();
}

// A reply without a result counts as failed.
bool succeeded(const QJsonObject &o)
{
    return text(o, "result") == QLatin1String("succ");
}

// Addressed as it leaves; false when the device has no address now.
bool sendTo(const QString &devId, quint16 port, const QString &text)
{
    return DeviceSend::send({devId, DeviceBoard::Own}, port, text.toUtf8());
}

} // namespace

void devtest::sendGetDebugInfoReq()
{
    // Only asks; onDebugInfo fills the dialog and the labels when the answer comes.
    emit sendChangeData(MaintenanceRules::pageRequest("getDebugInfo", m_devId));
}

void devtest::onDebugInfo(const QJsonObject &o)
{
    if (!succeeded(o)) {
        m_memoryDialog->setText(tr("获取失败"));
        return;
    }
    m_memoryDialog->setText(text(o, "free"));
    m_memoryDialog->showText();
    QString temp = text(o, "temp");
    // A device that reports no temperature is shown with 0, so temperatureText never gets an empty
    // string.
    if (temp.isEmpty())
        temp = QStringLiteral("0");
    lab_temp->setText(m_tempPrefix + MaintenanceRules::temperatureText(temp) + QStringLiteral("℃"));
    m_runTime = MaintenanceRules::uptimeText(text(o, "uptime"));
    lab_time->setText(tr("运行时间：") + m_runTime);
    // The MAC address is not in this reply's fields; it comes from the device's registry record.
    const s_dev_detail record = getDevDetail(m_devId, "devtest::onDebugInfo", __LINE__);
    lab_macaddr->setText(tr("Mac地址：") + record.macAddr.trimmed());
    lab_curCpuFreq->setText(QStringLiteral("CurCpuFreq: ") +
                            MaintenanceRules::cpuClockKHzText(text(o, "clk")));
    // followVersion gets a record only when the device was found and the page is not in offline
    // mode.
    if (!record.devId.isEmpty() && !m_offline)
        followVersion(record);
}

// The reply itself is not read: every value comes from the registry record, so the record must
// already hold the answer when this runs.
void devtest::onVersion(const QJsonObject &)
{
    const s_dev_detail record = getDevDetail(m_devId, "devtest::onVersion", __LINE__);
    // remove() changes the string in place, so it works on a copy of the const record's field. For
    // the model vPcmDock the version is replaced by NA.
    lab_version->setText(m_versionPrefix + (record.model == QLatin1String("vPcmDock")
                                                ? QStringLiteral("NA")
                                                : QString(record.version).remove(QLatin1Char('\n'))));
    lab_subversion->setText(record.subVersion);
    lab_oemcode->setText(QString(record.oemCode).remove(QLatin1Char('\n')));
    lab_model->setText(record.model);
    // The PTP values come with this answer: a page opened before it showed the record's -1.
    setDscpLabels(record.ptpDscp, streamDscp(record));
    setDomainLabel(record.ptpDomain);
    if (!record.devId.isEmpty() && !m_offline)
        followVersion(record);
}

void devtest::on_pb_memory_clicked()
{
    // Sent before the dialog opens because exec blocks here until it is closed. The answer is
    // handled by the event loop that runs meanwhile, and onDebugInfo fills the open dialog.
    sendGetDebugInfoReq();
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    m_memoryDialog->move((screen.width() - m_memoryDialog->width()) / 2,
                         (screen.height() - m_memoryDialog->height()) / 2);
    ModalScope::exec(this, m_memoryDialog);
}

void devtest::getCpuFreq()
{
    const s_dev_detail record = getDevDetail(m_devId, "devtest::getCpuFreq", __LINE__);
    // For a device that is not found or has no adjustable clock, the clock widgets are left
    // untouched and nothing is asked.
    if (record.devId.isEmpty() || !MaintenanceRules::hasCpuClock(record.model, record.version))
        return;
    cb_cpuFreq->show();
    lab_cpuFreq->show();
    lab_curCpuFreq->show();
    if (!sendTo(m_devId, 9994, MaintenanceRules::msgGetCpuKHz()))
        qCInfo(lcDevtest) << "devtest:" << m_devId << "has no address now; CPU clock not asked";
}

void devtest::onGetOemData(const QJsonObject &o)
{
    // The same kind of reply can carry other named values; only cpuKHz belongs to this box.
    if (text(o, "name").trimmed() != QLatin1String("cpuKHz"))
        return;
    const QString v = text(o, "val").trimmed().remove(QLatin1Char('\n'));
    // Selecting the reported clock would otherwise run the index slot, which sends the value back
    // to the device as a new setting.
    const QSignalBlocker block(cb_cpuFreq);
    // toInt() gives 0 for "0", for an empty text and for one that is not a number, so all three
    // select the first entry.
    if (v.toInt() == 0) {
        cb_cpuFreq->setCurrentIndex(0);
        return;
    }
    // A clock that is not in the list leaves the selection as it was.
    const int index = cb_cpuFreq->findText(v);
    if (index >= 0)
        cb_cpuFreq->setCurrentIndex(index);
}

void devtest::on_cb_cpuFreq_currentIndexChanged(int index)
{
    qCDebug(lcDevtest) << "on_cb_cpuFreq_currentIndexChanged" << index;
    const s_dev_detail record = getDevDetail(m_devId, "devtest::on_cb_cpuFreq_currentIndexChanged", __LINE__);
    if (refusedWhileGone(record))
        return;
    const int kHz = MaintenanceRules::cpuKHzToSend(cb_cpuFreq->currentText(), index);
    // A negative result means that this choice is not to be sent.
    if (kHz >= 0) {
        if (!sendTo(m_devId, 9994, MaintenanceRules::msgSetCpuKHz(kHz))) {
            qCWarning(lcDevtest) << "devtest:" << m_devId << "has no address now; the CPU clock is not sent";
            emit signal_info(refusedMessage(m_devId), false);
            return;
        }
        // Recorded only after the send succeeded, so a refused request leaves nothing waiting for
        // a reply.
        m_pending.sent(QStringLiteral("setOemData"));
    }
}

void devtest::onSetOemData(const QJsonObject &o)
{
    // The name is tested first, so a reply about another value never reaches answersOwnRequest.
    if (text(o, "name").trimmed() != QLatin1String("cpuKHz") || !answersOwnRequest(o))
        return;
    if (succeeded(o))
        emit signal_info(tr("设置成功"), true);
    else
        emit signal_info(tr("设置失败"), false);
}

void devtest::placeDialog(QWidget *dialog)
{
    // Centred in the page and then lifted by 120 scaled pixels: with a page 1000 high, a dialog
    // 200 high and a scale of 1, y is 400 - 120 = 280.
    dialog->move((width() - dialog->width()) / 2, (height() - dialog->height()) / 2 - int(120 * newAdjScale));
}

// Edits either DSCP value with one dialog, from reading the current value to sending or storing
// the new one. The pointer offline stays null for a networked device, and the later steps use it
// to tell the two modes apart.
void devtest::editDscp(bool ptp)
{
    int current = 0;
    Device_t *offline = nullptr;
    if (g_workMode == 3) {
        offline = offlineDevice();
        if (!offline) {
            emit signal_info(QStringLiteral("offlineData is nullptr"), false);
            return;
        }
        current = ptp ? offline->ptpDscp : offline->dscp;
    } else {
        const s_dev_detail record = getDevDetail(m_devId, "devtest::editDscp", __LINE__);
        // A device without a record opens the box at 0.
        current = record.devId.isEmpty() ? 0 : (ptp ? record.ptpDscp : streamDscp(record));
    }
    if (!m_valueDialog) {
        // Created once and shared by both DSCP buttons; showDscpRow selects the row on each
        // opening, while the position is set only here.
        m_valueDialog = new FormDevtest(this);
        placeDialog(m_valueDialog);
    }
    m_valueDialog->showDscpRow(ptp);
    if (ptp)
        m_valueDialog->setPtpDscpValue(current);
    else
        m_valueDialog->setDscpValue(current);
    ModalScope::exec(this, m_valueDialog);
    // exec ran an event loop, so the page may have begun to close in the meantime; then the entry
    // is dropped.
    if (!m_valueDialog->isAccepted() || ModalScope::closing(this))
        return;
    const int value = ptp ? m_valueDialog->ptpDscpValue() : m_valueDialog->dscpValue();
    // Only what the user changed: the box shows an unknown (-1) value as 0.
    const bool edited = ptp ? m_valueDialog->ptpDscpEdited() : m_valueDialog->dscpEdited();
    const char *ops = ptp ? "setPtpDscp" : "setDscp";
    if (!edited || value < 0 || value > MaintenanceRules::maxSettingValue(QLatin1String(ops)))
        return;
    if (!offline) {
        // Judged against what the device holds now, not what the box was opened with.
        const s_dev_detail now = getDevDetail(m_devId, "devtest::editDscp", __LINE__);
        // If the record has gone, the value from the opening stays as the one to compare with.
        if (!now.devId.isEmpty())
            current = ptp ? now.ptpDscp : streamDscp(now);
        setDscpLabels(now.ptpDscp, streamDscp(now));
    }
    // Example: the box opened at 10, the device was set to 20 elsewhere, and the user enters 20.
    // The two are equal now, so no request is made.
    if (value == current) {
        if (!offline)
            emit signal_info(tr("设备已是该值，未发送"), false);
        return;
    }
    if (!offline) {
        if (refusedWhileGone(getDevDetail(m_devId, "devtest::editDscp", __LINE__)))
            return;
        // The value is stored with the pending request, so onSetting can fall back on it when the
        // reply does not repeat it.
        m_pending.sent(QLatin1String(ptp ? "setPtpDscp" : "setDscp"), QString::number(value));
        // The two requests name their value differently, "val" for PTP and "dscp" for the stream;
        // onSetting picks its key by the same split.
        emit sendChangeData(
            ptp ? MaintenanceRules::pageRequest("setPtpDscp", m_devId, "val", QString::number(value))
                : MaintenanceRules::pageRequest("setDscp", m_devId, "dscp", QString::number(value)));
        return;
    }
    (ptp ? offline->ptpDscp : offline->dscp) = value;
    // In offline mode the stored device is the target itself, so the labels change at once and no
    // reply is awaited.
    setDscpLabels(offline->ptpDscp, offline->dscp);
    emit signal_info(tr("设置成功"), true);
}

void devtest::on_pb_modify_dscp_clicked()
{
    editDscp(false);
}

void devtest::on_pb_modify_ptpdscp_clicked()
{
    editDscp(true);
}

void devtest::on_pb_modify_ptpdomain_clicked()
{
    const s_dev_detail record = getDevDetail(m_devId, "devtest::on_pb_modify_ptpdomain_clicked", __LINE__);
    // The domain is changed only on a networked device; in offline mode the click does nothing.
    if (m_offline || refusedWhileGone(record))
        return;
    // A dialog of its own on the stack, gone when the slot returns, unlike the one the DSCP
    // buttons share.
    FormDevtest dialog(this);
    dialog.showRow(3);
    dialog.setDomainValue(record.ptpDomain);
    placeDialog(&dialog);
    ModalScope::exec(this, &dialog);
    if (!dialog.isAccepted() || ModalScope::closing(this))
        return;
    const int value = dialog.domainValue();
    // Only what the user changed: a domain beyond the box (or unknown, -1) shows as its nearest.
    if (!dialog.domainEdited() || value == record.ptpDomain || value < 0 ||
        value > MaintenanceRules::maxSettingValue(QStringLiteral("setPtpDomain")))
        return;
    // The address may have gone while the box was open.
    if (refusedWhileGone(getDevDetail(m_devId, "devtest::on_pb_modify_ptpdomain_clicked", __LINE__)))
        return;
    qCDebug(lcDevtest) << "set ptp domain" << value;
    m_pending.sent(QStringLiteral("setPtpDomain"), QString::number(value));
    emit sendChangeData(
        MaintenanceRules::pageRequest("setPtpDomain", m_devId, "val", QString::number(value)));
}

// Takes the replies to all three settings. The registry record is changed first and the label
// after it, and a reply that fails a test on the way changes neither.
void devtest::onSetting(const QJsonObject &o)
{
    const QString ops = text(o, "ops");
    const QString key = ops == QLatin1String("setDscp") ? QStringLiteral("dscp") : QStringLiteral("val");
    // Holds nothing when the reply does not answer a request of this page; such a reply is passed
    // over silently.
    const std::optional<QString> given = ownAnswer(o, key);
    if (!given)
        return;
    if (!succeeded(o)) {
        emit signal_info(tr("设置失败"), false);
        return;
    }
    // A reply without the value confirms the newest one sent.
    QJsonObject withValue = o;
    // The value is filled in only where it is missing; one that the device did send is judged as
    // it stands.
    if (!withValue.contains(key))
        withValue.insert(key, *given);
    const int v = MaintenanceRules::settingReplyValue(withValue);
    if (v < 0) {
        qCWarning(lcDevtest) << "dropped" << ops << "reply with a value outside 0 to"
                             << MaintenanceRules::maxSettingValue(ops);
        return;
    }
    if (ops == QLatin1String("setPtpDomain")) {
        // The records read elsewhere here are local copies, so the change has to go through
        // updateDevDetail to reach the registry.
        updateDevDetail(m_devId, [v](s_dev_detail &d) { d.ptpDomain = v; });
        setDomainLabel(v);
    } else {
        const bool ptp = ops == QLatin1String("setPtpDscp");
        updateDevDetail(m_devId, [v, ptp](s_dev_detail &d) { (ptp ? d.ptpDscp : d.dscp) = v; });
        // setDscpLabels sets both labels, so the record is read again to supply the value this
        // reply did not concern.
        const s_dev_detail record = getDevDetail(m_devId, "devtest::onSetting", __LINE__);
        setDscpLabels(record.ptpDscp, record.dscp);
    }
    emit signal_info(tr("设置成功"), true);
}
