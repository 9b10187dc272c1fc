/*
 * Builds the JSON texts of device requests; nothing is sent from here and no state is kept. Each
 * request builder starts from request(), which sets "ops", adds its own keys and ends in
 * compactJson(). Small helpers cover the repeated shapes: one extra key, an id with a value, and
 * an id with a name. QJsonObject sorts its keys, so the order of the insert calls has no effect on
 * the text.
 */
#include "mainrequestbuilders.h"

#include <QJsonDocument>

namespace {

QJsonObject request(const char *ops)
{
    QJsonObject o;
    o.insert(QStringLiteral("ops"), QLatin1String(ops));
    return o;
}

// The request with one more key.
QString keyValueRequest(const char *ops, const char *key, const QString &value)
{
    QJsonObject o = request(ops);
    // The value stays a JSON string even when it holds digits. A key of "ops" would replace the
    // operation, because insert overwrites an existing key.
    o.insert(QLatin1String(key), value);
    return compactJson(o);
}

QString idStartRequest(const char *ops, const QString &idStart)
{
    return keyValueRequest(ops, "idStart", idStart);
}

QString idValRequest(const char *ops, const QString &id, const QString &val)
{
    QJsonObject o = request(ops);
    o.insert(QStringLiteral("id"), id);
    o.insert(QStringLiteral("val"), val);
    return compactJson(o);
}

QString chNameRequest(const char *ops, int id, const QString &name)
{
    QJsonObject o = request(ops);
    // The number goes out as text, so id 7 becomes "id":"7", the same form the callers of
    // idValRequest give.
    o.insert(QStringLiteral("id"), QString::number(id));
    o.insert(QStringLiteral("name"), name);
    return compactJson(o);
}

} // namespace

QString compactJson(const QJsonObject &object)
{
    // toJson yields UTF-8, so fromUtf8 brings names with non-Latin letters through unchanged. Id 3
    // and value 1 for "setPhyMuteRx" give {"id":"3","ops":"setPhyMuteRx","val":"1"}.
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

QString makeClrMcastTxRequest(const QString &name, const QString &dstIp)
{
    QJsonObject o = request("clrMcastTx");
    o.insert(QStringLiteral("dstIp"), dstIp);
    o.insert(QStringLiteral("name"), name);
    return compactJson(o);
}

QString makeGetAllChNameRxRequest(const QString &idStart)
{
    return idStartRequest("getAllChNameRx", idStart);
}

QString makeGetAllChNameTxRequest(const QString &idStart)
{
    return idStartRequest("getAllChNameTx", idStart);
}

QString makeGetAllPhyChNameRxRequest(const QString &idStart)
{
    return idStartRequest("getAllPhyChNameRx", idStart);
}

QString makeGetAllPhyChNameTxRequest(const QString &idStart)
{
    return idStartRequest("getAllPhyChNameTx", idStart);
}

QString makeGetCustomStrRequest()
{
    return compactJson(request("getCustomStr"));
}

QString makeGetOemDataRequest()
{
    return keyValueRequest("getOemData", "name", QStringLiteral("customOemType"));
}

QString makeGetDebugInfoRequest()
{
    return compactJson(request("getDebugInfo"));
}

QString makeGetGpioInfoRequest(const QString &index)
{
    return keyValueRequest("getGpioInfo", "index", index);
}

QString makeGetDspLockRequest()
{
    // The operation is the same as in makeGetLockRequest; only the "uiTag" key tells the two
    // requests apart.
    return keyValueRequest("getLock", "uiTag", QStringLiteral("dspUiTag"));
}

QString makeGetLockRequest()
{
    return compactJson(request("getLock"));
}

QString makeGetCfgRequest()
{
    return compactJson(request("getCfg"));
}

QString makeSetChNameRxRequest(int id, const QString &name)
{
    return chNameRequest("setChNameRx", id, name);
}

QString makeSetChNameTxRequest(int id, const QString &name)
{
    return chNameRequest("setChNameTx", id, name);
}

QString makeSetGpioInfoRequest(const QJsonObject &gpioInfo, const QString &index)
{
    QJsonObject o = request("setGpioInfo");
    // Nested as an object, not as text, so its own values keep the JSON types the caller gave
    // them.
    o.insert(QStringLiteral("gpioInfo"), gpioInfo);
    o.insert(QStringLiteral("index"), index);
    return compactJson(o);
}

QString makeSetCfgRequest(const QString &cfg)
{
    // The configuration travels as one string; if it is JSON itself, its quotes are escaped and
    // the receiver has to parse it a second time.
    return keyValueRequest("setCfg", "cfg", cfg);
}

QString makeSetPhyMuteRxRequest(const QString &id, const QString &val)
{
    return idValRequest("setPhyMuteRx", id, val);
}

QString makeSetPhyMuteTxRequest(const QString &id, const QString &val)
{
    return idValRequest("setPhyMuteTx", id, val);
}

QString makeSetPhyGainDbRxRequest(const QString &id, const QString &val)
{
    return idValRequest("setPhyGainDbRx", id, val);
}

QString makeSetPhyGainDbTxRequest(const QString &id, const QString &val)
{
    return idValRequest("setPhyGainDbTx", id, val);
}

QString makeTestGpioRequest(const QString &isHigh)
{
    return keyValueRequest("testGpio", "isHigh", isHigh);
}

QString makeRebootRequest()
{
    return compactJson(request("reboot"));
}

QString makeSetPasswordRequest(const QString &oldPassword, const QString &newPassword, bool isByself)
{
    QJsonObject o = request("setPassword");
    o.insert(QStringLiteral("old"), oldPassword);
    o.insert(QStringLiteral("new"), newPassword);
    // The key is left out when isByself is false, instead of being sent with a false value: its
    // presence carries the meaning.
    if (isByself)
        o.insert(QStringLiteral("isByself"), QStringLiteral("isByself"));
    return compactJson(o);
}

QString makeSetLockRequest(const QString &password, const QString &val)
{
    QJsonObject o = request("setLock");
    o.insert(QStringLiteral("password"), password);
    o.insert(QStringLiteral("val"), val);
    return compactJson(o);
}

QString makeDspSetLockRequest(const QString &password, const QString &val)
{
    QJsonObject o = request("setLock");
    o.insert(QStringLiteral("password"), password);
    // The tag matches the one in makeGetDspLockRequest, so both requests address the same lock
    // word; without it this would be the request of makeSetLockRequest.
    o.insert(QStringLiteral("uiTag"), QStringLiteral("dspUiTag"));
    o.insert(QStringLiteral("val"), val);
    return compactJson(o);
}

QString makeNameReadRequest(const QString &devId)
{
    return keyValueRequest("whoIsTambrel", "devId", devId);
}
