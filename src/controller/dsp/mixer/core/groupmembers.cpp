/*
 * Builds the member texts by walking the inputs, automixer nodes, echo-cancellation nodes and
 * outputs in turn and appending a line to the list of the group that each one names. The IN
 * numbers run on across the three input kinds, so the counts of the earlier kinds decide the
 * number a later line shows.
 */
#include "dsp/mixer/core/groupmembers.h"

#include "dsp/mixer/core/groupreplies.h"
#include "dsp/model/aecnodedata.h"
#include "dsp/model/automixnodedata.h"
#include "dsp/model/cdevicedspdata.h"
#include "dsp/model/cinputchannel.h"
#include "dsp/model/coutputchannel.h"

namespace {

// Analog names come before network names: with 8 analog channels, index 10 reads network name 2.
QString nameAt(int i, int analogCount, const QStringList &analog, const QStringList &network)
{
    return i < analogCount ? analog.value(i) : network.value(i - analogCount);
}

void add(QVector<QStringList> &lists, int group, const QString &line)
{
    if (group >= 0 && group < lists.size())
        lists[group].append(line);
}

} // namespace

QVector<QStringList> groupMemberLines(const CDeviceDspData *data, const MemberNames &names)
{
    QVector<QStringList> lists(kGroupCount);
    if (!data)
        return lists;
    const QList<CInputChannel *> inputs = data->getInputChannels();
    const int nIn = inputs.size();
    const int nAmx = qMax(0, data->getAutoMixerChNum());
    const int nAec = qMax(0, data->getAecChNum());
    for (int i = 0; i < nIn; ++i) {
        if (inputs.at(i))
            add(lists, inputs.at(i)->getGroupId(),
                QStringLiteral("IN%1 %2").arg(i + 1).arg(
                    nameAt(i, names.analogInCount, names.analogIn, names.networkIn)));
    }
    // With 8 inputs, node 0 reads "IN9 AutoMixer0". A missing node adds no line but still uses up
    // its number.
    for (int a = 0; a < nAmx; ++a) {
        const AutomixNodeData *node = data->automixNodes()->value(a, nullptr);
        if (node)
            add(lists, node->getGroupId(), QStringLiteral("IN%1 AutoMixer%2").arg(nIn + a + 1).arg(a));
    }
    // With 8 inputs and 2 automixer channels, node 1 reads "IN12 AEC1".
    for (int e = 0; e < nAec; ++e) {
        const AecNodeData *node = data->aecNodes()->value(e, nullptr);
        if (node)
            add(lists, node->getGroupId(), QStringLiteral("IN%1 AEC%2").arg(nIn + nAmx + e + 1).arg(e));
    }
    const QList<COutputChannel *> outputs = data->getOutputChannels();
    for (int o = 0; o < outputs.size(); ++o) {
        if (outputs.at(o))
            add(lists, outputs.at(o)->getGroupId(),
                QStringLiteral("OUT%1 %2")
                    .arg(o + 1)
                    .arg(nameAt(o, names.analogOutCount, names.analogOut, names.networkOut)));
    }
    return lists;
}
