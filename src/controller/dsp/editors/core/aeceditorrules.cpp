/*
 * Turns widget positions into stored parameters and back, and builds the request that carries a
 * whole echo-cancellation node. The functions share no state; they work in pairs whose offsets
 * must agree, such as the list index of a level or reference, a fader position, or the name of a
 * check box. For a request, the node's JSON text goes through nodeObject into setNodeDataMsg,
 * which adds the node id and block flag.
 */
#include "dsp/editors/core/aeceditorrules.h"

#include "dsp/diagram/core/diagramlayout.h"
#include "dsp/model/aecnodedata.h"
#include "dsp/model/cdevicedspdata.h"
#include "dsp/model/nodemessages.h"
#include "truncint.h"

#include <QJsonDocument>

#include <cmath>

namespace AecEditorRules {

LevelChoice levelOfIndex(int index)
{
    LevelChoice c;
    c.on = index > 0;
    c.level = index > 0 ? index - 1 : 0;
    return c;
}

// The level is dropped when off, so an off function read back through levelOfIndex has level 0; on
// at level 2 is entry 3.
int indexOfLevel(bool on, int level)
{
    return on ? level + 1 : 0;
}

// With 4 inputs, sel 3 gives input 3 and sel 5 gives output 1; a negative sel means no reference.
FarRef refOfSelection(int sel, int inputs)
{
    FarRef r;
    r.fromOut = sel >= inputs;
    r.ch = r.fromOut ? sel - inputs : sel;
    if (r.ch < 0)
        r.ch = -1;
    return r;
}

int refIndex(int farCh, bool farInput, int inputs, int outputs)
{
    if (farCh < 0)
        return 0;
    if (farInput)
        return farCh < inputs ? farCh + 1 : 0;
    // Steps over "None" and the inputs: with 4 inputs, output 1 is entry 6, one above the sel of 5
    // that refOfSelection takes for it.
    return farCh < outputs ? inputs + 1 + farCh : 0;
}

QStringList channelNames(const CDeviceDspData *data, bool isInput, const QStringList &analog,
                         const QStringList &network)
{
    QStringList names;
    if (!data)
        return names;
    const int count = isInput ? data->getInputChannels().size() : data->getOutputChannels().size();
    const int a = isInput ? data->getI2sChInNum() : data->getI2sChOutNum();
    const int n = isInput ? data->getNetChInNum() : data->getNetChOutNum();
    names.reserve(count);
    for (int ch = 0; ch < count; ++ch)
        names.append(DiagramNames::channelName(isInput, ch, a, n, analog, network).text);
    return names;
}

double trigDbOfSlider(int position)
{
    return position / 10.0 - 80.0;
}

namespace {

// A stored float such as -60.7 reads as -60.70000076: settle the position to a thousandth before
// cutting so the fader lands where the value says.
int cutPosition(double p)
{
    // -60.7 on the trigger scale comes to 192.99999: a bare cut would give 192, rounding first
    // gives 193.
    return truncToInt(std::round(p * 1000.0) / 1000.0);
}

} // namespace

int trigSliderOfDb(double db)
{
    return cutPosition(db * 10.0 + 800.0);
}

double duckDbOfSlider(int position)
{
    return position / 10.0 - 60.0;
}

int duckSliderOfDb(double db)
{
    return cutPosition(db * 10.0 + 600.0);
}

int msOfSpin(double value)
{
    return truncToInt(value);
}

// Node 0 is the inputs node, so with 2 automixers the first echo-cancellation node is 3.
int aecNodeId(int autoMixerChNum, int aecIndex)
{
    return autoMixerChNum + aecIndex + 1;
}

QString aecBlockFlag(int aecIndex, int funcIndex)
{
    return QStringLiteral("aec_index_%1_%2").arg(aecIndex).arg(funcIndex);
}

QString aecEditorId(int aecIndex, int funcIndex)
{
    return QStringLiteral("AEC_%1_%2").arg(aecIndex).arg(funcIndex);
}

AecNodeData *aecNodeAt(const CDeviceDspData *data, int aecIndex)
{
    if (!data || aecIndex < 0 || aecIndex >= data->aecNodes()->size())
        return nullptr;
    return data->aecNodes()->at(aecIndex);
}

QString checkBoxName(bool isNear, int input)
{
    return (isNear ? QStringLiteral("aec_near_ch_") : QStringLiteral("aec_far_ch_")) + QString::number(input);
}

bool parseCheckBoxName(const QString &name, bool *isNear, int *input)
{
    static const QString nearPrefix = QStringLiteral("aec_near_ch_");
    static const QString farPrefix = QStringLiteral("aec_far_ch_");
    const bool n = name.startsWith(nearPrefix);
    if (!n && !name.startsWith(farPrefix))
        return false;
    bool ok = false;
    // An empty or non-numeric tail clears ok, so a bare prefix is rejected; the outputs are
    // written on success alone.
    const int i = name.mid(n ? nearPrefix.size() : farPrefix.size()).toInt(&ok);
    if (!ok || i < 0)
        return false;
    *isNear = n;
    *input = i;
    return true;
}

// Text that does not parse or has no "obj" object gives an empty object, not an error.
QJsonObject nodeObject(const AecNodeData &node)
{
    // The node's own text holds the whole parameter set the device takes.
    return QJsonDocument::fromJson(node.toJson().toUtf8()).object().value(QLatin1String("obj")).toObject();
}

QString setNodeDataMsg(const AecNodeData &node, int autoMixerChNum, int aecIndex, int funcIndex)
{
    return makeSetNodeDataMsg(aecNodeId(autoMixerChNum, aecIndex), nodeObject(node),
                              aecBlockFlag(aecIndex, funcIndex));
}

} // namespace AecEditorRules
