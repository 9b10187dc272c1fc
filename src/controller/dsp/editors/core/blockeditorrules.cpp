/*
 * Gives a block editor its identity, finds the block it edits and decides what a device reply
 * means for it. BlockEditorIdentity::of derives the node id, reply flag and object name once;
 * decide then compares incoming replies with them. Level reports are matched by side and channel,
 * other replies by the echoed flag, and the result is a ReplyAction holding a kind and a ready
 * meter or bypass value. The remaining functions locate a channel's EQ and crossover blocks and
 * build title texts.
 */
#include "dsp/editors/core/blockeditorrules.h"

#include "dsp/model/cbaseitem.h"
#include "dsp/model/cdevicedspdata.h"
#include "dsp/model/cinputchannel.h"
#include "dsp/model/coutputchannel.h"
#include "pageindex.h"
#include "truncint.h"

#include <QJsonArray>
#include <QDebug>
#include <QJsonDocument>

#include <cmath>

namespace {

// A missing field and one that is not a JSON string both read as empty text.
QString str(const QJsonObject &o, const char *key)
{
    return o.value(QLatin1String(key)).toString();
}

// Finds this channel's level in a report. "getVolumeDb" carries both sides, indexed by channel
// number; the batch forms carry one side and a page starting at idStart. False means the reply
// holds no level for this editor, and text is then left unwritten.
bool levelText(const QJsonObject &o, const BlockEditorIdentity &id, QString *text)
{
    const QString ops = str(o, "ops");
    if (ops == QLatin1String("getVolumeDb")) {
        const QJsonArray arr = o.value(QLatin1String(id.isInput ? "inArr" : "outArr")).toArray();
        if (id.chIndex < 0 || id.chIndex >= arr.size())
            return false;
        *text = arr.at(id.chIndex).toString();
        return true;
    }
    const bool batchIn = ops == QLatin1String("getVolumeDbBatchIn");
    const bool batchOut = ops == QLatin1String("getVolumeDbBatchOut");
    // Once one of the batch kinds is certain, batchIn alone tells the side, so this also turns an
    // output batch away from an input editor.
    if ((!batchIn && !batchOut) || batchIn != id.isInput)
        return false;
    bool ok = false;
    const int idStart = str(o, "idStart").toInt(&ok);
    const QJsonArray arr = o.value(QLatin1String("arr")).toArray();
    // Without this test an unreadable idStart would count as 0 and show another channel's level.
    if (!ok) {
        qDebug() << "Level reply with an unreadable idStart dropped:" << str(o, "idStart").left(20);
        return false;
    }
    const int at = positionInPage(id.chIndex, idStart, arr.size());
    if (at < 0)
        return false;
    *text = arr.at(at).toString();
    return true;
}

} // namespace

// The node id comes from the automixer and AEC counts at this moment, so an identity has to be
// made again when those counts change.
BlockEditorIdentity BlockEditorIdentity::of(const CDeviceDspData *data, int chIndex, int procIndex,
                                            bool isInput)
{
    BlockEditorIdentity id;
    id.chIndex = chIndex;
    id.procIndex = procIndex;
    id.isInput = isInput;
    id.nodeId = BlockEditorRules::nodeIdFor(data, isInput);
    id.blockFlag = BlockEditorRules::blockFlag(chIndex, procIndex, isInput);
    id.objectName = BlockEditorRules::editorId(chIndex, procIndex, isInput);
    return id;
}

namespace BlockEditorRules {

// With 1 automixer and 2 AEC channels: inputs 0, automixer 1, AEC 2 and 3, matrix 4, outputs 5.
// Null data gives 2, the same as no automixers and no AEC channels.
int outputsNodeId(const CDeviceDspData *data)
{
    return data ? data->getAutoMixerChNum() + data->getAecChNum() + 2 : 2;
}

int nodeIdFor(const CDeviceDspData *data, bool isInput)
{
    return isInput ? 0 : outputsNodeId(data);
}

QString blockFlag(int chIndex, int procIndex, bool isInput)
{
    return QStringLiteral("bf_%1_ch_%2_%3")
        .arg(QLatin1String(isInput ? "in" : "out"))
        .arg(chIndex)
        .arg(procIndex);
}

QString editorId(int chIndex, int procIndex, bool isInput)
{
    return QStringLiteral("%1_%2_%3").arg(chIndex).arg(procIndex).arg(isInput ? 1 : 0);
}

// A position of -1 from eqPositions is written as it is: input channel 3 with EQ at 2, no
// high-pass and low-pass at 4 gives "3_2_-1_4_1".
QString eqEditorId(int chIndex, int eq, int hpf, int lpf, bool isInput)
{
    return QStringLiteral("%1_%2_%3_%4_%5").arg(chIndex).arg(eq).arg(hpf).arg(lpf).arg(isInput ? 1 : 0);
}

CBaseItem *blockAt(const CDeviceDspData *data, bool isInput, int chIndex, int procIndex)
{
    if (!data || chIndex < 0 || procIndex < 0)
        return nullptr;
    const CBaseChannel *ch = nullptr;
    if (isInput) {
        const QList<CInputChannel *> list = data->getInputChannels();
        ch = chIndex < list.size() ? list.at(chIndex) : nullptr;
    } else {
        const QList<COutputChannel *> list = data->getOutputChannels();
        ch = chIndex < list.size() ? list.at(chIndex) : nullptr;
    }
    if (!ch || procIndex >= ch->itemCount())
        return nullptr;
    return ch->getItems().at(procIndex);
}

bool enableRefused(bool enabling, int loadAverage)
{
    return enabling && loadAverage > 90;
}

// Text that is not a JSON object becomes an empty object, which ends as None.
ReplyAction decide(const QString &replyText, const BlockEditorIdentity &id)
{
    const QJsonDocument doc = QJsonDocument::fromJson(replyText.toUtf8());
    return decide(doc.isObject() ? doc.object() : QJsonObject(), id);
}

// Levels are tried first because they are matched by channel, without looking at blockFlag. A
// reply with this block's flag but an unknown ops also ends as None.
ReplyAction decide(const QJsonObject &reply, const BlockEditorIdentity &id)
{
    ReplyAction a;
    QString level;
    if (levelText(reply, id, &level)) {
        a.kind = ReplyAction::Level;
        a.value = levelMeterValue(level);
        return a;
    }
    // A reply without a flag reads as empty text and would match an identity whose flag was not
    // set, hence the second test.
    if (str(reply, "blockFlag") != id.blockFlag || id.blockFlag.isEmpty())
        return a;
    const QString ops = str(reply, "ops");
    const bool succ = str(reply, "result") == QLatin1String("succ");
    if (ops == QLatin1String("setBorderProc")) {
        a.kind = succ ? ReplyAction::SyncLink : ReplyAction::SetFailed;
    } else if (ops == QLatin1String("setBorderProcBypass")) {
        a.kind = succ ? ReplyAction::BypassApplied : ReplyAction::BypassFailed;
        a.value = str(reply, "val").toInt() == 1 ? 1 : 0;
    } else if (ops == QLatin1String("getBorderProcStatus")) {
        // Devices send the gain as a text; a JSON number is the same gain. A status without a
        // usable gain shows the meter's end rather than leaving the last value standing.
        const QJsonValue v = reply.value(QLatin1String("obj")).toObject().value(QLatin1String("gain"));
        bool ok = v.isDouble();
        const double gain = ok ? v.toDouble() : v.toString().trimmed().toDouble(&ok);
        a.kind = ReplyAction::GainReduction;
        a.value = ok ? gainReductionValue(gain) : -60;
    }
    return a;
}

// Text that is empty, unreadable or not finite gives -90, the same as "-inf", so a bad report
// shows as silence.
int levelMeterValue(const QString &text)
{
    QString t = text.trimmed();
    if (t == QLatin1String("-inf"))
        t = QStringLiteral("-90");
    bool ok = false;
    const double v = t.toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return -90;
    // The bound keeps the conversion to int in range for huge values; -12.5 becomes -13.
    return int(std::lround(qBound(-1000.0, v, 1000.0)));
}

// Rounds up to a whole dB, steps back by 0.5 or 1 depending on how far that moved the value, then
// cuts toward zero. The negated comparison also catches NaN.
int gainReductionValue(double gain)
{
    // log10(0) would be -inf: no gain at all is the meter's end.
    if (!(gain > 0.0) || !std::isfinite(gain))
        return -60;
    // Gain 0.57 is -4.88 dB: c is -4, d is 0.88, so the result is -5. Gain 0.6 is -4.44 dB: d is
    // 0.44, v is -4.5 and the cut gives -4. Gain 1.5 is 3.52 dB: c is 4, v is 3.5 and the cut
    // gives 3.
    const double g = 20.0 * std::log10(gain);
    const double c = std::ceil(g);
    const double d = c - g;
    double v = c;
    if (d > 0.8)
        v = c - 1.0;
    else if (d > 0.4)
        v = c - 0.5;
    const int cut = truncToInt(v);
    return cut < -60 ? -60 : cut;
}

} // namespace BlockEditorRules

namespace BlockEditorRules {

// The three pointers are written before the channel is tested, so they must not be null; a null
// channel leaves them at -1.
void eqPositions(const CBaseChannel *channel, int *eq, int *hpf, int *lpf)
{
    *eq = *hpf = *lpf = -1;
    if (!channel)
        return;
    const QList<CBaseItem *> items = channel->getItems();
    for (int j = 0; j < items.size(); ++j) {
        // High-pass and low-pass share one type and differ by paramByte1, nonzero being high-pass.
        // A chain of high-pass, EQ, low-pass gives hpf 0, eq 1, lpf 2.
        const int type = items.at(j)->getType();
        if (type == CBaseItem::Eq)
            *eq = j;
        else if (type == CBaseItem::Hlpf)
            (items.at(j)->paramByte1() ? *hpf : *lpf) = j;
    }
}

bool isEqKind(int type)
{
    return type == CBaseItem::Eq || type == CBaseItem::Hlpf;
}

// The type number is the index into the table, so the entries must stay in the order of the type
// values. The macro just marks the texts for translation; the caller gets the source text and has
// to translate it in the "DspDiagramForm" context.
const char *kindSuffix(int type)
{
    static const char *const suffixes[] = {QT_TRANSLATE_NOOP("DspDiagramForm", "-NoiseGate"),
                                           QT_TRANSLATE_NOOP("DspDiagramForm", "-EQ & Xover"),
                                           QT_TRANSLATE_NOOP("DspDiagramForm", "-EQ & Xover"),
                                           QT_TRANSLATE_NOOP("DspDiagramForm", "-Delay"),
                                           QT_TRANSLATE_NOOP("DspDiagramForm", "-Fbe"),
                                           QT_TRANSLATE_NOOP("DspDiagramForm", "-Compress"),
                                           QT_TRANSLATE_NOOP("DspDiagramForm", "-Limit"),
                                           QT_TRANSLATE_NOOP("DspDiagramForm", "-Fir"),
                                           QT_TRANSLATE_NOOP("DspDiagramForm", "-SignalGen"),
                                           QT_TRANSLATE_NOOP("DspDiagramForm", "-Expand"),
                                           QT_TRANSLATE_NOOP("DspDiagramForm", "-AEC"),
                                           QT_TRANSLATE_NOOP("DspDiagramForm", "-Ducker")};
    if (type < 0 || type >= int(sizeof(suffixes) / sizeof(suffixes[0])))
        return "";
    return suffixes[type];
}

// With 8 analog and 4 network inputs, channel 9 takes network name 1 and channel 12 is "USBIn1".
// Null data or a negative channel gives an empty name.
QString channelTitleName(const CDeviceDspData *data, bool isInput, int chIndex, const QStringList &analog,
                         const QStringList &network)
{
    if (!data || chIndex < 0)
        return QString();
    const int a = isInput ? data->getI2sChInNum() : data->getI2sChOutNum();
    const int n = isInput ? data->getNetChInNum() : data->getNetChOutNum();
    if (chIndex < a)
        return analog.value(chIndex);
    if (chIndex < a + n)
        return network.value(chIndex - a);
    return QLatin1String(isInput ? "USBIn" : "USBOut") + QString::number(chIndex - a - n + 1);
}

} // namespace BlockEditorRules
