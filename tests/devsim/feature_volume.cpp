// The channel volume and delay statistics side of a simulated device.
//
// Control port: "getAllPhyGainDbRx/Tx" and "getAllPhyMuteRx/Tx" page by page ("idStart" in,
// "idStart", "idNext", "arr" out), "setPhyGainDbRx/Tx" and "setPhyMuteRx/Tx" ("id", "val"),
// "getUcastStats" / "getMcastStats" ("sdpId"; the seven delay buckets, totals and delays) and
// "clrUcastStats" / "clrMcastStats" (counts start again). With "levelsMove" the four level
// requests ("getAllPhyVolumeDbRx/Tx", "getAllVolumeDbRx/Tx") are answered here from "idStart"
// with levels that move over time (otherwise the built-in queries answer them).
// Ports 9992, 12001 and 12002: "getInfo" ("gainArr", "powerArr"), "setGain" and "setPower"
// ("id", "val"); 12001 also "getPowerGainInfo". Port 8999: "getVolumeDbBatchIn/Out" (analog
// levels from "idStart"), as a companion board answers for its device.
//
// Record keys (all optional): "phyChNumRx", "phyChNumTx", "chNumRx", "chNumTx" (2, 2, 8, 8),
// "gainPage" (values a page, 8), "gainsRx", "gainsTx" (arrays of dB texts, default "0"),
// "mutesRx", "mutesTx" (arrays of "0"/"1"), "micGains", "powers" (arrays of decimal texts),
// "levelsMove" (bool), "delayStats" (object of fixed statistics texts instead of growing ones),
// "answerDelayMs" (object of "ops" name to ms): those requests are carried out at once and
// answered that much later (a setter's "id" and "val", a clearing's statistics as they were then);
// an array of ms gives the delay of each request of that name in turn, its last one for all after
// (uneven delays: a later answer may overtake an earlier one). "answerTwice" (array of "ops"
// names): those answers leave twice, the copy right after (a network that repeats a datagram).
// "silent" and "fail" apply as everywhere.

#include "simfeature.h"

#include <QDateTime>
#include <QHash>
#include <QJsonArray>

#include <cmath>

namespace {

constexpr quint16 kInfoPort = 9992;
constexpr quint16 kPowerGainPort = 12001;
constexpr quint16 kCompanionPort = 12002;
constexpr quint16 kDspPort = 8999;

class VolumeFeature : public SimFeature
{
public:
    explicit VolumeFeature(const SimDeviceInfo &info)
        : SimFeature(info)
    {
        const QJsonObject &r = info.record;
        m_controlPort = quint16(number(r, "port", 9991));
        m_phyRx = number(r, "phyChNumRx", 2);
        m_phyTx = number(r, "phyChNumTx", 2);
        m_netRx = number(r, "chNumRx", 8);
        m_netTx = number(r, "chNumTx", 8);
        m_page = qMax(1, number(r, "gainPage", 8));
        m_gainRx = list(r, "gainsRx", m_phyRx, QStringLiteral("0"));
        m_gainTx = list(r, "gainsTx", m_phyTx, QStringLiteral("0"));
        m_muteRx = list(r, "mutesRx", m_phyRx, QStringLiteral("0"));
        m_muteTx = list(r, "mutesTx", m_phyTx, QStringLiteral("0"));
        m_micGain = list(r, "micGains", m_phyRx, QStringLiteral("0"));
        m_power = list(r, "powers", m_phyRx, QStringLiteral("0"));
        m_levelsMove = r.value(QLatin1String("levelsMove")).toBool();
        m_fixedStats = r.value(QLatin1String("delayStats")).toObject();
        m_statsSince = QDateTime::currentMSecsSinceEpoch();
        m_answerDelay = r.value(QLatin1String("answerDelayMs")).toObject();
        m_twice = r.value(QLatin1String("answerTwice")).toArray();
    }

    QList<quint16> ports() const override { return {kPowerGainPort, kCompanionPort}; }

    bool handle(quint16 port, const QByteArray &data, const QJsonObject &request, const Reply &reply) override
    {
        Q_UNUSED(data)
        const QString ops = text(request, "ops");
        if (ops.isEmpty())
            return false;
        QJsonObject answer;
        if (port == m_controlPort)
            answer = controlAnswer(ops, request);
        else if (port == kInfoPort || port == kPowerGainPort || port == kCompanionPort)
            answer = preampAnswer(port, ops, request);
        else if (port == kDspPort && ops.startsWith(QLatin1String("getVolumeDbBatch")))
            answer = levelAnswer(request, ops == QLatin1String("getVolumeDbBatchIn") ? m_phyRx : m_phyTx,
                                 ops == QLatin1String("getVolumeDbBatchIn") ? 0 : 100);
        if (answer.isEmpty())
            return false;
        if (isSilent(request))
            return true;
        const QByteArray text = finish(answer);
        const int delayMs = answerDelay(ops);
        const int copies = m_twice.contains(QJsonValue(ops)) ? 2 : 1;
        for (int copy = 0; copy < copies; ++copy)
            replyAfter(delayMs, reply, port, text);
        return true;
    }

private:
    int answerDelay(const QString &ops)
    {
        const QJsonValue delay = m_answerDelay.value(ops);
        if (!delay.isArray())
            return delay.toInt();
        const QJsonArray each = delay.toArray();
        if (each.isEmpty())
            return 0;
        const int n = m_answered[ops]++;
        return each.at(qMin(n, each.size() - 1)).toInt();
    }

    static QStringList list(const QJsonObject &r, const char *key, int count, const QString &fallback)
    {
        const QJsonArray given = r.value(QLatin1String(key)).toArray();
        QStringList l;
        for (int i = 0; i < count; ++i)
            l << (i < given.size() ? given.at(i).toString() : fallback);
        return l;
    }

    // One page of a list, from "idStart".
    QJsonObject page(const QJsonObject &request, const QStringList &values) const
    {
        const int start = qBound(0, text(request, "idStart").toInt(), values.size());
        const int next = qMin(start + m_page, values.size());
        QJsonArray arr;
        for (int i = start; i < next; ++i)
            arr.append(values.at(i));
        QJsonObject o = result(request, true);
        o.insert(QStringLiteral("idStart"), QString::number(start));
        o.insert(QStringLiteral("idNext"), QString::number(next));
        o.insert(QStringLiteral("arr"), arr);
        return o;
    }

    QJsonObject set(const QJsonObject &request, QStringList &values) const
    {
        bool isNumber = false;
        const int id = text(request, "id").toInt(&isNumber);
        const QString val = text(request, "val");
        const bool ok = isNumber && id >= 0 && id < values.size() && !val.isEmpty();
        if (ok)
            values[id] = val;
        QJsonObject o = result(request, ok, QStringLiteral("invalid"));
        o.insert(QStringLiteral("id"), text(request, "id"));
        o.insert(QStringLiteral("val"), val);
        return o;
    }

    // Levels that swing a few dB around a falling line, one channel after another.
    QJsonObject levelAnswer(const QJsonObject &request, int count, int phase) const
    {
        const int start = qMax(0, text(request, "idStart").toInt());
        const double t = double(QDateTime::currentMSecsSinceEpoch() % 1000000) / 1000.0;
        QJsonArray arr;
        for (int i = start; i < count && i < start + 16; ++i) {
            const double swing = 9.0 * std::sin(t * 2.3 + (i + phase) * 0.9);
            const double db = qMin(0.0, -4.0 - 5.0 * ((i + phase) % 9) + swing);
            arr.append(QString::number(db, 'f', 1));
        }
        QJsonObject o = result(request, true);
        o.insert(QStringLiteral("idStart"), QString::number(start));
        o.insert(QStringLiteral("arr"), arr);
        return o;
    }

    QJsonObject stats(const QJsonObject &request) const
    {
        QJsonObject o = result(request, true);
        o.insert(QStringLiteral("sdpId"), text(request, "sdpId"));
        if (!m_fixedStats.isEmpty()) {
            for (auto it = m_fixedStats.begin(); it != m_fixedStats.end(); ++it)
                o.insert(it.key(), it.value());
            return o;
        }
        // About 1000 packets a second since the last clear, most of them early.
        const double n = double(QDateTime::currentMSecsSinceEpoch() - m_statsSince);
        const qint64 buckets[7] = {qint64(n * 0.62),  qint64(n * 0.25),   qint64(n * 0.09),  qint64(n * 0.03),
                                   qint64(n * 0.008), qint64(n * 0.0015), qint64(n * 0.0005)};
        qint64 total = 0;
        for (qint64 b : buckets)
            total += b;
        const char *keys[7] = {"in125", "in250", "in500", "in1ms", "in2ms", "in4ms", "out4ms"};
        for (int k = 0; k < 7; ++k)
            o.insert(QLatin1String(keys[k]), QString::number(buckets[k]));
        o.insert(QStringLiteral("total"), QString::number(total + 1));
        o.insert(QStringLiteral("notContinue"), QStringLiteral("1"));
        o.insert(QStringLiteral("exceedDelay"), QStringLiteral("0"));
        o.insert(QStringLiteral("avgUs"), QStringLiteral("182"));
        o.insert(QStringLiteral("maxUs"), QStringLiteral("4310"));
        return o;
    }

    QJsonObject controlAnswer(const QString &ops, const QJsonObject &request)
    {
        if (ops == QLatin1String("getAllPhyGainDbRx"))
            return page(request, m_gainRx);
        if (ops == QLatin1String("getAllPhyGainDbTx"))
            return page(request, m_gainTx);
        if (ops == QLatin1String("getAllPhyMuteRx"))
            return page(request, m_muteRx);
        if (ops == QLatin1String("getAllPhyMuteTx"))
            return page(request, m_muteTx);
        if (ops == QLatin1String("setPhyGainDbRx"))
            return set(request, m_gainRx);
        if (ops == QLatin1String("setPhyGainDbTx"))
            return set(request, m_gainTx);
        if (ops == QLatin1String("setPhyMuteRx"))
            return set(request, m_muteRx);
        if (ops == QLatin1String("setPhyMuteTx"))
            return set(request, m_muteTx);
        if (ops == QLatin1String("getUcastStats") || ops == QLatin1String("getMcastStats"))
            return stats(request);
        if (ops == QLatin1String("clrUcastStats") || ops == QLatin1String("clrMcastStats")) {
            m_statsSince = QDateTime::currentMSecsSinceEpoch();
            return stats(request);
        }
        if (m_levelsMove) {
            if (ops == QLatin1String("getAllPhyVolumeDbRx"))
                return levelAnswer(request, m_phyRx, 0);
            if (ops == QLatin1String("getAllPhyVolumeDbTx"))
                return levelAnswer(request, m_phyTx, 100);
            if (ops == QLatin1String("getAllVolumeDbRx"))
                return levelAnswer(request, m_netRx, 200);
            if (ops == QLatin1String("getAllVolumeDbTx"))
                return levelAnswer(request, m_netTx, 300);
        }
        return QJsonObject();
    }

    QJsonObject preampAnswer(quint16 port, const QString &ops, const QJsonObject &request)
    {
        if (ops == QLatin1String("getInfo")) {
            QJsonObject o = result(request, true);
            o.insert(QStringLiteral("gainArr"), QJsonArray::fromStringList(m_micGain));
            o.insert(QStringLiteral("powerArr"), QJsonArray::fromStringList(m_power));
            return o;
        }
        if (ops == QLatin1String("setGain"))
            return set(request, m_micGain);
        if (ops == QLatin1String("setPower"))
            return set(request, m_power);
        if (port == kPowerGainPort && ops == QLatin1String("getPowerGainInfo")) {
            QJsonArray arr;
            for (int i = 0; i < m_phyRx; ++i)
                arr.append(QJsonObject{{QStringLiteral("gainLev"), m_micGain.at(i)},
                                       {QStringLiteral("powerOn"), m_power.at(i)}});
            QJsonObject o = result(request, true);
            o.insert(QStringLiteral("powerGainArr"), arr);
            return o;
        }
        return QJsonObject();
    }

    quint16 m_controlPort = 9991;
    int m_phyRx = 0;
    int m_phyTx = 0;
    int m_netRx = 0;
    int m_netTx = 0;
    int m_page = 8;
    QStringList m_gainRx;
    QStringList m_gainTx;
    QStringList m_muteRx;
    QStringList m_muteTx;
    QStringList m_micGain;
    QStringList m_power;
    bool m_levelsMove = false;
    QJsonObject m_fixedStats;
    qint64 m_statsSince = 0;
    QJsonObject m_answerDelay;
    QJsonArray m_twice;
    QHash<QString, int> m_answered; // requests of each "ops" given a delay so far
};

} // namespace

SIM_REGISTER_FEATURE(VolumeFeature);
