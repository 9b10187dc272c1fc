/*
 * Turns one flat channel index into the object that holds the channel's gain, mute and inverse.
 * Side::slot sorts the index into a kind and a local index, apply fetches the matching node or
 * channel, and read and the setters pass apply a small function for the actual access. Nothing is
 * cached, so each call follows the configuration's current counts. The paging helpers at the end
 * work on a plain total.
 */
#include "dsp/mixer/core/mixerchannels.h"

#include "dsp/model/aecnodedata.h"
#include "dsp/model/automixnodedata.h"
#include "dsp/model/cdevicedspdata.h"
#include "dsp/model/cinputchannel.h"
#include "dsp/model/coutputchannel.h"

namespace MixerChannels {

Side::Side(CDeviceDspData *data, int inOrOut)
    : m_data(data)
    , m_inOrOut(inOrOut == 0 ? 0 : 1)
{}

int Side::total() const
{
    if (!m_data)
        return 0;
    if (m_inOrOut == 1)
        return m_data->getOutputChannels().size();
    // A negative automixer or echo-cancellation count is taken as 0, so it cannot shrink the total
    // below the real input channels.
    return m_data->getInputChannels().size() + qMax(0, m_data->getAutoMixerChNum()) +
           qMax(0, m_data->getAecChNum());
}

Slot Side::slot(int index) const
{
    if (!m_data || index < 0 || index >= total())
        return {};
    const bool in = m_inOrOut == 0;
    const int analog = qMax(0, in ? m_data->getI2sChInNum() : m_data->getI2sChOutNum());
    const int network = qMax(0, in ? m_data->getNetChInNum() : m_data->getNetChOutNum());
    const int channels = in ? m_data->getInputChannels().size() : m_data->getOutputChannels().size();
    // The channel list's size has the last word: analog and network counts only divide up channels
    // that exist. With 8 analog, 4 network and 14 inputs, index 13 is Usb 1; with 2 automixer
    // channels after them, 15 is AutoMixer 1 and 16 is Aec 0.
    if (index < channels) {
        if (index < analog)
            return {Kind::Analog, index};
        if (index < analog + network)
            return {Kind::Network, index - analog};
        return {Kind::Usb, index - analog - network};
    }
    const int automix = qMax(0, m_data->getAutoMixerChNum());
    if (index < channels + automix)
        return {Kind::AutoMixer, index - channels};
    return {Kind::Aec, index - channels - automix};
}

QString Side::kindWord(int index) const
{
    switch (slot(index).kind) {
    case Kind::AutoMixer:
        return QStringLiteral("AutoMixer");
    case Kind::Aec:
        return QStringLiteral("AEC");
    default:
        return m_inOrOut == 0 ? QStringLiteral("In") : QStringLiteral("Out");
    }
}

// Calls f with exactly one non-null pointer, the node or the channel, and returns false without
// calling it when there is no target.
template<class F> bool Side::apply(int index, F f)
{
    const Slot s = slot(index);
    const int channels = m_inOrOut == 0 ? m_data ? m_data->getInputChannels().size() : 0
                         : m_data       ? m_data->getOutputChannels().size()
                                        : 0;
    switch (s.kind) {
    // A null configuration also ends here, since slot returns None for it; the cases below may
    // therefore use m_data directly.
    case Kind::None:
        return false;
    case Kind::AutoMixer: {
        // The counts may promise more nodes than the configuration holds.
        AutomixNodeData *node = m_data->automixNodes()->value(s.local, nullptr);
        if (!node)
            return false;
        f(static_cast<DspNodeCommon *>(node), nullptr);
        return true;
    }
    case Kind::Aec: {
        AecNodeData *node = m_data->aecNodes()->value(s.local, nullptr);
        if (!node)
            return false;
        f(static_cast<DspNodeCommon *>(node), nullptr);
        return true;
    }
    default:
        if (index >= channels)
            return false;
        CBaseChannel *ch = m_inOrOut == 0
                               ? static_cast<CBaseChannel *>(m_data->getInputChannels().at(index))
                               : static_cast<CBaseChannel *>(m_data->getOutputChannels().at(index));
        if (!ch)
            return false;
        f(nullptr, ch);
        return true;
    }
}

bool Side::read(int index, Values *values) const
{
    // The cast lets read share apply with the setters; the function passed here only calls
    // getters.
    return const_cast<Side *>(this)->apply(index, [values](DspNodeCommon *node, CBaseChannel *ch) {
        if (node)
            *values = {node->getGainDb(), node->isMute(), node->isInverse()};
        else
            *values = {ch->getGainDb(), ch->isMute(), ch->isInverse()};
    });
}

bool Side::setGainDb(int index, float gainDb)
{
    return apply(index, [gainDb](DspNodeCommon *node, CBaseChannel *ch) {
        node ? node->setGainDb(gainDb) : ch->setGainDb(gainDb);
    });
}

bool Side::setMute(int index, bool mute)
{
    return apply(index, [mute](DspNodeCommon *node, CBaseChannel *ch) {
        node ? node->setMute(mute) : ch->setMute(mute);
    });
}

bool Side::setInverse(int index, bool inverse)
{
    return apply(index, [inverse](DspNodeCommon *node, CBaseChannel *ch) {
        node ? node->setInverse(inverse) : ch->setInverse(inverse);
    });
}

int scrollMaximum(int total)
{
    return qMax(0, total - kStripCount);
}

int jumpTarget(const QString &text, int total)
{
    bool ok = false;
    const int n = text.trimmed().toInt(&ok);
    if (!ok || n < 1 || n > total)
        return -1;
    // With 40 channels the maximum is 24, so "30" gives 24 and channel 30 shows inside the last
    // full row, while "5" gives 4.
    return qMin(n - 1, scrollMaximum(total));
}

} // namespace MixerChannels
