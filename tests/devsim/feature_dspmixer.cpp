// The DSP mixer requests of a simulated device on UDP port 8999, answered from the DSP service's
// live configuration (feature_dsphooks.h): the plain reads "getGainDb", "getMute", "getInverse"
// ("inArr" over the inputs, automixer and echo-cancellation channels, "outArr" over the outputs),
// their windowed forms "...BatchIn" / "...BatchOut" ("arr" of at most 16 from "idStart"), and the
// group requests "setGroupGainDb", "setGroupMute", "setGroupName", "getGroupGainDb",
// "getGroupMute" (group changes are stored in the live configuration).
//
// Record keys:
//   "mixerChanges" (number, 0): 1 also answers "setGainDb", "setMute" and "setInverse", echoing the
//       side's array and storing the value; the live feature (feature_dsplive.cpp) comes first and
//       answers them whatever this says
//   "mixerDelayMs" (object of "ops" name to ms, {}): those replies leave that much later, so a
//       windowed reply can be held back; the live feature delays its "setGainDb", "setMute" and
//       "setInverse" answers by the same entries
//   "mixerTwice" (array of "ops" names, []): those answers leave twice, the copy right after (a
//       network that delivers a datagram twice)
//   "mixerLate" (array of read "ops" names, []): answers of those, made when their request comes,
//       are kept while they read the same; the first read that finds its values changed lets them
//       go, right before its own answer, and ends the keeping (reads answered late, after a
//       change sent after them)
//   "fail" / "silent" (see SimFeature) apply to these requests too.

#include "feature_dsphooks.h"
#include "simfeature.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTimer>

#include <functional>

namespace {

constexpr quint16 kDspPort = 8999;
constexpr int kWindow = 16;

// Where one channel's gain, mute and inverse live in the configuration JSON.
struct ChannelPlace
{
    int node = -1; // index in "nodeArr"
    int entry = 0; // index in its "commArr"
};

class DspMixerFeature : public SimFeature
{
public:
    explicit DspMixerFeature(const SimDeviceInfo &info)
        : SimFeature(info)
    {
        m_changes = number(info.record, "mixerChanges", 0) == 1;
        m_delays = info.record.value(QLatin1String("mixerDelayMs")).toObject();
        m_twice = info.record.value(QLatin1String("mixerTwice")).toArray();
        m_late = info.record.value(QLatin1String("mixerLate")).toArray();
    }

    bool handle(quint16 port, const QByteArray &data, const QJsonObject &request, const Reply &reply) override
    {
        Q_UNUSED(data)
        if (port != kDspPort || text(request, "uiTag") != QLatin1String("dspUiTag"))
            return false;
        const QString ops = text(request, "ops");
        QJsonObject answer;
        if (!answerFor(ops, request, &answer))
            return false;
        answer.insert(QStringLiteral("uiTag"), QStringLiteral("dspUiTag"));
        if (isSilent(request))
            return true;
        const QByteArray out = finish(answer);
        const int copies = m_twice.contains(QJsonValue(ops)) ? 2 : 1;
        if (m_late.contains(QJsonValue(ops))) {
            if (m_held.isEmpty() || m_held.last() == out) {
                for (int copy = 0; copy < copies; ++copy)
                    m_held.append(out);
                return true;
            }
            m_late = QJsonArray();
            for (const QByteArray &held : qAsConst(m_held))
                reply(kDspPort, held);
            m_held.clear();
        }
        const int delay = m_delays.value(ops).toInt(0);
        for (int copy = 0; copy < copies; ++copy) {
            if (delay > 0)
                QTimer::singleShot(delay, info().owner, [reply, out] { reply(kDspPort, out); });
            else
                reply(kDspPort, out);
        }
        return true;
    }

private:
    static QString field(const QString &ops)
    {
        if (ops.contains(QLatin1String("GainDb")))
            return QStringLiteral("gainDb");
        if (ops.contains(QLatin1String("Mute")))
            return QStringLiteral("mute");
        return QStringLiteral("inverse");
    }

    bool answerFor(const QString &ops, const QJsonObject &request, QJsonObject *answer)
    {
        static const QStringList plain{"getGainDb", "getMute", "getInverse"};
        static const QStringList changes{"setGainDb", "setMute", "setInverse"};
        if (plain.contains(ops)) {
            *answer = result(request, true);
            answer->insert(QStringLiteral("inArr"), values(side(0), field(ops)));
            answer->insert(QStringLiteral("outArr"), values(side(1), field(ops)));
            return true;
        }
        for (const char *suffix : {"BatchIn", "BatchOut"}) {
            if (!ops.endsWith(QLatin1String(suffix)) ||
                !plain.contains(ops.left(ops.size() - int(strlen(suffix)))))
                continue;
            const QList<ChannelPlace> places = side(ops.endsWith(QLatin1String("In")) ? 0 : 1);
            const int start = qMax(0, text(request, "idStart").toInt());
            *answer = result(request, true);
            answer->insert(QStringLiteral("arr"), values(places.mid(start, kWindow), field(ops)));
            return true;
        }
        if (changes.contains(ops)) {
            if (!m_changes)
                return false;
            *answer = change(request, field(ops));
            return true;
        }
        if (!ops.contains(QLatin1String("Group")))
            return false;
        *answer = group(ops, request);
        return !answer->isEmpty();
    }

    // The channels of one side in flat-index order.
    QList<ChannelPlace> side(int inOrOut) const
    {
        const QJsonArray nodes = config().value(QLatin1String("nodeArr")).toArray();
        QList<ChannelPlace> inputs, automix, aec, outputs;
        int banks = 0;
        for (int n = 0; n < nodes.size(); ++n) {
            const QJsonObject node = nodes.at(n).toObject();
            const int type = node.value(QLatin1String("type")).toString().toInt();
            const int count = node.value(QLatin1String("commArr")).toArray().size();
            if (type == 0) {
                QList<ChannelPlace> &bank = banks++ == 0 ? inputs : outputs;
                bank.clear();
                for (int e = 0; e < count; ++e)
                    bank.append({n, e});
            } else if (type == 3 && count > 0) {
                automix.append({n, 0});
            } else if (type == 2 && count > 0) {
                aec.append({n, 0});
            }
        }
        return inOrOut == 0 ? inputs + automix + aec : outputs;
    }

    QJsonObject config() const
    {
        const SimDspHooks &hooks = simDspHooks()[info().devId];
        return hooks.liveConfig ? hooks.liveConfig() : QJsonObject();
    }

    void setConfig(const QJsonObject &config)
    {
        const SimDspHooks &hooks = simDspHooks()[info().devId];
        if (hooks.setLiveConfig)
            hooks.setLiveConfig(config);
    }

    QJsonArray values(const QList<ChannelPlace> &places, const QString &key) const
    {
        const QJsonArray nodes = config().value(QLatin1String("nodeArr")).toArray();
        QJsonArray out;
        for (const ChannelPlace &p : places) {
            const QJsonObject c =
                nodes.at(p.node).toObject().value(QLatin1String("commArr")).toArray().at(p.entry).toObject();
            out.append(c.value(key).toString(QStringLiteral("0")));
        }
        return out;
    }

    QJsonObject change(const QJsonObject &request, const QString &key)
    {
        const bool in = request.contains(QLatin1String("inArr"));
        const QString arrKey = in ? QStringLiteral("inArr") : QStringLiteral("outArr");
        const QJsonArray arr = request.value(arrKey).toArray();
        const QJsonObject item = arr.at(0).toObject();
        const QList<ChannelPlace> places = side(in ? 0 : 1);
        bool ok = false;
        const int index = item.value(QLatin1String("index")).toString().toInt(&ok);
        QJsonObject answer = result(request, ok && index >= 0 && index < places.size(),
                                    ok ? QString() : QStringLiteral("badIndex"));
        if (!arr.isEmpty())
            answer.insert(arrKey, arr);
        const bool refused =
            QJsonDocument::fromJson(finish(answer)).object().value(QLatin1String("result")).toString() !=
            QLatin1String("succ");
        if (!refused && text(answer, "result") == QLatin1String("succ"))
            store(places.at(index), key, item.value(QLatin1String("val")).toString());
        return answer;
    }

    void store(const ChannelPlace &p, const QString &key, const QString &value)
    {
        QJsonObject cfg = config();
        QJsonArray nodes = cfg.value(QLatin1String("nodeArr")).toArray();
        QJsonObject node = nodes.at(p.node).toObject();
        QJsonArray common = node.value(QLatin1String("commArr")).toArray();
        QJsonObject c = common.at(p.entry).toObject();
        c.insert(key, value);
        common[p.entry] = c;
        node.insert(QStringLiteral("commArr"), common);
        nodes[p.node] = node;
        cfg.insert(QStringLiteral("nodeArr"), nodes);
        setConfig(cfg);
    }

    QJsonObject group(const QString &ops, const QJsonObject &request)
    {
        static const QStringList known{"setGroupGainDb", "setGroupMute", "setGroupName", "getGroupGainDb",
                                       "getGroupMute"};
        if (!known.contains(ops))
            return QJsonObject();
        QJsonObject cfg = config();
        QJsonArray groups = cfg.value(QLatin1String("groupArr")).toArray();
        bool ok = false;
        const int g = text(request, "groupId").toInt(&ok);
        const bool valid = ok && g >= 0 && g < groups.size();
        QJsonObject answer = result(request, valid, valid ? QString() : QStringLiteral("badGroup"));
        answer.insert(QStringLiteral("groupId"), text(request, "groupId"));
        if (!valid)
            return answer;
        const QString key = ops.endsWith(QLatin1String("GainDb")) ? QStringLiteral("gainDb")
                            : ops.endsWith(QLatin1String("Mute")) ? QStringLiteral("mute")
                                                                  : QStringLiteral("name");
        QJsonObject entry = groups.at(g).toObject();
        if (ops.startsWith(QLatin1String("set"))) {
            const bool refused =
                QJsonDocument::fromJson(finish(answer)).object().value(QLatin1String("result")).toString() !=
                QLatin1String("succ");
            if (!refused) {
                entry.insert(key, text(request, "val"));
                groups[g] = entry;
                cfg.insert(QStringLiteral("groupArr"), groups);
                setConfig(cfg);
            }
        }
        answer.insert(QStringLiteral("val"), entry.value(key).toString(QStringLiteral("0")));
        return answer;
    }

    bool m_changes = false;
    QJsonObject m_delays;
    QJsonArray m_twice;
    QJsonArray m_late;
    QList<QByteArray> m_held;
};

} // namespace

SIM_REGISTER_FEATURE(DspMixerFeature);
