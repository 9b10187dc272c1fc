/*
 * Builds the "setIp" JSON texts and derives the ids of a device's further network units. base
 * holds the fields common to each request; fixed adds the address fields, and linkLocal is fixed
 * with a preset gateway and DNS.
 */
#include "setiprequests.h"

#include "core/devmodellists.h"
#include "core/mainrequestbuilders.h"
#include "devicewindow/core/pmodel.h"

#include <QJsonObject>

namespace {

QJsonObject base(const QString &devId, const char *isFixedIp)
{
    return QJsonObject{{QStringLiteral("ops"), QStringLiteral("setIp")},
                       {QStringLiteral("devId"), devId},
                       {QStringLiteral("isFixedIp"), QLatin1String(isFixedIp)}};
}

} // namespace

// Before C++17 a static constexpr member whose address is used needs this definition outside the
// class, or linking fails.
constexpr char SetIpRequests::LinkLocalGateway[];
constexpr char SetIpRequests::LinkLocalDns[];

QString SetIpRequests::fixed(const QString &devId, const QString &ipWithPrefix, const QString &gateway,
                             const QString &dns)
{
    QJsonObject o = base(devId, "1");
    o.insert(QStringLiteral("ip"), ipWithPrefix);
    o.insert(QStringLiteral("gateway"), gateway);
    o.insert(QStringLiteral("dns"), dns);
    return compactJson(o);
}

QString SetIpRequests::automatic(const QString &devId)
{
    return compactJson(base(devId, "0"));
}

QString SetIpRequests::linkLocal(const QString &devId, const QString &ipWithPrefix)
{
    return fixed(devId, ipWithPrefix, QLatin1String(LinkLocalGateway), QLatin1String(LinkLocalDns));
}

QString SetIpRequests::unitDevId(const QString &devId, const QString &devModel, int unit)
{
    if (unit != 2 && unit != 3)
        return QString();
    if (DevModelLists::isLargeMatrixName(devId)) {
        const int dash = devId.indexOf(QLatin1Char('-'));
        // Only the part before the first "-" is exchanged: "X-12" gives "QHB32-12" for unit 2. An
        // id without a dash is kept whole after the new prefix.
        const QString rest = dash < 0 ? devId : devId.mid(dash + 1);
        return (unit == 2 ? QStringLiteral("QHB32-") : QStringLiteral("QHU24-")) + rest;
    }
    // The model decides whether there is a companion, but the replacement works on the id:
    // "kvr0808p-7" becomes "ekvr0808p-7", and an id with neither text comes back unchanged.
    if (unit == 2 && isPModel(devModel)) {
        QString id = devId;
        id.replace(QLatin1String("kvr0808p-"), QLatin1String("ekvr0808p-"));
        id.replace(QLatin1String("kvr1616p-"), QLatin1String("ekvr1616p-"));
        return id;
    }
    return QString();
}
