// The factory bench's audio loop: a signal source and devices under test in one devsim process,
// coupled by the routes the factory test sets. The source plays a tone on its first outputs; a
// device under test routed from the source carries it on that channel in all four level lists and,
// routed back, returns it to the source's first network input. The source's first analog output
// then holds the tone against its inverted return: quietest at the matching delay of its delay
// block, louder the further the delay is off.
//
// Port 9995: "getAllVolumeDbRx", "getAllPhyVolumeDbRx", "getAllVolumeDbTx", "getAllPhyVolumeDbTx"
// ("arr" of dB texts, entry i = channel i + 1), "setUcastRx" ("srcDevId", "srcChId", "dstChId")
// and "clrRxCh" ("dstChId"). Port 8999: "setBorderProc" with node "0", port "4", block "0" sets
// the source's delay ("obj" "delayNum").
//
// Record keys: "benchRole" "source" or "dut" (without it the feature stays out of the way),
// "benchChannels" (channels of the list, 8), "benchDelay" (matching delay, 197), "benchFaults"
// (1-based channels of a device under test that carry no signal). "silent" and "fail" apply;
// "answerDelayMs" (object of "ops" name to ms) sends the answers to these requests that much later
// (the request takes effect at once).

#include "simfeature.h"

#include <QJsonArray>
#include <QMap>

#include <cmath>

namespace {

constexpr quint16 kLevelPort = 9995;
constexpr quint16 kDelayPort = 8999;
constexpr double kTone = -20.0;
constexpr double kQuiet = -90.0;
constexpr double kCancelledFloor = -60.0;
constexpr double kCancelSlope = 3.0; // dB per sample of delay error

class FactoryFeature;

// Every bench device of the process by host name, so source and device under test see each other.
QMap<QString, FactoryFeature *> &bench()
{
    static QMap<QString, FactoryFeature *> devices;
    return devices;
}

struct Route
{
    QString srcDevId;
    int srcCh = -1;
};

class FactoryFeature : public SimFeature
{
public:
    explicit FactoryFeature(const SimDeviceInfo &info)
        : SimFeature(info)
    {
        const QJsonObject &r = info.record;
        m_role = text(r, "benchRole");
        m_channels = qBound(1, number(r, "benchChannels", 8), 64);
        m_matchingDelay = number(r, "benchDelay", 197);
        for (const QJsonValue &v : r.value(QLatin1String("benchFaults")).toArray())
            m_faults.append(v.toInt() - 1);
        m_routes.resize(m_channels);
        m_hostname = text(r, "hostname", info.devId);
        m_answerDelay = r.value(QLatin1String("answerDelayMs")).toObject();
        if (!m_role.isEmpty())
            bench().insert(m_hostname, this);
    }

    ~FactoryFeature() override
    {
        if (bench().value(m_hostname) == this)
            bench().remove(m_hostname);
    }

    bool handle(quint16 port, const QByteArray &data, const QJsonObject &request, const Reply &reply) override
    {
        Q_UNUSED(data)
        if (m_role.isEmpty())
            return false;
        const QString ops = text(request, "ops");
        QJsonObject answer;
        if (port == kLevelPort && ops.startsWith(QLatin1String("getAll")) &&
            ops.contains(QLatin1String("VolumeDb")))
            answer = levelAnswer(request, ops);
        else if (port == kLevelPort &&
                 (ops == QLatin1String("setUcastRx") || ops == QLatin1String("clrRxCh")))
            answer = routeAnswer(request, ops == QLatin1String("setUcastRx"));
        else if (port == kDelayPort && ops == QLatin1String("setBorderProc") && isSource())
            answer = delayAnswer(request);
        else
            return false;
        if (!isSilent(request))
            replyAfter(m_answerDelay.value(ops).toInt(), reply, port, finish(answer));
        return true;
    }

private:
    bool isSource() const { return m_role == QLatin1String("source"); }

    // The device under test's channel ch carries the source's tone.
    bool carriesTone(int ch) const
    {
        if (ch < 0 || ch >= m_routes.size() || m_faults.contains(ch))
            return false;
        const Route &r = m_routes.at(ch);
        const FactoryFeature *from = bench().value(r.srcDevId);
        return from && from->isSource() && r.srcCh == 0;
    }

    // The source's first input gets the tone back through a device under test.
    bool loopClosed() const
    {
        const Route &r = m_routes.value(0);
        const FactoryFeature *dut = bench().value(r.srcDevId);
        return dut && !dut->isSource() && dut->carriesTone(r.srcCh);
    }

    double level(const QString &ops, int ch) const
    {
        if (!isSource())
            return carriesTone(ch) ? kTone : kQuiet;
        if (ch != 0)
            return kQuiet;
        if (ops == QLatin1String("getAllVolumeDbTx"))
            return kTone;
        if (ops == QLatin1String("getAllVolumeDbRx"))
            return loopClosed() ? kTone : kQuiet;
        if (ops == QLatin1String("getAllPhyVolumeDbTx")) {
            if (!loopClosed())
                return kTone;
            const double off = std::abs(m_delay - m_matchingDelay) * kCancelSlope;
            return qMin(kTone - 1.0, kCancelledFloor + off);
        }
        return kQuiet;
    }

    QJsonObject levelAnswer(const QJsonObject &request, const QString &ops) const
    {
        QJsonArray arr;
        for (int ch = 0; ch < m_channels; ++ch)
            arr.append(QString::number(level(ops, ch), 'f', 2));
        QJsonObject o = result(request, true);
        o.insert(QStringLiteral("idStart"), QStringLiteral("0"));
        o.insert(QStringLiteral("arr"), arr);
        return o;
    }

    QJsonObject routeAnswer(const QJsonObject &request, bool set)
    {
        bool ok = false;
        const int dst = text(request, "dstChId").toInt(&ok);
        QJsonObject o;
        if (!ok || dst < 0 || dst >= m_routes.size()) {
            o = result(request, false, QStringLiteral("INVALID_DST_CH"));
        } else {
            m_routes[dst] =
                set ? Route{text(request, "srcDevId"), text(request, "srcChId").toInt()} : Route{};
            o = result(request, true);
        }
        o.insert(QStringLiteral("dstChId"), request.value(QLatin1String("dstChId")));
        return o;
    }

    QJsonObject delayAnswer(const QJsonObject &request)
    {
        const bool block = text(request, "nodeId") == QLatin1String("0") &&
                           text(request, "portIndex") == QLatin1String("4") &&
                           text(request, "procIndex") == QLatin1String("0");
        bool ok = false;
        const int delay = text(request.value(QLatin1String("obj")).toObject(), "delayNum").toInt(&ok);
        if (!block || !ok || delay < 0 || delay > 4800)
            return result(request, false, QStringLiteral("INVALID_PARAM"));
        m_delay = delay;
        return result(request, true);
    }

    QString m_role;
    QString m_hostname;
    QJsonObject m_answerDelay;
    int m_channels = 8;
    int m_matchingDelay = 197;
    int m_delay = 0;
    QList<int> m_faults;
    QVector<Route> m_routes;
};

} // namespace

SIM_REGISTER_FEATURE(FactoryFeature);
