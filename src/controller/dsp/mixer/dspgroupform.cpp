/*
 * Shows the mixer's groups as a row of strips with name, gain, mute and member list, and sends
 * edits of them to the device or, offline, writes them into the shared CDeviceDspData. After
 * refreshData has brought a configuration, a timer asks for the gain and mute of group 0, and each
 * reply may bring the request for the next one, which handleMessage sends on. Online edits leave
 * the stored group alone until a reply is applied, so it also serves as the value to return to
 * when a change fails. Strips are made at the first draw, and a hidden page puts its drawing off
 * until it shows.
 */
#include "dspgroupform.h"

#include "app/appglobals.h"
#include "core/appmode.h"
#include "core/devdetail.h"
#include "core/deviceregistry.h"
#include "core/userchange.h"
#include "devicewindow/core/reasontomessage.h"
#include "devicewindow/translucentlock.h"
#include "devicewindow/transparentlock.h"
#include "dsp/mixer/core/groupmembers.h"
#include "dsp/mixer/core/groupmessages.h"
#include "dsp/mixer/core/groupreplies.h"
#include "dsp/mixer/core/mixertext.h"
#include "dsp/model/cdevicedspdata.h"
#include "dsp/window/core/dspwindowrules.h"
#include "formchannel.h"
#include "formgroup.h"
#include "offline/offlinedevice.h"
#include "pvo_lib/libhooks.h"
#include "shell/myslider.h"
#include "shell/mysnackbar.h"
#include "shell/widgethelpers.h"
#include "showninwindow.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QPushButton>
#include <QTextEdit>
#include <QTimer>
#include <QVBoxLayout>

Q_DECLARE_LOGGING_CATEGORY(lcDspMixer)

namespace {

constexpr quint16 kDspPort = 8999;
constexpr int kReadMs = 5000;

} // namespace

// Builds an empty row in design coordinates and scales it; the strips come with the first draw and
// scale their own size.
DspGroupForm::DspGroupForm(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("DspGroupForm"));
    setWindowTitle(QStringLiteral("Form"));
    resize(1920, 840);
    auto *vertical = new QWidget(this);
    vertical->setObjectName(QStringLiteral("verticalWidget"));
    vertical->setGeometry(150, 40, 1640, 790);
    // Lets a click on the empty ground take the focus, so that it leaves a name or gain field the
    // user was typing in.
    vertical->setFocusPolicy(Qt::StrongFocus);
    auto *column = new QVBoxLayout(vertical);
    column->setSpacing(0);
    column->setContentsMargins(0, 0, 0, 0);
    auto *row = new QWidget(vertical);
    row->setObjectName(QStringLiteral("horizontalWidget"));
    row->setFocusPolicy(Qt::StrongFocus);
    // Only the layout is kept as a member; the row widget is reached as its parentWidget(), which
    // becomes the parent of the strips.
    m_row = new QHBoxLayout(row);
    m_row->setSpacing(0);
    m_row->setContentsMargins(0, 0, 0, 0);
    column->addWidget(row);
    column->addStretch(1);
    scaleWidgetTree(this, float(newAdjScale), float(newAdjFontScale));
}

DspGroupForm::~DspGroupForm()
{
    if (m_refreshTimer)
        m_refreshTimer->stop();
}

bool DspGroupForm::online() const
{
    return g_workMode != 3;
}

void DspGroupForm::sendText(const QString &text)
{
    if (!online())
        return;
    PageReads::send(target(), kDspPort, text, &m_unsentLogged, "DspGroupForm");
}

// Sends one edit of a group. The caller passes the step that puts back just the control it
// touched; it runs at once when the device runs another layout, and is otherwise handed to
// UserChange.
void DspGroupForm::sendChange(const QString &text, const std::function<void()> &restore)
{
    if (m_dspData && m_dspData->deviceRunsOther()) {
        // Its groups are those of a layout the device does not run now.
        toast(DspLayoutHold::notSentMessage(), false);
        if (restore)
            restore();
        return;
    }
    UserChange change({[this](const QString &notice) { toast(notice, false); }, restore, this});
    change.send(target(), kDspPort, text);
}

void DspGroupForm::slot_changeNotSent(QString devId)
{
    Q_UNUSED(devId)
    // Given up by the send path after it waited: no answer will end the buttons' pending look.
    refresh();
}

// The operation is not used to find the strip concerned, so the whole page is redrawn from the
// stored groups, which also ends any pending look.
void DspGroupForm::slot_changeNotAnswered(QString devId, QString ops)
{
    Q_UNUSED(devId)
    Q_UNUSED(ops)
    toast(notAnsweredMessage(), false);
    refresh();
}

uint32_t DspGroupForm::dspAddress() const
{
    return m_devId.isEmpty() ? 0 : DeviceSend::addressOf(target());
}

// Used with startTimer around an edit, so that the next timed read comes a full 5 s after it. Both
// do nothing until refreshData has made the timer.
void DspGroupForm::stopTimer()
{
    if (m_refreshTimer)
        m_refreshTimer->stop();
}

void DspGroupForm::startTimer()
{
    if (m_refreshTimer)
        m_refreshTimer->start(kReadMs);
}

// Silent before the first draw, because the snackbar is made together with the strips.
void DspGroupForm::toast(const QString &text, bool ok)
{
    if (m_snackbar)
        m_snackbar->showMessage(text, ok, 0);
}

// The overlays take the page's size as it is now and are not resized by this class later, so call
// it once the page has its final size.
void DspGroupForm::initLock()
{
    m_translucent = new TranslucentLock(this);
    m_transparent = new TransparentLock(this);
    for (QLabel *l : {static_cast<QLabel *>(m_translucent), static_cast<QLabel *>(m_transparent)}) {
        l->setAttribute(Qt::WA_TranslucentBackground);
        l->hide();
        l->resize(size());
    }
}

void DspGroupForm::setDevId(QString devId)
{
    m_devId = devId;
}

void DspGroupForm::setOfflineDev(Device_t *dev)
{
    m_offlineDev = dev;
}

// Makes the strips once and gives their controls names that end in the group index, which the
// handlers read back as the second part. The index counts from 0 and the label from 1, so "Mute:4"
// belongs to the strip labelled 组5.
void DspGroupForm::initStrips()
{
    if (!m_strips.isEmpty())
        return;
    m_snackbar = new MySnackbar(this);
    for (int i = 0; i < kGroupCount; ++i) {
        // Made in the row it goes to: moving a styled strip there would restyle all of it.
        auto *strip = new FormGroup(m_row->parentWidget());
        connect(strip, &FormGroup::sendEditSignal, this, &DspGroupForm::recvEditName);
        connect(strip, &FormGroup::sendEditDbValueSingal, this, &DspGroupForm::sendEditDbValue_slot);
        connect(strip->getBt0(), &QPushButton::clicked, this, &DspGroupForm::on_bt0_clicked);
        connect(strip->getMuteBt(), &QPushButton::clicked, this, &DspGroupForm::on_muteBt_clicked);
        strip->setFixedSize(int(newAdjScale * 105), int(newAdjScale * 730));
        const QString g = QString::number(i);
        strip->getTextEdit()->setObjectName(g);
        // The text before the colon is not parsed, but it must not contain a colon itself or the
        // index would no longer be the second part.
        strip->getChannelNameLe()->setObjectName(QStringLiteral("组:") + g);
        strip->getShowValLe()->setObjectName(QStringLiteral("gainValue:") + g);
        strip->getMuteBt()->setObjectName(QStringLiteral("Mute:") + g);
        strip->getBt0()->setObjectName(QStringLiteral("bt0:") + g);
        strip->getChannelFixNameLab()->setText(tr("组") + QString::number(i + 1));
        {
            // Keeps the default name from being reported as an edit.
            const QSignalBlocker blocker(strip->getChannelNameLe());
            strip->getChannelNameLe()->setText(tr("组") + QString::number(i + 1));
        }
        m_strips.append(strip);
        m_row->addWidget(strip);
    }
    m_row->addStretch(1);
}

// Stores the configuration even while hidden, so that replies have groups to go to. Null data
// leaves the earlier configuration in place.
void DspGroupForm::refreshData(CDeviceDspData *data)
{
    const DeferredDraw::Action action = m_draw.load(shownInWindow(this));
    if (data)
        m_dspData = data;
    // Made with the first configuration in either mode; offline the ticks send nothing, because
    // sendText returns early.
    if (data && !m_refreshTimer) {
        m_refreshTimer = new QTimer(this);
        m_refreshTimer->setInterval(kReadMs);
        connect(m_refreshTimer, &QTimer::timeout, this, &DspGroupForm::readGroups);
        m_refreshTimer->start();
    }
    if (action == DeferredDraw::Action::Full)
        draw();
}

// Makes the strips if needed and fills all of them. Without a configuration they keep the default
// names from initStrips.
void DspGroupForm::draw()
{
    // The first time, the strips are made and filled out of sight and then shown together: one
    // layout pass instead of one for each strip.
    QWidget *row = m_row->parentWidget();
    const bool making = m_strips.isEmpty();
    if (making)
        row->hide();
    initStrips();
    fillStrips();
    if (making)
        row->show();
}

// Copies the stored groups into the strips, with signals blocked so that filling is not taken for
// editing. The fixed labels are set again each time, which is how they follow a language change.
void DspGroupForm::fillStrips()
{
    if (!m_dspData)
        return;
    const QList<DspGroupData> &groups = *m_dspData->groups();
    for (int i = 0; i < m_strips.size(); ++i) {
        FormGroup *strip = m_strips.at(i);
        strip->getChannelFixNameLab()->setText(tr("组") + QString::number(i + 1));
        // A configuration with fewer groups than strips leaves the remaining strips as they were,
        // apart from the label.
        if (i >= groups.size())
            continue;
        const DspGroupData &g = groups.at(i);
        {
            QLineEdit *name = strip->getChannelNameLe();
            const QSignalBlocker blocker(name);
            // A name being typed is left alone, while the tooltip still follows the stored name.
            if (!name->hasFocus())
                name->setText(g.name);
            name->setToolTip(plainToolTip(g.name));
        }
        strip->getMuteBt()->setStyleSheet(g.mute ? MixerStrip::mutedLook() : MixerStrip::offLook());
        {
            QLineEdit *field = strip->getShowValLe();
            const QSignalBlocker blocker(field);
            // The text is held to the fader's range, so a stored -72 shows as "-60", and a whole
            // number loses its decimal: -6 shows as "-6".
            if (!field->hasFocus())
                field->setText(MixerText::groupFillText(double(g.gainDb)));
        }
        const QSignalBlocker blocker(strip->getChangeValSlider());
        strip->getChangeValSlider()->setValue(MixerText::faderPos(double(g.gainDb)));
    }
    fillMemberLists();
}

// Without a configuration it returns before asking m_draw, so no redraw is noted as owed.
void DspGroupForm::refresh()
{
    if (!m_dspData)
        return;
    // Nothing smaller to redraw than the sixteen strips.
    if (m_draw.redraw(shownInWindow(this)) != DeferredDraw::Action::None)
        draw();
}

// m_draw.shown() is asked only when the page is really visible; otherwise the draw stays owed for
// a later Show event.
void DspGroupForm::drawIfDue()
{
    if (shownInWindow(this) && m_draw.shown() == DeferredDraw::Action::Full)
        draw();
}

// Starts two independent read chains, gain and mute, at group 0. Only the first request of each is
// sent here, so a tick does not flood the device with one request per group.
void DspGroupForm::readGroups()
{
    // Each answer asks for the next group (handleMessage), one of each kind at a time.
    sendText(makeGetGroupGainDbMsg(0));
    sendText(makeGetGroupMuteMsg(0));
}

// For a change of members or channel names: when the strips are already drawn, only the member
// lists are filled again, and gains, mutes and names are left alone.
void DspGroupForm::refreshGroupList()
{
    switch (m_draw.redraw(shownInWindow(this))) {
    case DeferredDraw::Action::Full:
        draw();
        break;
    case DeferredDraw::Action::Changed:
        fillMemberLists();
        break;
    case DeferredDraw::Action::None:
        break;
    }
}

// Builds the member lines from the configuration and the channel names. Online the names come from
// the registry record and the analog counts from the length of its lists; offline both come from
// the offline device, which carries the counts as separate fields.
void DspGroupForm::fillMemberLists()
{
    if (!m_dspData)
        return;
    // Emptied first, so that the early return for a device without a record leaves blank lists and
    // not the names of an earlier state.
    for (FormGroup *strip : qAsConst(m_strips))
        strip->setMembers({});
    MemberNames names;
    if (online()) {
        const s_dev_detail record = getDevDetail(m_devId, "DspGroupForm::refreshGroupList", __LINE__);
        if (record.devId.isEmpty())
            return;
        names.analogIn = record.phyRxChNameList;
        names.networkIn = record.rxChNameList;
        names.analogOut = record.phyTxChNameList;
        names.networkOut = record.txChNameList;
        names.analogInCount = names.analogIn.size();
        names.analogOutCount = names.analogOut.size();
    } else if (m_offlineDev) {
        names.analogIn = m_offlineDev->phyRxChNameList;
        names.networkIn = m_offlineDev->rxChNameList;
        names.analogOut = m_offlineDev->phyTxChNameList;
        names.networkOut = m_offlineDev->txChNameList;
        names.analogInCount = m_offlineDev->phyChNumRx;
        names.analogOutCount = m_offlineDev->phyChNumTx;
    }
    const QVector<QStringList> lines = groupMemberLines(m_dspData, names);
    // Bounded by both sizes, since the lists may be asked for before any strip exists.
    for (int g = 0; g < lines.size() && g < m_strips.size(); ++g)
        m_strips.at(g)->setMembers(lines.at(g));
}

// Shows a gain after a reply or an edit. An offline edit passes evenWithFocus as true, so the
// field is rewritten in its standard form, 3 becoming "3.0"; a reply passes false and leaves text
// being typed alone.
void DspGroupForm::showGain(int group, double gainDb, bool evenWithFocus)
{
    FormGroup *strip = m_strips.value(group, nullptr);
    if (!strip)
        return;
    {
        const QSignalBlocker blocker(strip->getChangeValSlider());
        strip->getChangeValSlider()->setValue(MixerText::faderPos(gainDb));
    }
    QLineEdit *field = strip->getShowValLe();
    const QSignalBlocker blocker(field);
    if (evenWithFocus || !field->hasFocus())
        field->setText(MixerText::groupValueText(gainDb));
}

// Puts the stored gain back after a change that did not go out, even into a focused field, because
// the typed value did not take effect. A negative or too large group finds no strip and is
// ignored.
void DspGroupForm::showDeviceGain(int group)
{
    FormGroup *strip = m_strips.value(group, nullptr);
    if (!strip || !m_dspData || group >= m_dspData->groups()->size())
        return;
    const double gainDb = double(m_dspData->groups()->at(group).gainDb);
    {
        const QSignalBlocker blocker(strip->getChangeValSlider());
        strip->getChangeValSlider()->setValue(MixerText::faderPos(gainDb));
    }
    const QSignalBlocker blocker(strip->getShowValLe());
    strip->getShowValLe()->setText(MixerText::groupFillText(gainDb));
}

// Sets the button from the stored group, which also replaces the pending look. Offline edits,
// replies and failed changes all end here.
void DspGroupForm::showMute(int group)
{
    FormGroup *strip = m_strips.value(group, nullptr);
    if (!strip || !m_dspData || group >= m_dspData->groups()->size())
        return;
    strip->getMuteBt()->setStyleSheet(m_dspData->groups()->at(group).mute ? MixerStrip::mutedLook()
                                                                          : MixerStrip::offLook());
}

// Only a page bound to a device is refused; an empty id means the offline project's own groups,
// which may be edited.
bool DspGroupForm::offlineRefuses()
{
    // A live device's page still open in offline mode: its groups are not the project's.
    if (online() || m_devId.isEmpty())
        return false;
    toast(tr("离线模式下不能改动在线设备"), false);
    refresh();
    return true;
}

// Reads the lock from the registry at each edit and so sees a lock set since the last draw. The
// redraw puts moved controls back to the stored values.
bool DspGroupForm::lockRefuses()
{
    if (!online())
        return false;
    const s_dev_detail record = getDevDetail(m_devId, "DspGroupForm::lockRefuses", __LINE__);
    if (!MixerText::changeRefused(record.dspLock))
        return false;
    toast(tr("设备已加锁"), false);
    refresh();
    return true;
}

// Takes the gain in dB. The range test comes first because the index may stem from an object name
// that could not be parsed. Online the stored gain stays untouched, so showDeviceGain still has
// the old value to return to if the change fails.
void DspGroupForm::sendEditDbValue_slot(int groupId, double gain)
{
    if (!m_dspData || groupId < 0 || groupId >= m_dspData->groups()->size() || offlineRefuses())
        return;
    if (!online()) {
        (*m_dspData->groups())[groupId].gainDb = float(gain);
        // Forces the text even with the focus: the user has just finished this edit, and no reply
        // will follow to tidy it.
        showGain(groupId, gain, true);
        return;
    }
    if (lockRefuses())
        return;
    stopTimer();
    // The callback reads the stored gain when it runs and not now, so a reply applied in between
    // is respected.
    sendChange(makeSetGroupGainDbMsg(groupId, gain), [this, groupId] { showDeviceGain(groupId); });
    startTimer();
}

// Sets the group to 0 dB. The index is part 1 here, "bt0:4" giving 4, because group names have no
// side word as the channel strips' names do.
void DspGroupForm::on_bt0_clicked()
{
    const int group = MixerText::namePart(sender() ? sender()->objectName() : QString(), 1);
    sendEditDbValue_slot(group, 0.0);
}

// Toggles from the stored state. Online that state changes only with a reply, so two quick clicks
// ask for the same value instead of cancelling each other.
void DspGroupForm::on_muteBt_clicked()
{
    auto *button = qobject_cast<QPushButton *>(sender());
    if (!m_dspData || !button)
        return;
    bool ok = false;
    const int group = MixerText::namePart(button->objectName(), 1, &ok);
    if (!ok || group < 0 || group >= m_dspData->groups()->size())
        return;
    if (offlineRefuses())
        return;
    DspGroupData &g = (*m_dspData->groups())[group];
    if (!online()) {
        g.mute = !g.mute;
        showMute(group);
        return;
    }
    if (lockRefuses())
        return;
    stopTimer();
    // Must come before sendChange, which may fail at once and call showMute; the pending look
    // would otherwise overwrite the restored one.
    button->setStyleSheet(MixerStrip::pendingLook());
    sendChange(makeSetGroupMuteMsg(group, !g.mute), [this, group] { showMute(group); });
    startTimer();
}

// Checks a typed group name and stores or sends it. After the timer is stopped, every branch falls
// through to the restart at the end; a return added in between would leave the page without its
// timed reads.
void DspGroupForm::recvEditName(QString name, QString objName)
{
    if (!m_dspData)
        return;
    bool ok = false;
    const int group = MixerText::namePart(objName, 1, &ok);
    if (!ok || group < 0 || group >= m_dspData->groups()->size() || group >= m_strips.size())
        return;
    if (online())
        stopTimer();
    const QString trimmed = name.trimmed();
    DspGroupData &g = (*m_dspData->groups())[group];
    QLineEdit *field = m_strips.at(group)->getChannelNameLe();
    // Compared after trimming, so a name that differs only in outer spaces is not sent.
    if (trimmed != g.name) {
        const QSignalBlocker blocker(field);
        const MixerText::NameCheck check = MixerText::checkGroupName(trimmed);
        // Asked only for a valid name, so an invalid one gets the message about its own fault and
        // not a second toast about offline mode.
        if (check == MixerText::NameCheck::Ok && offlineRefuses()) {
            // Needed although the refusal has redrawn the page: a redraw skips a name field that
            // still has the focus.
            field->setText(g.name);
        } else if (check != MixerText::NameCheck::Ok) {
            toast(check == MixerText::NameCheck::Empty              ? tr("设置失败,名字不能为空")
                  : check == MixerText::NameCheck::SpecialCharacter ? tr("设置失败,名字不能有特殊字符")
                                                                    : tr("设置失败,名字不能太长"),
                  false);
            field->setText(g.name);
        } else if (!online()) {
            // Offline there is no reply to wait for, so name, tooltip and success message are
            // settled here.
            g.name = trimmed;
            field->setToolTip(plainToolTip(trimmed));
            toast(tr("设置成功"), true);
        } else if (lockRefuses()) {
            field->setText(g.name);
        } else {
            // The old name is looked up when the callback runs; signals are blocked so that
            // restoring it does not count as another edit.
            sendChange(makeSetGroupNameMsg(group, trimmed), [this, group, field] {
                const QSignalBlocker restoring(field);
                field->setText(m_dspData->groups()->at(group).name);
            });
        }
    }
    if (online())
        startTimer();
}

// Applies a reply to the configuration, shows it if the strips are current and sends the next read
// of the chain. Text that is not a JSON object becomes an empty object for applyGroupReply to
// judge.
void DspGroupForm::handleMessage(QString msg)
{
    if (!m_dspData)
        return;
    const GroupReply r = applyGroupReply(m_dspData, QJsonDocument::fromJson(msg.toUtf8()).object());
    if (r.kind == GroupReply::None)
        return;
    // Limited to reads: a change the device refused must go on to showReply, which puts the stored
    // value back.
    if (r.read && !r.succ)
        return; // the chain stops until the next tick
    // Strips not made yet, or waiting for a put-off draw, show the stored group when drawn.
    if (m_draw.current() && r.group < m_strips.size())
        showReply(r);
    // The read chain goes on whether the page is shown or not.
    if (!r.next.isEmpty())
        sendText(r.next);
}

// Names are the only kind told by a toast, for success and failure alike. After success the field
// already holds the typed text, so only the tooltip is updated; after failure the stored name
// returns. Mute and gain simply show what is stored.
void DspGroupForm::showReply(const GroupReply &r)
{
    const DspGroupData &g = m_dspData->groups()->at(r.group);
    switch (r.kind) {
    case GroupReply::Name: {
        QLineEdit *field = m_strips.at(r.group)->getChannelNameLe();
        if (r.succ) {
            field->setToolTip(plainToolTip(g.name));
            toast(tr("设置成功"), true);
        } else {
            const QSignalBlocker blocker(field);
            field->setText(g.name);
            toast(tr("设置失败,请重新设置"), false);
        }
        break;
    }
    case GroupReply::Mute:
        showMute(r.group);
        break;
    case GroupReply::Gain:
        // The reply may belong to a timed read, so it must not replace a gain the user is typing.
        showGain(r.group, double(g.gainDb), false);
        break;
    case GroupReply::None:
        break;
    }
}

// Raw lock 1 shows the veil and raw 3 the other overlay; raw 0 and 2 hide both. This page has no
// paging controls to lift above the veil.
void DspGroupForm::refreshLock()
{
    const s_dev_detail record = getDevDetail(m_devId, "DspGroupForm::refreshLock", __LINE__);
    if (record.devId.isEmpty() || !m_translucent || !m_transparent)
        return;
    const int mapped = MixerText::mapLock(record.dspLock);
    m_translucent->setVisible(mapped == 1);
    m_transparent->setVisible(mapped == 2);
    if (mapped == 1)
        m_translucent->raise();
    if (mapped == 2)
        m_transparent->raise();
}

// A language change before the first draw needs no work, since the strips take their texts from
// tr() when they are made. Later, the refresh sets the labels and member lists again.
bool DspGroupForm::event(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange && !m_strips.isEmpty()) {
        setWindowTitle(QStringLiteral("Form"));
        refresh();
    }
    // ShowToParent: made the current page of a stack whose window is not shown (yet).
    if (event->type() == QEvent::Show || event->type() == QEvent::ShowToParent)
        drawIfDue();
    return QWidget::event(event);
}
