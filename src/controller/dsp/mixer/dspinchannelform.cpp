/*
 * Supplies what is particular to the input side of the fader pages: the periodic reads and the
 * texts on each strip. A read round asks for gain, mute and inverse, from m_idStart on when the
 * page is windowed and for the whole set otherwise. Analog and network strips take their name from
 * the device record or the offline device, while the other kinds get a numbered label made here.
 */
#include "dspinchannelform.h"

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

DspInChannelForm::DspInChannelForm(QWidget *parent)
    : DspChannelPage(0, parent)
{
    setObjectName(QStringLiteral("DspInChannelForm"));
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
}

// Starting a running timer begins its 5 s anew, so a change made just before a re-read pushes that
// read back.
void DspInChannelForm::onTimerSignal(bool run)
{
    if (!m_refreshTimer)
        return;
    if (run)
        m_refreshTimer->start(5000);
    else
        m_refreshTimer->stop();
}

void DspInChannelForm::sendReads()
{
    if (getDevDetail(m_devId, "DspInChannelForm::sendReads", __LINE__).devId.isEmpty())
        return;
    if (windowed()) {
        sendText(makeGetGainDbBatchInMsg(m_idStart));
        sendText(makeGetMuteBatchInMsg(m_idStart));
        sendText(makeGetInverseBatchInMsg(m_idStart));
    } else {
        sendText(makeGetGainDbMsg());
        sendText(makeGetMuteMsg());
        sendText(makeGetInverseMsg());
    }
}

// Returns false for an empty slot, and for an online analog or network strip without a record; the
// latter has its fixed label by then but keeps its old name.
bool DspInChannelForm::fillLabels(FormChannel *strip, int index, const s_dev_detail &record)
{
    const MixerChannels::Side side(m_dspData, 0);
    const MixerChannels::Slot slot = side.slot(index);
    QLineEdit *name = strip->getChannelNameLe();
    QString label;
    switch (slot.kind) {
    case MixerChannels::Kind::Analog:
    case MixerChannels::Kind::Network: {
        const bool analog = slot.kind == MixerChannels::Kind::Analog;
        label = (analog ? tr("输入") : tr("网络输入")) + QString::number(slot.local + 1);
        strip->getChannelFixNameLab()->setText(label);
        if (online()) {
            if (record.devId.isEmpty())
                return false;
            const QStringList &list = analog ? record.phyRxChNameList : record.rxChNameList;
            // A name being typed is left alone, and a list shorter than the slot number leaves the
            // old text.
            if (slot.local < list.size() && !name->hasFocus())
                name->setText(list.at(slot.local));
        } else if (m_offlineDev) {
            const QStringList &list = analog ? m_offlineDev->phyRxChNameList : m_offlineDev->rxChNameList;
            if (slot.local < list.size())
                name->setText(list.at(slot.local));
        }
        return true;
    }
    case MixerChannels::Kind::Usb:
        label = QStringLiteral("USB-In-") + QString::number(slot.local + 1);
        break;
    case MixerChannels::Kind::AutoMixer:
        label = tr("autoMixer") + QString::number(slot.local + 1);
        break;
    case MixerChannels::Kind::Aec:
        label = tr("aec") + QString::number(slot.local + 1);
        break;
    case MixerChannels::Kind::None:
        return false;
    }
    strip->getChannelFixNameLab()->setText(label);
    if (!name->hasFocus())
        name->setText(label);
    return true;
}
