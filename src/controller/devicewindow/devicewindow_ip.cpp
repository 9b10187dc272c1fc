// The IP settings of the device settings page: automatic, manual and link-local addressing, and
// the addresses of a device's further network units.

#include "devicewindow.h"

#include "app/appglobals.h"
#include "core/appmode.h"
#include "core/deviceaccount.h"
#include "core/deviceregistry.h"
#include "core/devmodellists.h"
#include "devicewindow/core/ipsettingsrules.h"
#include "devicewindow/core/samenetwork.h"
#include "devicewindow/core/setiprequests.h"
#include "ipaddr.h"
#include "offline/offlinedevice.h"
#include "pvo_lib/DevManager.h"
#include "shell/messagedialogs.h"
#include "shell/modalscope.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QReadLocker>

namespace {

// Makes text of whatever value it gets, with no special case for 0. Callers that want an empty
// field for "no address" test for 0 first, as unitText() and ownAddressText() do.
QString dotted(uint32_t ip)
{
    return QString::fromLatin1(ipToText(ip));
}

// A unit address: empty for none.
QString unitText(uint32_t ip)
{
    return ip ? dotted(ip) : QString();
}

uint32_t toU32(const QString &text)
{
    return ipStringToU32(text.toLatin1().constData());
}

// A copy of what the registry holds on a device's further units. The two flags keep "no entry"
// apart from "an entry whose address is 0", which the addresses alone cannot tell; applyIpMode()
// rewrites a field only where there is an entry.
struct UnitAddresses
{
    uint32_t qhb = 0;
    uint32_t qhu = 0;
    uint32_t companion = 0;
    bool hasQhb = false;
    bool hasQhu = false;
};

UnitAddresses unitAddresses(const QString &devId)
{
    UnitAddresses u;
    // One read lock covers all five reads, so they describe the same moment, and the result is a
    // plain copy that can be used after the lock is gone. value() gives a default for a missing id
    // without inserting one, which matters under a lock taken for reading.
    QReadLocker locker(&g_deviceRegistry->lock);
    u.hasQhb = g_deviceRegistry->qhbUnitMap.contains(devId);
    u.hasQhu = g_deviceRegistry->qhuUnitMap.contains(devId);
    u.qhb = g_deviceRegistry->qhbUnitMap.value(devId).ip;
    u.qhu = g_deviceRegistry->qhuUnitMap.value(devId).ip;
    u.companion = g_deviceRegistry->companionIpMap.value(devId);
    return u;
}

} // namespace

// The rest of the page relies on the order of the entries: index 0 is automatic, index 1 is
// manual. The texts are filled in again and the chosen index is carried over.
void DeviceWindow::refillIpModeCombo(const QString &model)
{
    // Clearing and filling move the current index; without the blocker that would be reported like
    // a choice of the user's, and such a choice can open a dialog or change the device.
    const QSignalBlocker blocker(ui.choose_ip_comb);
    // Read before clear(), which resets it.
    const int index = ui.choose_ip_comb->currentIndex();
    ui.choose_ip_comb->clear();
    ui.choose_ip_comb->addItem(tr("自动获取"));
    if (model != QLatin1String("vPcmDock"))
        ui.choose_ip_comb->addItem(tr("手动设置"));
    styleCombo(ui.choose_ip_comb);
    // Keeps the index within the new list. With index 1 and a vPcmDock, which has the automatic
    // entry alone, the bounds are 0 and 0, so it becomes 0; an index of -1 becomes 0 as well.
    ui.choose_ip_comb->setCurrentIndex(qBound(0, index, ui.choose_ip_comb->count() - 1));
}

// Both buttons get the same left edge and width and keep their own y and height. At scale 1 the
// left edge is 770 in both languages, with a width of 140 in Chinese and 170 otherwise. At scale 2
// the edges differ, 1540 against 1570, because the 30 is not scaled.
void DeviceWindow::placeIpButtons()
{
    const double s = newAdjScale;
    for (QPushButton *b : {ui.pb_resetip, ui.pb_setLocalFixIp}) {
        const QRect g = b->geometry();
        const int x = g_isChinese ? int(770 * s) : int(800 * s - 30);
        const int w = g_isChinese ? int(140 * s) : int(170 * s);
        b->setGeometry(x, g.y(), w, g.height());
        // Sets the minimum and maximum size too, so the width holds against later resizing.
        b->setFixedSize(w, g.height());
    }
}

void DeviceWindow::setIpFieldsReadOnly(bool readOnly)
{
    for (QLineEdit *edit : {ui.ip_le, ui.netmask_le, ui.dns_le, ui.gateway_le, ui.le_ip2, ui.le_ip3})
        edit->setReadOnly(readOnly);
}

namespace {

// The record's address, unless two hosts announce the id and neither is known to be the device:
// the field then shows none rather than another host's.
QString ownAddressText(const QString &devId, uint32_t ip)
{
    // An address of 0 and an unclear id both end as an empty field, so an empty result does not
    // tell which of the two it was.
    if (ip == 0 || DeviceAccounts::state(devId) == DeviceAccounts::State::Unclear)
        return QString();
    return dotted(ip);
}

} // namespace

// Draws the addressing part of the page from a record of the device. It sends nothing by itself
// and overwrites the shown mode and addresses, so callers keep it away from a form that is being
// edited.
void DeviceWindow::fillIpOnline(const s_dev_detail &record)
{
    ui.ip_le->setText(ownAddressText(m_devId, record.ip));
    {
        // The combo is put on automatic silently. Reported, this would look like the user asking
        // for automatic addressing.
        const QSignalBlocker blocker(ui.choose_ip_comb);
        ui.choose_ip_comb->setCurrentIndex(0);
    }
    refillIpModeCombo(record.model);
    ui.netWidget->hide();
    // Remembers the mode the device itself has, 0 or 1. followReadAddressing() compares the combo
    // with it to see whether the user has since picked the other mode.
    m_shownIpMode = record.isFixedIp != 0 ? 1 : 0;
    // Not blocked, unlike the reset above: the index was 0, so going to 1 is a real change and the
    // combo reports it. The manual branch of applyIpMode() is what shows and fills the form.
    if (record.isFixedIp != 0)
        ui.choose_ip_comb->setCurrentIndex(1);
    // The unit addresses too: they take typing only while the manual form is edited.
    setIpFieldsReadOnly(true);

    const UnitAddresses units = unitAddresses(record.devId);
    // The second row serves two kinds of unit: the address from qhbUnitMap goes first, and the
    // companion address is used when that one is 0.
    const uint32_t second = units.qhb ? units.qhb : units.companion;
    // Rows are shown by address, not by model. changeIp() and setAutoIp() later read the
    // visibility of these fields to decide whether requests for further units are needed.
    ui.lab_ip2->setVisible(second != 0);
    ui.le_ip2->setVisible(second != 0);
    ui.le_ip2->setText(unitText(second));
    ui.lab_ip3->setVisible(units.qhu != 0);
    ui.le_ip3->setVisible(units.qhu != 0);
    ui.le_ip3->setText(unitText(units.qhu));
    // Comes last, since the rows are laid out after it is settled which of them are visible.
    ui.layoutAddressRows(newAdjScale);
}

// The counterpart of fillIpOnline() for a device of an offline project: values come from
// m_offlineDev, and without one the page is left as it is.
void DeviceWindow::fillIpOffline()
{
    if (!m_offlineDev)
        return;
    ui.ip_le->clear();
    {
        const QSignalBlocker blocker(ui.choose_ip_comb);
        ui.choose_ip_comb->setCurrentIndex(0);
    }
    refillIpModeCombo(m_offlineDev->devListInfo.model);
    ui.netWidget->hide();
    if (m_offlineDev->isFixIp != 0)
        ui.choose_ip_comb->setCurrentIndex(1);
    setIpFieldsReadOnly(true);
    const QString id = m_offlineDev->devId;
    // Offline the rows follow the kind of device, so both are shown even when no address has been
    // entered yet; online a row without an address is hidden.
    const bool units = DevModelLists::isLargeMatrixName(id);
    for (QWidget *w : {static_cast<QWidget *>(ui.lab_ip2), static_cast<QWidget *>(ui.le_ip2),
                       static_cast<QWidget *>(ui.lab_ip3), static_cast<QWidget *>(ui.le_ip3)})
        w->setVisible(units);
    if (units) {
        ui.le_ip2->setText(unitText(m_offlineDev->qhbUnits.value(id).ip));
        ui.le_ip3->setText(unitText(m_offlineDev->qhuUnits.value(id).ip));
    }
    // Its action, setAutoIp(), works on a connected device's record and sends requests, so offline
    // the button is hidden.
    ui.pb_resetip->hide();
    ui.layoutAddressRows(newAdjScale);
}

void DeviceWindow::slot_currentIndexChanged(int index)
{
    applyIpMode(index);
    // Laid out again after the mode is applied, because applyIpMode() shows or hides the manual
    // form.
    ui.layoutAddressRows(newAdjScale);
}

// Carries out a choice of mode, 0 for automatic and 1 for manual; another index, such as -1 from
// an empty combo, changes nothing. Choosing automatic takes effect after a confirmation. Choosing
// manual online just opens the form, and the device hears of it when changeIp() sends the values.
void DeviceWindow::applyIpMode(int index)
{
    if (g_workMode == 3) {
        if (!m_offlineDev)
            return;
        const QString id = m_offlineDev->devId;
        if (index == 0) {
            ui.netWidget->hide();
            for (QLineEdit *edit : {ui.ip_le, ui.le_ip2, ui.le_ip3})
                edit->setReadOnly(true);
            ui.ip_le->clear();
            if (!showConfirmDialog(this, tr("是否切换到自动ip？"))) {
                // Closed meanwhile: the project's device may be gone.
                if (ModalScope::closing(this))
                    return;
                // Putting the combo back must not be reported, or the mode would be applied a
                // second time from inside this call.
                const QSignalBlocker blocker(ui.choose_ip_comb);
                ui.choose_ip_comb->setCurrentIndex(m_offlineDev->isFixIp == 1 ? 1 : 0);
                // With the signal blocked, the manual form has to be brought back by hand. This
                // goes one level deep: the branch for index 1 asks nothing and does not call
                // again.
                if (m_offlineDev->isFixIp == 1)
                    applyIpMode(1);
                return;
            }
            // Set after the confirmation, so a refusal leaves the project as it was. The stored
            // address, gateway and DNS stay and reappear when manual is chosen again.
            m_offlineDev->isFixIp = 0;
            if (m_offlineDev->qhbUnits.contains(id))
                ui.le_ip2->setText(unitText(m_offlineDev->qhbUnits.value(id).ip));
            if (m_offlineDev->qhuUnits.contains(id))
                ui.le_ip3->setText(unitText(m_offlineDev->qhuUnits.value(id).ip));
        } else if (index == 1) {
            // Offline the mode is stored as soon as it is chosen; the addresses follow when the
            // form is submitted.
            m_offlineDev->isFixIp = 1;
            ui.netWidget->show();
            setIpFieldsReadOnly(true);
            m_ipEditing = false;
            ui.changeIp_bt->setText(tr("修改"));
            const QString ipAndMask = m_offlineDev->ipAndMask;
            ui.ip_le->setText(ipAndMask.contains(QLatin1Char('/')) ? ipAndMask.section(QLatin1Char('/'), 0, 0)
                                                                   : QString());
            ui.dns_le->setText(m_offlineDev->dns);
            ui.netmask_le->setText(IpSettingsRules::maskFromPrefix(ipAndMask));
            ui.gateway_le->setText(m_offlineDev->gateway);
        }
        return;
    }

    const s_dev_detail record = getDevDetail(m_devId, "DeviceWindow::slot_currentIndexChanged", __LINE__);
    if (record.devId.isEmpty())
        return;
    if (index == 0) {
        ui.netWidget->hide();
        for (QLineEdit *edit : {ui.ip_le, ui.le_ip2, ui.le_ip3})
            edit->setReadOnly(true);
        const UnitAddresses units = unitAddresses(m_devId);
        if (units.hasQhb)
            ui.le_ip2->setText(unitText(units.qhb));
        if (units.hasQhu)
            ui.le_ip3->setText(unitText(units.qhu));
        // autoIpText() has text only when the device is already automatic and has an address. In
        // that case there is nothing to switch and the address is simply shown. A fixed device, or
        // one with no address yet, gives an empty text and goes on to setAutoIp(), which asks and
        // sends.
        const QString automatic = autoIpText();
        if (!automatic.isEmpty() && dotted(record.ip) == automatic)
            ui.ip_le->setText(automatic);
        else
            setAutoIp();
    } else if (index == 1) {
        ui.netWidget->show();
        setIpFieldsReadOnly(true);
        m_ipEditing = false;
        ui.changeIp_bt->setText(tr("修改"));
        // An automatic device has no fixed address to offer, so the field starts empty. It still
        // takes no typing until the change button has been pressed.
        if (record.isFixedIp == 0) {
            ui.ip_le->clear();
            ui.ip_le->setFocus();
        } else {
            ui.ip_le->setText(ownAddressText(m_devId, record.ip));
            ui.dns_le->setText(record.fixedIp.dns);
            ui.netmask_le->setText(IpSettingsRules::maskFromPrefix(record.fixedIp.ip));
            ui.gateway_le->setText(record.fixedIp.gw);
        }
    }
}

// One button does two jobs, told apart by m_ipEditing: the first press opens the fields for
// typing, the next one submits them.
void DeviceWindow::on_changeIp_bt_clicked()
{
    if (!m_ipEditing) {
        m_ipEditing = true;
        ui.changeIp_bt->setText(tr("提交"));
        ui.ip_le->setFocus();
        setIpFieldsReadOnly(false);
        // Unit addresses are typed anew on every edit.
        ui.le_ip2->clear();
        ui.le_ip3->clear();
        return;
    }
    // After a plain input error the fields stay open, so the user can correct them and submit
    // again. When the device cannot take the change, changeIp() has already ended the edit through
    // showDeviceAddressing().
    if (!changeIp())
        return;
    m_ipEditing = false;
    ui.changeIp_bt->setText(tr("修改"));
    setIpFieldsReadOnly(true);
    // Online the requests have just been issued and no answer has been seen, hence the advice to
    // refresh. Offline the values are already in the project.
    if (g_workMode != 3)
        showResultToast(g_isChinese ? tr("已设置，请关闭页面刷新设备")
                                    : tr("Please close the page and refresh the device."),
                        true);
}

// Both numbers are the rule check's enum values passed as int, and are cast back here. The problem
// picks the message, the field picks where the cursor goes.
void DeviceWindow::refuseIpInput(int problem, int field)
{
    QString message;
    switch (IpSettingsRules::Problem(problem)) {
    case IpSettingsRules::IpEmpty:
        message = tr("ip不能为空");
        break;
    case IpSettingsRules::MaskEmpty:
        message = tr("子网掩码不能为空");
        break;
    case IpSettingsRules::DnsEmpty:
        message = tr("DNS不能为空");
        break;
    case IpSettingsRules::DnsFirstPartOutOfRange:
        message = tr("Valid: 1-223");
        break;
    case IpSettingsRules::GatewayEmpty:
        message = tr("网关不能为空");
        break;
    case IpSettingsRules::IpInvalid:
        message = tr("请输入正确的IP，范围0-255");
        break;
    case IpSettingsRules::Ip2Invalid:
        message = tr("请输入正确的IP2，范围0-255");
        break;
    case IpSettingsRules::Ip3Invalid:
        message = tr("请输入正确的IP3，范围0-255");
        break;
    case IpSettingsRules::MaskInvalid:
        message = tr("请输入正确的子网掩码，范围0-255");
        break;
    case IpSettingsRules::DnsInvalid:
        message = tr("请输入正确的DNS，范围0-255");
        break;
    case IpSettingsRules::GatewayInvalid:
        message = tr("请输入正确的网关，范围0-255");
        break;
    case IpSettingsRules::NoProblem:
        // Leaves before the toast, which would otherwise appear empty.
        return;
    }
    showResultToast(message, false);
    QLineEdit *focus = nullptr;
    switch (IpSettingsRules::Field(field)) {
    case IpSettingsRules::IpField:
        focus = ui.ip_le;
        break;
    case IpSettingsRules::Ip2Field:
        focus = ui.le_ip2;
        break;
    case IpSettingsRules::Ip3Field:
        focus = ui.le_ip3;
        break;
    case IpSettingsRules::MaskField:
        focus = ui.netmask_le;
        break;
    case IpSettingsRules::DnsField:
        focus = ui.dns_le;
        break;
    case IpSettingsRules::GatewayField:
        focus = ui.gateway_le;
        break;
    case IpSettingsRules::NoField:
        break;
    }
    if (focus)
        focus->setFocus();
}

// Checks the form and then stores it (offline) or sends it (online). True means stored or handed
// to sendRequest(), not that the device has accepted it. False leaves everything unchanged at the
// device and in the project.
bool DeviceWindow::changeIp()
{
    IpSettingsRules::Form form;
    form.ip = ui.ip_le->text();
    form.ip2 = ui.le_ip2->text();
    form.ip3 = ui.le_ip3->text();
    form.mask = ui.netmask_le->text();
    form.dns = ui.dns_le->text();
    form.gateway = ui.gateway_le->text();
    // isHidden() asks whether the field itself was hidden. isVisible() would also be false while a
    // parent is not on screen, and the unit would then be left out.
    form.ip2Shown = !ui.le_ip2->isHidden();
    form.ip3Shown = !ui.le_ip3->isHidden();
    const IpSettingsRules::Verdict verdict = IpSettingsRules::validate(form);
    if (verdict.problem != IpSettingsRules::NoProblem) {
        refuseIpInput(verdict.problem, verdict.field);
        return false;
    }
    // Asked after the input check and before the confirmation, so the user does not confirm a
    // change that cannot go out. What was typed is dropped and the device's own settings are shown
    // again.
    if (g_workMode != 3 && refuseChangeNow(true)) {
        showDeviceAddressing();
        return false;
    }
    if (verdict.askConfirm && !showConfirmDialog(this, tr("ip地址和子网掩码可能不匹配，是否确认修改？")))
        return false;

    const QString prefix = QLatin1Char('/') + QString::number(verdict.prefix);
    if (g_workMode == 3) {
        if (!m_offlineDev)
            return false;
        const QString id = m_offlineDev->devId;
        m_offlineDev->dns = form.dns;
        m_offlineDev->gateway = form.gateway;
        m_offlineDev->ipAndMask = verdict.ipWithPrefix;
        const QString ip2 = form.ip2.trimmed();
        const QString ip3 = form.ip3.trimmed();
        // The [] operator creates the entry if the device has none. A blank field is stored as 0,
        // which unitText() shows as blank again.
        m_offlineDev->qhbUnits[id].ip = ip2.isEmpty() ? 0 : toU32(ip2 + prefix);
        m_offlineDev->qhuUnits[id].ip = ip3.isEmpty() ? 0 : toU32(ip3 + prefix);
        return true;
    }

    const s_dev_detail record = getDevDetail(m_devId, "DeviceWindow::changeIp", __LINE__);
    if (record.devId.isEmpty())
        return false;
    // The comparison covers the main address, gateway and DNS. With a second row on the page it is
    // skipped, because a unit's address may have changed while these are the same.
    if (record.isFixedIp == 1 && record.fixedIp.ip == verdict.ipWithPrefix &&
        record.fixedIp.gw == form.gateway && record.fixedIp.dns == form.dns && !form.ip2Shown) {
        showResultToast(tr("IP地址未修改"), false);
        return false;
    }
    sendRequest(SetIpRequests::fixed(m_devId, verdict.ipWithPrefix, form.gateway, form.dns));
    // Further units: the same settings with their own id and address; gateway and DNS stay.
    if (form.ip2Shown) {
        const QString unit2 = SetIpRequests::unitDevId(m_devId, record.devModel, 2);
        // An empty id means there is no such unit for this model, so no request is made for it.
        if (!unit2.isEmpty())
            sendRequest(SetIpRequests::fixed(unit2, form.ip2.trimmed() + prefix, form.gateway, form.dns));
        if (form.ip3Shown) {
            const QString unit3 = SetIpRequests::unitDevId(m_devId, record.devModel, 3);
            if (!unit3.isEmpty())
                sendRequest(SetIpRequests::fixed(unit3, form.ip3.trimmed() + prefix, form.gateway, form.dns));
        }
    }
    return true;
}

// Text is given only for an online device that is known, automatic and has an address; each other
// case gives an empty text. Callers can therefore use "not empty" as "already automatic".
QString DeviceWindow::autoIpText() const
{
    if (g_workMode == 3)
        return QString();
    const s_dev_detail record = getDevDetail(m_devId, "DeviceWindow::autoIpText", __LINE__);
    if (record.devId.isEmpty() || record.isFixedIp != 0 || record.ip == 0)
        return QString();
    return dotted(record.ip);
}

// Updates the address field alone, and only in automatic mode outside an edit. In manual mode the
// field belongs to the form.
void DeviceWindow::refreshShownAddress()
{
    if (g_workMode == 3 || m_ipEditing || ui.choose_ip_comb->currentIndex() != 0)
        return;
    const s_dev_detail record = getDevDetail(m_devId, "DeviceWindow::refreshShownAddress", __LINE__);
    if (record.devId.isEmpty())
        return;
    const QString shown = ownAddressText(m_devId, record.ip);
    // A missing address alone does not wipe the field, so the last one stays readable while the
    // device is briefly without. When the id is unclear the field is cleared, as the address shown
    // might belong to another host.
    if (!shown.isEmpty() || DeviceAccounts::state(m_devId) == DeviceAccounts::State::Unclear)
        ui.ip_le->setText(shown);
}

// Asks for confirmation and sends the device, and its further units, back to automatic addressing.
// Used by the mode combo and by the reset button, so the combo can stand on either entry when it
// starts.
void DeviceWindow::setAutoIp()
{
    const s_dev_detail record = getDevDetail(m_devId, "DeviceWindow::setAutoIp", __LINE__);
    if (record.devId.isEmpty())
        return;
    if (refuseChangeNow(true)) {
        showDeviceAddressing();
        return;
    }
    if (!showConfirmDialog(this, tr("是否切换到自动ip？"))) {
        // The window may have been closed while the dialog was open; its controls are then left
        // alone.
        if (ModalScope::closing(this))
            return;
        const bool fixed = record.isFixedIp != 0;
        {
            const QSignalBlocker blocker(ui.choose_ip_comb);
            ui.choose_ip_comb->setCurrentIndex(fixed ? 1 : 0);
        }
        // The combo was set silently, so the manual form has to be filled by calling the slot
        // directly.
        if (fixed)
            slot_currentIndexChanged(1);
        return;
    }
    sendRequest(SetIpRequests::automatic(m_devId));
    // A visible second row is the sign that the device has further units. A large matrix gets
    // requests for units 2 and 3; another device gets one for unit 2, if it has an id.
    if (!ui.le_ip2->isHidden()) {
        if (DevModelLists::isLargeMatrixName(m_devId)) {
            sendRequest(SetIpRequests::automatic(SetIpRequests::unitDevId(m_devId, record.devModel, 2)));
            sendRequest(SetIpRequests::automatic(SetIpRequests::unitDevId(m_devId, record.devModel, 3)));
        } else {
            const QString unit = SetIpRequests::unitDevId(m_devId, record.devModel, 2);
            if (!unit.isEmpty())
                sendRequest(SetIpRequests::automatic(unit));
        }
    }
    showResultToast(g_isChinese ? tr("已设置，请关闭页面刷新设备")
                                : tr("Please close the page and refresh the device."),
                    true);
}

// Throws away an edit in progress and shows what the record says. The edit state is reset before
// fillIpOnline(), so button, fields and mode agree again.
void DeviceWindow::showDeviceAddressing()
{
    const s_dev_detail record = getDevDetail(m_devId, "DeviceWindow::showDeviceAddressing", __LINE__);
    if (record.devId.isEmpty())
        return;
    m_ipEditing = false;
    ui.changeIp_bt->setText(tr("修改"));
    setIpFieldsReadOnly(true);
    // Automatic: no fixed settings of its own, the form keeps none of what was typed.
    if (record.isFixedIp == 0) {
        for (QLineEdit *edit : {ui.netmask_le, ui.dns_le, ui.gateway_le})
            edit->clear();
    }
    fillIpOnline(record);
}

void DeviceWindow::followReadAddressing()
{
    // Differing from m_shownIpMode means the user has picked the other mode and not finished.
    // Example: the device is automatic (0), the user has chosen manual (1); a newly read record
    // must not switch the form away.
    if (g_workMode == 3 || m_ipEditing || ui.choose_ip_comb->currentIndex() != m_shownIpMode)
        return;
    showDeviceAddressing();
}

void DeviceWindow::on_pb_resetip_clicked()
{
    // Goes straight to the request, without applyIpMode()'s shortcut for a device that is already
    // automatic, so a reset can be sent to such a device too.
    setAutoIp();
}

void DeviceWindow::on_pb_setLocalFixIp_clicked()
{
    // The request names the device and needs no known address, hence true: a device is refused
    // here for being silent, not for having no address.
    if (refuseChangeNow(true))
        return;
    const QString address = m_linkLocal.next();
    if (!showConfirmDialog(this, tr("设置固定IP地址为:") + address + tr(", 是否确认？")))
        return;
    if (g_workMode == 3) {
        // Offline the project's device takes the address; nothing is sent.
        if (!m_offlineDev)
            return;
        m_offlineDev->isFixIp = 1;
        m_offlineDev->ipAndMask = address;
        m_offlineDev->gateway = QLatin1String(SetIpRequests::LinkLocalGateway);
        m_offlineDev->dns = QLatin1String(SetIpRequests::LinkLocalDns);
        {
            const QSignalBlocker blocker(ui.choose_ip_comb);
            ui.choose_ip_comb->setCurrentIndex(1);
        }
        // The combo was changed silently, so the slot is called by hand. It reads back the values
        // just stored, which is why they are set first.
        slot_currentIndexChanged(1);
        showResultToast(tr("设置成功"), true);
        return;
    }
    sendRequest(SetIpRequests::linkLocal(m_devId, address));
    QString curIp;
    {
        // The lock is held just long enough to copy the text; parsing and the message come after
        // it is released.
        QReadLocker locker(&g_deviceRegistry->lock);
        curIp = g_deviceRegistry->curIp;
    }
    // Compares the automatic address still in the record with curIp. If they are not in one
    // network, the user is told to refresh the device list by hand.
    if (!isSameNetwork(toU32(autoIpText()), toU32(curIp)))
        showResultToast(tr("重置IP后，请手动刷新设备列表"), true);
}
