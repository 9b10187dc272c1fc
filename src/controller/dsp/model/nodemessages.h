#pragma once

#include <QJsonObject>
#include <QString>

// {"blockFlag","nodeId","obj","ops":"setNodeData","uiTag":"dspUiTag"}: the one builder of
// "setNodeData".
QString makeSetNodeDataMsg(int nodeId, const QJsonObject &obj, const QString &blockFlag);

// {"blockFlag","nodeId","ops":"getAutomixActive","uiTag":"dspUiTag"}: gate state of every slot.
QString makeGetAutomixActiveMsg(int nodeId, const QString &blockFlag);
// The same for "getAutomixVolumeDbPost": post-processing level of every slot.
QString makeGetAutomixVolumeDbPostMsg(int nodeId, const QString &blockFlag);
