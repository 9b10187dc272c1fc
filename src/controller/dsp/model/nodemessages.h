#pragma once

#include <QJsonObject>
#include <QString>

// {"blockFlag","nodeId","obj","ops":"setNodeData","uiTag":"dspUiTag"}: the one builder of
// "setNodeData".
QString makeSetNodeDataMsg(int nodeId, const QJsonObject &obj, const QString &blockFlag);
