/*
 * Turns a device's whole DSP model into configuration JSON and back. write() streams the nodes in
 * a fixed order: input bank, automixers, AEC nodes, matrix, output bank. read() clears the model,
 * parses the text, has structureProblem() check kinds and sizes, and only then fills the model;
 * check() makes the same tests without a model. Node order carries meaning: the first node is
 * taken as the inputs, and the matrix width is counted from the nodes before it.
 */
#include "dsp/model/dspconfigjson.h"

#include "dsp/model/aecnodedata.h"
#include "dsp/model/automixnodedata.h"
#include "dsp/model/blockjson.h"
#include "dsp/model/cbaseitem.h"
#include "dsp/model/cdevicedspdata.h"
#include "dsp/model/cinputchannel.h"
#include "dsp/model/coutputchannel.h"
#include "dsp/model/dspglobals.h"
#include "dsp/model/dspjsonvalues.h"
#include "dsp/model/dsplimits.h"
#include "dsp/model/gaincode.h"
#include "dsp/model/jsondom.h"
#include "dsp/model/jsontextwriter.h"
#include "dsp/model/matrixnodedata.h"

#include "versionutil.h"

#include <initializer_list>

using namespace DspJson;

namespace {

// These numbers are the "type" of a node in the text, so changing one makes existing
// configurations unreadable.
enum NodeType { BankNode = 0, MatrixNode = 1, AecNode = 2, AutomixNode = 3 };

// Shared by channels and one-port nodes. Keys go out in alphabetical order here and in the other
// writers of this code; the reader looks them up by name and does not depend on it.
void commonEntry(JsonTextWriter &w, float gainDb, int groupId, bool inverse, bool mute)
{
    w.beginObject();
    w.floatField("gainDb", gainDb);
    w.intField("groupId", groupId);
    w.boolField("inverse", inverse);
    w.boolField("mute", mute);
    w.endObject();
}

// Closes a node's "obj", then the node with its port count and type.
void endNode(JsonTextWriter &w, int portNum, NodeType type)
{
    // The caller must have exactly "obj" and the node itself open at this point, with any array
    // inside "obj" already ended.
    w.endObject();
    w.intField("portNum", portNum);
    w.intField("type", type);
    w.endObject();
}

// A one-port node: its common entry, the "obj" that writeObj fills, port count 1 and its type.
template<class Node, class WriteObj>
void writeOnePortNode(JsonTextWriter &w, const Node &n, NodeType type, WriteObj writeObj)
{
    w.beginObject();
    w.key("commArr");
    w.beginArray();
    commonEntry(w, n.getGainDb(), n.getGroupId(), n.isInverse(), n.isMute());
    w.endArray();
    w.key("obj");
    w.beginObject();
    // writeObj has to close whatever it opens, because endNode() closes "obj" and the node right
    // after it.
    writeObj();
    endNode(w, 1, type);
}

// The first `count` channels; a channel the list lacks is written as a default one.
template<class Channel> void writeBank(JsonTextWriter &w, const QList<Channel *> &channels, int count)
{
    w.beginObject();
    w.key("commArr");
    w.beginArray();
    // Common entries and ports are parallel arrays matched by position, so a missing channel needs
    // an entry in both. With count 4 and two channels, entries 2 and 3 get gain 0 and group -1
    // here, then core 0 and an empty chain in the port loop.
    for (int i = 0; i < count; ++i) {
        const Channel *ch = i < channels.size() ? channels.at(i) : nullptr;
        if (ch)
            commonEntry(w, ch->getGainDb(), ch->getGroupId(), ch->isInverse(), ch->isMute());
        else
            commonEntry(w, 0.0f, -1, false, false);
    }
    w.endArray();
    w.key("obj");
    w.beginObject();
    w.key("portArr");
    w.beginArray();
    for (int i = 0; i < count; ++i) {
        const Channel *ch = i < channels.size() ? channels.at(i) : nullptr;
        w.beginObject();
        w.intField("core", ch ? ch->getCore() : 0);
        w.key("procArr");
        w.beginArray();
        if (ch) {
            // Held as const so that the range loop cannot detach a shared Qt list.
            const QList<CBaseItem *> items = ch->getItems();
            for (const CBaseItem *item : items)
                itemToJson(item, w);
        }
        w.endArray();
        w.endObject();
    }
    w.endArray();
    endNode(w, count, BankNode);
}

void writeAutomix(JsonTextWriter &w, const AutomixNodeData &n)
{
    writeOnePortNode(w, n, AutomixNode, [&w, &n] {
        w.intField("attackMs", n.getAttackMs());
        w.intField("chNumLimit", n.getChNumLimit());
        w.floatField("decayDb", n.getDecayDb());
        w.intField("duckAttackMs", n.getDuckAttackMs());
        w.floatField("duckDb", n.getDuckDb());
        w.intField("duckReleaseMs", n.getDuckReleaseMs());
        w.intField("holdMs", n.getHoldMs());
        w.boolField("leaveLastOn", n.isLeaveLastOn());
        w.key("maskArr");
        w.beginArray();
        // The words are written as the node holds them, including any position bits that read()
        // has added.
        const QList<qint64> masks = n.getMaskList();
        for (qint64 m : masks)
            w.intString(m);
        w.endArray();
        w.intField("mode", n.getMode());
        w.boolField("nomAttenuate", n.isNomAttenuate());
        w.intField("releaseMs", n.getReleaseMs());
        w.floatField("slope", n.getSlope());
        w.floatField("trigDb", n.getTrigDb());
    });
}

void writeIntArray(JsonTextWriter &w, const char *name, const QList<int> &list)
{
    w.key(name);
    w.beginArray();
    for (int v : list)
        w.intString(v);
    w.endArray();
}

// The two lists are written at their own lengths. The reader walks "nearArr" and looks up "farArr"
// by the same index, so far entries beyond the near list are not read back.
void writeAec(JsonTextWriter &w, const AecNodeData &n)
{
    writeOnePortNode(w, n, AecNode, [&w, &n] {
        w.intField("aecLevel", n.getAecLevel());
        w.intField("ansLevel", n.getAnsLevel());
        writeIntArray(w, "farArr", n.getFarArr());
        w.boolField("hasAec", n.hasAec());
        w.boolField("hasAgc", n.hasAgc());
        w.boolField("hasAns", n.hasAns());
        writeIntArray(w, "nearArr", n.getNearArr());
    });
}

// Rows 0 to outCount-1 of `columns` crosspoints. The column bound is the first row's length;
// crosspoints the matrix lacks (no matrix, fewer rows, shorter rows) are written off at code 0.
void writeMatrix(JsonTextWriter &w, const MatrixNodeData *matrix, int columns, int outCount, bool withGains)
{
    const MatrixNodeData::Rows *rows = matrix ? &matrix->rows() : nullptr;
    // A first row of 6 cells caps every row at 6: a row of 8 then has 6 usable cells and a row of
    // 4 has 4. No matrix or an empty one gives 0, so each crosspoint takes its default.
    const int bound = (rows && !rows->isEmpty()) ? rows->first().size() : 0;
    // Unlike the other node kinds, the matrix has no "commArr".
    w.beginObject();
    w.key("obj");
    w.beginObject();
    w.key("portArr");
    w.beginArray();
    for (int r = 0; r < outCount; ++r) {
        const QVector<MatrixCell> *row = (rows && r < rows->size()) ? &rows->at(r) : nullptr;
        const int usable = row ? qMin(bound, row->size()) : 0;
        w.beginObject();
        // Without gains the whole "gainArr" key is left out instead of being filled with zeros.
        if (withGains) {
            w.key("gainArr");
            w.beginArray();
            for (int j = 0; j < columns; ++j)
                w.intString(j < usable ? dbToGainCode(row->at(j).getGainDb()) : 0);
            w.endArray();
        }
        w.boolField("mode", matrix && matrix->modeAt(r));
        w.key("muteArr");
        w.beginArray();
        // The text holds mute, the reverse of the cell's on flag; a crosspoint the matrix lacks
        // therefore comes out as muted.
        for (int j = 0; j < columns; ++j)
            w.boolString(!(j < usable && row->at(j).isOn()));
        w.endArray();
        w.endObject();
    }
    w.endArray();
    endNode(w, outCount, MatrixNode);
}

// A channel's or node's DSP group: 0..15, or -1 for none. Any other number names no group.
int dspGroupOf(const JsonRef &v)
{
    const int g = toInt(v);
    // Both ends are valid: -1 and 15 pass, while 16 or -2 is logged and becomes -1. A bad group
    // number does not cause the configuration to be refused.
    if (g >= -1 && g <= 15)
        return g;
    qCWarning(lcDspModel) << "DSP configuration: group id out of range read as none:" << g;
    return -1;
}

// Appends one channel per common entry, so the channel count follows "commArr" alone and ports
// beyond it are ignored. Names come from the position in the node: with the prefix "input_" the
// third channel is input_3.
template<class Channel>
void readBank(const JsonRef &node, const QString &namePrefix, QList<Channel *> &channels)
{
    const JsonRef commArr = node.value(QLatin1String("commArr"));
    const JsonRef portArr = node.value(QLatin1String("obj")).value(QLatin1String("portArr"));
    const int count = commArr.size();
    // The present size is added because several output banks may append to the same list.
    channels.reserve(channels.size() + count);
    for (int i = 0; i < count; ++i) {
        const JsonRef c = commArr.at(i);
        auto *ch =
            new Channel(boolNum(c.value(QLatin1String("mute"))), toFloat(c.value(QLatin1String("gainDb"))),
                        boolNum(c.value(QLatin1String("inverse"))));
        channels.append(ch);
        ch->setGroupId(dspGroupOf(c.value(QLatin1String("groupId"))));
        ch->setName(namePrefix + QString::number(i + 1));
        // A missing port gives core 0 and an empty chain.
        const JsonRef port = portArr.at(i);
        ch->setCore(toInt(port.value(QLatin1String("core"))));
        const JsonRef procArr = port.value(QLatin1String("procArr"));
        QList<CBaseItem *> items;
        items.reserve(procArr.size());
        for (int k = 0; k < procArr.size(); ++k) {
            // A block for which itemFromJson() gives null is dropped and the later ones move up,
            // so a place in the chain need not equal the place in "procArr".
            if (CBaseItem *item = itemFromJson(procArr.at(k)))
                items.append(item);
        }
        ch->setItems(items);
    }
}

// Reads the single entry of a one-port node; Node only has to offer the four setters, so the AEC
// and automixer nodes share it. The checks let a missing "commArr" through, so the lookups here
// must cope with an undefined entry.
template<class Node> void readCommon(const JsonRef &node, Node &n)
{
    const JsonRef c = node.value(QLatin1String("commArr")).at(0);
    n.setGainDb(toFloat(c.value(QLatin1String("gainDb"))));
    n.setMute(boolNum(c.value(QLatin1String("mute"))));
    n.setInverse(boolNum(c.value(QLatin1String("inverse"))));
    n.setGroupId(dspGroupOf(c.value(QLatin1String("groupId"))));
}

// Every value the format gives as text is a JSON scalar, and every list and record is an array or
// an object. A missing value is fine (it reads as empty); a text in place of a list or a list in
// place of a text is a damaged configuration and is refused rather than read as empty. Keys the
// reader does not know are not looked at.
bool isScalar(const JsonRef &v)
{
    // Numbers and booleans count as scalars just as texts do, and so does an undefined value,
    // which is how a missing key passes.
    return !v.isObject() && !v.isArray();
}

bool isArrayOrMissing(const JsonRef &v)
{
    return v.isUndefined() || v.isArray();
}

bool isObjectOrMissing(const JsonRef &v)
{
    return v.isUndefined() || v.isObject();
}

// A list of keys that outlives the call it is made for.
struct KeyList
{
    // Two null pointers form an empty list, the result for a block type without text keys.
    const char *const *begin = nullptr;
    const char *const *end = nullptr;
};

// Only pointers are kept, so the array must have static storage when the result is returned from a
// function. N is deduced from the array, so a key added to a table is covered without changing a
// count.
template<size_t N> KeyList keyList(const char *const (&keys)[N])
{
    return {keys, keys + N};
}

// The first of the keys of obj that holds a list or a record; null when none.
const char *nonScalarKey(const JsonRef &obj, KeyList keys)
{
    // An empty list has begin equal to end, so the loop is skipped and the result is null.
    for (const char *const *key = keys.begin; key != keys.end; ++key) {
        if (!isScalar(obj.value(QLatin1String(*key))))
            return *key;
    }
    return nullptr;
}

// The array behind the braces lives until the end of the calling expression, which covers the
// search. The returned pointer is that of the string literal itself, not a place in that array, so
// it stays valid for the error text.
const char *nonScalarKey(const JsonRef &obj, std::initializer_list<const char *> keys)
{
    return nonScalarKey(obj, KeyList{keys.begin(), keys.end()});
}

// Every element of a list of texts is a scalar.
bool scalarList(const JsonRef &arr)
{
    // A missing list passes with no elements; the size is only used once the value is known not to
    // be a text or a record.
    if (!isArrayOrMissing(arr))
        return false;
    for (int i = 0; i < arr.size(); ++i) {
        if (!isScalar(arr.at(i)))
            return false;
    }
    return true;
}

// The text keys of each block kind's parameters, by wire type.
KeyList blockTextKeys(int wireType)
{
    // The tables are static because the returned KeyList points into them. A key left out of its
    // table is not tested, so a new scalar parameter should be entered here as well as in its
    // block's reader.
    static const char *const delay[] = {"delayNum", "maxNum"};
    static const char *const dynamics[] = {"attackMs", "kneeDb", "ratio", "releaseMs", "trigDb"};
    static const char *const fbe[] = {"freqShift"};
    static const char *const hlpf[] = {"freq0", "isHpf", "order", "type"};
    static const char *const fir[] = {"attDb", "firType", "freq0", "freq1", "maxTaps", "taps", "winType"};
    static const char *const limit[] = {"limitDb"};
    static const char *const noiseGate[] = {"closeMs", "openMs", "trigDb"};
    static const char *const signalGen[] = {"freq", "gainDb", "mode"};
    static const char *const chAec[] = {"aecLevel", "ansLevel", "banMask", "farCh",
                                        "farFromOut", "hasAec", "hasAgc", "hasAns"};
    static const char *const ducker[] = {"attackMs", "duckDb", "holdMs", "refCh", "releaseMs", "trigDb"};
    switch (wireType) {
    case 1:
        return keyList(delay);
    case 2:
    case 8:
        return keyList(dynamics);
    case 3:
        return keyList(fbe);
    case 4:
        return keyList(hlpf);
    case 5:
        return keyList(fir);
    case 6:
        return keyList(limit);
    case 7:
        return keyList(noiseGate);
    case 9:
        return keyList(signalGen);
    case 10:
        return keyList(chAec);
    case 11:
        return keyList(ducker);
    // Type 0 ends up here too: its values are lists, which blockProblem() tests itself. An unknown
    // type also gets no keys, so its parameters are not looked at.
    default:
        return {};
    }
}

// Empty when a block object of a chain is well typed and within what a device holds.
QString blockProblem(const JsonRef &block)
{
    if (!block.isObject())
        return QStringLiteral("a block that is no object");
    // Comes before the type is read, so that toInt() below is given a scalar and not a list or a
    // record.
    if (const char *key = nonScalarKey(block, {"bypass", "core", "groupId", "type"}))
        return QStringLiteral("block \"%1\" is no text").arg(QLatin1String(key));
    const JsonRef params = block.value(QLatin1String("obj"));
    if (!isObjectOrMissing(params))
        return QStringLiteral("block parameters are no object");
    const int type = toInt(block.value(QLatin1String("type")));
    if (const char *key = nonScalarKey(params, blockTextKeys(type)))
        return QStringLiteral("block parameter \"%1\" is no text").arg(QLatin1String(key));
    if (type == 0) {
        const JsonRef bands = params.value(QLatin1String("eqArr"));
        // The two lists differ in kind: "bypassArr" holds plain values, whereas each element of
        // "eqArr" has to be a record, which the loop below tests.
        if (!isArrayOrMissing(bands) || !scalarList(params.value(QLatin1String("bypassArr"))))
            return QStringLiteral("EQ bands are no list");
        for (int i = 0; i < bands.size(); ++i) {
            const JsonRef band = bands.at(i);
            if (!band.isObject() || nonScalarKey(band, {"dbGain", "freq0", "qBwS", "type"}))
                return QStringLiteral("EQ band %1 is damaged").arg(i);
        }
    } else if (type == 5) {
        // The editor, its plot and every request are sized by these; a device holds no more.
        const int maxTaps = toInt(params.value(QLatin1String("maxTaps")));
        // 0 and kFirTaps itself pass. The length of the coefficient list is limited separately
        // below, since a text can carry a small maxTaps together with a long list.
        if (maxTaps < 0 || maxTaps > DspLimits::kFirTaps)
            return QStringLiteral("FIR of %1 taps").arg(maxTaps);
        const JsonRef coefficients = params.value(QLatin1String("arr"));
        if (!scalarList(coefficients))
            return QStringLiteral("FIR coefficients are no list of numbers");
        if (coefficients.size() > DspLimits::kFirTaps)
            return QStringLiteral("FIR of %1 coefficients").arg(coefficients.size());
    }
    // The null string counts as empty, and callers test isEmpty() to learn that nothing was found.
    return QString();
}

// Empty when one bank node (its common entries, ports and chains) is well typed and its chains
// are no longer than a device runs.
QString bankProblem(const JsonRef &node)
{
    const JsonRef commArr = node.value(QLatin1String("commArr"));
    if (!isArrayOrMissing(commArr))
        return QStringLiteral("channel list is no list");
    for (int i = 0; i < commArr.size(); ++i) {
        const JsonRef c = commArr.at(i);
        if (!c.isObject() || nonScalarKey(c, {"gainDb", "groupId", "inverse", "mute"}))
            return QStringLiteral("channel %1 is damaged").arg(i);
    }
    // nodeTypeProblem() has already found "obj" to be an object or missing. A missing one leaves
    // the port list undefined, which passes as a bank without ports.
    const JsonRef portArr = node.value(QLatin1String("obj")).value(QLatin1String("portArr"));
    if (!isArrayOrMissing(portArr))
        return QStringLiteral("port list is no list");
    for (int i = 0; i < portArr.size(); ++i) {
        const JsonRef port = portArr.at(i);
        const JsonRef procArr = port.value(QLatin1String("procArr"));
        if (!port.isObject() || !isScalar(port.value(QLatin1String("core"))) || !isArrayOrMissing(procArr))
            return QStringLiteral("port %1 is damaged").arg(i);
        // A chain of exactly kChainBlocks passes. The length is tested before the block loop, so
        // an overlong chain is refused without walking its blocks.
        if (procArr.size() > DspLimits::kChainBlocks)
            return QStringLiteral("port %1: a chain of %2 blocks, more than the %3 a device runs")
                .arg(i)
                .arg(procArr.size())
                .arg(DspLimits::kChainBlocks);
        for (int k = 0; k < procArr.size(); ++k) {
            // Each level puts its own place in front of the message, so the final text reads like
            // "node 0: port 2, block 1: block parameters are no object".
            const QString problem = blockProblem(procArr.at(k));
            if (!problem.isEmpty())
                return QStringLiteral("port %1, block %2: %3").arg(i).arg(k).arg(problem);
        }
    }
    return QString();
}

// Empty when a node of any kind is well typed (banks with their chains).
QString nodeTypeProblem(const JsonRef &node)
{
    if (!node.isObject())
        return QStringLiteral("no object");
    // Type and "obj" are tested before the switch because every branch below builds on them.
    if (!isScalar(node.value(QLatin1String("type"))) || !isObjectOrMissing(node.value(QLatin1String("obj"))))
        return QStringLiteral("damaged node");
    const JsonRef obj = node.value(QLatin1String("obj"));
    switch (toInt(node.value(QLatin1String("type")))) {
    case BankNode:
        return bankProblem(node);
    case MatrixNode: {
        const JsonRef portArr = obj.value(QLatin1String("portArr"));
        if (!isArrayOrMissing(portArr))
            return QStringLiteral("matrix rows are no list");
        for (int r = 0; r < portArr.size(); ++r) {
            const JsonRef row = portArr.at(r);
            // Only kinds are tested here. Row lengths are compared in structureProblem(), which
            // knows how many columns the nodes before the matrix add up to.
            if (!row.isObject() || !isScalar(row.value(QLatin1String("mode"))) ||
                !scalarList(row.value(QLatin1String("muteArr"))) ||
                !scalarList(row.value(QLatin1String("gainArr"))))
                return QStringLiteral("matrix row %1 is damaged").arg(r);
        }
        return QString();
    }
    case AecNode:
    case AutomixNode: {
        const JsonRef commArr = node.value(QLatin1String("commArr"));
        const JsonRef common = commArr.at(0);
        // A missing or empty "commArr" is accepted: its first element is then undefined, and an
        // undefined record has no key that could hold a list.
        if (!isArrayOrMissing(commArr) || !isObjectOrMissing(common) ||
            nonScalarKey(common, {"gainDb", "groupId", "inverse", "mute"}))
            return QStringLiteral("damaged common entry");
        const bool aec = toInt(node.value(QLatin1String("type"))) == AecNode;
        // The node type picks one of two conditions, and either is true when something is damaged.
        // Both node kinds pair a set of scalar keys with lists of plain values.
        if (aec ? (nonScalarKey(obj, {"aecLevel", "ansLevel", "hasAec", "hasAgc", "hasAns"}) ||
                   !scalarList(obj.value(QLatin1String("nearArr"))) ||
                   !scalarList(obj.value(QLatin1String("farArr"))))
                : (nonScalarKey(obj, {"attackMs", "chNumLimit", "decayDb", "duckAttackMs", "duckDb",
                                      "duckReleaseMs", "holdMs", "leaveLastOn", "mode", "nomAttenuate",
                                      "releaseMs", "slope", "trigDb"}) ||
                   !scalarList(obj.value(QLatin1String("maskArr")))))
            return QStringLiteral("damaged settings");
        return QString();
    }
    // A node of an unknown type is accepted, and read() steps over it. It still takes up a
    // position, which matters because position 0 marks the input bank.
    default:
        return QString();
    }
}

// Empty when the configuration object's values have the kinds the format gives them.
QString typeProblem(const JsonRef &config)
{
    // Works from the outside in and stops at the first problem. Limits that depend on the device's
    // channel counts or family are left to structureProblem().
    if (const char *key = nonScalarKey(config, {"customStr", "sampleRate", "version"}))
        return QStringLiteral("\"%1\" is no text").arg(QLatin1String(key));
    const JsonRef groupArr = config.value(QLatin1String("groupArr"));
    if (!isArrayOrMissing(groupArr))
        return QStringLiteral("\"groupArr\" is no list");
    for (int i = 0; i < groupArr.size(); ++i) {
        const JsonRef g = groupArr.at(i);
        if (!g.isObject() || nonScalarKey(g, {"gainDb", "mute", "name"}))
            return QStringLiteral("group %1 is damaged").arg(i);
    }
    const JsonRef nodeArr = config.value(QLatin1String("nodeArr"));
    if (!isArrayOrMissing(nodeArr))
        return QStringLiteral("\"nodeArr\" is no list");
    for (int p = 0; p < nodeArr.size(); ++p) {
        const QString problem = nodeTypeProblem(nodeArr.at(p));
        if (!problem.isEmpty())
            return QStringLiteral("node %1: %2").arg(p).arg(problem);
    }
    return QString();
}

} // namespace

// The text takes its shape from the device info and node counts, not from the list lengths:
// surplus channels and nodes are left out and missing ones are filled with defaults. The model
// itself is not changed.
QString DspConfigJson::write(const CDeviceDspData &d)
{
    const bool withGains = matrixGainCondition();
    // Counts beyond the device's family are cut to what a reader takes.
    const int channels = DspLimits::channelLimit(d.m_deviceInfo.model);
    // A count of -1 becomes 0, and if the family's limit were 32, a count of 40 would become 32.
    const int inCount = qBound(0, d.m_deviceInfo.chNumIn, channels);
    const int outCount = qBound(0, d.m_deviceInfo.chNumOut, channels);
    const int mixCount = qBound(0, d.m_autoMixerChNum, DspLimits::kAutomixNodes);
    const int aecCount = qBound(0, d.m_aecChNum, DspLimits::kAecNodes);
    // A shortfall is only logged and writing goes on, so the caller gets a complete text in either
    // case.
    if (d.m_inputChannels.size() < inCount || d.m_outputChannels.size() < outCount ||
        d.m_automixNodes.size() < mixCount || d.m_aecNodes.size() < aecCount || !d.m_matrix) {
        qCWarning(lcDspModel) << "DSP configuration written with defaults for what it lacks:"
                              << d.m_inputChannels.size() << "of" << inCount << "inputs,"
                              << d.m_outputChannels.size() << "of" << outCount << "outputs,"
                              << d.m_automixNodes.size() << "of" << mixCount << "automixers,"
                              << d.m_aecNodes.size() << "of" << aecCount << "AEC nodes, matrix"
                              << (d.m_matrix ? "present" : "missing");
    }

    // Roughly what a channel with a full chain takes, to spare most reallocations.
    const qint64 estimate = (qint64(inCount) + outCount) * 3000 + 4096;
    // With 16 inputs and 16 outputs the estimate is 32 * 3000 + 4096 = 100096. The 64-bit sum and
    // the cap of 16777216 keep the conversion to int in range for large counts.
    JsonTextWriter w(int(qMin<qint64>(estimate, 16 * 1024 * 1024)));
    w.beginObject();
    w.key("config");
    w.beginObject();
    w.stringField("customStr", d.m_customStr);
    w.key("groupArr");
    w.beginArray();
    for (const DspGroupData &g : d.m_groups) {
        w.beginObject();
        w.floatField("gainDb", g.gainDb);
        w.boolField("mute", g.mute);
        w.stringField("name", g.name);
        w.endObject();
    }
    w.endArray();

    w.key("nodeArr");
    w.beginArray();
    // Has to be the first node, even with no channels, because the reader takes a bank at position
    // 0 as the inputs and a bank at any later position as outputs.
    writeBank(w, d.m_inputChannels, inCount);
    for (int i = 0; i < mixCount; ++i) {
        const AutomixNodeData *n = i < d.m_automixNodes.size() ? d.m_automixNodes.at(i) : nullptr;
        // The conditional yields a temporary, either a copy of the node or a default one, which
        // lives until the call has returned.
        writeAutomix(w, n ? *n : AutomixNodeData());
    }
    for (int i = 0; i < aecCount; ++i) {
        const AecNodeData *n = i < d.m_aecNodes.size() ? d.m_aecNodes.at(i) : nullptr;
        if (n) {
            writeAec(w, *n);
        } else {
            // A default AEC node needs its arrays sized to the input count first, so it cannot be
            // made inline as the automixer is.
            AecNodeData blank;
            blank.initArrays(inCount);
            writeAec(w, blank);
        }
    }
    // Follows the automixers and AEC nodes because the reader counts those on its way to find the
    // same column count. Moving it ahead of them would make every row look too long.
    writeMatrix(w, d.m_matrix, inCount + mixCount + aecCount, outCount, withGains);
    writeBank(w, d.m_outputChannels, outCount);
    w.endArray();

    w.intField("sampleRate", d.m_sampleRate);
    w.intField("version", d.m_configVersion);
    w.endObject();
    // Index and name sit beside "config", not inside it, and read() does not look at them.
    w.intField("id", d.m_configIndex);
    w.stringField("name", d.m_configName);
    w.endObject();
    return w.toString();
}

// Gives the first reason to refuse a configuration for a device of this size, or an empty string.
// It walks the nodes in order with running counts, as read() does afterwards, and so establishes
// the sizes read() relies on. The two walks have to count columns in the same way.
QString DspConfigJson::structureProblem(const JsonRef &config, int chNumIn, int chNumOut,
                                        const QString &model)
{
    const int inCount = qMax(0, chNumIn);
    const int outCount = qMax(0, chNumOut);
    const int channels = DspLimits::channelLimit(model);
    if (inCount > channels || outCount > channels)
        return QStringLiteral(
                   "%1 inputs and %2 outputs: more than the %3 channels a bank of this family holds")
            .arg(inCount)
            .arg(outCount)
            .arg(channels);
    // Kinds are settled before counts, so the loop below takes sizes and type numbers from values
    // already known to be lists and scalars.
    const QString types = typeProblem(config);
    if (!types.isEmpty())
        return types;
    const JsonRef nodeArr = config.value(QLatin1String("nodeArr"));
    int aecCount = 0;
    int mixCount = 0;
    qint64 outputs = 0; // every bank after the first adds to the outputs
    for (int p = 0; p < nodeArr.size(); ++p) {
        const JsonRef n = nodeArr.at(p);
        const JsonRef obj = n.value(QLatin1String("obj"));
        switch (toInt(n.value(QLatin1String("type")))) {
        case BankNode: {
            const int bank = n.value(QLatin1String("commArr")).size();
            // A bank at position 0 is the input side and is compared with the limit by itself.
            // Later banks add up: 20 and 15 channels make 35 outputs, refused if the limit is 32
            // although each bank alone would fit.
            if (p > 0)
                outputs += bank;
            if (bank > channels || outputs > channels)
                return QStringLiteral("node %1: more than %2 channels in a bank").arg(p).arg(channels);
            break;
        }
        case AecNode: {
            // Counting before comparing makes kAecNodes itself the highest count accepted; the
            // automixers below are counted the same way.
            if (++aecCount > DspLimits::kAecNodes)
                return QStringLiteral("more than %1 echo-cancellation nodes").arg(DspLimits::kAecNodes);
            const int nearCount = obj.value(QLatin1String("nearArr")).size();
            // read() sizes the near and far arrays by the input count and then stores one pair per
            // "nearArr" element, so a longer list would have no slots for its surplus. A shorter
            // list is accepted.
            if (nearCount > inCount)
                return QStringLiteral("node %1: %2 near-end entries for %3 inputs")
                    .arg(p)
                    .arg(nearCount)
                    .arg(inCount);
            break;
        }
        case AutomixNode:
            if (++mixCount > DspLimits::kAutomixNodes)
                return QStringLiteral("more than %1 automixer nodes").arg(DspLimits::kAutomixNodes);
            break;
        case MatrixNode: {
            // Only nodes before the matrix count: 8 inputs, 1 automixer and 2 AEC nodes give 11
            // columns, and 16 outputs make 176 crosspoints. The 64-bit type keeps the product from
            // overflowing.
            const qint64 columns = qint64(inCount) + mixCount + aecCount;
            if (columns * outCount > DspLimits::crosspointLimit(model))
                return QStringLiteral("matrix of %1 x %2 crosspoints").arg(columns).arg(outCount);
            const JsonRef portArr = obj.value(QLatin1String("portArr"));
            // Fewer rows than outputs are accepted; the outputs without a row keep the state of a
            // new matrix.
            if (portArr.size() > outCount)
                return QStringLiteral("matrix: %1 rows for %2 outputs").arg(portArr.size()).arg(outCount);
            for (int r = 0; r < portArr.size(); ++r) {
                const int size = portArr.at(r).value(QLatin1String("muteArr")).size();
                // "muteArr" needs exactly one entry per column. The length of "gainArr" is not
                // compared, since the reader has a value for entries it lacks.
                if (size != columns)
                    return QStringLiteral("matrix row %1: %2 crosspoints, expected %3")
                        .arg(r)
                        .arg(size)
                        .arg(columns);
            }
            break;
        }
        default:
            break;
        }
    }
    return QString();
}

// Makes the tests of read() in the same order, but takes the channel counts and the family as
// arguments and gives only yes or no, without logging a reason. No model is touched, so a text can
// be tried before the current settings are given up.
bool DspConfigJson::check(const QString &jsonText, int chNumIn, int chNumOut, const QString &model)
{
    JsonDom dom;
    if (!dom.parse(jsonText.toUtf8()) || !dom.root().isObject())
        return false;
    const JsonRef config = dom.root().value(QLatin1String("config"));
    return config.isObject() && structureProblem(config, chNumIn, chNumOut, model).isEmpty();
}

bool DspConfigJson::read(const QString &jsonText, const QString &deviceVersion, CDeviceDspData &d)
{
    // Clearing first means that a refused text leaves an empty model and not the earlier settings.
    // The channel counts and the family are taken from m_deviceInfo further down, so clear() has
    // to keep those.
    d.clear();
    JsonDom dom;
    if (!dom.parse(jsonText.toUtf8())) {
        qCWarning(lcDspModel) << "DSP configuration refused: not JSON," << dom.error();
        return false;
    }
    if (!dom.root().isObject()) {
        qCWarning(lcDspModel) << "DSP configuration refused: not a JSON object";
        return false;
    }
    const JsonRef config = dom.root().value(QLatin1String("config"));
    if (!config.isObject()) {
        qCWarning(lcDspModel) << "DSP configuration refused: no \"config\" object";
        return false;
    }
    const int inCount = qMax(0, d.m_deviceInfo.chNumIn);
    const int outCount = qMax(0, d.m_deviceInfo.chNumOut);
    // The last point at which the text can be refused. Nothing from it has been stored in d yet,
    // so a configuration is not left half loaded.
    const QString problem = structureProblem(config, inCount, outCount, d.m_deviceInfo.model);
    if (!problem.isEmpty()) {
        qCWarning(lcDspModel) << "DSP configuration refused:" << problem;
        return false;
    }

    // Asked once, so that all crosspoints of one configuration are treated alike.
    const bool withGains = matrixGainCondition();
    // Up to that firmware the device leaves the position bits out of the mask words.
    const bool addMaskPosition = compareVersions(deviceVersion, g_automixMaskPositionVersion) <= 0;

    d.m_configVersion = toInt(config.value(QLatin1String("version")));
    d.m_sampleRate = toInt(config.value(QLatin1String("sampleRate")));
    d.m_customStr = text(config.value(QLatin1String("customStr")));

    const JsonRef groupArr = config.value(QLatin1String("groupArr"));
    for (int i = 0; i < groupArr.size(); ++i) {
        const JsonRef g = groupArr.at(i);
        DspGroupData group;
        group.gainDb = toFloat(g.value(QLatin1String("gainDb")));
        group.mute = boolExact(g.value(QLatin1String("mute")));
        group.name = text(g.value(QLatin1String("name")));
        // An unnamed group is named after its position: the third one becomes Group3.
        if (group.name.isEmpty())
            group.name = QStringLiteral("Group") + QString::number(i + 1);
        d.m_groups.append(group);
    }

    const JsonRef nodeArr = config.value(QLatin1String("nodeArr"));
    // A single pass in text order. The AEC and automixer cases raise the counters that the matrix
    // case uses for its width, so the loop cannot be split up by node kind without counting first.
    for (int p = 0; p < nodeArr.size(); ++p) {
        const JsonRef n = nodeArr.at(p);
        const JsonRef obj = n.value(QLatin1String("obj"));
        switch (toInt(n.value(QLatin1String("type")))) {
        case BankNode:
            // The position in "nodeArr" tells inputs from outputs; the bank itself carries no such
            // mark. If the first node is of another kind, every bank goes to the outputs.
            if (p == 0)
                readBank(n, QStringLiteral("input_"), d.m_inputChannels);
            else
                readBank(n, QStringLiteral("output_"), d.m_outputChannels);
            break;
        case MatrixNode: {
            // Sized by the nodes met so far; structureProblem() has checked every row against it.
            const int columns = inCount + d.m_aecChNum + d.m_autoMixerChNum;
            // A later matrix node replaces an earlier one, and deleting a null pointer does
            // nothing, so the first one needs no test.
            delete d.m_matrix;
            d.m_matrix = new MatrixNodeData(columns, outCount);
            MatrixNodeData::Rows &rows = d.m_matrix->rows();
            const JsonRef portArr = obj.value(QLatin1String("portArr"));
            // Rows the text lacks stay as the MatrixNodeData constructor left them.
            for (int r = 0; r < portArr.size() && r < rows.size(); ++r) {
                const JsonRef rowObj = portArr.at(r);
                d.m_matrix->setModeAt(r, boolNum(rowObj.value(QLatin1String("mode"))));
                const JsonRef muteArr = rowObj.value(QLatin1String("muteArr"));
                const JsonRef gainArr = rowObj.value(QLatin1String("gainArr"));
                QVector<MatrixCell> &row = rows[r];
                for (int j = 0; j < columns && j < muteArr.size(); ++j) {
                    // The sense is reversed, since the text holds mute: 0 switches the crosspoint
                    // on and any other number switches it off.
                    row[j].setOn(toInt(muteArr.at(j)) == 0);
                    // A missing gain entry is code 0.
                    if (withGains)
                        row[j].setGainDb(gainCodeToDb(toInt(gainArr.at(j))));
                }
            }
            break;
        }
        case AecNode: {
            // Counter and list grow together. The matrix width is right only if clear() has set
            // the counter back to 0 before this loop.
            ++d.m_aecChNum;
            auto *aec = new AecNodeData;
            d.m_aecNodes.append(aec);
            // Has to come before the near and far entries are stored below. The size is the input
            // count and not the length of "nearArr", so with a short list the remaining slots keep
            // their initial values.
            aec->initArrays(inCount);
            readCommon(n, *aec);
            aec->setHasAec(boolNum(obj.value(QLatin1String("hasAec"))));
            aec->setHasAgc(boolNum(obj.value(QLatin1String("hasAgc"))));
            aec->setHasAns(boolNum(obj.value(QLatin1String("hasAns"))));
            aec->setAecLevel(toInt(obj.value(QLatin1String("aecLevel"))));
            aec->setAnsLevel(toInt(obj.value(QLatin1String("ansLevel"))));
            const JsonRef nearArr = obj.value(QLatin1String("nearArr"));
            const JsonRef farArr = obj.value(QLatin1String("farArr"));
            // A missing far-end entry reads 0.
            for (int i = 0; i < nearArr.size(); ++i) {
                aec->setNearAt(i, toInt(nearArr.at(i)));
                aec->setFarAt(i, toInt(farArr.at(i)));
            }
            break;
        }
        case AutomixNode: {
            ++d.m_autoMixerChNum;
            auto *mix = new AutomixNodeData;
            d.m_automixNodes.append(mix);
            readCommon(n, *mix);
            mix->setAttackMs(toInt(obj.value(QLatin1String("attackMs"))));
            mix->setChNumLimit(toInt(obj.value(QLatin1String("chNumLimit"))));
            // The node's present value is handed over as the fallback, as it is for the other
            // float settings of this node; the integers and flags are read without one.
            mix->setDecayDb(toFloat(obj.value(QLatin1String("decayDb")), mix->getDecayDb()));
            mix->setDuckAttackMs(toInt(obj.value(QLatin1String("duckAttackMs"))));
            mix->setDuckDb(toFloat(obj.value(QLatin1String("duckDb")), mix->getDuckDb()));
            mix->setDuckReleaseMs(toInt(obj.value(QLatin1String("duckReleaseMs"))));
            mix->setHoldMs(toInt(obj.value(QLatin1String("holdMs"))));
            mix->setLeaveLastOn(boolNum(obj.value(QLatin1String("leaveLastOn"))));
            mix->setMode(toInt(obj.value(QLatin1String("mode"))));
            mix->setNomAttenuate(boolNum(obj.value(QLatin1String("nomAttenuate"))));
            mix->setReleaseMs(toInt(obj.value(QLatin1String("releaseMs"))));
            mix->setSlope(toFloat(obj.value(QLatin1String("slope")), mix->getSlope()));
            mix->setTrigDb(toFloat(obj.value(QLatin1String("trigDb")), mix->getTrigDb()));
            const JsonRef maskArr = obj.value(QLatin1String("maskArr"));
            // The list gets its length from the text, so every index the loop below passes to
            // setMaskAt() has a slot.
            mix->initMaskList(maskArr.size());
            for (int i = 0; i < maskArr.size(); ++i) {
                qint64 mask = toInt64AutoBase(maskArr.at(i));
                // Word i gets its own index from bit 21 upwards: for i = 3 the added value is 3 *
                // 2097152 = 6291456. The OR leaves the other bits alone and does not change a word
                // that already carries its position. The shift is done on an unsigned 64-bit
                // value.
                if (addMaskPosition)
                    mask |= static_cast<qint64>(static_cast<quint64>(i) << 21);
                mix->setMaskAt(i, mask);
            }
            break;
        }
        // Unknown node types have passed the checks and are skipped, so they add neither channels
        // nor matrix columns.
        default:
            break;
        }
    }
    return true;
}
