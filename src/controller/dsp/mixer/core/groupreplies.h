#pragma once

#include <QJsonObject>
#include <QString>

class CDeviceDspData;

// What the group page makes of a reply of the DSP service. Successful changes and reads are
// written into the configuration's groups here; the page shows the stored group afterwards.
struct GroupReply
{
    enum Kind { None, Name, Mute, Gain };
    Kind kind = None; // None: not a group reply, or not one for a group 0..15
    int group = -1;
    bool succ = false;
    bool read = false; // a "get…" reply: a failure shows nothing
    double gainDb = 0; // the value written, for Gain with succ
    QString next;      // the next read of the 0..15 chain, empty at its end or on failure
};

constexpr int kGroupCount = 16;

GroupReply applyGroupReply(CDeviceDspData *data, const QJsonObject &reply);
