#pragma once

#include <QJsonObject>
#include <QString>

class CBaseItem;

// {"blockFlag","nodeId","obj","ops":"setBorderProc","portIndex","procIndex","uiTag":"dspUiTag"}
QString makeSetBorderProcMsg(int nodeId, int portIndex, int procIndex, const QJsonObject &obj,
                             const QString &blockFlag);

// {"blockFlag","nodeId","ops":"setBorderProcBypass","portIndex","procIndex","uiTag","val"}
QString makeSetBorderProcBypassMsg(int nodeId, int portIndex, int procIndex, bool bypass,
                                   const QString &blockFlag);

// {"blockFlag","nodeId","ops":"getBorderProcStatus","portIndex","procIndex","uiTag"}: a block's
// live status (the gain its dynamics apply).
QString makeGetBorderProcStatusMsg(int nodeId, int portIndex, int procIndex, const QString &blockFlag);

// The block's log text behind a prefix naming its type ("Delay => ...").
QString blockLogText(const CBaseItem *block);
