/*
 * Looks the operation of a reply up in a table, checks the group, and then writes the value into
 * the stored group. A read that succeeds also yields the request for the next group, so the caller
 * has to send that text to keep the chain going. Each early return hands back whatever the result
 * holds so far.
 */
#include "dsp/mixer/core/groupreplies.h"

#include "dsp/mixer/core/groupmessages.h"
#include "dsp/model/cdevicedspdata.h"

#include <QHash>
#include <QLoggingCategory>

#include <cmath>

Q_DECLARE_LOGGING_CATEGORY(lcDspMixer)

namespace {

// Maps an operation to the field it touches and to whether it is a read; both go straight into the
// result.
struct Entry
{
    GroupReply::Kind kind;
    bool read;
};

const QHash<QString, Entry> &table()
{
    static const QHash<QString, Entry> t{
        {QStringLiteral("setGroupName"), {GroupReply::Name, false}},
        {QStringLiteral("setGroupMute"), {GroupReply::Mute, false}},
        {QStringLiteral("setGroupGainDb"), {GroupReply::Gain, false}},
        {QStringLiteral("getGroupMute"), {GroupReply::Mute, true}},
        {QStringLiteral("getGroupGainDb"), {GroupReply::Gain, true}},
    };
    return t;
}

} // namespace

GroupReply applyGroupReply(CDeviceDspData *data, const QJsonObject &reply)
{
    GroupReply out;
    if (!data)
        return out;
    const auto it = table().constFind(reply.value(QLatin1String("ops")).toString());
    if (it == table().constEnd())
        return out;
    bool ok = false;
    const int group = reply.value(QLatin1String("groupId")).toString().toInt(&ok);
    QList<DspGroupData> *groups = data->groups();
    // Both limits are needed, since the stored list may hold fewer groups than the constant says.
    // The kind is still None here, so the caller sees no group reply.
    if (!ok || group < 0 || group >= kGroupCount || group >= groups->size()) {
        qCWarning(lcDspMixer) << "group reply for no group dropped:" << reply.value(QLatin1String("groupId"));
        return out;
    }
    out.kind = it->kind;
    out.read = it->read;
    out.group = group;
    out.succ = reply.value(QLatin1String("result")).toString() == QLatin1String("succ");
    if (!out.succ)
        return out;
    const QString val = reply.value(QLatin1String("val")).toString();
    DspGroupData &g = (*groups)[group];
    switch (out.kind) {
    case GroupReply::Name:
        g.name = val;
        break;
    case GroupReply::Mute: {
        const int flag = val.trimmed().toInt(&ok);
        if (!ok) {
            qCWarning(lcDspMixer) << "group mute reply with an unreadable value dropped:" << val;
            // The kind and group stay set while succ turns false, so the stored mute is untouched
            // and a read chain ends here.
            out.succ = false;
            return out;
        }
        g.mute = flag != 0;
        break;
    }
    case GroupReply::Gain: {
        const double v = val.trimmed().toDouble(&ok);
        if (!ok || !std::isfinite(v)) {
            qCWarning(lcDspMixer) << "group gain reply with an unreadable value dropped:" << val;
            out.succ = false;
            return out;
        }
        g.gainDb = float(v);
        out.gainDb = v;
        break;
    }
    case GroupReply::None:
        break;
    }
    // A read of group 14 asks for group 15, and group 15 ends the chain. Set replies never
    // continue it.
    if (out.read && group < kGroupCount - 1)
        out.next =
            out.kind == GroupReply::Gain ? makeGetGroupGainDbMsg(group + 1) : makeGetGroupMuteMsg(group + 1);
    return out;
}
