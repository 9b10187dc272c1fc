/*
 * Links and unlinks neighbouring channels by giving their blocks group ids, and keeps the pool of
 * ids in use. The work has two stages: link() or unlink() only builds a list of id changes and
 * remembers which channel the settings come from, then apply() writes those ids into the blocks
 * and copies the settings. If the change is turned down, refused() rebuilds the pool from the
 * configuration. The pool must be filled by collect() first, or new ids could collide with ones
 * already in the chains. Inputs and outputs share the one pool.
 */
#include "dsp/diagram/core/diagramlinks.h"

#include "dsp/diagram/core/diagramrequests.h"
#include "dsp/model/cbaseitem.h"
#include "dsp/model/cdevicedspdata.h"
#include "dsp/model/cinputchannel.h"
#include "dsp/model/coutputchannel.h"

#include <QDebug>
#include <QJsonObject>

#include <algorithm>

namespace {

// Gives -1, the value for an unlinked block, when channel c has no block j; c itself must be a
// valid index.
int gid(const DiagramLinks::Channels &list, int c, int j)
{
    const QList<CBaseItem *> items = list.at(c)->getItems();
    return j < items.size() ? items.at(j)->getGroupId() : -1;
}

int blocks(const DiagramLinks::Channels &list, int c)
{
    return list.at(c)->itemCount();
}

void entries(QJsonArray &arr, int nodeId, const DiagramLinks::Channels &list, int c, const QList<int> &g)
{
    for (int j = 0; j < blocks(list, c); ++j)
        arr.append(DiagramRequests::linkEntry(nodeId, c, j, g.value(j, -1)));
}

// The length of b's chain decides for both channels, so e is expected to have as many blocks; ids
// missing from g are sent as -1.
void pairEntries(QJsonArray &arr, int nodeId, const DiagramLinks::Channels &list, int b, int e,
                 const QList<int> &g)
{
    for (int j = 0; j < blocks(list, b); ++j) {
        arr.append(DiagramRequests::linkEntry(nodeId, b, j, g.value(j, -1)));
        arr.append(DiagramRequests::linkEntry(nodeId, e, j, g.value(j, -1)));
    }
}

QList<int> idsOf(const DiagramLinks::Channels &list, int c)
{
    QList<int> g;
    for (int j = 0; j < blocks(list, c); ++j)
        g.append(gid(list, c, j));
    return g;
}

QList<int> constant(int n, int v)
{
    QList<int> g;
    for (int j = 0; j < n; ++j)
        g.append(v);
    return g;
}

} // namespace

// Out-of-range indexes count as not linked, which lets link() and unlink() ask about the neighbour
// beyond either end of the list without a check of their own.
bool DiagramLinks::linked(const Channels &list, int a, int b)
{
    if (a < 0 || b < 0 || a >= list.size() || b >= list.size())
        return false;
    return CBaseChannel::sameStructure(list.at(a), list.at(b));
}

// Every channel is compared with c, not just its neighbours, so the result may hold channels on
// both sides; it is in ascending order.
QList<int> DiagramLinks::linkedChannelSet(int c, const Channels &list)
{
    QList<int> set;
    for (int k = 0; k < list.size(); ++k)
        if (linked(list, c, k))
            set.append(k);
    return set;
}

void DiagramLinks::collect(const CDeviceDspData *data)
{
    usedLinkGroupIds.clear();
    pendingFreedGroupIds.clear();
    if (!data)
        return;
    // Linked blocks share an id, yet it is stored once. That is why a single removeOne() is enough
    // to free it later.
    const auto take = [this](const CBaseChannel *ch) {
        for (CBaseItem *item : ch->getItems())
            if (item->getGroupId() != -1 && !usedLinkGroupIds.contains(item->getGroupId()))
                usedLinkGroupIds.append(item->getGroupId());
    };
    for (const CInputChannel *ch : data->getInputChannels())
        take(ch);
    for (const COutputChannel *ch : data->getOutputChannels())
        take(ch);
}

int DiagramLinks::allocateLinkGroupId()
{
    std::sort(usedLinkGroupIds.begin(), usedLinkGroupIds.end());
    // The lowest free number from 101 up is taken: with 101, 102 and 104 in use the result is 103.
    // It is reserved at once, so a loop of calls gets different ids.
    int candidate = 101;
    while (usedLinkGroupIds.contains(candidate))
        ++candidate;
    usedLinkGroupIds.append(candidate);
    return candidate;
}

QJsonArray DiagramLinks::link(const Channels &list, int b, int nodeId)
{
    linkNodeId = nodeId;
    linkSourceChannel = -1;
    lastWasLink = true;
    QJsonArray arr;
    const int n = list.size();
    const int e = b + 1;
    if (b < 0 || e >= n)
        return arr;
    // One new id per block position, not per channel: three blocks in an empty pool get 101, 102
    // and 103, and pairEntries() gives both channels the same three.
    const auto fresh = [&] {
        QList<int> g;
        for (int j = 0; j < blocks(list, e); ++j)
            g.append(allocateLinkGroupId());
        return g;
    };
    if (b == 0) {
        // When e already belongs to a run, channel 0 joins it with the run's ids and later takes
        // its settings from e + 1. In a list of two channels e + 1 does not exist, so the pair
        // gets fresh ids.
        if (linked(list, e, e + 1)) { // A1
            entries(arr, nodeId, list, 0, idsOf(list, e));
            linkSourceChannel = e + 1;
        } else { // A2
            pairEntries(arr, nodeId, list, 0, e, fresh());
            linkSourceChannel = 0;
        }
    } else if (e == n - 1) {
        if (linked(list, b, b - 1)) { // B1
            entries(arr, nodeId, list, e, idsOf(list, b));
            linkSourceChannel = b - 1;
        } else { // B2
            pairEntries(arr, nodeId, list, b, e, fresh());
            linkSourceChannel = b;
        }
    } else {
        // Both outer neighbours exist here, since b is at least 1 and e at most n - 2. An existing
        // run on one side passes on its ids and settings; without one, b is the source.
        const bool left = linked(list, b, b - 1);
        const bool right = linked(list, e, e + 1);
        if (!left && right) { // C1a
            pairEntries(arr, nodeId, list, b, e, idsOf(list, e));
            linkSourceChannel = e + 1;
        } else if (!left) { // C1b
            pairEntries(arr, nodeId, list, b, e, fresh());
            linkSourceChannel = b;
        } else if (!right) { // C2a
            pairEntries(arr, nodeId, list, b, e, idsOf(list, b - 1));
            linkSourceChannel = b - 1;
        } else { // C2b: the right run takes the left run's ids and frees its own
            const QList<int> ids = idsOf(list, b);
            for (int k : linkedChannelSet(e + 1, list)) {
                // The set may also hold channels left of the new link; those keep their ids.
                if (k < e)
                    continue;
                for (int j = 0; j < blocks(list, k); ++j) {
                    // The blocks still carry their old ids at this point, because apply() has not
                    // run, so gid() finds the ones to free. Later channels of the run repeat ids
                    // already removed, which does nothing.
                    usedLinkGroupIds.removeOne(gid(list, k, j));
                    arr.append(DiagramRequests::linkEntry(nodeId, k, j, ids.value(j, -1)));
                }
            }
            linkSourceChannel = b;
        }
    }
    return arr;
}

QJsonArray DiagramLinks::unlink(const Channels &list, int b, int nodeId)
{
    linkNodeId = nodeId;
    linkSourceChannel = -1;
    lastWasLink = false;
    QJsonArray arr;
    const int n = list.size();
    const int e = b + 1;
    if (b < 0 || e >= n)
        return arr;
    // Ids are only marked here and leave the pool in apply(). This is used where a lone pair is
    // dissolved; in a longer run the remaining channels still need them.
    const auto release = [&](int c) { pendingFreedGroupIds.append(idsOf(list, c)); };
    if (b == 0) {
        if (linked(list, e, e + 1)) {
            entries(arr, nodeId, list, 0, constant(blocks(list, 0), -1));
        } else {
            pairEntries(arr, nodeId, list, 0, e, constant(blocks(list, 0), -1));
            release(0);
        }
    } else if (e == n - 1) {
        if (linked(list, b, b - 1)) {
            entries(arr, nodeId, list, e, constant(blocks(list, e), -1));
        } else {
            pairEntries(arr, nodeId, list, b, e, constant(blocks(list, b), -1));
            release(b);
        }
    } else {
        const bool left = linked(list, b, b - 1);
        const bool right = linked(list, e, e + 1);
        if (!left && right) {
            entries(arr, nodeId, list, b, constant(blocks(list, b), -1));
        } else if (!left) {
            pairEntries(arr, nodeId, list, b, e, constant(blocks(list, b), -1));
            release(b);
        } else if (!right) {
            entries(arr, nodeId, list, e, constant(blocks(list, e), -1));
        } else { // a run cut in the middle: the right part takes fresh ids
            // Both halves stay linked within themselves, so they need different ids. Cutting the
            // run 2 to 5 between 3 and 4 leaves 2 and 3 as they are and gives 4 and 5 new ids.
            QList<int> g;
            for (int j = 0; j < blocks(list, e + 1); ++j)
                g.append(allocateLinkGroupId());
            const QList<int> set = linkedChannelSet(e + 1, list);
            bool any = false;
            for (int k : set) {
                if (k < e)
                    continue;
                any = true;
                for (int j = 0; j < blocks(list, k); ++j)
                    arr.append(DiagramRequests::linkEntry(nodeId, k, j, g.value(j, -1)));
            }
            if (!any)
                entries(arr, nodeId, list, e, constant(blocks(list, e), -1));
        }
    }
    return arr;
}

DiagramLinks::Applied DiagramLinks::apply(const QJsonArray &arr, const Channels &inputs,
                                          const Channels &outputs)
{
    Applied out;
    out.wasLink = lastWasLink;
    if (arr.isEmpty()) {
        // Nothing was changed on the device: whatever an unlink meant to free stays in use.
        linkSourceChannel = -1;
        return out;
    }
    // The first entry's node decides for the whole array: 0 selects the inputs, any other number
    // the outputs.
    const int nodeId = arr.first().toObject().value(QLatin1String("nodeId")).toString().toInt();
    qDebug() << "refreshLinkChannel nodeId" << nodeId;
    out.isInput = nodeId == 0;
    const Channels &list = out.isInput ? inputs : outputs;
    for (const QJsonValue &v : arr) {
        const QJsonObject e = v.toObject();
        bool okPort = false;
        bool okProc = false;
        bool okVal = false;
        // The numbers are expected as JSON strings; a plain JSON number reads as empty text, fails
        // toInt() and the entry is skipped.
        const int port = e.value(QLatin1String("portIndex")).toString().toInt(&okPort);
        const int proc = e.value(QLatin1String("procIndex")).toString().toInt(&okProc);
        const int val = e.value(QLatin1String("val")).toString().toInt(&okVal);
        if (!okPort || !okProc || !okVal || port < 0 || port >= list.size() || proc < 0 ||
            proc >= list.at(port)->itemCount()) {
            qDebug() << "refreshLinkChannel: entry names no block" << port << proc;
            continue;
        }
        list.at(port)->getItems().at(proc)->setGroupId(val);
        if (!out.channels.contains(port))
            out.channels.append(port);
    }
    // Only a link leaves a source channel set; after an unlink it is -1 and the blocks keep their
    // settings.
    if (linkSourceChannel >= 0 && linkSourceChannel < list.size()) {
        const QList<CBaseItem *> source = list.at(linkSourceChannel)->getItems();
        for (int p : out.channels) {
            const QList<CBaseItem *> items = list.at(p)->getItems();
            for (int j = 0; j < items.size() && j < source.size(); ++j) {
                // The source may be among the changed channels and must not be copied onto itself.
                // Blocks of a different kind at the same position are left alone.
                if (p == linkSourceChannel || !CBaseItem::sameKind(items.at(j), source.at(j)))
                    continue;
                items.at(j)->copyParamsFrom(*source.at(j));
                out.copiedBlocks.append({p, j});
            }
        }
    }
    // Clearing the source and the pending ids makes both one-time effects, so a later apply()
    // cannot copy or free again.
    linkSourceChannel = -1;
    for (int id : pendingFreedGroupIds)
        usedLinkGroupIds.removeOne(id);
    pendingFreedGroupIds.clear();
    return out;
}

void DiagramLinks::refused(const CDeviceDspData *data)
{
    // Rebuilding the pool returns ids that link() removed early, drops those reserved for the
    // refused change and forgets the pending releases.
    collect(data);
    linkSourceChannel = -1;
}
