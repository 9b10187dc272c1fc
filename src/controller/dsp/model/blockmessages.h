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

// {"blockFlag": eqFlag + ":" + band,"eqIndex","nodeId","obj","ops":"setBorderEq","portIndex","procIndex",
// "uiTag"}: one band of an EQ block; obj is the band object {"dbGain","freq0","qBwS","type"}.
QString makeSetBorderEqMsg(int nodeId, int portIndex, int procIndex, int eqIndex, const QJsonObject &band,
                           const QString &eqFlag);

// {"blockFlag": eqFlag + ":" + band,"eqIndex","nodeId","ops":"setBorderEqBypass","portIndex","procIndex",
// "uiTag","val"}: one band's bypass.
QString makeSetBorderEqBypassMsg(int nodeId, int portIndex, int procIndex, int eqIndex, bool bypass,
                                 const QString &eqFlag);

// The block's log text behind a prefix naming its type ("Delay => ...").
QString blockLogText(const CBaseItem *block);
