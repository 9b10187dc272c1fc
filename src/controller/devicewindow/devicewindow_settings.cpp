// The device settings page: filling it online and offline, the name, sample rate, packet time,
// network delay and sample width, and the page's reply handler.

#include "devicewindow.h"

#include "app/appglobals.h"
#include "core/appmode.h"
#include "core/deviceaddress.h"
#include "core/deviceregistry.h"
#include "core/devmodellists.h"
#include "devicewindow/core/devnamerule.h"
#include "devicewindow/core/devsettingsrequests.h"
#include "devicewindow/core/firmwaregates.h"
#include "devicewindow/core/packettiming.h"
#include "devicewindow/core/reasontomessage.h"
#include "devicewindow/formeditdevtypedialog.h"
#include "devicewindow/managelock.h"
#include "devicewindow/managepasswd.h"
#include "dsp/model/cdevicedspdata.h"
#include "dsp/window/devdspdialog.h"
#include "offline/offlinedata.h"
#include "overview/clock.h"
#include "overview/newdelaycounter.h"
#include "pvo_lib/DevManager.h"
#include "routing/stream.h"
#include "shell/managerbt.h"
#include "shell/messagedialogs.h"
#include "shell/widgethelpers.h"
#include "truncint.h"
#include "volume/channelvoice.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QThread>
#include <QTimer>

namespace {

Q_LOGGING_CATEGORY(lcDevWin, "tl.devwin")

QString text(const QJsonObject &o, const char *key)
{
    // A missing key, or a value that is not a JSON string (a bare number, say), comes back as an
    // empty string, so callers test isEmpty() and cannot tell the two apart.
    return o.value(QLatin1String(key)).toString();
}

QString dotted(uint32_t ip)
{
    return QString::fromLatin1(ipToText(ip));
}

} // namespace

// Last step for every request made here: offline it is only logged, otherwise it is held, refused
// or emitted through sendChangeData. The answer comes back later through handleMessage.
void DeviceWindow::sendRequest(const QString &request)
{
    // Offline the page changes the project; nothing goes to a device.
    if (g_workMode == 3) {
        qCWarning(lcDevWin).noquote()
            << "DeviceWindow: offline, not sent:"
            << QJsonDocument::fromJson(request.toUtf8()).object().value(QLatin1String("ops")).toString();
        return;
    }
    // The order matters: a request held while the device settles is not judged as gone or silent
    // yet. The stored closure calls sendRequest again, so every check is repeated when it is
    // released.
    if (heldWhileSettling(request, [this, request] { sendRequest(request); }) || refusedWhileGone(request) ||
        refusedWhileSilent(request))
        return;
    // The wait opens before the signal goes out, so a receiver connected directly already finds it
    // open.
    openWait();
    emit sendChangeData(request);
}

// Sends a change whose answer must be matched later: the kind and value go into m_pending, and
// handleMessage takes them out when the reply arrives. The kind must equal the reply's "ops" text,
// or the answer is dropped as not ours.
void DeviceWindow::sendSetting(const QString &kind, const std::optional<QString> &value, const QString &request)
{
    // These checks come before m_pending.sent, so a change stopped here leaves no entry waiting
    // for an answer. A held one replays the whole method and is recorded only then.
    if (g_workMode != 3 &&
        (heldWhileSettling(request, [this, kind, value, request] { sendSetting(kind, value, request); }) ||
         refusedWhileGone(request)))
        return;
    // The value is kept because an answer may carry none; handleMessage then works with what was
    // recorded here.
    m_pending.sent(kind, value);
    // A newer change of the kind: the one given up before is the device's business no more.
    if (kind == QLatin1String("setDevName"))
        m_givenUpName.reset();
    else if (kind == QLatin1String("setSampleByteNum"))
        m_givenUpBytes.reset();
    sendRequest(request);
}

void DeviceWindow::styleCombo(QComboBox *combo)
{
    // The sizes are cut to whole pixels: at a scale of 1.5 they are 361 (from 361.5) and 60.
    setComboAdaptiveLineEdit(combo, int(241 * newAdjScale), int(40 * newAdjScale), true);
    installComboCursorFilter(combo, this);
}

// Shows a value without adding it to the list. Setting the index from code does not emit
// activated(), so putting back an old value does not run the on_..._activated handlers again.
void DeviceWindow::showCombo(QComboBox *combo, const QString &shown)
{
    // MatchFixedString compares the whole text but ignores case.
    const int index = combo->findText(shown, Qt::MatchFixedString);
    if (index >= 0) {
        combo->setCurrentIndex(index);
    } else {
        // Clearing the index also empties the edit field of an editable combo, so the text has to
        // be set afterwards. A combo that is not editable is left blank.
        combo->setCurrentIndex(-1);
        if (combo->isEditable())
            combo->setEditText(shown);
    }
}

// Disables a combo and lays a label over it. The geometry is copied as it is now and is relative
// to the parent, so both widgets need the same parent and a laid-out combo.
void DeviceWindow::setComboEnabled(QComboBox *combo, QLabel *cover, bool enabled)
{
    combo->setEnabled(enabled);
    cover->setGeometry(combo->geometry());
    cover->setVisible(!enabled);
    // Without raising it, the label could lie under the combo it should cover.
    cover->raise();
}

// Fits the notice, the lock and type buttons and the DSP page to the device's firmware and model.
// It can be called repeatedly: it does its work again only when the version or model differs from
// last time, or after copyData has cleared m_gatesApplied.
void DeviceWindow::applyVersionGates()
{
    if (g_workMode == 3)
        return;
    const s_dev_detail record = getDevDetail(m_devId, "DeviceWindow::applyVersionGates", __LINE__);
    if (record.devId.isEmpty())
        return;
    // Both model names are in the key because both are used below: record.model for the notice,
    // record.devModel for the type button.
    const QString model = record.model + QLatin1Char('/') + record.devModel;
    if (m_gatesApplied && record.version == m_gatedVersion && model == m_gatedModel)
        return;
    m_gatesApplied = true;
    m_gatedVersion = record.version;
    m_gatedModel = model;
    showFirmwareNotice(record.version, record.model);
    const bool lockButtons = !FirmwareGates::hidesLockButtons(record.version);
    ui.pb_manage->setVisible(lockButtons);
    ui.pb_edit->setVisible(lockButtons);
    // The type button needs all three: firmware that shows the lock buttons, CanEditDevType, and a
    // model that is not multi-port.
    ui.pb_edit_type->setVisible(lockButtons && CanEditDevType && isNotMultiPortModel(record.devModel));
    updateDspPageVersion();
}

void DeviceWindow::showFirmwareNotice(const QString &version, const QString &model)
{
    switch (FirmwareGates::notice(version, model)) {
    case FirmwareGates::CommunicationFailed:
        m_firmwareNotice = g_isChinese ? QStringLiteral("网络异常, 通信失败!")
                                       : QStringLiteral("Network Wrong, communication failed!");
        break;
    case FirmwareGates::FirmwareTooOld:
        m_firmwareNotice = tr("固件版本低。请升级固件到3.1.0及以上或使用3.1.30及以下版本GUI打开。");
        break;
    case FirmwareGates::NoNotice:
        m_firmwareNotice.clear();
        break;
    }
    // An empty notice means the firmware is no obstacle, and the label falls back to its general
    // text.
    if (!m_firmwareNotice.isEmpty())
        ui.label_2->setText(m_firmwareNotice);
    else
        ui.label_2->setText(tr("Not Support DSP"));
}

// Fills the whole page for one device. Lists, names and locks come from the device record; the
// running rate, frames per packet and delay come from the library's device. If either is missing
// the page keeps its old contents, although m_devId has already changed.
void DeviceWindow::copyData(const QString &devId)
{
    if (g_workMode == 3) {
        copyOfflineData(devId);
        return;
    }
    m_devId = devId;
    const s_dev_detail record = getDevDetail(devId, "DeviceWindow::copyData", __LINE__);
    if (record.devId.isEmpty())
        return;
    const s_lib_dev *lib = userCallLib_getDevById(devId.toUtf8().constData());
    if (!lib)
        return;
    // The three values are copied out once, so every field below is filled from the same reading
    // and the library pointer is not needed again.
    const int libSampleRate = lib->sampleRate;
    const int libFrames = lib->pFrameNum;
    const int libDelayUs = lib->delayUs.load();

    if (!CanShowVolume)
        ui.channel_bt->hide();
    m_lockDialog->setLockModes(record.devLock, record.routeLock, record.dspLock);
    m_passwdDialog->setDevId(devId);

    ui.samplerate_comb->clear();
    ui.samplerate_comb->addItems(record.sampleRateArr);
    const QString rate = QString::number(libSampleRate);
    // The running rate may be missing from the record's list. With 48000 and 96000 listed and
    // 44100 running, 44100 is appended, so the lookup that follows always finds an entry.
    if (ui.samplerate_comb->findText(rate, Qt::MatchFixedString) < 0)
        ui.samplerate_comb->addItem(rate);
    ui.samplerate_comb->setCurrentIndex(ui.samplerate_comb->findText(rate, Qt::MatchFixedString));
    // The m_last...Text fields hold what a combo returns to when a change is refused or cancelled,
    // so they are set whenever the combo is filled.
    m_lastSampleRateText = ui.samplerate_comb->currentText();

    showCombo(ui.netdelay_comb, PacketTiming::delayTextFromUs(libDelayUs));
    m_lastDelayText = ui.netdelay_comb->currentText();

    refreshPacketTime(libSampleRate, libFrames);

    ui.dev_type_le->setText(record.devModel);
    m_devName = record.name;
    {
        // Blocked so that text set by code is not taken for typing by listeners of the field.
        // setText also clears isModified(), which applyDevName uses to tell a typed name from a
        // loaded one.
        const QSignalBlocker blocker(ui.devname_le);
        ui.devname_le->setText(m_devName);
    }
    ui.devid_le->setText(m_devId);
    emit refreshTitleSignal(m_devName);

    // List 5 decides whether the packet time can be changed and list 3 the sample rate;
    // copyOfflineData uses the same two lists.
    setComboEnabled(ui.PacketTimeDiv_comb, ui.pack_lab, DevModelLists::contains(5, record.model));
    setComboEnabled(ui.samplerate_comb, ui.comb_lab, DevModelLists::contains(3, record.model));

    ui.combo_sampleByteNum->setEnabled(true);
    // The entries must stay in this order, because the current one is chosen by index through
    // widthIndexFromBytes.
    ui.combo_sampleByteNum->clear();
    ui.combo_sampleByteNum->addItems(
        {QStringLiteral("16 Bits"), QStringLiteral("24 Bits"), QStringLiteral("32 Bits")});
    ui.combo_sampleByteNum->setCurrentIndex(PacketTiming::widthIndexFromBytes(record.sampleByteNum));

    // Forces the gates to be worked out again, even if this device has the same version and model
    // as the one shown before.
    m_gatesApplied = false;
    applyVersionGates();

    for (QComboBox *combo :
         {ui.samplerate_comb, ui.PacketTimeDiv_comb, ui.combo_sampleByteNum, ui.choose_ip_comb})
        styleCombo(combo);

    fillIpOnline(record);

    if (DevModelLists::contains(10, record.model)) {
        // Recorded without a value, directly in m_pending: handleMessage acts on a getCfg answer
        // only while this entry is waiting.
        m_pending.sent(QStringLiteral("getCfg"));
        sendRequest(DevSettingsRequests::getCfg(m_devId));
    }

    placeIpButtons();
    refreshLock();
    m_clockPage->setDevIp(dotted(record.ip));
    // The id is passed on as an argument because the pages are partly filled later, from a timer.
    setPagesDevId(devId);
}

void DeviceWindow::setPagesDevId(const QString &devId)
{
    m_streamPage->copyData(devId);
    m_clockPage->setDevId(devId);
    m_delayPage->refreshChannels(devId);
    // The slower filling starts once control is back in the event loop. The id is captured by
    // value, and the timer is bound to the window, so nothing runs after the window is destroyed.
    QTimer::singleShot(10, this, [this, devId] { fillPages(devId); });
}

// Rebuilds the packet time list from the record's dividers and selects the time that follows from
// the given rate and frames. It looks the record up by m_devId, so that must be set first.
void DeviceWindow::refreshPacketTime(int sampleRate, int pFrameNum)
{
    const s_dev_detail record = getDevDetail(m_devId, "DeviceWindow::refreshPacketTime", __LINE__);
    if (record.devId.isEmpty())
        return;
    ui.PacketTimeDiv_comb->clear();
    for (const QString &divider : record.packetTimeDivArr) {
        const QString shown = PacketTiming::msTextFromDivider(divider);
        // A divider that gives no text is left out. The others keep the raw divider as item data
        // beside the milliseconds shown.
        if (!shown.isEmpty())
            ui.PacketTimeDiv_comb->addItem(shown, divider);
    }
    // Without frames per packet there is no current packet time: the field stays empty.
    const QString current = PacketTiming::currentPacketTimeText(sampleRate, pFrameNum);
    // A running packet time outside the device's list is appended so it can be shown; unlike the
    // listed ones it has no divider as item data.
    if (!current.isEmpty() && ui.PacketTimeDiv_comb->findText(current, Qt::MatchFixedString) < 0)
        ui.PacketTimeDiv_comb->addItem(current);
    styleCombo(ui.PacketTimeDiv_comb);
    showCombo(ui.PacketTimeDiv_comb, current);
    m_lastPacketTimeText = ui.PacketTimeDiv_comb->currentText();
}

// Offline counterpart of copyData: the page is filled from the project's device instead of a
// record and the library. If the device is not found, the page and m_offlineDev stay as they were.
void DeviceWindow::copyOfflineData(const QString &devId)
{
    Device_t *dev = nullptr;
    {
        QMutexLocker locker(&g_devListMutex);
        dev = getOfflineDevice(devId);
    }
    if (!dev)
        return;
    // The offline branches of the change handlers write straight to this device, and they do
    // nothing while it is null.
    m_offlineDev = dev;

    ui.samplerate_comb->clear();
    for (int rate : qAsConst(dev->devListInfo.sampleRateList))
        ui.samplerate_comb->addItem(QString::number(rate));
    ui.PacketTimeDiv_comb->clear();
    for (float ms : qAsConst(dev->devListInfo.packetTimeList))
        ui.PacketTimeDiv_comb->addItem(PacketTiming::msText(ms));

    // Unlike online, a value missing from the list is not appended: showCombo puts it in the edit
    // field, or leaves the combo blank if it is not editable.
    showCombo(ui.samplerate_comb, QString::number(dev->sampleRate));
    showCombo(ui.PacketTimeDiv_comb, PacketTiming::msText(dev->packetTime));
    showCombo(ui.netdelay_comb, QString::number(dev->delayMs) + QStringLiteral("ms"));
    m_lastPacketTimeText = ui.PacketTimeDiv_comb->currentText();
    m_lastDelayText = ui.netdelay_comb->currentText();
    m_lastSampleRateText = ui.samplerate_comb->currentText();

    ui.dev_type_le->setText(offlineDeviceType(*dev, dev->devListInfo.oemModel));
    if (DevModelLists::isLargeMatrixCode(dev->model))
        ui.dsp_bt->hide();

    m_devName = dev->devName;
    {
        const QSignalBlocker blocker(ui.devname_le);
        ui.devname_le->setText(m_devName);
    }
    ui.devid_le->setText(dev->devId);

    setComboEnabled(ui.PacketTimeDiv_comb, ui.pack_lab, DevModelLists::contains(5, dev->devListInfo.model));
    setComboEnabled(ui.samplerate_comb, ui.comb_lab, DevModelLists::contains(3, dev->devListInfo.model));
    // applyVersionGates returns at once offline, so it does not bring this button or the two lock
    // buttons below back.
    ui.pb_edit_type->hide();
    ui.combo_sampleByteNum->setEnabled(true);
    ui.combo_sampleByteNum->clear();
    ui.combo_sampleByteNum->addItems(
        {QStringLiteral("16 Bits"), QStringLiteral("24 Bits"), QStringLiteral("32 Bits")});
    ui.combo_sampleByteNum->setCurrentIndex(PacketTiming::widthIndexFromBytes(dev->sampleByteNum));
    ui.pb_manage->hide();
    ui.pb_edit->hide();

    fillIpOffline();
    for (QComboBox *combo :
         {ui.samplerate_comb, ui.PacketTimeDiv_comb, ui.combo_sampleByteNum, ui.choose_ip_comb})
        styleCombo(combo);
    setPagesDevId(devId);
}

// ---- name ----------------------------------------------------------------------------------------

void DeviceWindow::applyDevName()
{
    // One rule check decides for both modes. A refused name puts m_devName back in the field;
    // online an accepted name is only sent, and m_devName changes when handleMessage sees the
    // answer; offline it is stored at once.
    const QString name = ui.devname_le->text().trimmed();
    // Online, judged against what the device holds now (its record follows what it announces).
    QString held = m_devName;
    if (g_workMode != 3) {
        const s_dev_detail record = getDevDetail(m_devId, "DeviceWindow::applyDevName", __LINE__);
        if (!record.devId.isEmpty())
            held = record.name.trimmed();
    }
    // Stays empty for an accepted name; any text in it sends the method into the refusal branch
    // below.
    QString refusal;
    switch (DevNameRule::check(name, held)) {
    case DevNameRule::Unchanged:
        ui.error_lab->clear();
        ui.error_lab->hide();
        // Typed by the user: told why nothing went, and the field shows the name as held.
        if (ui.devname_le->isModified()) {
            // The device may have been renamed elsewhere, so the window's own copy catches up with
            // the record before it is shown.
            m_devName = held;
            {
                const QSignalBlocker blocker(ui.devname_le);
                ui.devname_le->setText(m_devName);
            }
            emit refreshTitleSignal(m_devName);
            showResultToast(tr("设备已是此名称，未发送"), true);
        }
        return;
    case DevNameRule::Empty:
        refusal = tr("设置失败,名字不能为空");
        break;
    case DevNameRule::BadCharacter:
        refusal = tr("设置失败，不能包含特殊字符");
        break;
    case DevNameRule::TooLong:
        refusal = tr("设置失败，长度不能过长");
        break;
    case DevNameRule::Accepted:
        break;
    }
    if (!refusal.isEmpty()) {
        {
            const QSignalBlocker blocker(ui.devname_le);
            // Goes back to the last name the window took as valid, not to the text that was
            // refused.
            ui.devname_le->setText(m_devName);
        }
        ui.error_lab->hide();
        showResultToast(refusal, false);
        ui.edit_bt->hide();
        ui.error_bt->hide();
        return;
    }
    if (g_workMode != 3) {
        // The name is captured by value, since this may run later, when the field already holds
        // something else.
        const auto send = [this, name] {
            // Asked when the closure runs, not when it is stored: the device's state may have
            // changed while the rename was held.
            if (refuseChangeNow(false)) {
                putBackName();
                return;
            }
            // The answer confirms the name it carries (or the newest sent), whatever the field holds.
            sendSetting(QStringLiteral("setDevName"), name, DevSettingsRequests::setDevName(m_devId, name));
        };
        // Typed while the device is followed through a move: sent once it is settled.
        if (!heldWhileSettling(DevSettingsRequests::setDevName(m_devId, name), send))
            send();
        return;
    }
    if (!m_offlineDev)
        return;
    // The project and m_devName are changed before the signals go out, so listeners that read them
    // get the new name.
    m_offlineDev->devName = name;
    m_devName = name;
    {
        const QSignalBlocker blocker(ui.devname_le);
        ui.devname_le->setText(name);
    }
    emit refreshTitleSignal(m_devName);
    emit signal_refreshDevName(m_offlineDev);
    ui.error_lab->hide();
    showResultToast(tr("设置成功"), true);
}

// Gives hints while the user types and changes nothing else. The text is judged as typed,
// untrimmed; whether a name is really taken is decided in applyDevName.
void DeviceWindow::on_textChanged(QString value)
{
    const auto tip = [this](const QString &message) {
        ui.edit_bt->hide();
        ui.error_bt->show();
        ui.error_lab->setText(message);
        ui.error_lab->show();
    };
    switch (DevNameRule::liveTip(value)) {
    case DevNameRule::TipEmpty:
        tip(tr("提示:名字不能为空"));
        break;
    case DevNameRule::TipBadCharacter:
        tip(tr("提示:名字不能有特殊字符"));
        break;
    case DevNameRule::TipTooLong:
        tip(tr("提示:名字不能太长"));
        break;
    case DevNameRule::NoTip:
        ui.error_bt->hide();
        ui.error_lab->hide();
        // The edit button appears only while the user is in the field, so a name filled in by code
        // does not bring it up.
        ui.edit_bt->setVisible(ui.devname_le->hasFocus());
        break;
    }
}

// ---- sample rate, packet time, delay, width ------------------------------------------------------

void DeviceWindow::on_samplerate_comb_activated(QString value)
{
    // Offline the rate is switched in the project. Online the steps are refusal, comparison with
    // the running rate, question, request; m_lastSampleRateText moves on only with a "succ"
    // answer, so the old rate can still be put back.
    if (g_workMode == 3) {
        switchOfflineSampleRate(value);
        return;
    }
    // Refused before the question: there is nothing to restart.
    if (refuseChangeNow(false)) {
        showCombo(ui.samplerate_comb, m_lastSampleRateText);
        return;
    }
    const s_dev_detail held = getDevDetail(m_devId, "DeviceWindow::on_samplerate_comb_activated", __LINE__);
    if (!held.devId.isEmpty() && value.trimmed() == QString::number(held.sampleRate)) {
        // The device runs that rate now: nothing to restart for.
        showCombo(ui.samplerate_comb, value);
        m_lastSampleRateText = value;
        showResultToast(tr("设备已是此采样率，未发送"), true);
        return;
    }
    if (!showConfirmDialog(this, tr("重启设备才可生效，是否修改并重启？"))) {
        showCombo(ui.samplerate_comb, m_lastSampleRateText);
        return;
    }
    // The combo already shows the new rate. If the device answers "fail", handleMessage returns it
    // to m_lastSampleRateText.
    m_sampleRateText = value;
    sendSetting(QStringLiteral("setSampleRate"), value, DevSettingsRequests::setSampleRate(m_devId, value));
}

// Changes the project's sample rate and replaces the working DSP configuration with the default
// for that rate. Both questions come before any change, so cancelling either leaves the project
// untouched.
void DeviceWindow::switchOfflineSampleRate(const QString &value)
{
    if (!m_offlineDev)
        return;
    if (!showConfirmDialog(this, tr("切换采样率将加载采样率对应默认配置,是否切换?"))) {
        showCombo(ui.samplerate_comb, m_lastSampleRateText);
        return;
    }
    const int rate = value.toInt();
    QList<CDeviceDspData *> &configs = m_offlineDev->dspConfigList;
    CDeviceDspData *defaultConfig = nullptr;
    CDeviceDspData *current = nullptr;
    // Picks the first unnamed configuration with the new rate as the default, and the first one
    // named "curConfig" as the working one.
    for (CDeviceDspData *cfg : qAsConst(configs)) {
        if (!defaultConfig && cfg->getConfigName().isEmpty() && cfg->getSampleRate() == rate)
            defaultConfig = cfg;
        if (!current && cfg->getConfigName() == QLatin1String("curConfig"))
            current = cfg;
    }
    // Stored programs of other rates go with the switch: the user hears how many first.
    QList<CDeviceDspData *> doomed;
    if (defaultConfig && current) {
        // Example for a switch to 96000: a named program at 48000 is listed, one at 96000 stays.
        // Unnamed defaults stay whatever their rate, so a later switch back still finds its
        // default.
        for (CDeviceDspData *cfg : qAsConst(configs)) {
            if (cfg->getSampleRate() != rate && !cfg->getConfigName().isEmpty() &&
                cfg->getConfigName() != QLatin1String("curConfig"))
                doomed.append(cfg);
        }
    }
    if (!doomed.isEmpty() &&
        !showConfirmDialog(this, tr("切换后将删除%1个其他采样率的已存程序,是否继续?").arg(doomed.size()))) {
        showCombo(ui.samplerate_comb, m_lastSampleRateText);
        return;
    }

    m_sampleRateText = value;
    m_lastSampleRateText = value;
    m_offlineDev->sampleRate = rate;
    showResultToast(tr("设置成功"), true);
    // Without both configurations there is nothing to copy, and doomed is empty, so only the rate
    // changes.
    if (!defaultConfig || !current) {
        emit signal_refreshOfflineUi();
        return;
    }
    // Copies into the existing object rather than swapping it, so the list keeps the same
    // "curConfig" pointer.
    defaultConfig->copyTo(current);
    // Walks the separate list because configs shrinks meanwhile. Each entry leaves configs before
    // it is deleted, so the project keeps no pointer to a freed configuration.
    for (CDeviceDspData *cfg : qAsConst(doomed)) {
        configs.removeOne(cfg);
        delete cfg;
    }
    // An open DSP dialog reloads only after the deletions, so its program list is rebuilt from
    // what remains.
    if (m_dspDialog) {
        m_dspDialog->slot_import_offline(current);
        m_dspDialog->refreshProgramList();
    }
    emit signal_refreshOfflineUi();
}

// The limit against the network delay is checked first and holds in both modes. Offline the time
// is stored at once; online it needs a question, a request and a restart.
void DeviceWindow::on_PacketTimeDiv_comb_activated(QString value)
{
    const double ms = PacketTiming::numberBeforeMs(value);
    m_packetTimeText = PacketTiming::dividerFromMs(ms);
    const double delay = PacketTiming::numberBeforeMs(ui.netdelay_comb->currentText());
    // As the message says, the delay must be at least four packet times: a packet time of 1 ms
    // needs 4 ms or more.
    if (!PacketTiming::delayCoversPacketTime(delay, ms)) {
        showResultToast(tr("网络延时不能小于包时间的4倍,请先修改网络延时"), false);
        showCombo(ui.PacketTimeDiv_comb, m_lastPacketTimeText);
        return;
    }
    if (g_workMode == 3) {
        if (!m_offlineDev)
            return;
        const QString shown = ui.PacketTimeDiv_comb->currentText();
        m_offlineDev->packetTime = float(PacketTiming::numberBeforeMs(shown));
        m_packetTimeText = shown;
        m_lastPacketTimeText = shown;
        // Frames per packet follow from rate and time and must be recomputed with them: 48000 Hz
        // at 0.25 ms gives 48000 * 0.25 / 1000 = 12.
        m_offlineDev->pFrameNum =
            truncToInt(float(m_offlineDev->sampleRate) * m_offlineDev->packetTime / 1000);
        showResultToast(tr("设置成功"), true);
        emit signal_refreshOfflineUi();
        return;
    }
    if (refuseChangeNow(false)) {
        showCombo(ui.PacketTimeDiv_comb, m_lastPacketTimeText);
        return;
    }
    if (!showConfirmDialog(this, tr("重启设备才可生效，是否修改并重启？"))) {
        showCombo(ui.PacketTimeDiv_comb, m_lastPacketTimeText);
        return;
    }
    // Two forms of one value: the request carries the divider, m_pending the text shown. On "succ"
    // that text becomes m_lastPacketTimeText, which has to match a combo entry.
    sendSetting(QStringLiteral("setPacketTimeDiv"), ui.PacketTimeDiv_comb->currentText(),
                DevSettingsRequests::setPacketTimeDiv(m_devId, m_packetTimeText));
}

void DeviceWindow::on_netdelay_comb_activated(QString value)
{
    m_delayText = value;
    // The delay is taken in whole milliseconds; a fraction would be cut off.
    const int delay = int(PacketTiming::numberBeforeMs(value));
    const double packet = PacketTiming::numberBeforeMs(ui.PacketTimeDiv_comb->currentText());
    // The same limit as in on_PacketTimeDiv_comb_activated, seen from the other side, so neither
    // combo can be used to get round it.
    if (!PacketTiming::delayCoversPacketTime(delay, packet)) {
        showResultToast(tr("网络延时不能小于包时间的4倍"), false);
        showCombo(ui.netdelay_comb, m_lastDelayText);
        return;
    }
    if (refuseChangeNow(false)) {
        const s_lib_dev *lib = userCallLib_getDevById(m_devId.toUtf8().constData());
        // The library holds the delay in force, so it is preferred; the last text shown serves
        // only when the library does not know the device.
        showCombo(ui.netdelay_comb, lib ? PacketTiming::delayTextFromUs(lib->delayUs.load()) : m_lastDelayText);
        return;
    }
    m_lastDelayText = ui.netdelay_comb->currentText();
    if (g_workMode == 3) {
        if (!m_offlineDev)
            return;
        m_offlineDev->delayMs = int(PacketTiming::numberBeforeMs(m_lastDelayText));
        m_delayText = m_lastDelayText;
        showResultToast(tr("设置成功"), true);
        emit signal_refreshOfflineUi();
        return;
    }
    // Here too the two forms differ: m_pending keeps the text shown, from which handleMessage
    // works out the library's value, while the request gets microseconds.
    sendSetting(QStringLiteral("setDelayUs"), value,
                DevSettingsRequests::setDelayUs(m_devId, PacketTiming::delayUsFromText(value)));
}

void DeviceWindow::on_combo_sampleByteNum_activated(QString value)
{
    const int bytes = PacketTiming::bytesFromWidthText(value);
    if (g_workMode == 3) {
        if (!m_offlineDev)
            return;
        // Takes the number before " Bits", so "24 Bits" is stored as a depth of 24. The byte count
        // comes from the helper and is stored beside it; the two must change together.
        m_offlineDev->sampleBitDepth = value.section(QStringLiteral(" Bits"), 0, 0).trimmed().toInt();
        m_offlineDev->sampleByteNum = bytes;
        showResultToast(tr("Set Sample Bit Depth Succ!"), true);
        emit signal_refreshOfflineUi();
        return;
    }
    const s_dev_detail record =
        getDevDetail(m_devId, "DeviceWindow::on_combo_sampleByteNum_activated", __LINE__);
    if (record.devId.isEmpty())
        return;
    if (bytes == record.sampleByteNum) {
        // The device runs that width now (its record follows what it announces).
        showResultToast(tr("设备已是此位深，未发送"), true);
        return;
    }
    if (refuseChangeNow(false)) {
        // The combo already shows the refused choice, so it is set back from the record.
        ui.combo_sampleByteNum->setCurrentIndex(PacketTiming::widthIndexFromBytes(record.sampleByteNum));
        return;
    }
    // Recorded as a decimal string, because handleMessage turns the value back into a number with
    // toInt().
    sendSetting(QStringLiteral("setSampleByteNum"), QString::number(bytes),
                DevSettingsRequests::setSampleByteNum(record.devId, bytes));
}

// ---- other buttons -------------------------------------------------------------------------------

void DeviceWindow::on_copy_bt_clicked()
{
    QClipboard *clipboard = QApplication::clipboard();
    clipboard->setText(ui.ip_le->text());
    // setText reports no failure, so ownership is checked afterwards: if the clipboard does not
    // belong to this program, the copy did not take.
    if (clipboard->ownsClipboard())
        showResultToast(tr("复制成功"), true);
    else
        showResultToast(tr("复制失败"), false);
}

void DeviceWindow::on_pb_edit_clicked()
{
    const s_dev_detail record = getDevDetail(m_devId, "DeviceWindow::on_pb_edit_clicked", __LINE__);
    // The lock and password dialogs exclude each other: this button does nothing while either is
    // open.
    if (record.devId.isEmpty() || m_lockDialog->isVisible() || m_passwdDialog->isVisible())
        return;
    // What the dialog would send could not go: said before anything is typed.
    if (refuseChangeNow(false))
        return;
    m_passwdDialog->setMode(record.hasPassword ? 2 : 0);
    m_passwdDialog->execCentered(ui.stackedWidget);
}

void DeviceWindow::on_pb_manage_clicked()
{
    const s_dev_detail record = getDevDetail(m_devId, "DeviceWindow::on_pb_manage_clicked", __LINE__);
    if (record.devId.isEmpty() || m_passwdDialog->isVisible())
        return;
    if (!m_lockDialog->isVisible() && refuseChangeNow(false))
        return;
    // With a password set, the lock dialog opens and the password dialog is only prepared. Without
    // one, the password dialog opens first and is given the lock choices, so that they are not
    // lost.
    if (record.hasPassword) {
        m_passwdDialog->setMode(1);
        m_lockDialog->setLockModes(record.devLock, record.routeLock, record.dspLock);
        m_lockDialog->execCentered(ui.stackedWidget);
    } else {
        m_passwdDialog->setMode(0);
        const ManageLock::LockModes modes = m_lockDialog->getLockModes();
        // Mind the argument order: this call passes the route lock first, while setLockModes of
        // the lock dialog is given the device lock first.
        m_passwdDialog->setLockModes(modes.routeLock, modes.devLock, modes.dspLock);
        m_passwdDialog->execCentered(ui.stackedWidget);
    }
}

void DeviceWindow::on_pb_edit_type_clicked()
{
    const s_dev_detail record = getDevDetail(m_devId, "DeviceWindow::on_pb_edit_type_clicked", __LINE__);
    if (record.devId.isEmpty())
        return;
    // On the heap: the window may close while the dialog waits for the tool.
    QPointer<FormEditDevTypeDialog> dialog = new FormEditDevTypeDialog(this);
    dialog->setDevInfo(m_devId, autoIpText(), record.macAddr);
    dialog->execCentered(ui.stackedWidget);
    // If the window was destroyed during the wait, it took its child dialog with it; the QPointer
    // is then null and this delete does nothing.
    delete dialog;
}

// Called after an accepted setIp or reboot. The two seconds leave the toast on screen before the
// window goes.
void DeviceWindow::scheduleClose()
{
    QTimer::singleShot(2000, this, &DeviceWindow::closeWhenNoQuestionIsOpen);
}

// The main window deletes a closed device window as soon as control returns to the event loop it
// is in; under an open question (a modal dialog in a loop of its own) that is the question's loop,
// and answering would return into a deleted window. So the close waits until no question is open
// and control is back in the loop the window lives in, where no handler of ours is running.
void DeviceWindow::closeWhenNoQuestionIsOpen()
{
    // A modal widget is one sign of an open question, a deeper event loop the other: with a base
    // level of 1, level 2 means some handler is still waiting in a nested loop. Either way it
    // looks again after 100 ms.
    if (QApplication::activeModalWidget() || QThread::currentThread()->loopLevel() > m_baseLoopLevel) {
        QTimer::singleShot(100, this, &DeviceWindow::closeWhenNoQuestionIsOpen);
        return;
    }
    emit closeSignal();
}

void DeviceWindow::handleGetCfg(const QString &cfg, const QString &devId)
{
    const s_dev_detail record = getDevDetail(devId, "DeviceWindow::handleGetCfg", __LINE__);
    if (record.devId.isEmpty())
        return;
    // This can only take the DSP page away: if the configuration does not deny DSP, the buttons
    // and dialogs stay as they are.
    if (!FirmwareGates::cfgDeniesDsp(cfg, record.devModel))
        return;
    ui.dsp_bt->hide();
    ui.audio_bt->show();
    // Both dialogs are told as well, so that they agree with the window on DSP being gone.
    m_lockDialog->setShowDsp(false);
    m_passwdDialog->setDspFlag(false);
}

// ---- replies -------------------------------------------------------------------------------------

void DeviceWindow::handleMessage(QString reply)
{
    // Text that is not a JSON object parses to an empty one, so "ops" is empty and the reply is
    // ignored.
    const QJsonObject o = QJsonDocument::fromJson(reply.toUtf8()).object();
    const QString ops = text(o, "ops");
    if (ops.isEmpty())
        return;
    const QString result = text(o, "result");
    // Both flags are false for any other result text. Some branches below then do nothing, others
    // treat everything except "succ" as failure.
    const bool succ = result == QLatin1String("succ");
    const bool fail = result == QLatin1String("fail");
    const QString reason = reasonToMessage(text(o, "reason"));
    const QString devId = text(o, "devId");

    // These replies restart the device or change what the window shows and the program believes:
    // only an answer to this window's own request counts (anyone can send "succ"). A sample-width
    // reply acts whatever its result; the others only on "succ" or "fail".
    const bool ownOnly = ops == QLatin1String("setSampleRate") || ops == QLatin1String("setPacketTimeDiv") ||
                         ops == QLatin1String("setDevName") || ops == QLatin1String("setDelayUs");
    // The value an answer gives: the one it carries (the reply dispatcher puts in the newest
    // request's when the device's answer has none), else the newest this window sent.
    QString given;
    // A setSampleRate reply with another result is not matched here, so the request keeps waiting
    // for its real answer.
    if ((ownOnly && (succ || fail)) || ops == QLatin1String("setSampleByteNum")) {
        const char *carried = ops == QLatin1String("setDevName")         ? "name"
                              : ops == QLatin1String("setSampleByteNum") ? "sampleByteNum"
                                                                         : nullptr;
        // Left unset when the answer carries no value, which differs from carrying an empty one.
        std::optional<QString> replyValue;
        if (carried && o.contains(QLatin1String(carried)))
            replyValue = text(o, carried);
        // Takes the matching request out of m_pending. No result means this window was not waiting
        // for such an answer, and it must not touch the page.
        const std::optional<QString> taken = m_pending.take(ops, replyValue);
        if (!taken) {
            qCWarning(lcDevWin).noquote()
                << "DeviceWindow: reply to no request of ours dropped:" << ops << result;
            return;
        }
        given = *taken;
    }

    if (ops == QLatin1String("setDevName")) {
        if (succ && !given.isEmpty()) {
            // The reply dispatcher wrote the record from the same answer.
            showResultToast(tr("设置成功"), true);
            // A late answer (the field showed the old name again meanwhile): the field follows,
            // unless the user is typing another name.
            const bool shownOld = ui.devname_le->text().trimmed() == m_devName;
            // shownOld had to be worked out before this line. With "A" held and "B" accepted, a
            // field still showing "A" is changed to "B", while a field showing "C" is left to the
            // user.
            m_devName = given.trimmed();
            m_givenUpName.reset();
            if (shownOld) {
                const QSignalBlocker blocker(ui.devname_le);
                ui.devname_le->setText(m_devName);
            }
            emit refreshTitleSignal(m_devName);
            ui.error_lab->hide();
            // An answer that may be an older rename's has the name read back as well.
            m_pending.readAfterAnswer(QStringLiteral("setDevName"));
        } else if (fail) {
            m_givenUpName.reset();
            const QSignalBlocker blocker(ui.devname_le);
            // m_devName was not changed when the rename was sent, so it still holds the name to
            // return to.
            ui.devname_le->setText(m_devName);
            showResultToast(reason, false);
            // Older renames may have been taken meanwhile: the reply dispatcher reads the name
            // back, and the window shows what the device holds.
            m_pending.readAfterAnswer(QStringLiteral("setDevName"));
        }
    } else if (ops == QLatin1String("iAmTambrel") && !m_pending.isWaiting(QStringLiteral("setDevName"))) {
        // The name read back after the newest rename was refused.
        const QString name = text(o, "name").trimmed();
        // Only a reading that m_pending expects is used; other announcements of the name leave the
        // field alone.
        if (name.isEmpty() || !m_pending.takeReading(QStringLiteral("setDevName"), name))
            return;
        m_devName = name;
        const QSignalBlocker blocker(ui.devname_le);
        ui.devname_le->setText(m_devName);
        emit refreshTitleSignal(m_devName);
    } else if (ops == QLatin1String("iAmTambrel")) {
        // The device's own name, read after answers to renames too old to be told apart (the
        // reply dispatcher passes on only our read's answer, and wrote the record from it). The
        // device may read it out before taking the renames still queued: the newest rename keeps
        // waiting, in the field, and its own answer decides.
        const std::optional<QString> asked = m_pending.waitingValue(QStringLiteral("setDevName"));
        const QString name = text(o, "name").trimmed();
        if (!m_pending.isWaiting(QStringLiteral("setDevName")) || name.isEmpty())
            return;
        // Success is reported only when the name read equals the newest one sent. waitingValue
        // only looks at the request, so it stays pending either way.
        const bool asIntended = asked && asked->trimmed() == name;
        m_devName = name;
        emit refreshTitleSignal(m_devName);
        ui.error_lab->hide();
        if (asIntended)
            showResultToast(tr("设置成功"), true);
    } else if (ops == QLatin1String("setSampleRate")) {
        if (succ) {
            m_sampleRateText = given;
            m_lastSampleRateText = m_sampleRateText;
            const int rate = m_sampleRateText.toInt();
            // The record gets the new rate now, so on_samplerate_comb_activated compares the next
            // choice with it.
            updateDevDetail(devId, [rate](s_dev_detail &d) { d.sampleRate = rate; });
            // The rate takes effect only after a restart. The reboot goes out without an entry in
            // m_pending; its own reply is handled below and closes the window on "succ".
            sendRequest(DevSettingsRequests::reboot(m_devId));
        } else if (fail) {
            showCombo(ui.samplerate_comb, m_lastSampleRateText);
            showResultToast(reason, false);
        }
    } else if (ops == QLatin1String("setPacketTimeDiv")) {
        if (succ) {
            // This reply is not read for a value, so given is the text recorded when sending, in
            // the form the combo shows.
            m_packetTimeText = given;
            m_lastPacketTimeText = m_packetTimeText;
            sendRequest(DevSettingsRequests::reboot(m_devId));
        } else if (fail) {
            showCombo(ui.PacketTimeDiv_comb, m_lastPacketTimeText);
            showResultToast(reason, false);
        }
    } else if (ops == QLatin1String("setSampleByteNum")) {
        const s_dev_detail record = getDevDetail(devId, "DeviceWindow::handleMessage", __LINE__);
        if (record.devId.isEmpty())
            return;
        m_givenUpBytes.reset();
        // Everything except "succ" counts as failure here, and the combo returns to the width in
        // the record.
        if (!succ) {
            showResultToast(tr("Set Sample Bit Depth Failed!"), false);
            ui.combo_sampleByteNum->setCurrentIndex(PacketTiming::widthIndexFromBytes(record.sampleByteNum));
        } else if (record.model != QLatin1String("vPcmDock")) {
            showResultToast(tr("Set Sample Bit Depth Succ!"), true);
            const int bytes = given.toInt();
            // The record is written first, so the stream page is told to update when the new width
            // is already there.
            updateDevDetail(devId, [bytes](s_dev_detail &d) { d.sampleByteNum = bytes; });
            m_streamPage->updateDevRecord();
            // A late answer: the combo shows the width taken.
            const QSignalBlocker blocker(ui.combo_sampleByteNum);
            ui.combo_sampleByteNum->setCurrentIndex(PacketTiming::widthIndexFromBytes(bytes));
        } else {
            // For this model only a message appears: the record and the combo are not touched by
            // the reply.
            showReplyInformation(this, tr("Set succ, Virtual sound card needs to be manually restarted."));
        }
    } else if (ops == QLatin1String("setDelayUs")) {
        const s_dev_detail record = getDevDetail(devId, "DeviceWindow::handleMessage", __LINE__);
        if (record.devId.isEmpty())
            return;
        if (succ) {
            m_delayText = given;
            // Keeps the library's delay in step with the device, converted to microseconds: "10ms"
            // becomes 10 * 1000 = 10000. copyData and the refusal paths read it from there.
            if (s_lib_dev *lib = userCallLib_getDevById(devId.toUtf8().constData()))
                lib->delayUs = int(PacketTiming::numberBeforeMs(m_delayText)) * 1000;
            showResultToast(tr("设置成功"), true);
        } else if (fail) {
            const s_lib_dev *lib = userCallLib_getDevById(devId.toUtf8().constData());
            if (!lib)
                return;
            // Shows the delay the library still holds, since a failed change never reached it.
            showCombo(ui.netdelay_comb, PacketTiming::delayTextFromUs(lib->delayUs.load()));
            showResultToast(reason, false);
        }
    } else if (ops == QLatin1String("sendUdpToUart")) {
        QString back = text(o, "back");
        // Line breaks are removed so that the answer stays on one log line.
        back.remove(QLatin1Char('\r')).remove(QLatin1Char('\n'));
        qCDebug(lcDevWin).noquote() << "UDP <= " << back;
    } else if (ops == QLatin1String("getDebugInfo")) {
        takeRecordName();
        ui.title_le->setText((g_isChinese ? QStringLiteral("设备") : QStringLiteral("Device")) +
                             QStringLiteral(" (") + m_devName + QLatin1Char(')'));
        emit refreshTitleSignal(m_devName);
    } else if (ops == QLatin1String("setIp")) {
        if (succ) {
            showResultToast(tr("设置成功，即将关闭窗口"), true);
            scheduleClose();
        } else {
            // A reply may give no reason; the general text then keeps the toast from being empty.
            showResultToast(reason.isEmpty() ? tr("设置失败") : reason, false);
        }
    } else if (ops == QLatin1String("getIp")) {
        const s_dev_detail record = getDevDetail(devId, "DeviceWindow::handleMessage", __LINE__);
        if (record.devId.isEmpty())
            return;
        // The address is read from the device record, not from the reply itself.
        ui.ip_le->setText(dotted(record.ip));
    } else if (ops == QLatin1String("reboot")) {
        // Only an accepted restart closes the window; anything else leaves it as it was.
        if (succ) {
            showResultToast(tr("设置成功，即将重启"), true);
            scheduleClose();
        } else {
            showResultToast(reason.isEmpty() ? tr("重启失败") : reason, false);
        }
    } else if (ops == QLatin1String("getCfg")) {
        // It may take the DSP page away: only the answer to the window's own query counts (the
        // maintenance page asks for its own).
        if (m_pending.take(ops))
            handleGetCfg(text(o, "cfg"), devId);
    }
}
