#pragma once

#include <QJsonArray>
#include <QList>

class CBaseChannel;
class CDeviceDspData;

// Links of neighbouring channels: link group ids (101 and up) on the blocks, the batch of id
// changes that linking or unlinking two neighbours needs, and the application of a confirmed
// batch. One object per diagram page; GUI thread only.
class DiagramLinks
{
public:
    using Channels = QList<CBaseChannel *>;

    // Same block kinds in the same order, at least one block, every block pair in one group.
    static bool linked(const Channels &list, int a, int b);
    // Ascending indices of the channels linked with c (c included when it qualifies).
    static QList<int> linkedChannelSet(int c, const Channels &list);

    // Rebuilds the used ids from the blocks of the configuration; drops anything pending.
    void collect(const CDeviceDspData *data);
    int allocateLinkGroupId();

    // The batch for linking or unlinking b and b + 1 of list (nodeId is the side's node).
    // linkSourceChannel starts afresh at each call.
    QJsonArray link(const Channels &list, int b, int nodeId);
    QJsonArray unlink(const Channels &list, int b, int nodeId);

    struct Applied
    {
        bool isInput = true;
        QList<int> channels;                 // every channel the batch names, first appearance order
        QList<QPair<int, int>> copiedBlocks; // (channel, block) that took the source's parameters
        bool wasLink = true;                 // what the applied request did (toast)
    };
    // A confirmed (or offline) batch. inputs and outputs are the configuration's lists.
    Applied apply(const QJsonArray &arr, const Channels &inputs, const Channels &outputs);
    // The device refused the last batch: nothing of it stays pending.
    void refused(const CDeviceDspData *data);

    QList<int> usedLinkGroupIds;
    QList<int> pendingFreedGroupIds;
    int linkNodeId = -1;
    int linkSourceChannel = -1;
    bool lastWasLink = true;
};
