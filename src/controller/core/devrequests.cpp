/*
 * Builds request texts and sends nothing: each function returns one JSON object in which "ops"
 * names the operation and the other keys carry its arguments. Channel numbers are written as
 * decimal text, not as JSON numbers. Values passed in as text are neither checked nor converted,
 * so ranges and formats are up to the caller.
 */
#include "devrequests.h"

#include <QJsonDocument>

namespace {

// Compact form has no spaces or line breaks: msgClrRxCh(3) becomes
// {"dstChId":"3","ops":"clrRxCh"}.
QString compact(const QJsonObject &o)
{
    return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact));
}

QString ops(const char *name)
{
    return QString::fromLatin1(name);
}

// Shared by the four getAllPhy requests, which differ only in the operation name; idStart "0" goes
// out as "idStart":"0".
QString pageRequest(const char *name, const QString &idStart)
{
    return compact({{QStringLiteral("idStart"), idStart}, {QStringLiteral("ops"), ops(name)}});
}

} // namespace

// sdp and srcChIdArr are nested as JSON values, not as quoted text.
QString msgSetMcastTx(QString name, QJsonObject sdp, QJsonArray srcChIdArr)
{
    return compact({{QStringLiteral("name"), name},
                    {QStringLiteral("ops"), ops("setMcastTx")},
                    {QStringLiteral("sdp"), sdp},
                    {QStringLiteral("srcChIdArr"), srcChIdArr}});
}

QString msgSetGain(QString id, QString val)
{
    return compact(
        {{QStringLiteral("id"), id}, {QStringLiteral("ops"), ops("setGain")}, {QStringLiteral("val"), val}});
}

QString msgSetPower(QString id, QString val)
{
    return compact(
        {{QStringLiteral("id"), id}, {QStringLiteral("ops"), ops("setPower")}, {QStringLiteral("val"), val}});
}

// All six keys are sent each time: an empty gw still goes out as "gw":"" and is not left out.
QString msgSetIp(QString devId, QString fixedIp, QString ip, QString gw, QString dns)
{
    return compact({{QStringLiteral("devId"), devId},
                    {QStringLiteral("dns"), dns},
                    {QStringLiteral("fixedIp"), fixedIp},
                    {QStringLiteral("gw"), gw},
                    {QStringLiteral("ip"), ip},
                    {QStringLiteral("ops"), ops("setIp")}});
}

// The source is described by a whole stream description, converted by sdpToJson(), where
// msgSetUcastRx() names a device id instead.
QString msgSetMcastRx(s_sdp sdp, int srcChId, int dstChId)
{
    return compact({{QStringLiteral("dstChId"), QString::number(dstChId)},
                    {QStringLiteral("ops"), ops("setMcastRx")},
                    {QStringLiteral("sdp"), sdpToJson(sdp)},
                    {QStringLiteral("srcChId"), QString::number(srcChId)}});
}

QString msgSetUcastRx(QString srcDevId, int srcChId, int dstChId)
{
    return compact({{QStringLiteral("dstChId"), QString::number(dstChId)},
                    {QStringLiteral("ops"), ops("setUcastRx")},
                    {QStringLiteral("srcChId"), QString::number(srcChId)},
                    {QStringLiteral("srcDevId"), srcDevId}});
}

QString msgClrRxCh(int dstChId)
{
    return compact(
        {{QStringLiteral("dstChId"), QString::number(dstChId)}, {QStringLiteral("ops"), ops("clrRxCh")}});
}

QString msgGetAllPhyMuteRx(QString idStart)
{
    return pageRequest("getAllPhyMuteRx", idStart);
}

QString msgGetAllPhyMuteTx(QString idStart)
{
    return pageRequest("getAllPhyMuteTx", idStart);
}

QString msgGetAllPhyGainDbRx(QString idStart)
{
    return pageRequest("getAllPhyGainDbRx", idStart);
}

QString msgGetAllPhyGainDbTx(QString idStart)
{
    return pageRequest("getAllPhyGainDbTx", idStart);
}

QString msgGetInfo()
{
    return compact({{QStringLiteral("ops"), ops("getInfo")}});
}

QString msgGetIp()
{
    return compact({{QStringLiteral("ops"), ops("getIp")}});
}

QString msgGetVersion()
{
    return compact({{QStringLiteral("ops"), ops("getVersion")}});
}
