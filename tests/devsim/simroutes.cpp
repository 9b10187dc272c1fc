#include "simroutes.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <algorithm>

namespace {

QString text(int n)
{
    return QString::number(n);
}

QJsonObject sdp(const QHostAddress &src, const QHostAddress &dst, int port, int channels)
{
    return {{QStringLiteral("chNum"), text(channels)},
            {QStringLiteral("dstIp"), dst.toString()},
            {QStringLiteral("dstPort"), text(port)},
            {QStringLiteral("rtpTsOffset"), QStringLiteral("0")},
            {QStringLiteral("sampleByteNum"), QStringLiteral("3")},
            {QStringLiteral("srcIp"), src.toString()}};
}

} // namespace

SimRoutes::SimRoutes(const QJsonObject &record, const QString &devId, const QHostAddress &ip)
    : m_record(record)
    , m_devId(devId)
    , m_ip(ip)
    , m_page(std::max(1, record.value(QLatin1String("pageSize")).toInt(16)))
    , m_badIds(record.value(QLatin1String("badIds")).toBool())
{}

int SimRoutes::count(const QString &key) const
{
    const bool channels = key.startsWith(QLatin1String("chNum"));
    const QJsonValue v = m_record.value(key);
    // Numbers or texts in the configuration.
    return v.isString() ? v.toString().toInt() : v.toInt(channels ? 8 : 2);
}

QList<SimRoutes::McastTx> SimRoutes::mcastTx() const
{
    QList<McastTx> list;
    const QString name = m_record.value(QLatin1String("name")).toString(m_devId);
    const quint32 last = m_ip.toIPv4Address() & 0xFF;
    for (int i = 0; i < count(QStringLiteral("mcastNumTx")); ++i) {
        list.append({QStringLiteral("%1 tx%2").arg(name).arg(i + 1),
                     QHostAddress((239u << 24) | (69u << 16) | (last << 8) | quint32(i + 1)), quint16(5004),
                     std::min(8, std::max(1, count(QStringLiteral("chNumTx"))))});
    }
    return list;
}

QJsonObject SimRoutes::element(const QString &ops, int id) const
{
    const int width = m_badIds ? 10 : 8; // a bad device sends arrays longer than a stream
    QJsonArray channels;
    for (int k = 0; k < width; ++k)
        channels.append(text(k < 8 ? id * 8 + k : 99));
    const quint32 last = m_ip.toIPv4Address() & 0xFF;
    if (ops == QLatin1String("getAllRxCh"))
        return {{QStringLiteral("id"), text(id)}, {QStringLiteral("rtpChId"), text(id)}};
    if (ops == QLatin1String("getAllRtpCh"))
        return {
            {QStringLiteral("id"), text(id)},
            {QStringLiteral("srcChId"), text(id)},
            {QStringLiteral("srcDevId"), m_record.value(QLatin1String("routeSrcDevId")).toString(m_devId)}};
    if (ops == QLatin1String("getAllUcastRx") || ops == QLatin1String("getAllMcastRx")) {
        const bool mcast = ops == QLatin1String("getAllMcastRx");
        const QHostAddress dst =
            mcast ? QHostAddress((239u << 24) | (70u << 16) | (last << 8) | quint32(id + 1)) : m_ip;
        return {{QStringLiteral("active"), id % 2 == 0 ? QStringLiteral("1") : QStringLiteral("0")},
                {QStringLiteral("id"), text(id)},
                {QStringLiteral("rtpChIdArr"), channels},
                {QStringLiteral("sdp"), sdp(m_ip, dst, 5004 + id, 8)}};
    }
    const bool mcast = ops == QLatin1String("getAllMcastTx");
    const QList<McastTx> streams = mcastTx();
    if (mcast && id < streams.size()) {
        const McastTx &s = streams.at(id);
        QJsonArray own;
        for (int k = 0; k < s.channels; ++k)
            own.append(text(k));
        return {{QStringLiteral("id"), text(id)},
                {QStringLiteral("name"), s.name},
                {QStringLiteral("sdp"), sdp(m_ip, s.group, s.port, s.channels)},
                {QStringLiteral("srcChIdArr"), own}};
    }
    return {{QStringLiteral("id"), text(id)},
            {QStringLiteral("name"), QStringLiteral("%1 %2").arg(mcast ? "mc" : "uc").arg(id)},
            {QStringLiteral("sdp"), sdp(m_ip, m_ip, 5100 + id, 8)},
            {QStringLiteral("srcChIdArr"), channels}};
}

QByteArray SimRoutes::answer(const QJsonObject &request) const
{
    static const QHash<QString, QString> countKey = {
        {QStringLiteral("getAllRxCh"), QStringLiteral("chNumRx")},
        {QStringLiteral("getAllRtpCh"), QStringLiteral("chNumRx")},
        {QStringLiteral("getAllUcastRx"), QStringLiteral("ucastNumRx")},
        {QStringLiteral("getAllUcastTx"), QStringLiteral("ucastNumTx")},
        {QStringLiteral("getAllMcastRx"), QStringLiteral("mcastNumRx")},
        {QStringLiteral("getAllMcastTx"), QStringLiteral("mcastNumTx")},
        {QStringLiteral("getAllActiveUcastId"), QStringLiteral("ucastNumRx")},
        {QStringLiteral("getAllActiveMcastId"), QStringLiteral("mcastNumRx")}};
    const QString ops = request.value(QLatin1String("ops")).toString();
    if (!countKey.contains(ops))
        return QByteArray();
    const int total = count(countKey.value(ops));
    const int idStart = std::max(0, request.value(QLatin1String("idStart")).toString().toInt());
    const int idNext = std::min(total, idStart + m_page);
    const bool activeList = ops.startsWith(QLatin1String("getAllActive"));
    QJsonArray arr;
    for (int id = idStart; id < idNext; ++id) {
        if (activeList) {
            if (id % 2 == 0)
                arr.append(text(id));
        } else {
            arr.append(element(ops, id));
        }
    }
    if (m_badIds) {
        // Out of the table: the controller must drop these and keep the rest.
        for (int bad : {-1, 4096 + idStart}) {
            if (activeList) {
                arr.append(text(bad));
            } else {
                QJsonObject e = element(ops, 0);
                e.insert(QStringLiteral("id"), text(bad));
                arr.append(e);
            }
        }
    }
    const QJsonObject reply{{QStringLiteral("arr"), arr},
                            {QStringLiteral("idNext"), text(idNext)},
                            {QStringLiteral("idStart"), text(idStart)},
                            {QStringLiteral("ops"), ops},
                            {QStringLiteral("result"), QStringLiteral("succ")}};
    return QJsonDocument(reply).toJson(QJsonDocument::Compact);
}
