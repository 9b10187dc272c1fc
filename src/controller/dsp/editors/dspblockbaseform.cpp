/*
 * Holds what the block editors have in common: sending changes, bypass, meters and the handling of
 * replies. An editor calls noteBeforeChange, writes the block and then calls sendParams;
 * handleBaseReply later settles that change. Two copies carry this along, m_confirmed for what the
 * device holds and m_sent for the newest unanswered change. If no answer comes in time,
 * slot_changesNotAnswered restores the first, and a late answer brings back the second. Offline no
 * copies are kept and changes are only passed to linked channels.
 */
#include "dsp/editors/dspblockbaseform.h"

#include "core/appmode.h"
#include "dsp/model/blockmessages.h"
#include "dsp/model/cbaseitem.h"
#include "dsp/model/cdevicedspdata.h"
#include "dsp/window/core/dspcpuusage.h"
#include "shell/modalscope.h"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QLabel>
#include <QSignalBlocker>

DspBlockBaseForm::DspBlockBaseForm(QWidget *parent, CDeviceDspData *data, int ch, int proc, bool input)
    : QWidget(parent)
{
    buildForm();
    dspData = data;
    chIndex = ch;
    procIndex = proc;
    isInput = input;
    const BlockEditorIdentity id = BlockEditorIdentity::of(data, ch, proc, input);
    blockFlag = id.blockFlag;
    nodeId = id.nodeId;
    setObjectName(id.objectName);
}

// Leaves dspData null and both indexes at -1; an editor built this way has to set its own
// identity.
DspBlockBaseForm::DspBlockBaseForm(QWidget *parent, QString name)
    : QWidget(parent)
{
    buildForm();
    setObjectName(name);
}

DspBlockBaseForm::~DspBlockBaseForm() = default;

void DspBlockBaseForm::buildForm()
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("DspBlockBaseForm"));
    resize(400, 300);
    setWindowTitle(tr("Form"));
}

BlockEditorIdentity DspBlockBaseForm::identity() const
{
    BlockEditorIdentity id;
    id.nodeId = nodeId;
    id.chIndex = chIndex;
    id.procIndex = procIndex;
    id.isInput = isInput;
    id.blockFlag = blockFlag;
    id.objectName = objectName();
    return id;
}

// With no record the load counts as 0, which is below the limit for switching on.
int DspBlockBaseForm::loadAverage() const
{
    return m_cpuUsage ? m_cpuUsage->avg : 0;
}

bool DspBlockBaseForm::offline() const
{
    return g_workMode == 3;
}

// Looked up again on each call and possibly null, so the result is not to be stored across events.
CBaseItem *DspBlockBaseForm::block() const
{
    return BlockEditorRules::blockAt(dspData, isInput, chIndex, procIndex);
}

// Asks for the status only if the editor has registered a reduction meter, which keeps other
// editors from polling.
void DspBlockBaseForm::slot_getVolumeTimeout()
{
    if (m_reductionMeter && !offline())
        emit signal_sendMsg(makeGetBorderProcStatusMsg(nodeId, chIndex, procIndex, blockFlag));
}

void DspBlockBaseForm::slot_updateUI(bool input, int ch, int blockIndex)
{
    if (input == isInput && ch == chIndex && blockIndex == procIndex)
        updateUI();
}

// Expects the block to hold the new values already; params is just what goes into the message. The
// change is noted before the signal so that a reply finds m_sent in place.
void DspBlockBaseForm::sendParams(const QJsonObject &params)
{
    if (offline()) {
        emit signal_syncLinkChannel(isInput, chIndex, procIndex);
        return;
    }
    if (CBaseItem *item = block())
        noteSent(*item);
    emit signal_sendMsg(makeSetBorderProcMsg(nodeId, chIndex, procIndex, params, blockFlag));
}

void DspBlockBaseForm::noteBeforeChange()
{
    CBaseItem *item = block();
    if (!item || offline())
        return;
    // Kept from the first unanswered change on. Going from a confirmed 1 to 2 and then 3 leaves 1
    // here and 3 in m_sent, so giving up returns to 1.
    if (!m_confirmed)
        m_confirmed.reset(item->clone());
}

// Does nothing unless noteBeforeChange has stored a confirmed copy, hence the order of the two
// calls.
void DspBlockBaseForm::noteSent(const CBaseItem &sent)
{
    if (offline() || !m_confirmed)
        return;
    m_sent.reset(sent.clone());
    m_putBack = false;
}

void DspBlockBaseForm::slot_changesNotAnswered()
{
    CBaseItem *item = block();
    if (!item)
        return;
    // The kind is compared because the slot may hold a different block by now. m_sent is kept for
    // an answer that still arrives.
    if (m_sent && m_confirmed && CBaseItem::sameKind(item, m_confirmed.get())) {
        item->copyParamsFrom(*m_confirmed);
        m_putBack = true;
    }
    updateUI();
}

// Returns early when the block already has the wanted state, so a button that merely follows the
// block sends nothing. Online the block stays as it is until the device confirms.
void DspBlockBaseForm::requestBypass(bool bypass)
{
    CBaseItem *item = block();
    if (!item || item->isBypass() == bypass)
        return;
    if (BlockEditorRules::enableRefused(!bypass, loadAverage())) {
        emit signal_showTips(tr("Cpu is up limit, please reduce functions"), false);
        updateUI();
        if (m_bypassButton) {
            // The click has already flipped the button; the blocker keeps setting it back from
            // raising another toggle.
            const QSignalBlocker blocker(m_bypassButton);
            m_bypassButton->setChecked(item->isBypass());
        }
        return;
    }
    if (offline()) {
        item->setBypass(bypass);
        emit signal_syncLinkChannel(isInput, chIndex, procIndex);
        return;
    }
    emit signal_sendMsg(makeSetBorderProcBypassMsg(nodeId, chIndex, procIndex, bypass, blockFlag));
}

void DspBlockBaseForm::setLevelMeter(QAbstractSlider *meter, QLabel *label)
{
    m_levelMeter = meter;
    m_levelLabel = label;
}

void DspBlockBaseForm::setReductionMeter(QAbstractSlider *meter, QLabel *label)
{
    m_reductionMeter = meter;
    m_reductionLabel = label;
}

BlockEditorRules::ReplyAction DspBlockBaseForm::handleBaseReply(const QString &msg)
{
    using BlockEditorRules::ReplyAction;
    // A closed editor that waits for its chooser to return acts on no reply.
    if (ModalScope::closing(this))
        return ReplyAction();
    const ReplyAction a = BlockEditorRules::decide(msg, identity());
    CBaseItem *item = block();
    switch (a.kind) {
    case ReplyAction::None:
        break;
    case ReplyAction::SyncLink:
        // Taken: told as not answered before, the block takes the newest change again.
        if (item && m_putBack && m_sent && CBaseItem::sameKind(item, m_sent.get())) {
            item->copyParamsFrom(*m_sent);
            updateUI();
        }
        // Normally the block as it stands becomes the confirmed state. After a give-up the sent
        // copy does, as it also does if the block is gone. With neither copy stored, nothing is
        // recorded.
        if (item && m_confirmed && !m_putBack)
            m_confirmed.reset(item->clone());
        else if (m_sent)
            m_confirmed.reset(m_sent->clone());
        m_sent.reset();
        m_putBack = false;
        emit signal_syncLinkChannel(isInput, chIndex, procIndex);
        break;
    case ReplyAction::SetFailed:
        m_sent.reset();
        m_putBack = false;
        emit signal_showTips(tr("Set Failed!"), false);
        break;
    // The online counterpart of the offline branch in requestBypass: the block changes here, once
    // the device has agreed.
    case ReplyAction::BypassApplied:
        if (item) {
            item->setBypass(a.value == 1);
            emit signal_syncLinkChannel(isInput, chIndex, procIndex);
        }
        if (m_bypassButton) {
            const QSignalBlocker blocker(m_bypassButton);
            m_bypassButton->setChecked(a.value == 1);
        }
        break;
    case ReplyAction::BypassFailed:
        if (m_bypassButton && item) {
            const QSignalBlocker blocker(m_bypassButton);
            m_bypassButton->setChecked(item->isBypass());
        }
        emit signal_showTips(tr("Set Bypass Failed!"), false);
        break;
    case ReplyAction::Level:
        if (m_levelMeter) {
            m_levelMeter->setValue(a.value);
            // Read back from the meter because a slider clamps to its range: 10 sent to a meter
            // that ends at 0 shows as 0.
            if (m_levelLabel)
                m_levelLabel->setText(QString::number(m_levelMeter->value()));
        }
        break;
    case ReplyAction::GainReduction:
        if (m_reductionMeter) {
            m_reductionMeter->setValue(a.value);
            if (m_reductionLabel)
                m_reductionLabel->setText(QString::number(m_reductionMeter->value()));
        }
        break;
    }
    // Returned so that an editor can act further on the same reply without decoding it again.
    return a;
}
