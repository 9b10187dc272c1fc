/*
 * Builds the JSON request texts for device settings and tells changes from reads. Each builder
 * hands its operation name and at most one extra value to a shared helper. isChange goes by the
 * "ops" prefix alone, so a new read must be named "get..." or it counts as a change.
 */
#include "devsettingsrequests.h"

#include "core/mainrequestbuilders.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace {

QString request(const char *ops, const QString &devId, const char *key = nullptr,
                const QString &value = QString())
{
    QJsonObject o{{QStringLiteral("ops"), QLatin1String(ops)}, {QStringLiteral("devId"), devId}};
    // Without a key the value is dropped, so reboot sends only "ops" and "devId".
    if (key)
        o.insert(QLatin1String(key), value);
    return compactJson(o);
}

} // namespace

QString DevSettingsRequests::setDevName(const QString &devId, const QString &name)
{
    return request("setDevName", devId, "name", name);
}

QString DevSettingsRequests::setSampleRate(const QString &devId, const QString &val)
{
    return request("setSampleRate", devId, "val", val);
}

QString DevSettingsRequests::setPacketTimeDiv(const QString &devId, const QString &divider)
{
    return request("setPacketTimeDiv", devId, "val", divider);
}

QString DevSettingsRequests::setDelayUs(const QString &devId, const QString &us)
{
    return request("setDelayUs", devId, "us", us);
}

QString DevSettingsRequests::setSampleByteNum(const QString &devId, int bytes)
{
    // Made a text because the helper writes string values only: 3 is sent as "3".
    return request("setSampleByteNum", devId, "sampleByteNum", QString::number(bytes));
}

QString DevSettingsRequests::reboot(const QString &devId)
{
    return request("reboot", devId);
}

QString DevSettingsRequests::getCfg(const QString &devId)
{
    return request("getCfg", devId);
}

QString DevSettingsRequests::getVersion(const QString &devId)
{
    return request("getVersion", devId);
}

bool DevSettingsRequests::isChange(const QString &request)
{
    // Text that is not a JSON object, or has no string under "ops", ends up empty here and counts
    // as no change.
    const QString ops = QJsonDocument::fromJson(request.toUtf8()).object().value(QLatin1String("ops")).toString();
    return !ops.isEmpty() && !ops.startsWith(QLatin1String("get"));
}
