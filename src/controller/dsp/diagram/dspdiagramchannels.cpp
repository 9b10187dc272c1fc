// Channel-wide live control: the channel menu (copy, paste, groups), links, names and the
// strips' mute, inverse and gain buttons.
#include "dsp/diagram/dspdiagramform.h"
#include "dsp/programs/channelprogramform.h"

#include "app/appglobals.h"
#include "core/appmode.h"
#include "core/deviceaddress.h"
#include "core/deviceregistry.h"
#include "devicewindow/core/reasontomessage.h"
#include "dsp/diagram/core/diagramlayout.h"
#include "dsp/diagram/core/diagramrequests.h"
#include "dsp/diagram/formdspdiagramstrip.h"
#include "dsp/model/aecnodedata.h"
#include "dsp/model/automixnodedata.h"
#include "dsp/model/cbaseitem.h"
#include "dsp/model/cdevicedspdata.h"
#include "dsp/model/channelmessages.h"
#include "dsp/model/cinputchannel.h"
#include "dsp/model/coutputchannel.h"
#include "offline/offlinedevice.h"

#include <QClipboard>
#include <QDebug>
#include <QDoubleSpinBox>
#include <QGuiApplication>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>

namespace {

// Truncates toward zero rather than rounding: at a scale of 1.5, 25 becomes 37, not 38.
int px(double v)
{
    return int(v * newAdjScale);
}

// Looks up node k of the AEC list or the AutoMixer list. Missing data, a missing list, a negative
// k or one past the end all give null, so callers may pass a plain difference such as wire -
// inputs.size() and only have to test the result.
DspNodeCommon *nodeOf(CDeviceDspData *data, bool aec, int k)
{
    if (!data || k < 0)
        return nullptr;
    if (aec)
        return data->aecNodes() && k < data->aecNodes()->size() ? data->aecNodes()->at(k) : nullptr;
    return data->automixNodes() && k < data->automixNodes()->size() ? data->automixNodes()->at(k) : nullptr;
}

} // namespace

// ---- Channel menu ----------------------------------------------------------------------------

void DspDiagramForm::on_channel_customContextMenuRequested()
{
    // The slot learns its target from sender(), so it works only when a signal calls it. Labels
    // and name fields can open the menu; other senders are ignored.
    QWidget *source = qobject_cast<QWidget *>(sender());
    if (!qobject_cast<QLabel *>(source) && !qobject_cast<QLineEdit *>(source))
        return;
    const auto entry = [this](const char *name) {
        return channel_menu->findChild<QPushButton *>(QLatin1String(name));
    };
    QPushButton *removeGroup = entry("remove_group_bt");
    // Stays disabled until a group id is found below, so that a state left from the previous
    // channel cannot show.
    removeGroup->setEnabled(false);
    const QStringList parts = source->objectName().split(QLatin1Char(':'));
    const QString kind = parts.value(0);
    int index = parts.value(1).toInt();
    // Object names have the form kind:index, but an AEC name field is AEC:Name:index. For
    // "AEC:Name:2" the second part converts to 0, so the index is taken again from the third part
    // and becomes 2.
    if (kind == QLatin1String("AEC") && parts.value(1) == QLatin1String("Name"))
        index = parts.value(2).toInt();
    int group = -1;
    if (kind == QLatin1String("AutoMixer") || kind == QLatin1String("AEC")) {
        const bool aec = kind == QLatin1String("AEC");
        if (!m_dspData)
            return;
        if (aec && aecNodes && index >= 0 && index < aecNodes->size())
            group = aecNodes->at(index)->getGroupId();
        else if (!aec && automixNodes && index >= 0 && index < automixNodes->size())
            group = automixNodes->at(index)->getGroupId();
        hidePopups();
        for (const char *n : {"manage_bt", "load_bt", "copy_channel_bt", "pause_channel_bt",
                              "show_all_dsp_bt", "close_all_dsp_bt"})
            entry(n)->hide();
        // A node row offers either deletion (custom editor) or the group entries (live view), not
        // both. Copy, paste and the load entries are hidden for it.
        entry("del_channel_bt")->setVisible(isDiyMode);
        entry("add_group_bt")->setVisible(!isDiyMode);
        removeGroup->setVisible(!isDiyMode);
    } else if (kind == QLatin1String("input") || kind == QLatin1String("output")) {
        CBaseChannel *channel = channelAt(kind == QLatin1String("input"), index);
        if (!channel)
            return;
        group = channel->getGroupId();
        hidePopups();
        entry("del_channel_bt")->hide();
        entry("copy_channel_bt")->show();
        entry("pause_channel_bt")->show();
        // Paste can be chosen only after a copy in this form. Whether source and target fit each
        // other is checked later, in on_pause_channel_bt_clicked.
        entry("pause_channel_bt")->setEnabled(hasCopiedChannel);
        entry("show_all_dsp_bt")->setVisible(!isDiyMode);
        entry("close_all_dsp_bt")->setVisible(!isDiyMode);
        entry("add_group_bt")->setVisible(!isDiyMode);
        removeGroup->setVisible(!isDiyMode);
        entry("manage_bt")->hide();
        entry("load_bt")->hide();
        const bool isInput = kind == QLatin1String("input");
        channelProgramForm->setPrograms(isInput ? inProgramNames : outProgramNames, isInput);
    } else {
        // Any other kind of source is only remembered; no menu opens and popups already open stay.
        curChannelText = source->objectName();
        return;
    }
    // A group id of -1 means the channel or node belongs to no group, so there is nothing to
    // remove.
    removeGroup->setEnabled(group != -1);
    // The copy, paste and group slots parse this name to find the channel they act on. It has to
    // be set before the menu can be clicked.
    curChannelText = source->objectName();
    // The entries shown differ by kind, so the menu is measured anew before its size is used for
    // placing.
    channel_menu->adjustSize();
    // The menu opens at the top right corner of the source. Too low, it goes up by its own height.
    // Too far right, it goes left by its width plus the source's: in a form 1920 wide, a source at
    // x 1800 with width 100 and a menu 150 wide give 1900 - 150 - 100 = 1650, so the menu ends
    // where the source begins.
    QPoint at = source->mapTo(this, QPoint(source->width(), 0));
    if (at.y() + channel_menu->height() > height())
        at.setY(at.y() - channel_menu->height());
    if (at.x() + channel_menu->width() > width())
        at.setX(at.x() - channel_menu->width() - source->width());
    channel_menu->move(at);
    channel_menu->show();
    channel_menu->raise();
}

// Remembers only which channel was copied, not its blocks, so a later paste takes the blocks the
// channel has at that time. Exactly one of the two indexes is set and the other is -1, which is
// how the paste recognises a copy from the opposite side.
void DspDiagramForm::on_copy_channel_bt_clicked()
{
    const QStringList parts = curChannelText.split(QLatin1Char(':'));
    const bool isInput = parts.value(0) == QLatin1String("input");
    const int index = parts.value(1).toInt();
    CBaseChannel *channel = channelAt(isInput, index);
    copiedInputIndex = isInput ? index : -1;
    copiedOutputIndex = isInput ? -1 : index;
    hasCopiedChannel = true;
    channel_menu->hide();
    QString text;
    // The clipboard receives the JSON of the blocks joined without a separator, or an empty text
    // when the channel does not exist. Pasting does not read it back; it works from the remembered
    // index.
    if (channel)
        for (CBaseItem *item : channel->getItems())
            text += item->toJson(isInput ? 1 : 0);
    QGuiApplication::clipboard()->setText(text);
    slot_showTips(tr("复制成功"), true);
}

void DspDiagramForm::on_pause_channel_bt_clicked()
{
    if (!m_dspData)
        return;
    // Online, the device must still have a record in the registry; without one the paste ends
    // silently.
    if (online()) {
        const s_dev_detail record = getDevDetail(m_devId, "DspDiagramForm::paste", __LINE__);
        if (record.devId.isEmpty())
            return;
    }
    const QStringList parts = curChannelText.split(QLatin1Char(':'));
    const bool isInput = parts.value(0) == QLatin1String("input");
    if (!isInput && parts.value(0) != QLatin1String("output"))
        return;
    const int index = parts.value(1).toInt();
    if (isInput && copiedInputIndex == -1) {
        slot_showTips(tr("输出通道不能粘贴给输入通道"), false);
        return;
    }
    if (!isInput && copiedOutputIndex == -1) {
        slot_showTips(tr("输入通道不能粘贴给输出通道"), false);
        return;
    }
    CBaseChannel *source = channelAt(isInput, isInput ? copiedInputIndex : copiedOutputIndex);
    CBaseChannel *target = channelAt(isInput, index);
    if (!source || !target)
        return;
    // The custom editor has its own paste, which accepts chains of different structure, so it
    // branches off before the structure is compared.
    if (isDiyMode) {
        pasteChannelCustom(isInput, index);
        return;
    }
    // Zero means equal structure. The loops below pair the blocks by position, reading to.at(j)
    // for each j of from, and depend on this check.
    if (source->compareStructure(target) != 0) {
        slot_showTips(tr("类型不同无法粘贴"), false);
        return;
    }
    if (source == target) {
        slot_showTips(tr("不能粘贴给同一通道"), false);
        return;
    }
    const QList<CBaseItem *> from = source->getItems();
    const QList<CBaseItem *> to = target->getItems();
    if (online()) {
        if (refuseLocked())
            return;
        // Each block replaces the target's when the device confirms it.
        for (int j = 0; j < from.size(); ++j) {
            // The source keeps its own block and the target gets a clone. The clone takes over the
            // group id of the block it replaces, so pasting settings does not move the target into
            // the source's group.
            CBaseItem *copy = from.at(j)->clone();
            copy->setGroupId(to.at(j)->getGroupId());
            sendPastedBlock(isInput, index, j, copy);
        }
    } else {
        // The new chain is completed before setItems, because the group ids are still read from
        // the target's old blocks.
        QList<CBaseItem *> chain;
        for (int j = 0; j < from.size(); ++j) {
            CBaseItem *copy = from.at(j)->clone();
            copy->setGroupId(to.at(j)->getGroupId());
            chain.append(copy);
        }
        target->setItems(chain);
        for (int j = 0; j < chain.size(); ++j)
            sendPastedBlock(isInput, index, j, chain.at(j));
        slot_showTips(tr("粘贴成功"), true);
    }
    isInput ? refreshInput() : refreshOutput();
    channel_menu->hide();
}

// Serves the entry that removes a group as well as the group buttons. It works on the channel
// remembered in curChannelText and sends or stores -1 for no group.
void DspDiagramForm::on_group_menu_clicked()
{
    QObject *button = sender();
    if (!button)
        return;
    // Removal is recognised in two ways: by the remove entry itself, or by the group panel having
    // been renamed "removeGroup" before it was shown.
    const bool remove = button->objectName() == QLatin1String("remove_group_bt") ||
                        group_widget->objectName() == QLatin1String("removeGroup");
    // The group number is the second part of the button's name between underscores, so a name such
    // as a_3 gives 3.
    int group = remove ? -1 : button->objectName().section(QLatin1Char('_'), 1, 1).toInt();
    if (button->objectName() == QLatin1String("remove_group_bt"))
        group = -1;
    const QStringList parts = curChannelText.split(QLatin1Char(':'));
    const QString kind = parts.value(0);
    int index = parts.value(1).toInt();
    if (kind == QLatin1String("AEC") && parts.value(1) == QLatin1String("Name"))
        index = parts.value(2).toInt();
    // The device counts the rows of the input side in one sequence: inputs, then AutoMixer nodes,
    // then AEC nodes. With 16 inputs and 2 AutoMixer nodes, AEC index 1 gets wire 16 + 2 + 1 = 19.
    // Outputs are numbered on their own with inOrOut 1.
    int inOrOut = 0;
    int wire = index;
    if (kind == QLatin1String("output"))
        inOrOut = 1;
    else if (kind == QLatin1String("AutoMixer"))
        wire = inputs.size() + index;
    else if (kind == QLatin1String("AEC"))
        wire = inputs.size() + autoMixerChNum + index;
    else if (kind != QLatin1String("input"))
        return;
    hidePopups();
    // Puts the usual name back, so that a "removeGroup" marking counts for one click only.
    group_widget->setObjectName(QStringLiteral("group_widget"));
    if (online()) {
        if (refuseLocked())
            return;
        // Online, only the request goes out; the model and the rows are not changed here.
        emit signal_sendMsg(DiagramRequests::makeSetGroupIdRequest(inOrOut, wire, group));
        return;
    }
    if (kind == QLatin1String("input") || kind == QLatin1String("output")) {
        if (CBaseChannel *channel = channelAt(kind == QLatin1String("input"), index))
            channel->setGroupId(group);
    } else if (kind == QLatin1String("AutoMixer")) {
        if (automixNodes && index >= 0 && index < automixNodes->size())
            automixNodes->at(index)->setGroupId(group);
    } else if (aecNodes && index >= 0 && index < aecNodes->size()) {
        aecNodes->at(index)->setGroupId(group);
    }
    inOrOut == 1 ? refreshOutput() : refreshInput();
    emit signal_refreshGroupList();
    slot_showTips(tr("设置成功"), true);
}

// ---- Links ---------------------------------------------------------------------------------

void DspDiagramForm::slot_ifLinkSucc(int beginIndex, int endIndex, int inOrOut, bool isLink)
{
    // beginIndex counts strips on the page shown, while the model counts channels, so m_idStart is
    // added below: with m_idStart 8, strip 2 stands for channel 10 and its partner is 11. The
    // partner is the next channel whatever endIndex says. A pair is passed on only if both
    // channels exist, have equal structure and hold at least one block.
    Q_UNUSED(endIndex)
    const QString strip = (inOrOut == 0 ? QStringLiteral("inputWidget:") : QStringLiteral("outputWidget:")) +
                          QString::number(beginIndex);
    if (!findChild<QWidget *>(strip) || isDiyMode)
        return;
    const int b = m_idStart + beginIndex;
    const int e = b + 1;
    CBaseChannel *first = channelAt(inOrOut == 0, b);
    CBaseChannel *second = channelAt(inOrOut == 0, e);
    if (!first || !second)
        return;
    if (first->compareStructure(second) != 0) {
        slot_showTips(tr("通道完全相同才能进行链接"), false);
        return;
    }
    if (first->itemCount() == 0 || second->itemCount() == 0) {
        slot_showTips(tr("没有功能块无法链接"), false);
        return;
    }
    if (online() && refuseLocked())
        return;
    slot_linkBt(b, e, inOrOut, isLink);
}

// Takes a channel index, not a strip index. Inputs belong to node 0 and outputs to node aecChNum +
// autoMixerChNum + 2, so with one AEC and two AutoMixer nodes the outputs use node 5. Offline the
// resulting entries are applied at once; online they are sent to the device as one batch.
void DspDiagramForm::slot_linkBt(int beginIndex, int endIndex, int inOrOut, bool isLink)
{
    Q_UNUSED(endIndex)
    const int nodeId = inOrOut == 0 ? 0 : aecChNum + autoMixerChNum + 2;
    const QList<CBaseChannel *> list = channelList(inOrOut == 0);
    const QJsonArray arr =
        isLink ? m_links.link(list, beginIndex, nodeId) : m_links.unlink(list, beginIndex, nodeId);
    // An empty array means that linking or unlinking this pair changes nothing.
    if (arr.isEmpty())
        return;
    if (!online())
        refreshLinkChannel(arr);
    else
        emit signal_sendTcpMsg(DiagramRequests::makeSetBorderProcGroupIdBatchRequest(arr));
}

// Applies a set of link entries to both channel lists. Linking can copy blocks from one channel to
// the other; each copied block is announced through signal_updateUI before the side concerned is
// redrawn.
void DspDiagramForm::refreshLinkChannel(const QJsonArray &arr)
{
    const DiagramLinks::Applied applied = m_links.apply(arr, channelList(true), channelList(false));
    for (const auto &copied : applied.copiedBlocks)
        emit signal_updateUI(applied.isInput, copied.first, copied.second);
    if (applied.isInput || arr.isEmpty())
        refreshInput();
    else
        refreshOutput();
    slot_showTips(applied.wasLink ? tr("链接成功") : tr("取消链接成功"), true);
}

// ---- Names ---------------------------------------------------------------------------------

void DspDiagramForm::slot_hasFocus(bool hasFocus, QString name, QString text)
{
    // Gaining focus records the field and its text, and losing it decides what happens to the new
    // text. The field may be null if the rows were rebuilt meanwhile, so each use of it is
    // guarded.
    QLineEdit *field = findChild<QLineEdit *>(name);
    if (hasFocus) {
        error_bt->hide();
        if (field) {
            const bool input = name.section(QLatin1Char(':'), 0, 0) == QLatin1String("input");
            // The edit button sits outside the name field: right of an input's name, and left of
            // an output's by its own width.
            const QPoint at = field->mapTo(this, QPoint(input ? field->width() : -px(28), 0));
            edit_bt->setGeometry(at.x(), at.y(), px(28), field->height());
            edit_bt->show();
            edit_bt->raise();
        }
        editingNameId = name;
        editingNameText = text;
        return;
    }
    // Only the field recorded last can commit; a late loss of focus from another field is ignored.
    if (name != editingNameId)
        return;
    if (text == editingNameText) {
        edit_bt->hide();
        return;
    }
    // A text marked as invalid is not sent. The field goes back to the text it had when it gained
    // focus.
    if (!nameErrorText.isEmpty()) {
        if (field)
            field->setText(editingNameText);
        slot_showTips(nameErrorText, false);
        error_bt->hide();
        edit_bt->hide();
        return;
    }
    const QString request = DiagramLive::nameRequest(name, text, i2sInNum, i2sOutNum);
    if (request.isEmpty())
        return;
    if (!online()) {
        if (offlineData) {
            const bool input = name.startsWith(QLatin1String("input:"));
            const int i = name.section(QLatin1Char(':'), 1, 1).toInt();
            // The first i2sInNum inputs or i2sOutNum outputs have their names in the phy list and
            // the rest in the other one, counted from 0 again. With i2sInNum 8, input 3 is entry 3
            // of phyRxChNameList and input 10 is entry 2 of rxChNameList.
            const int analog = input ? i2sInNum : i2sOutNum;
            QStringList &list = input
                                    ? (i < analog ? offlineData->phyRxChNameList : offlineData->rxChNameList)
                                    : (i < analog ? offlineData->phyTxChNameList : offlineData->txChNameList);
            const int k = i < analog ? i : i - analog;
            if (k >= 0 && k < list.size())
                list[k] = text;
        }
        slot_showTips(tr("设置成功"), true);
        emit signal_refreshOfflineData(m_dspData);
        edit_bt->hide();
        return;
    }
    const s_dev_detail record = getDevDetail(m_devId, "DspDiagramForm::slot_hasFocus", __LINE__);
    // The program holds nothing of the device now (gone, no address): not sent, and said so.
    if (record.devId.isEmpty() || DeviceAddress::current(m_devId) == 0) {
        qWarning().noquote() << "DspDiagramForm::slot_hasFocus:" << m_devId << "has no address now; rename not sent";
        if (field)
            field->setText(editingNameText);
        slot_showTips(refusedMessage(m_devId), false);
        edit_bt->hide();
        return;
    }
    // The lock is read from the record just fetched, so a lock set while the user was typing still
    // stops the rename.
    if (DiagramLive::requestsLocked(record.dspLock)) {
        if (field)
            field->setText(editingNameText);
        slot_showTips(QStringLiteral("控制功能已上锁"), false);
        edit_bt->hide();
        return;
    }
    emit signal_sendMsg(request, record.port);
    // The reply decides; until then the new text stays in the field.
    editingNameText = text;
    edit_bt->hide();
}

// ---- Strip mute, inverse and gain ----------------------------------------------------------

void DspDiagramForm::on_fix_widget_clicked()
{
    // Mute, inverse and gain buttons share this slot. The object name tells which function, side
    // and wire index is meant; custom mode leaves these buttons without effect.
    auto *button = qobject_cast<QPushButton *>(sender());
    if (!button || isDiyMode || !m_dspData)
        return;
    if (online() && refuseLocked())
        return;
    const DiagramLive::FixButton fb = DiagramLive::parseFixButton(button->objectName());
    if (fb.kind == DiagramLive::FixButton::None)
        return;
    // Node rows follow the inputs in the wire count, so the offsets are subtracted to get a list
    // index. A button of an unexpected side is looked up as an AEC node; an index outside the list
    // gives null and ends the click below.
    const int c = inputs.size();
    CBaseChannel *channel = nullptr;
    DspNodeCommon *node = nullptr;
    if (fb.side == QLatin1String("In") || fb.side == QLatin1String("Out"))
        channel = channelAt(fb.side == QLatin1String("In"), fb.wireIndex);
    else if (fb.side == QLatin1String("AutoMixer"))
        node = nodeOf(m_dspData, false, fb.wireIndex - c);
    else
        node = nodeOf(m_dspData, true, fb.wireIndex - c - autoMixerChNum);
    if (!channel && !node)
        return;
    if (fb.kind == DiagramLive::FixButton::Gain) {
        // Opening the box changes no gain. The target is stored as text for
        // on_gain_spinBox_valueChanged, which reads it back at each change.
        gainBoxTarget = DiagramLive::gainBoxTarget(fb.inOrOut, fb.wireIndex);
        placeGainBox(channel ? channel->getGainDb() : node->getGainDb(), button->mapTo(this, QPoint(0, 0)));
        return;
    }
    // on is the present state in the model, and the click asks for the opposite: a muted channel
    // sends 0, an unmuted one sends 1.
    const bool mute = fb.kind == DiagramLive::FixButton::Mute;
    const bool on = mute ? (channel ? channel->isMute() : node->isMute())
                         : (channel ? channel->isInverse() : node->isInverse());
    if (online()) {
        // Yellow until the device answers; the reply redraws the button.
        button->setStyleSheet(yellowStyle);
        // Kept until answered: a read that shows the device holds it tells it was taken.
        m_askedSwitches.insert(button->objectName(), !on);
        emit signal_sendMsg(mute ? makeSetMuteMsg(fb.inOrOut, fb.wireIndex, on ? 0 : 1)
                                 : makeSetInverseMsg(fb.inOrOut, fb.wireIndex, on ? 0 : 1));
        return;
    }
    if (mute)
        channel ? channel->setMute(!on) : node->setMute(!on);
    else
        channel ? channel->setInverse(!on) : node->setInverse(!on);
    refreshChannels();
}

// Compares the switches still waiting for an answer with the model as last read. Only those of the
// kind named by ops are judged; any ops other than setMute counts as inverse. Two waiting mutes of
// which one is held give false.
bool DspDiagramForm::switchesHeld(const QString &ops)
{
    const DiagramLive::FixButton::Kind kind =
        ops == QLatin1String("setMute") ? DiagramLive::FixButton::Mute : DiagramLive::FixButton::Inverse;
    // all starts as true and would stay so with nothing waiting, therefore any is needed too:
    // without a matching entry the result is false.
    bool any = false;
    bool all = true;
    for (auto it = m_askedSwitches.begin(); it != m_askedSwitches.end();) {
        const DiagramLive::FixButton fb = DiagramLive::parseFixButton(it.key());
        if (fb.kind != kind) {
            ++it;
            continue;
        }
        const int c = inputs.size();
        CBaseChannel *channel = nullptr;
        DspNodeCommon *node = nullptr;
        if (m_dspData && (fb.side == QLatin1String("In") || fb.side == QLatin1String("Out")))
            channel = channelAt(fb.side == QLatin1String("In"), fb.wireIndex);
        else if (m_dspData && fb.side == QLatin1String("AutoMixer"))
            node = nodeOf(m_dspData, false, fb.wireIndex - c);
        else if (m_dspData)
            node = nodeOf(m_dspData, true, fb.wireIndex - c - autoMixerChNum);
        const bool mute = kind == DiagramLive::FixButton::Mute;
        // A channel or node that no longer exists counts as not held, which makes the whole result
        // false.
        const bool known = channel || node;
        const bool held = known && (mute ? (channel ? channel->isMute() : node->isMute())
                                         : (channel ? channel->isInverse() : node->isInverse())) == it.value();
        any = any || held;
        all = all && held;
        // Each judged entry is dropped, held or not, so one read settles it and a second call does
        // not see it again. erase returns the next position, which is why the loop header does not
        // advance.
        it = m_askedSwitches.erase(it);
    }
    return any && all;
}

void DspDiagramForm::placeGainBox(double gainDb, QPoint pos)
{
    {
        // Filling in the present gain must not look like an edit by the user, so the box sends no
        // signals meanwhile.
        const QSignalBlocker blocker(gain_spinBox);
        gain_spinBox->setValue(gainDb);
    }
    hidePopups();
    gain_spinBox->resize(px(90), px(25));
    // Keeps the right edge inside the form: with a form 1000 wide and a box 90 wide, a button at
    // 950 places the box at 910.
    gain_spinBox->move(qMin(pos.x(), width() - gain_spinBox->width()), pos.y());
    gain_spinBox->show();
    gain_spinBox->raise();
    gain_spinBox->setFocus(Qt::OtherFocusReason);
}

void DspDiagramForm::on_gain_spinBox_valueChanged(QString value)
{
    double v = 0.0;
    bool negativeZero = false;
    // Text that does not parse as a gain, such as a half-typed number, changes nothing.
    if (!DiagramLive::parseGainText(value, &v, &negativeZero))
        return;
    // Minus zero is shown as plain zero. The signals are blocked so that this correction does not
    // run the slot again; the change then goes on with the parsed value.
    if (negativeZero) {
        const QSignalBlocker blocker(gain_spinBox);
        gain_spinBox->setValue(0.0);
    }
    int inOrOut = 0;
    int wire = -1;
    if (!DiagramLive::parseGainBoxTarget(gainBoxTarget, &inOrOut, &wire) || !m_dspData)
        return;
    if (online()) {
        if (refuseLocked())
            return;
        emit signal_sendMsg(makeSetGainDbMsg(inOrOut, wire, v));
        return;
    }
    // Offline, the wire index is split back into its ranges. With 16 inputs, 2 AutoMixer nodes and
    // 1 AEC node, wire 15 is the last input, 17 is AutoMixer node 1, 18 is AEC node 0, and 19
    // matches nothing. Only the buttons of the row concerned are redrawn.
    const int c = inputs.size();
    if (inOrOut == 1) {
        if (CBaseChannel *channel = channelAt(false, wire))
            channel->setGainDb(float(v));
        refreshFixButtons(1, wire, false, false);
        return;
    }
    if (wire < c) {
        if (CBaseChannel *channel = channelAt(true, wire))
            channel->setGainDb(float(v));
        refreshFixButtons(0, wire, false, false);
    } else if (wire < c + autoMixerChNum) {
        setNodeGainDb(nodeOf(m_dspData, false, wire - c), float(v));
        refreshFixButtons(0, wire, false, true);
    } else if (wire < c + autoMixerChNum + aecChNum) {
        setNodeGainDb(nodeOf(m_dspData, true, wire - c - autoMixerChNum), float(v));
        refreshFixButtons(0, wire, true, false);
    }
}
