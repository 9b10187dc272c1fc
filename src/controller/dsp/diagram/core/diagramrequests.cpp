/*
 * Builds the JSON texts the diagram page sends to the DSP, plus the first serial command for the
 * microphone. Nothing is sent or remembered here; callers pass the returned text on. Numbers are
 * written as strings, the form in which the reply handlers also read them.
 */
#include "dsp/diagram/core/diagramrequests.h"

#include "dsp/programs/core/programmessages.h"

#include <QJsonDocument>

namespace {

// QJsonObject keeps its keys sorted, so the order in the initializer lists does not affect the
// text.
QString compact(const QJsonObject &o)
{
    return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact));
}

QString num(int v)
{
    return QString::number(v);
}

// Shared by the four name commands, which differ only in "ops". The JSON writer escapes quotes and
// control characters in name.
QString nameRequest(const char *ops, int channel, const QString &name)
{
    return compact({{QStringLiteral("id"), num(channel)},
                    {QStringLiteral("name"), name},
                    {QStringLiteral("ops"), QString::fromLatin1(ops)},
                    {QStringLiteral("uiTag"), QStringLiteral("dspUiTag")}});
}

} // namespace

namespace DiagramRequests {

QString makeSetConfigRequest(const QJsonObject &config)
{
    // Sorting would put "config" before "ops", so compact cannot be used for this request.
    return spliceConfigLast(QJsonObject{{QStringLiteral("ops"), QStringLiteral("setConfig")},
                                        {QStringLiteral("uiTag"), QStringLiteral("dspUiTag")}},
                            config);
}

// Output channel 2 into group 5 gives
// {"ops":"setGroupId","outArr":[{"index":"2","val":"5"}],"uiTag":"dspUiTag"}. Group -1 means no
// group.
QString makeSetGroupIdRequest(int inOrOut, int channel, int group)
{
    const QJsonArray entry{
        QJsonObject{{QStringLiteral("index"), num(channel)}, {QStringLiteral("val"), num(group)}}};
    return compact({{inOrOut == 0 ? QStringLiteral("inArr") : QStringLiteral("outArr"), entry},
                    {QStringLiteral("ops"), QStringLiteral("setGroupId")},
                    {QStringLiteral("uiTag"), QStringLiteral("dspUiTag")}});
}

// channel counts from the first network channel, with the analog ones already subtracted; the
// physical variants below take the analog index.
QString makeSetChNameRxRequest(int channel, const QString &name)
{
    return nameRequest("setChNameRx", channel, name);
}

QString makeSetChNameTxRequest(int channel, const QString &name)
{
    return nameRequest("setChNameTx", channel, name);
}

QString makeSetPhyChNameRxRequest(int channel, const QString &name)
{
    return nameRequest("setPhyChNameRx", channel, name);
}

QString makeSetPhyChNameTxRequest(int channel, const QString &name)
{
    return nameRequest("setPhyChNameTx", channel, name);
}

QString makeSetBorderProcGroupIdBatchRequest(const QJsonArray &entries)
{
    return compact({{QStringLiteral("arr"), entries},
                    {QStringLiteral("ops"), QStringLiteral("setBorderProcGroupIdBatch")},
                    {QStringLiteral("uiTag"), QStringLiteral("dspUiTag")}});
}

// The reply handler for the batch reads these same four keys back, so a renamed key must change in
// both places.
QJsonObject linkEntry(int nodeId, int portIndex, int procIndex, int value)
{
    return {{QStringLiteral("nodeId"), num(nodeId)},
            {QStringLiteral("portIndex"), num(portIndex)},
            {QStringLiteral("procIndex"), num(procIndex)},
            {QStringLiteral("val"), num(value)}};
}

QString makeGetConfigRequest()
{
    return compact({{QStringLiteral("ops"), QStringLiteral("getConfig")}, {QStringLiteral("uiTag"), QStringLiteral("dspUiTag")}});
}

QString makeGetVersionRequest()
{
    return compact({{QStringLiteral("cookie"), QStringLiteral("0")},
                    {QStringLiteral("ops"), QStringLiteral("getVersion")},
                    {QStringLiteral("uiTag"), QStringLiteral("dspUiTag")}});
}

// The same text as MicChain::readCommand("IE", 1). Its answer starts the chain in
// MicChain::takeAnswer.
QString micFirstRead()
{
    return QStringLiteral("IEr1\r\n");
}

} // namespace DiagramRequests
