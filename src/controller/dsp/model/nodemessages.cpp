/*
 * Builds the compact JSON requests for one node; the two polls share a helper and differ only in
 * their ops word.
 */
#include "dsp/model/nodemessages.h"

#include "dsp/model/dspjsonvalues.h"

QString makeSetNodeDataMsg(int nodeId, const QJsonObject &obj, const QString &blockFlag)
{
    // QJsonObject keeps its keys sorted, so the order of these inserts does not show in the text.
    QJsonObject req;
    req.insert(QStringLiteral("blockFlag"), blockFlag);
    req.insert(QStringLiteral("nodeId"), DspJson::intText(nodeId));
    req.insert(QStringLiteral("obj"), obj);
    req.insert(QStringLiteral("ops"), QStringLiteral("setNodeData"));
    req.insert(QStringLiteral("uiTag"), QStringLiteral("dspUiTag"));
    return DspJson::compact(req);
}

namespace {

// A poll carries no obj key. ops must be a null-terminated Latin-1 text; the callers below pass
// literals.
QString nodePoll(const char *ops, int nodeId, const QString &blockFlag)
{
    QJsonObject req;
    req.insert(QStringLiteral("blockFlag"), blockFlag);
    req.insert(QStringLiteral("nodeId"), DspJson::intText(nodeId));
    req.insert(QStringLiteral("ops"), QLatin1String(ops));
    req.insert(QStringLiteral("uiTag"), QStringLiteral("dspUiTag"));
    return DspJson::compact(req);
}

} // namespace

QString makeGetAutomixActiveMsg(int nodeId, const QString &blockFlag)
{
    return nodePoll("getAutomixActive", nodeId, blockFlag);
}

QString makeGetAutomixVolumeDbPostMsg(int nodeId, const QString &blockFlag)
{
    return nodePoll("getAutomixVolumeDbPost", nodeId, blockFlag);
}
