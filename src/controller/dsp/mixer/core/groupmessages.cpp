/*
 * Turns each group request into one flat JSON object through a shared builder, so the group index,
 * tag and operation are written the same way for reads and changes.
 */
#include "dsp/mixer/core/groupmessages.h"

#include "dsp/model/channelmessages.h"
#include "dsp/model/dspjsonvalues.h"

#include <QJsonObject>

namespace {

// A null val leaves the key out, which is how reads differ from changes; an empty string still
// sends the key, so a name can be cleared.
QString groupMsg(const char *ops, int group, const QString *val)
{
    QJsonObject req;
    req.insert(QStringLiteral("groupId"), DspJson::intText(group));
    req.insert(QStringLiteral("ops"), QLatin1String(ops));
    req.insert(QStringLiteral("uiTag"), QStringLiteral("dspUiTag"));
    if (val)
        req.insert(QStringLiteral("val"), *val);
    return DspJson::compact(req);
}

} // namespace

QString makeGetGroupGainDbMsg(int group)
{
    return groupMsg("getGroupGainDb", group, nullptr);
}

QString makeGetGroupMuteMsg(int group)
{
    return groupMsg("getGroupMute", group, nullptr);
}

QString makeSetGroupGainDbMsg(int group, double gainDb)
{
    const QString val = gainDbText(gainDb);
    return groupMsg("setGroupGainDb", group, &val);
}

QString makeSetGroupMuteMsg(int group, bool mute)
{
    const QString val = mute ? QStringLiteral("1") : QStringLiteral("0");
    return groupMsg("setGroupMute", group, &val);
}

QString makeSetGroupNameMsg(int group, const QString &name)
{
    return groupMsg("setGroupName", group, &name);
}
