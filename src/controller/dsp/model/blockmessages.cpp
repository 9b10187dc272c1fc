/*
 * Builds the JSON requests that set, bypass or query one processing block or one EQ band, and the
 * log text of a block. Each request starts from requestHead, which addresses the block by node,
 * port and position in the chain, and then adds "ops" and whatever that operation needs. The
 * functions only return text; sending it is left to the caller.
 */
#include "dsp/model/blockmessages.h"

#include "dsp/model/cbaseitem.h"
#include "dsp/model/dspjsonvalues.h"

namespace {

// Callers add "ops" themselves: a request returned from here unchanged names no operation.
QJsonObject requestHead(int nodeId, int portIndex, int procIndex, const QString &blockFlag)
{
    QJsonObject req;
    req.insert(QStringLiteral("blockFlag"), blockFlag);
    req.insert(QStringLiteral("nodeId"), DspJson::intText(nodeId));
    req.insert(QStringLiteral("portIndex"), DspJson::intText(portIndex));
    req.insert(QStringLiteral("procIndex"), DspJson::intText(procIndex));
    req.insert(QStringLiteral("uiTag"), QStringLiteral("dspUiTag"));
    return req;
}

} // namespace

// Replaces the block's settings with obj, which is inserted as given, so the caller must supply it
// in the form the operation expects.
QString makeSetBorderProcMsg(int nodeId, int portIndex, int procIndex, const QJsonObject &obj,
                             const QString &blockFlag)
{
    QJsonObject req = requestHead(nodeId, portIndex, procIndex, blockFlag);
    req.insert(QStringLiteral("obj"), obj);
    req.insert(QStringLiteral("ops"), QStringLiteral("setBorderProc"));
    return DspJson::compact(req);
}

// Carries only the new bypass state in "val", so the block's other settings need not be sent
// along.
QString makeSetBorderProcBypassMsg(int nodeId, int portIndex, int procIndex, bool bypass,
                                   const QString &blockFlag)
{
    QJsonObject req = requestHead(nodeId, portIndex, procIndex, blockFlag);
    req.insert(QStringLiteral("ops"), QStringLiteral("setBorderProcBypass"));
    req.insert(QStringLiteral("val"), DspJson::boolText(bypass));
    return DspJson::compact(req);
}

QString makeGetBorderProcStatusMsg(int nodeId, int portIndex, int procIndex, const QString &blockFlag)
{
    QJsonObject req = requestHead(nodeId, portIndex, procIndex, blockFlag);
    req.insert(QStringLiteral("ops"), QStringLiteral("getBorderProcStatus"));
    return DspJson::compact(req);
}

QString makeSetBorderEqMsg(int nodeId, int portIndex, int procIndex, int eqIndex, const QJsonObject &band,
                           const QString &eqFlag)
{
    // The band number is appended to keep the flags of different bands apart: "eq" with band 2
    // becomes "eq:2". makeSetBorderEqBypassMsg forms its flag the same way, so an edit and a
    // bypass of one band share a flag if given the same eqFlag.
    const QString flag = eqFlag + QLatin1Char(':') + QString::number(eqIndex);
    QJsonObject req = requestHead(nodeId, portIndex, procIndex, flag);
    req.insert(QStringLiteral("eqIndex"), DspJson::intText(eqIndex));
    req.insert(QStringLiteral("obj"), band);
    req.insert(QStringLiteral("ops"), QStringLiteral("setBorderEq"));
    return DspJson::compact(req);
}

QString makeSetBorderEqBypassMsg(int nodeId, int portIndex, int procIndex, int eqIndex, bool bypass,
                                 const QString &eqFlag)
{
    const QString flag = eqFlag + QLatin1Char(':') + QString::number(eqIndex);
    QJsonObject req = requestHead(nodeId, portIndex, procIndex, flag);
    req.insert(QStringLiteral("eqIndex"), DspJson::intText(eqIndex));
    req.insert(QStringLiteral("ops"), QStringLiteral("setBorderEqBypass"));
    req.insert(QStringLiteral("val"), DspJson::boolText(bypass));
    return DspJson::compact(req);
}

// Null gives a null string, not a "WrongType" entry.
QString blockLogText(const CBaseItem *block)
{
    if (!block)
        return QString();
    // Indexed by getType(), so the order must follow that numbering and not the wire "type" used
    // in blockjson, where 7 is the noise gate and 0 the EQ.
    static const char *const prefixes[] = {"NoiseGate => ", "Eq => ",       "Hlpf => ",  "Delay => ",
                                           "Fbe => ",       "Compress => ", "Limit => ", "Fir => ",
                                           "SignalGen => ", "Expand => "};
    const int type = block->getType();
    // Ten prefixes cover types 0 to 9. Type 10 or a negative one falls back to "WrongType", which
    // has no arrow, and the block's own text still follows it directly.
    const QString prefix = (type >= 0 && type < int(sizeof(prefixes) / sizeof(prefixes[0])))
                               ? QString::fromLatin1(prefixes[type])
                               : QStringLiteral("WrongType");
    return prefix + block->toString();
}
