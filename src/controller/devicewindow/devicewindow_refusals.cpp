// The settings page's changes a device cannot take now, refused where they are made: with no
// address, or silent (the window's title says it is disconnected).

#include "devicewindow.h"

#include "core/appmode.h"
#include "core/deviceaccount.h"
#include "core/deviceaddress.h"
#include "core/deviceregistry.h"
#include "devicewindow/core/devsettingsrequests.h"
#include "devicewindow/core/packettiming.h"
#include "devicewindow/core/reasontomessage.h"
#include "pvo_lib/DevManager.h"
#include "routing/stream.h"
#include "volume/channelvoice.h"

#include <QJsonDocument>

#include <cstring>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QPushButton>
#include <QComboBox>
#include <QSignalBlocker>

#include <utility>

namespace {

Q_LOGGING_CATEGORY(lcDevWinRefusals, "tl.devwin")

QString opsOf(const QString &request)
{
    // Text that is not a JSON object, or has no "ops", ends as an empty string: each step of the
    // chain gives an empty value instead of failing.
    return QJsonDocument::fromJson(request.toUtf8()).object().value(QLatin1String("ops")).toString();
}

// The channel volume page's changes, by their answers' names.
bool isChannelAnswer(const QString &ops)
{
    // These four match by their beginning, so names that continue after them count too. The two
    // below must match in full.
    for (const char *prefix : {"setPhyMute", "setPhyGainDb", "setChName", "setPhyChName"}) {
        if (ops.startsWith(QLatin1String(prefix)))
            return true;
    }
    return ops == QLatin1String("setGain") || ops == QLatin1String("setPower");
}

bool isStreamAnswer(const QString &ops)
{
    // Full names, not beginnings: a longer name that starts the same way is not taken for a stream
    // answer.
    for (const char *name : {"setMcastTx", "clrMcastTx", "setUcastRx", "setMcastRx", "clrRxCh"}) {
        if (ops == QLatin1String(name))
            return true;
    }
    return false;
}

} // namespace

namespace {

// How long a change waits for the device's address to be settled: a move is followed within a
// few of its announcement periods.
constexpr int kSettleMs = 10000;
// With 16 changes waiting, a further one is not held and heldWhileSettling() returns false for it.
constexpr int kMaxHeldChanges = 16;

} // namespace

// True means the change is kept and the caller must not send it now; retry is what repeats it
// later. It is held only while the device has no address and its id is in question. An address
// change is exempt, as it needs no known address.
bool DeviceWindow::heldWhileSettling(const QString &request, std::function<void()> retry)
{
    if (m_noHold || g_workMode == 3 || m_devId.isEmpty() || !DevSettingsRequests::isChange(request) ||
        opsOf(request) == QLatin1String("setIp") || DeviceAddress::current(m_devId) != 0 ||
        DeviceAccounts::state(m_devId) != DeviceAccounts::State::Questioned ||
        m_settling.size() >= kMaxHeldChanges)
        return false;
    qCInfo(lcDevWinRefusals).noquote() << "DeviceWindow:" << m_devId << "address in question;" << opsOf(request)
                                       << "waits until it is settled";
    m_settling.append(std::move(retry));
    if (!m_settleTimer) {
        m_settleTimer = new QTimer(this);
        m_settleTimer->setSingleShot(true);
        connect(m_settleTimer, &QTimer::timeout, this, [this] { retryHeldChanges(true); });
    }
    // The first held change starts the clock and later ones do not extend it: with one at 0 s and
    // another at 8 s, both are tried again at 10 s.
    if (!m_settleTimer->isActive())
        m_settleTimer->start(kSettleMs);
    return true;
}

// Called with true by the timer, when waiting is over whatever the state. Otherwise the held
// changes run once the device has an address or its state is no longer in question.
void DeviceWindow::retryHeldChanges(bool expired)
{
    if (m_settling.isEmpty())
        return;
    // Still in question: they wait on, unless they have waited long enough.
    if (!expired && DeviceAddress::current(m_devId) == 0 &&
        DeviceAccounts::state(m_devId) == DeviceAccounts::State::Questioned)
        return;
    // A timer left running would cut short the wait of the next change that is held.
    if (m_settleTimer)
        m_settleTimer->stop();
    // The list is emptied before the changes run, so the loop works on its own copy and m_settling
    // is ready for new ones.
    const QVector<std::function<void()>> held = std::exchange(m_settling, {});
    // Keeps a repeated change from being held again while the address is still missing, which
    // would make it wait in a circle. It now goes on to be sent or refused. The flag must be
    // cleared after the loop, or no later change would be held.
    m_noHold = true;
    for (const std::function<void()> &retry : held)
        retry();
    m_noHold = false;
}

// True means the user has been told and the request must be dropped. Requests that are not changes
// pass, as does everything offline.
bool DeviceWindow::refusedWhileGone(const QString &request)
{
    if (g_workMode == 3 || m_devId.isEmpty() || !DevSettingsRequests::isChange(request) ||
        DeviceAddress::current(m_devId) != 0)
        return false;
    const QString ops = opsOf(request);
    // An address change goes by broadcast and names the device: it reaches it wherever it is.
    if (ops == QLatin1String("setIp"))
        return false;
    qCWarning(lcDevWinRefusals).noquote() << "DeviceWindow:" << m_devId << "has no address now; not sent:" << ops;
    showResultToast(notConnectedMessage(), false);
    return true;
}

bool DeviceWindow::refusedWhileSilent(const QString &request)
{
    // Silence stops an address change as well, unlike a missing address: there is no exception for
    // "setIp" here.
    if (!m_deviceSilent || g_workMode == 3 || !DevSettingsRequests::isChange(request))
        return false;
    qCWarning(lcDevWinRefusals).noquote()
        << "DeviceWindow:" << m_devId << "does not answer; not sent:"
        << opsOf(request);
    showResultToast(notConnectedMessage(), false);
    return true;
}

// For checks made before a request exists, such as ahead of a confirmation dialog. Example: a
// device with no address that is not silent is refused when byBroadcast is false and let through
// when it is true; a silent one is refused either way.
bool DeviceWindow::refuseChangeNow(bool byBroadcast)
{
    if (g_workMode == 3 || m_devId.isEmpty())
        return false;
    const bool gone = !byBroadcast && DeviceAddress::current(m_devId) == 0;
    if (!gone && !m_deviceSilent)
        return false;
    qCWarning(lcDevWinRefusals).noquote() << "DeviceWindow:" << m_devId
                                  << (gone ? "has no address now" : "does not answer") << "; change refused";
    showResultToast(notConnectedMessage(), false);
    return true;
}

void DeviceWindow::setDeviceSilent(bool silent)
{
    m_deviceSilent = silent;
}

void DeviceWindow::changeNotSent(const QString &ops)
{
    changeNotTaken(ops, false);
}

// Puts the control of a failed change back to the last known value. notAnswered tells the two
// failures apart: an unanswered change may still have reached the device, so its value is
// remembered and compared with what is announced; an unsent one is just undone.
void DeviceWindow::changeNotTaken(const QString &ops, bool notAnswered)
{
    if (g_workMode == 3)
        return;
    qCWarning(lcDevWinRefusals).noquote() << "DeviceWindow:" << m_devId << (notAnswered ? "did not answer" : "was not sent")
                                          << ops;
    if (ops == QLatin1String("setDevName")) {
        // Taken from m_pending before the field is put back, since the text the user asked for is
        // gone from the page after that.
        if (notAnswered)
            m_givenUpName = m_pending.waitingValue(ops).value_or(QString()).trimmed();
        putBackName();
        // The device may hold it and have lost only its answer: what it announces decides.
        if (notAnswered && takeAnnounced())
            return;
    } else if (ops == QLatin1String("setSampleRate")) {
        // The combo still shows the user's choice; the last text holds the value from before it.
        showCombo(ui.samplerate_comb, m_lastSampleRateText);
    } else if (ops == QLatin1String("setPacketTimeDiv")) {
        showCombo(ui.PacketTimeDiv_comb, m_lastPacketTimeText);
    } else if (ops == QLatin1String("setDelayUs")) {
        // The choice was taken as it was made: the device's own value is the library's.
        if (const s_lib_dev *lib = userCallLib_getDevById(m_devId.toUtf8().constData())) {
            // m_lastDelayText already has the new choice, so it cannot serve for going back. If
            // the library does not know the device, the combo stays as it is.
            m_lastDelayText = PacketTiming::delayTextFromUs(lib->delayUs.load());
            showCombo(ui.netdelay_comb, m_lastDelayText);
        }
    } else if (ops == QLatin1String("setSampleByteNum")) {
        const s_dev_detail record = getDevDetail(m_devId, "DeviceWindow::changeNotAnswered", __LINE__);
        if (!record.devId.isEmpty()) {
            // Setting the index back must not be reported as a new choice, which could start
            // another change.
            const QSignalBlocker blocker(ui.combo_sampleByteNum);
            ui.combo_sampleByteNum->setCurrentIndex(PacketTiming::widthIndexFromBytes(record.sampleByteNum));
        }
        if (notAnswered) {
            bool ok = false;
            const int asked = m_pending.waitingValue(ops).value_or(QString()).toInt(&ok);
            // If the waiting value is not a number, nothing is remembered, and there is then no
            // width to look for in later announcements.
            m_givenUpBytes = ok ? std::optional<int>(asked) : std::nullopt;
            if (takeAnnounced())
                return;
        }
    } else if (isStreamAnswer(ops)) {
        // The stream page waits for its own answers and says so when they do not come.
        return;
    } else if (isChannelAnswer(ops) && m_voicePage) {
        // The channel page gets the failure and this function stops, so the general message below
        // is not shown on top. Without that page the message below is used.
        m_voicePage->changeNotTaken(ops, notAnswered);
        return;
    }
    if (notAnswered)
        showResultToast(notAnsweredMessage(), false);
}

// Checks whether a change given up for lack of an answer has arrived after all. True means at
// least one was found in the record and reported as a success, so the caller shows no failure
// message.
bool DeviceWindow::takeAnnounced()
{
    if (g_workMode == 3 || (!m_givenUpName && !m_givenUpBytes))
        return false;
    // The record follows every announcement and every answer, in the order they came: the page
    // shows it and never writes it from what it saw of the device.
    const s_dev_detail record = getDevDetail(m_devId, "DeviceWindow::takeAnnounced", __LINE__);
    if (record.devId.isEmpty())
        return false;
    bool taken = false;
    if (m_givenUpName) {
        const QString name = record.name.trimmed();
        followRecordName(record);
        // The last test fails while the user is typing, because followRecordName() then leaves
        // m_devName alone. The name stays remembered and a later call can still confirm it.
        if (!name.isEmpty() && name == *m_givenUpName && name == m_devName) {
            m_givenUpName.reset();
            showResultToast(tr("设置成功"), true);
            taken = true;
        }
    }
    if (m_givenUpBytes) {
        const int bytes = record.sampleByteNum;
        // Widths outside 2 to 4 bytes, that is 16 to 32 bits, are ignored and leave the combo
        // untouched.
        if (bytes >= 2 && bytes <= 4) {
            followRecordWidth(record);
            if (bytes == *m_givenUpBytes) {
                // Forgotten only on a match. If the record still has the old width, say 2 when 3
                // was asked for, the wish stays for the next announcement.
                m_givenUpBytes.reset();
                showResultToast(tr("Set Sample Bit Depth Succ!"), true);
                taken = true;
            }
        }
    }
    return taken;
}

void DeviceWindow::followRecordName(const s_dev_detail &record)
{
    const QString name = record.name.trimmed();
    // Not over what the user is typing.
    const bool typing = ui.devname_le->text().trimmed() != m_devName;
    if (name.isEmpty() || name == m_devName || typing)
        return;
    qCInfo(lcDevWinRefusals).noquote() << "DeviceWindow:" << m_devId << "holds the name" << name;
    m_devName = name;
    {
        // Keeps the update from being reported as an edit of the name.
        const QSignalBlocker blocker(ui.devname_le);
        ui.devname_le->setText(m_devName);
    }
    emit refreshTitleSignal(m_devName);
}

void DeviceWindow::followRecordWidth(const s_dev_detail &record)
{
    const int index = PacketTiming::widthIndexFromBytes(record.sampleByteNum);
    if (ui.combo_sampleByteNum->currentIndex() != index) {
        const QSignalBlocker blocker(ui.combo_sampleByteNum);
        ui.combo_sampleByteNum->setCurrentIndex(index);
    }
    // Runs even when the combo already had the right index, since the stream page keeps up with
    // the record separately.
    m_streamPage->updateDevRecord();
}

// Brings name, width, sample rate, packet time and delay in line with the device, one by one. It
// needs both the record and the library's entry, and does nothing if either is missing.
void DeviceWindow::followAnnouncedRecord()
{
    if (g_workMode == 3)
        return;
    const s_dev_detail record = getDevDetail(m_devId, "DeviceWindow::followAnnouncedRecord", __LINE__);
    const s_lib_dev *lib = userCallLib_getDevById(m_devId.toUtf8().constData());
    if (record.devId.isEmpty() || !lib)
        return;
    // A change of the user's still on its way keeps its control: its own answer decides.
    if (!m_pending.isWaiting(QStringLiteral("setDevName")))
        followRecordName(record);
    if (!m_pending.isWaiting(QStringLiteral("setSampleByteNum")))
        followRecordWidth(record);
    const QString rate = QString::number(lib->sampleRate);
    if (!m_pending.isWaiting(QStringLiteral("setSampleRate")) && rate != m_lastSampleRateText) {
        // A rate that is not in the list is added first, so that there is an entry to show.
        if (ui.samplerate_comb->findText(rate, Qt::MatchFixedString) < 0)
            ui.samplerate_comb->addItem(rate);
        showCombo(ui.samplerate_comb, rate);
        m_lastSampleRateText = rate;
        m_sampleRateText = rate;
    }
    const QString packetTime = PacketTiming::currentPacketTimeText(lib->sampleRate, lib->pFrameNum);
    // Packet time is worked out from the sample rate and the frame count together, so it also
    // waits for a rate change under way: 48 frames last 1 ms at 48000 Hz but 0.5 ms at 96000 Hz.
    if (!m_pending.isWaiting(QStringLiteral("setSampleRate")) &&
        !m_pending.isWaiting(QStringLiteral("setPacketTimeDiv")) && packetTime != m_lastPacketTimeText)
        refreshPacketTime(lib->sampleRate, lib->pFrameNum);
    const QString delay = PacketTiming::delayTextFromUs(lib->delayUs.load());
    if (!m_pending.isWaiting(QStringLiteral("setDelayUs")) && delay != m_lastDelayText) {
        showCombo(ui.netdelay_comb, delay);
        // Keeps the text the combo ended up showing.
        m_lastDelayText = ui.netdelay_comb->currentText();
    }
    // Last, so that changes given up earlier are checked against this record as well. They are no
    // longer waiting for an answer, and this is how they can still be confirmed.
    takeAnnounced();
}

// Undoes a name edit: the field is filled from m_devName after takeRecordName() has run, and the
// error label and both buttons beside the name are hidden.
void DeviceWindow::putBackName()
{
    takeRecordName();
    {
        const QSignalBlocker blocker(ui.devname_le);
        ui.devname_le->setText(m_devName);
    }
    ui.error_lab->hide();
    ui.edit_bt->hide();
    ui.error_bt->hide();
}
