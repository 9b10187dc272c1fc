/*
 * Supplies the output side of a fader page whose general work is done by DspChannelPage. The base
 * class is told it shows side 1, and the overrides here add the batch reads, the strip labels and
 * a signal that pauses a timer around each change. Labels come from the device record when online
 * and from the offline device otherwise. The two change hooks nest: the base starts first and ends
 * last.
 */
#include "dspoutchannelform.h"

#include "app/appglobals.h"
#include "core/appmode.h"
#include "core/devdetail.h"
#include "core/deviceregistry.h"
#include "dsp/mixer/core/mixerchannels.h"
#include "dsp/model/channelmessages.h"
#include "formchannel.h"
#include "offline/offlinedevice.h"

#include <QLabel>
#include <QLineEdit>
#include <QTimer>

DspOutChannelForm::DspOutChannelForm(QWidget *parent)
    : DspChannelPage(1, parent)
{
    setObjectName(QStringLiteral("DspOutChannelForm"));
}

void DspOutChannelForm::changeStarts()
{
    DspChannelPage::changeStarts();
    emit timerSignal(false);
}

void DspOutChannelForm::changeEnds()
{
    emit timerSignal(true);
    DspChannelPage::changeEnds();
}

// One request per property, gain, mute and inverse, each starting at m_idStart.
void DspOutChannelForm::sendReads()
{
    // The other models' outputs come with the input page's plain reads.
    if (!windowed())
        return;
    sendText(makeGetGainDbBatchOutMsg(m_idStart));
    sendText(makeGetMuteBatchOutMsg(m_idStart));
    sendText(makeGetInverseBatchOutMsg(m_idStart));
}

// Returns false when the strip could not be labelled: an unknown kind of slot, or an online record
// without a device id.
bool DspOutChannelForm::fillLabels(FormChannel *strip, int index, const s_dev_detail &record)
{
    const MixerChannels::Side side(m_dspData, 1);
    const MixerChannels::Slot slot = side.slot(index);
    QLineEdit *name = strip->getChannelNameLe();
    switch (slot.kind) {
    case MixerChannels::Kind::Analog: {
        strip->getChannelFixNameLab()->setText(tr("输出") + QString::number(index + 1));
        if (online() && record.devId.isEmpty())
            return false;
        // Without an offline device the list is empty, and the name already in the field stays.
        const QStringList &list = online() ? record.phyTxChNameList
                                           : (m_offlineDev ? m_offlineDev->phyTxChNameList : QStringList());
        // Online, a name being typed is not overwritten by a refresh.
        if (slot.local < list.size() && (!online() || !name->hasFocus()))
            name->setText(list.at(slot.local));
        return true;
    }
    case MixerChannels::Kind::Network: {
        if (online() && record.devId.isEmpty())
            return false;
        const QStringList analogNames = online()
                                            ? record.phyTxChNameList
                                            : (m_offlineDev ? m_offlineDev->phyTxChNameList : QStringList());
        const QStringList &list =
            online() ? record.txChNameList : (m_offlineDev ? m_offlineDev->txChNameList : QStringList());
        // Network outputs are numbered from the count of analog output names.
        strip->getChannelFixNameLab()->setText(tr("网络输出") +
                                               QString::number(index - analogNames.size() + 1));
        if (slot.local < list.size() && (!online() || !name->hasFocus()))
            name->setText(list.at(slot.local));
        return true;
    }
    // Needs no record: the label is made from the slot alone.
    case MixerChannels::Kind::Usb: {
        const QString label = QStringLiteral("USB-Out-") + QString::number(slot.local + 1);
        strip->getChannelFixNameLab()->setText(label);
        if (!name->hasFocus())
            name->setText(label);
        return true;
    }
    default:
        return false;
    }
}
