// The multicast transmit streams of a simulated device: "setMcastTx" takes the first free slot of
// the "getAllMcastTx" table ("no free sdpId" when every slot holds a stream), "clrMcastTx" frees
// the slot of its "dstIp" (the unsigned decimal text of the group). Each change announces
// "updateRoute" and the device's SAP announcements follow its table. The route requests
// "setUcastRx" / "setMcastRx" on port 9995 (the stream page's route dialog) change the routes as
// on the control port.
//
// A "setMcastTx" answer is {"ops","result"[,"reason"]}: nothing in it names the request. A
// "clrMcastTx" answer repeats the request's "dstIp".
//
// Record keys: "mcastNumTx" (slots), "mcastTxUsed" (slots that start with a stream, see
// simroutes.h); "silent" and "fail" / "failReason" apply to "setMcastTx" and "clrMcastTx";
// "silentFirst" (array of those two "ops"): the first request of each named one is lost (neither
// carried out nor answered), the later ones are handled; "lateFirst" (same form): the first
// request of each named one is carried out, but its answer goes out only when the next request
// of that "ops" arrives, just before that one's answer; "echoMcastTx" (bool): "setMcastTx"
// answers also repeat the request's "name" and "sdp", a courtesy of some firmware;
// "refuseTakenGroup" (bool): a "setMcastTx" for a group one of the device's streams already
// sends to is refused with "reason" "dstIp conflict";
// "answerDelayMs" (object of "ops" names to ms, these two and the route requests on 9995): the
// request is carried out at once and answered that much later.

#include "simfeature.h"
#include "simroutes.h"

#include <QHash>
#include <QJsonArray>

namespace {

constexpr quint16 kRoutePort = 9995;

class StreamFeature : public SimFeature
{
public:
    explicit StreamFeature(const SimDeviceInfo &info)
        : SimFeature(info)
        , m_controlPort(quint16(number(info.record, "port", 9991)))
    {
        for (const QJsonValue &v : info.record.value(QLatin1String("silentFirst")).toArray())
            m_loseFirst << v.toString();
        for (const QJsonValue &v : info.record.value(QLatin1String("lateFirst")).toArray())
            m_holdFirst << v.toString();
        m_echo = info.record.value(QLatin1String("echoMcastTx")).toBool();
        m_refuseTaken = info.record.value(QLatin1String("refuseTakenGroup")).toBool();
        m_answerDelay = info.record.value(QLatin1String("answerDelayMs")).toObject();
    }

    bool handle(quint16 port, const QByteArray &data, const QJsonObject &request, const Reply &reply) override
    {
        Q_UNUSED(data)
        const QString ops = text(request, "ops");
        SimRoutes *routes = SimRoutes::find(info().devId);
        if (!routes)
            return false;
        if (port == kRoutePort &&
            (ops == QLatin1String("setUcastRx") || ops == QLatin1String("setMcastRx"))) {
            QByteArray answer;
            routes->change(request, &answer);
            const int delayMs = m_answerDelay.value(ops).toInt();
            if (answer.isEmpty())
                return true;
            if (delayMs > 0)
                QTimer::singleShot(delayMs, Qt::PreciseTimer, info().owner,
                                   [reply, port, answer] { reply(port, answer); });
            else
                reply(port, answer);
            return true;
        }
        if (port != m_controlPort)
            return false;
        if ((ops == QLatin1String("setMcastTx") || ops == QLatin1String("clrMcastTx")) &&
            m_loseFirst.removeOne(ops))
            return true;
        QJsonObject answer;
        if (ops == QLatin1String("setMcastTx"))
            answer = create(*routes, request);
        else if (ops == QLatin1String("clrMcastTx"))
            answer = remove(*routes, request);
        else
            return false;
        const QByteArray text = finish(answer);
        if (m_holdFirst.removeOne(ops)) {
            m_held.insert(ops, text);
            return true;
        }
        if (m_held.contains(ops))
            reply(port, m_held.take(ops));
        if (isSilent(request))
            return true;
        replyAfter(m_answerDelay.value(ops).toInt(), reply, port, text);
        return true;
    }

private:
    bool failing(const QJsonObject &request) const
    {
        // finish() turns the answer into the configured failure; the tables must not change then.
        return finish(result(request, true)).contains("\"fail\"");
    }

    QJsonObject create(SimRoutes &routes, const QJsonObject &request)
    {
        const QJsonObject sdp = request.value(QLatin1String("sdp")).toObject();
        QJsonObject answer = result(request, true);
        if (m_echo) {
            answer.insert(QStringLiteral("name"), text(request, "name"));
            answer.insert(QStringLiteral("sdp"), sdp);
        }
        if (isSilent(request) || failing(request))
            return answer;
        SimRoutes::McastTx stream;
        stream.name = text(request, "name");
        stream.group = QHostAddress(text(sdp, "dstIp"));
        stream.port = quint16(text(sdp, "dstPort").toUInt());
        for (const QJsonValue &v : request.value(QLatin1String("srcChIdArr")).toArray())
            stream.srcChIds << v.toString().toInt();
        stream.channels = int(stream.srcChIds.size());
        stream.rtpTsOffset = text(sdp, "rtpTsOffset", QStringLiteral("0"));
        stream.sampleByteNum = text(sdp, "sampleByteNum", QStringLiteral("3"));
        const bool valid = !stream.name.isEmpty() &&
                           stream.group.protocol() == QAbstractSocket::IPv4Protocol &&
                           stream.group.isMulticast() && stream.channels > 0 && stream.channels <= 8;
        if (!valid)
            return result(request, false, QStringLiteral("bad param"));
        if (m_refuseTaken) {
            for (const SimRoutes::McastTx &held : routes.mcastTx()) {
                if (!held.name.isEmpty() && held.group == stream.group)
                    return result(request, false, QStringLiteral("dstIp conflict"));
            }
        }
        if (routes.addMcastTx(stream) < 0)
            return result(request, false, QStringLiteral("no free sdpId"));
        return answer;
    }

    QJsonObject remove(SimRoutes &routes, const QJsonObject &request)
    {
        QJsonObject answer = result(request, true);
        answer.insert(QStringLiteral("dstIp"), text(request, "dstIp"));
        if (isSilent(request) || failing(request))
            return answer;
        bool ok = false;
        const quint32 group = text(request, "dstIp").toUInt(&ok, 10);
        if (!ok || !routes.removeMcastTx(group)) {
            QJsonObject refused = result(request, false, QStringLiteral("no such stream"));
            refused.insert(QStringLiteral("dstIp"), text(request, "dstIp"));
            return refused;
        }
        return answer;
    }

    quint16 m_controlPort;
    QStringList m_loseFirst;
    QStringList m_holdFirst;
    QHash<QString, QByteArray> m_held; // held answer per "ops"
    bool m_echo = false;
    bool m_refuseTaken = false;
    QJsonObject m_answerDelay;
};

} // namespace

SIM_REGISTER_FEATURE(StreamFeature);
