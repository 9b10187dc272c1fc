/*
 * Keeps an edited copy of a configuration in step with the configuration it was copied from, by a
 * three-way merge of their JSON forms. take() stores the base document, its structure and the
 * serials of the copy's blocks and nodes. Later originsOf() uses those serials to find where each
 * block or node stood in the base, alignTo() lays the base and the current configuration out in
 * the copy's order, and merge3() combines the three. rebase() writes the result back and makes the
 * current configuration the new base, while differs() and hasEdits() only compare. Without a
 * preceding take() these three return false.
 */
#include "dsp/diagram/core/customcopy.h"

#include "dsp/model/aecnodedata.h"
#include "dsp/model/automixnodedata.h"
#include "dsp/model/cbasechannel.h"
#include "dsp/model/cbaseitem.h"
#include "dsp/model/cdevicedspdata.h"
#include "dsp/model/cinputchannel.h"
#include "dsp/model/coutputchannel.h"
#include "dsp/model/dspglobals.h"

#include <QDebug>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>

namespace {
namespace copyparts {

const QLatin1String kNodeArr("nodeArr");
const QLatin1String kObj("obj");
const QLatin1String kPortArr("portArr");
const QLatin1String kProcArr("procArr");
const QLatin1String kType("type");

// The whole text with the crosspoint gains, whatever the device takes: the copies compare and
// carry them too.
QJsonObject documentOf(const CDeviceDspData &data)
{
    // The scope object has to live until toJson() has returned, or the gains could be missing from
    // the text. Text that does not parse yields an empty object.
    MatrixGainScope gains;
    return QJsonDocument::fromJson(data.toJson().toUtf8()).object();
}

template<class Channel> QList<const CBaseChannel *> chains(const QList<Channel *> &list)
{
    QList<const CBaseChannel *> out;
    for (const Channel *c : list)
        out.append(c);
    return out;
}

// Side 0 is the inputs and side 1 the outputs, the same numbering as in Origins::blocks and
// Shape::types.
QList<const CBaseChannel *> sideChains(const CDeviceDspData &data, int side)
{
    return side == 0 ? chains(data.getInputChannels()) : chains(data.getOutputChannels());
}

// The origin of each element of mine's array in other's array (-1: none); the element then
// stays mine's own.
QJsonArray pick(const QJsonArray &other, const QJsonArray &mine, const QVector<int> &origin)
{
    // The result has mine's length and order. With origin {1, -1, 0}, other [a, b, c] and mine [x,
    // y, z] it is [b, y, a]. An origin list that is too short counts as -1 for the rest.
    QJsonArray out;
    for (int i = 0; i < mine.size(); ++i) {
        const int o = origin.value(i, -1);
        out.append(o >= 0 && o < other.size() ? other.at(o) : mine.at(i));
    }
    return out;
}

// Takes the channel settings from other and rearranges just the block array of each channel to
// mine's order. When the channel counts differ there is no pairing by index, so mine comes back
// whole and the merge finds nothing to carry for this bank.
QJsonObject alignBank(const QJsonObject &other, const QJsonObject &mine, const QVector<QVector<int>> &blocks)
{
    const QJsonArray otherPorts = other.value(kObj).toObject().value(kPortArr).toArray();
    const QJsonArray minePorts = mine.value(kObj).toObject().value(kPortArr).toArray();
    if (otherPorts.size() != minePorts.size())
        return mine;
    QJsonArray ports;
    for (int ch = 0; ch < minePorts.size(); ++ch) {
        QJsonObject port = otherPorts.at(ch).toObject();
        const QJsonArray procs =
            pick(port.value(kProcArr).toArray(), minePorts.at(ch).toObject().value(kProcArr).toArray(),
                 blocks.value(ch));
        port.insert(kProcArr, procs);
        ports.append(port);
    }
    QJsonObject obj = other.value(kObj).toObject();
    obj.insert(kPortArr, ports);
    QJsonObject out = other;
    out.insert(kObj, obj);
    return out;
}

// Rows are paired by index, while the cells inside a row follow columns, because adding or
// removing a node in the copy shifts the columns behind it.
QJsonObject alignMatrix(const QJsonObject &other, const QJsonObject &mine, const QVector<int> &columns)
{
    const QJsonArray otherRows = other.value(kObj).toObject().value(kPortArr).toArray();
    const QJsonArray mineRows = mine.value(kObj).toObject().value(kPortArr).toArray();
    if (otherRows.size() != mineRows.size())
        return mine;
    QJsonArray rows;
    for (int r = 0; r < mineRows.size(); ++r) {
        QJsonObject row = otherRows.at(r).toObject();
        const QJsonObject mineRow = mineRows.at(r).toObject();
        for (const char *key : {"muteArr", "gainArr"}) {
            const QLatin1String k(key);
            // A key that mine's row lacks is not rearranged. If other's row lacks it, pick() falls
            // back to mine's cells.
            if (mineRow.contains(k))
                row.insert(k, pick(row.value(k).toArray(), mineRow.value(k).toArray(), columns));
        }
        rows.append(row);
    }
    QJsonObject obj = other.value(kObj).toObject();
    obj.insert(kPortArr, rows);
    QJsonObject out = other;
    out.insert(kObj, obj);
    return out;
}

} // namespace copyparts
} // namespace

// A missing object key arrives here as an undefined value, so additions and removals follow the
// same rules as changes. With base 3, mine 3 and theirs 5 the result is 5; with mine 4 it is 4.
QJsonValue CustomCopyBase::merge3(const QJsonValue &base, const QJsonValue &mine, const QJsonValue &theirs)
{
    if (mine == base)
        return theirs;
    if (theirs == base || theirs == mine)
        return mine;
    if (base.isObject() && mine.isObject() && theirs.isObject()) {
        const QJsonObject b = base.toObject();
        const QJsonObject m = mine.toObject();
        const QJsonObject t = theirs.toObject();
        QJsonObject out;
        QSet<QString> keys;
        // Keys found only in the base are not collected: both sides removed them, so they stay
        // out.
        for (auto it = m.begin(); it != m.end(); ++it)
            keys.insert(it.key());
        for (auto it = t.begin(); it != t.end(); ++it)
            keys.insert(it.key());
        for (const QString &k : qAsConst(keys)) {
            const QJsonValue v = merge3(b.value(k), m.value(k), t.value(k));
            // Undefined means the winning side has removed the key, so it is left out of the
            // result.
            if (!v.isUndefined())
                out.insert(k, v);
        }
        return out;
    }
    if (base.isArray() && mine.isArray() && theirs.isArray()) {
        const QJsonArray b = base.toArray();
        const QJsonArray m = mine.toArray();
        const QJsonArray t = theirs.toArray();
        // Elements are matched by index, which has a meaning only when the three lengths agree.
        // Otherwise the whole array is settled as one value, in mine's favour.
        if (b.size() == m.size() && m.size() == t.size()) {
            QJsonArray out;
            for (int i = 0; i < m.size(); ++i)
                out.append(merge3(b.at(i), m.at(i), t.at(i)));
            return out;
        }
    }
    return mine; // both changed it: the user's edit
}

// Walks mine's nodes and looks up a counterpart for each in other. Nodes of type 2 and 3 are found
// through their origins, the remaining types by their ordinal within the type. Nodes of other that
// no node of mine refers to are dropped, so a node deleted in the copy stays deleted.
QJsonObject CustomCopyBase::alignTo(const QJsonObject &other, const QJsonObject &mine, const Origins &origins)
{
    const QJsonArray otherNodes = other.value(copyparts::kNodeArr).toArray();
    const QJsonArray mineNodes = mine.value(copyparts::kNodeArr).toArray();
    // other's nodes of each type in order.
    QHash<QString, QList<QJsonObject>> byType;
    for (const QJsonValue &n : otherNodes)
        byType[n.toObject().value(copyparts::kType).toString()].append(n.toObject());
    // The input count is the length of commArr in the first node of type 0; -1 marks that no such
    // node has been met yet.
    int inputs = -1;
    int mineAutomix = 0;
    int mineAec = 0;
    for (const QJsonValue &n : mineNodes) {
        const QJsonObject node = n.toObject();
        const QString type = node.value(copyparts::kType).toString();
        if (type == QLatin1String("3"))
            ++mineAutomix;
        else if (type == QLatin1String("2"))
            ++mineAec;
        else if (type == QLatin1String("0") && inputs < 0)
            inputs = node.value(QLatin1String("commArr")).toArray().size();
    }
    inputs = qMax(0, inputs);
    const int otherAutomix = byType.value(QStringLiteral("3")).size();
    // The matrix columns: inputs, then the automixers, then the echo-cancellation nodes.
    QVector<int> columns;
    // Holds, for each of mine's columns, the column in other. With 8 inputs and two automixers and
    // one echo-cancellation node in other, a copy that dropped the first automixer gets 0 to 7,
    // then 8 + 1 = 9, then 8 + 2 + 0 = 10. The offset uses other's automixer count because the
    // numbers index other's rows.
    for (int c = 0; c < inputs; ++c)
        columns.append(c);
    for (int k = 0; k < mineAutomix; ++k) {
        const int o = origins.automix.value(k, -1);
        columns.append(o >= 0 ? inputs + o : -1);
    }
    for (int k = 0; k < mineAec; ++k) {
        const int o = origins.aec.value(k, -1);
        columns.append(o >= 0 ? inputs + otherAutomix + o : -1);
    }

    QHash<QString, int> ordinal;
    QJsonArray nodes;
    for (const QJsonValue &v : mineNodes) {
        const QJsonObject node = v.toObject();
        const QString type = node.value(copyparts::kType).toString();
        const int k = ordinal[type]++;
        int from = k;
        if (type == QLatin1String("2"))
            from = origins.aec.value(k, -1);
        else if (type == QLatin1String("3"))
            from = origins.automix.value(k, -1);
        const QList<QJsonObject> &candidates = byType[type];
        // A node that is new in the copy, or has no counterpart in other, keeps its own content.
        if (from < 0 || from >= candidates.size()) {
            nodes.append(node);
            continue;
        }
        const QJsonObject o = candidates.at(from);
        // Origins::blocks has two entries, inputs and outputs, so k must stay below 2 before it is
        // used as an index there.
        if (type == QLatin1String("0") && k < 2)
            nodes.append(copyparts::alignBank(o, node, origins.blocks[k]));
        else if (type == QLatin1String("1"))
            nodes.append(copyparts::alignMatrix(o, node, columns));
        else
            nodes.append(o);
    }
    // Keys beside the node array come from other as they are, which lets merge3() compare them
    // directly.
    QJsonObject out = other;
    out.insert(copyparts::kNodeArr, nodes);
    return out;
}

// Reduces a configuration to its structure: the block types per channel and the node counts.
// Parameter values are left out on purpose, since a changed value must not stop a rebase. A null
// block is recorded as -1.
CustomCopyBase::Shape CustomCopyBase::shapeOf(const CDeviceDspData &data)
{
    Shape s;
    for (int side = 0; side < 2; ++side)
        for (const CBaseChannel *ch : copyparts::sideChains(data, side)) {
            QVector<int> types;
            for (int j = 0; j < ch->itemCount(); ++j)
                types.append(ch->getItem(j) ? ch->getItem(j)->getType() : -1);
            s.types[side].append(types);
        }
    s.aec = data.aecNodes()->size();
    s.automix = data.automixNodes()->size();
    return s;
}

void CustomCopyBase::take(const CDeviceDspData &shown, const CDeviceDspData &work)
{
    clear();
    m_base = copyparts::documentOf(shown).value(QLatin1String("config")).toObject();
    m_shape = shapeOf(shown);
    // The copy was just made, so position j in it is position j in the base and the origins are
    // plain counting lists.
    Origins same;
    for (int side = 0; side < 2; ++side)
        for (const QVector<int> &types : qAsConst(m_shape.types[side])) {
            QVector<int> idx(types.size());
            for (int j = 0; j < idx.size(); ++j)
                idx[j] = j;
            same.blocks[side].append(idx);
        }
    for (int k = 0; k < m_shape.aec; ++k)
        same.aec.append(k);
    for (int k = 0; k < m_shape.automix; ++k)
        same.automix.append(k);
    remember(work, same);
    m_set = true;
}

void CustomCopyBase::clear()
{
    m_set = false;
    m_base = QJsonObject();
    m_shape = Shape();
    m_blocks.clear();
    m_aec.clear();
    m_automix.clear();
}

// Replaces the serial maps with the objects work holds now. Blocks and nodes without an origin are
// not entered, and originsOf() therefore reports them as new later.
void CustomCopyBase::remember(const CDeviceDspData &work, const Origins &origins)
{
    m_blocks.clear();
    m_aec.clear();
    m_automix.clear();
    for (int side = 0; side < 2; ++side) {
        const QList<const CBaseChannel *> list = copyparts::sideChains(work, side);
        for (int ch = 0; ch < list.size(); ++ch)
            for (int j = 0; j < list.at(ch)->itemCount(); ++j) {
                const int o = origins.blocks[side].value(ch).value(j, -1);
                if (o >= 0 && list.at(ch)->getItem(j))
                    m_blocks.insert(list.at(ch)->getItem(j)->serial(), BlockAt{side, ch, o});
            }
    }
    for (int k = 0; k < work.aecNodes()->size(); ++k)
        if (origins.aec.value(k, -1) >= 0)
            m_aec.insert(work.aecNodes()->at(k)->serial(), origins.aec.at(k));
    for (int k = 0; k < work.automixNodes()->size(); ++k)
        if (origins.automix.value(k, -1) >= 0)
            m_automix.insert(work.automixNodes()->at(k)->serial(), origins.automix.at(k));
}

// Turns the remembered serials back into base positions in the copy's present order. If the base
// chain was Eq, Delay, Limit and the user moved Limit to the front and put a new Fir behind it,
// the result is {2, -1, 0, 1}.
CustomCopyBase::Origins CustomCopyBase::originsOf(const CDeviceDspData &work) const
{
    Origins o;
    for (int side = 0; side < 2; ++side) {
        const QList<const CBaseChannel *> list = copyparts::sideChains(work, side);
        for (int ch = 0; ch < list.size(); ++ch) {
            QVector<int> idx;
            QSet<int> claimed;
            const QVector<int> baseTypes = m_shape.types[side].value(ch);
            for (int j = 0; j < list.at(ch)->itemCount(); ++j) {
                const CBaseItem *item = list.at(ch)->getItem(j);
                const auto it = item ? m_blocks.constFind(item->serial()) : m_blocks.constEnd();
                // A block keeps its origin only on the same side and channel and with the same
                // type as in the base. One moved to another channel counts as new there. The
                // claimed set stops two blocks from taking values from one base position.
                const bool same = it != m_blocks.constEnd() && it->side == side && it->channel == ch &&
                                  it->index < baseTypes.size() &&
                                  baseTypes.at(it->index) == item->getType() && !claimed.contains(it->index);
                idx.append(same ? it->index : -1);
                if (same)
                    claimed.insert(it->index);
            }
            o.blocks[side].append(idx);
        }
    }
    // The same rule for nodes, which have no channel or type to compare: a known serial, an index
    // within the base's count, and no earlier node holding that index.
    const auto nodes = [](const auto *list, const QHash<quint64, int> &known, int baseCount) {
        QVector<int> out;
        QSet<int> claimed;
        for (const auto *n : *list) {
            const int at = n ? known.value(n->serial(), -1) : -1;
            const bool same = at >= 0 && at < baseCount && !claimed.contains(at);
            out.append(same ? at : -1);
            if (same)
                claimed.insert(at);
        }
        return out;
    };
    o.aec = nodes(work.aecNodes(), m_aec, m_shape.aec);
    o.automix = nodes(work.automixNodes(), m_automix, m_shape.automix);
    return o;
}

bool CustomCopyBase::rebase(CDeviceDspData *work, const CDeviceDspData &current)
{
    if (!m_set || !work)
        return false;
    // Origins are positions in the base, so they can be applied to current only while both have
    // the same structure.
    if (!(shapeOf(current) == m_shape)) {
        qDebug() << "CustomCopyBase::rebase: the configuration's chains or nodes changed";
        return false;
    }
    const QJsonObject mineDoc = copyparts::documentOf(*work);
    const QJsonObject mine = mineDoc.value(QLatin1String("config")).toObject();
    const QJsonObject theirs = copyparts::documentOf(current).value(QLatin1String("config")).toObject();
    const Origins origins = originsOf(*work);
    // The base and current are both brought into mine's layout first, since merge3() pairs array
    // elements by index. Without this, a moved block would be merged with its neighbour's values.
    const QJsonValue merged = merge3(alignTo(m_base, mine, origins), mine, alignTo(theirs, mine, origins));
    // When the merge changes nothing the copy is not read again, and its blocks and nodes remain
    // the same objects.
    if (merged.toObject() != mine) {
        QJsonObject doc = mineDoc;
        doc.insert(QLatin1String("config"), merged);
        // The merged text carries the crosspoint gains, so the scope also has to cover reading it
        // back.
        MatrixGainScope gains;
        if (!work->takeCopyText(QString::fromUtf8(QJsonDocument(doc).toJson(QJsonDocument::Compact)))) {
            qWarning() << "CustomCopyBase::rebase: the carried copy could not be read";
            return false;
        }
    }
    // The copy keeps its structure: its blocks and nodes stand where they stood.
    m_base = theirs;
    // Reading the text may have replaced the copy's objects, so the serials are collected again by
    // position. The origins remain valid because the merge kept mine's order.
    remember(*work, origins);
    return true;
}

// A plain comparison without alignment, so a moved, added or removed block counts as a difference
// as much as a changed value does.
bool CustomCopyBase::differs(const CDeviceDspData &work) const
{
    if (!m_set)
        return false;
    return copyparts::documentOf(work).value(QLatin1String("config")).toObject() != m_base;
}

bool CustomCopyBase::hasEdits(const CDeviceDspData &work, const CDeviceDspData &current) const
{
    if (!m_set)
        return false;
    // True only for 0, 1, 2 and so on up to count - 1. A removed block gives {0, 2} and a new one
    // {0, -1, 1}, and both fail.
    const auto inOrder = [](const QVector<int> &v, int count) {
        if (v.size() != count)
            return false;
        for (int i = 0; i < count; ++i)
            if (v.at(i) != i)
                return false;
        return true;
    };
    const Origins o = originsOf(work);
    for (int side = 0; side < 2; ++side) {
        // Comparing the channel counts first also keeps the at(ch) calls below within range.
        if (o.blocks[side].size() != m_shape.types[side].size())
            return true;
        for (int ch = 0; ch < o.blocks[side].size(); ++ch)
            if (!inOrder(o.blocks[side].at(ch), m_shape.types[side].at(ch).size()))
                return true;
    }
    if (!inOrder(o.aec, m_shape.aec) || !inOrder(o.automix, m_shape.automix))
        return true;
    // With a different structure in current the values cannot be paired, so the copy is reported
    // as holding edits.
    if (!(shapeOf(current) == m_shape))
        return true;
    const QJsonObject mine = copyparts::documentOf(work).value(QLatin1String("config")).toObject();
    const QJsonObject theirs = copyparts::documentOf(current).value(QLatin1String("config")).toObject();
    // At this point the three share one layout and need no alignTo(). A value the user changed to
    // what current already holds merges to theirs and is not an edit.
    return merge3(m_base, mine, theirs) != QJsonValue(theirs);
}
