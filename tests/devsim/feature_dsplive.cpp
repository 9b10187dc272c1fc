// Live control of a simulated device's DSP: the setters the diagram, the editors and the mixer
// pages send on UDP 8999, and "setBorderProcGroupIdBatch" on the DSP service's TCP link. Changes
// go into the DSP service's live configuration (feature_dsphooks.h), so a later "getConfig"
// returns them.
//
//   "setMute", "setInverse", "setGainDb": "inArr" or "outArr" [{"index","val"}] by flat index
//       (inputs, then one per automixer and echo-cancellation node; outputs on their own). The
//       state is kept per flat index; the reply repeats the array with the value in force.
//       An index outside the device's channels is refused ("reason" "index").
//   "setGroupId": the same arrays, the channel's DSP group.
//   "setBorderProc" / "setBorderProcBypass": block "procIndex" of channel "portIndex" of node
//       "nodeId" takes "obj" / "val"; the reply echoes "blockFlag", the indices, "obj" and "val".
//   "setNodeData": answered "succ" with its "nodeId".
//   "getBorderProcStatus": "obj" {"gain": record key "dspLiveGain" (text, "1"; a number is sent
//       as a JSON number, null sends no "gain")}.
//   TCP "setBorderProcGroupIdBatch": every entry's block takes the link group "val"; the reply
//       carries "arr" as sent, "devId" and "uiTag".
// Record keys: "dspLiveGain" (above); "mixerDelayMs" (object of "ops" name to ms, {}, shared with
// the mixer requests): the answers of "setMute", "setInverse" and "setGainDb" leave that much
// later; "fail" / "silent" (see SimFeature) apply to all of these.

#include "feature_dsphooks.h"
#include "simfeature.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTimer>

#include <array>
#include <map>

namespace {

constexpr quint16 kDspPort = 8999;

QJsonArray nodes(const QJsonObject &config)
{
    return config.value(QLatin1String("nodeArr")).toArray();
}

int commCount(const QJsonObject &node)
{
    return node.value(QLatin1String("commArr")).toArray().size();
}

} // namespace

class DspLiveFeature : public SimFeature
{
public:
    explicit DspLiveFeature(const SimDeviceInfo &info)
        : SimFeature(info)
    {
        m_delays = info.record.value(QLatin1String("mixerDelayMs")).toObject();
        simDspHooks()[info.devId].liveTcpRequest = [this](const QJsonObject &request) {
            return onTcp(request);
        };
    }

    ~DspLiveFeature() override { simDspHooks()[info().devId].liveTcpRequest = nullptr; }

    bool handle(quint16 port, const QByteArray &data, const QJsonObject &request, const Reply &reply) override
    {
        Q_UNUSED(data)
        if (port != kDspPort || text(request, "uiTag") != QLatin1String("dspUiTag"))
            return false;
        const QString ops = text(request, "ops");
        QJsonObject answer;
        if (ops == QLatin1String("setMute") || ops == QLatin1String("setInverse") ||
            ops == QLatin1String("setGainDb") || ops == QLatin1String("setGroupId"))
            answer = channelSetting(request, ops);
        else if (ops == QLatin1String("setBorderProc") || ops == QLatin1String("setBorderProcBypass"))
            answer = blockSetting(request, ops == QLatin1String("setBorderProcBypass"));
        else if (ops == QLatin1String("setNodeData"))
            answer = tagged(result(request, true), request, {"nodeId"});
        else if (ops == QLatin1String("getBorderProcStatus"))
            answer = status(request);
        else
            return false;
        if (isSilent(request))
            return true;
        const QByteArray out = finish(answer);
        const bool channel = ops == QLatin1String("setMute") || ops == QLatin1String("setInverse") ||
                             ops == QLatin1String("setGainDb");
        const int delay = channel ? m_delays.value(ops).toInt(0) : 0;
        if (delay > 0)
            QTimer::singleShot(delay, info().owner, [reply, out] { reply(kDspPort, out); });
        else
            reply(kDspPort, out);
        return true;
    }

private:
    static QJsonObject tagged(QJsonObject answer, const QJsonObject &request,
                              std::initializer_list<const char *> keys)
    {
        answer.insert(QStringLiteral("uiTag"), QStringLiteral("dspUiTag"));
        for (const char *k : keys)
            if (request.contains(QLatin1String(k)))
                answer.insert(QLatin1String(k), request.value(QLatin1String(k)));
        return answer;
    }

    QJsonObject config() const
    {
        const SimDspHooks &hooks = simDspHooks()[info().devId];
        return hooks.liveConfig ? hooks.liveConfig() : QJsonObject();
    }

    void store(const QJsonObject &c) const
    {
        const SimDspHooks &hooks = simDspHooks()[info().devId];
        if (hooks.setLiveConfig)
            hooks.setLiveConfig(c);
    }

    // Channels of a side: inputs plus one per node between the inputs bank and the matrix.
    int sideCount(bool input) const
    {
        const QJsonArray n = nodes(config());
        if (n.isEmpty())
            return 0;
        if (!input)
            return commCount(n.last().toObject());
        return commCount(n.first().toObject()) + qMax(0, n.size() - 3);
    }

    // The value in force of a channel setting, by flat index.
    QString &state(const QString &ops, bool input, int index)
    {
        const QString fallback =
            ops == QLatin1String("setGroupId") ? QStringLiteral("-1") : QStringLiteral("0");
        auto &m = m_state[ops][input ? 0 : 1];
        auto it = m.find(index);
        if (it == m.end())
            it = m.emplace(index, fallback).first;
        return it->second;
    }

    QJsonObject channelSetting(const QJsonObject &request, const QString &ops)
    {
        const bool input = request.contains(QLatin1String("inArr"));
        const QJsonArray arr = request.value(QLatin1String(input ? "inArr" : "outArr")).toArray();
        const QJsonObject entry = arr.first().toObject();
        bool ok = false;
        const int index = text(entry, "index").toInt(&ok);
        const QString val = text(entry, "val");
        if (arr.isEmpty() || !ok || index < 0 || index >= sideCount(input))
            return tagged(result(request, false, QStringLiteral("index")), request, {});
        if (finish(result(request, true)).contains("\"fail\""))
            return tagged(result(request, true), request, {});
        QString &inForce = state(ops, input, index);
        if (ops == QLatin1String("setGainDb")) {
            bool number = false;
            const double db = val.toDouble(&number);
            if (number)
                inForce = QString::number(qBound(-60.0, db, 12.0), 'g', 6);
        } else if (ops == QLatin1String("setGroupId")) {
            inForce = QString::number(qBound(-1, val.toInt(), 15));
        } else {
            inForce = val.toInt() != 0 ? QStringLiteral("1") : QStringLiteral("0");
        }
        writeCommon(ops, input, index, inForce);
        QJsonObject answer = tagged(result(request, true), request, {});
        answer.insert(QLatin1String(input ? "inArr" : "outArr"),
                      QJsonArray{QJsonObject{{"index", QString::number(index)}, {"val", inForce}}});
        return answer;
    }

    // Plain channels keep the value in the configuration too.
    void writeCommon(const QString &ops, bool input, int index, const QString &val)
    {
        QJsonObject c = config();
        QJsonArray n = nodes(c);
        if (n.isEmpty())
            return;
        const int at = input ? 0 : n.size() - 1;
        QJsonObject node = n.at(at).toObject();
        QJsonArray common = node.value(QLatin1String("commArr")).toArray();
        if (index >= common.size())
            return;
        static const std::map<QString, const char *> keys{{"setMute", "mute"},
                                                          {"setInverse", "inverse"},
                                                          {"setGainDb", "gainDb"},
                                                          {"setGroupId", "groupId"}};
        QJsonObject ch = common.at(index).toObject();
        ch.insert(QLatin1String(keys.at(ops)), val);
        common[index] = ch;
        node.insert(QStringLiteral("commArr"), common);
        n[at] = node;
        c.insert(QStringLiteral("nodeArr"), n);
        store(c);
    }

    // Applies one change to block (node, port, proc); false when there is no such block.
    bool changeBlock(int nodeId, int port, int proc, const char *key, const QJsonValue &value)
    {
        QJsonObject c = config();
        QJsonArray n = nodes(c);
        if (nodeId < 0 || nodeId >= n.size())
            return false;
        QJsonObject node = n.at(nodeId).toObject();
        QJsonObject obj = node.value(QLatin1String("obj")).toObject();
        QJsonArray ports = obj.value(QLatin1String("portArr")).toArray();
        if (port < 0 || port >= ports.size())
            return false;
        QJsonObject p = ports.at(port).toObject();
        QJsonArray procs = p.value(QLatin1String("procArr")).toArray();
        if (proc < 0 || proc >= procs.size())
            return false;
        QJsonObject block = procs.at(proc).toObject();
        block.insert(QLatin1String(key), value);
        procs[proc] = block;
        p.insert(QStringLiteral("procArr"), procs);
        ports[port] = p;
        obj.insert(QStringLiteral("portArr"), ports);
        node.insert(QStringLiteral("obj"), obj);
        n[nodeId] = node;
        c.insert(QStringLiteral("nodeArr"), n);
        store(c);
        return true;
    }

    QJsonObject blockSetting(const QJsonObject &request, bool bypass)
    {
        const int nodeId = text(request, "nodeId").toInt();
        const int port = text(request, "portIndex").toInt();
        const int proc = text(request, "procIndex").toInt();
        const QJsonObject echo = tagged(result(request, true), request,
                                        {"blockFlag", "nodeId", "obj", "portIndex", "procIndex", "val"});
        if (finish(echo).contains("\"fail\""))
            return echo;
        const bool ok = bypass ? changeBlock(nodeId, port, proc, "bypass", text(request, "val"))
                               : changeBlock(nodeId, port, proc, "obj", request.value(QLatin1String("obj")));
        if (!ok)
            return tagged(result(request, false, QStringLiteral("index")), request,
                          {"blockFlag", "nodeId", "portIndex", "procIndex", "val"});
        return echo;
    }

    QJsonObject status(const QJsonObject &request) const
    {
        QJsonObject answer =
            tagged(result(request, true), request, {"blockFlag", "nodeId", "portIndex", "procIndex"});
        // A number goes out as a number, null leaves the gain out: replies some devices give.
        const QJsonValue gain = info().record.value(QLatin1String("dspLiveGain"));
        QJsonObject obj;
        if (gain.isDouble())
            obj.insert(QStringLiteral("gain"), gain);
        else if (!gain.isNull())
            obj.insert(QStringLiteral("gain"), text(info().record, "dspLiveGain", "1"));
        answer.insert(QStringLiteral("obj"), obj);
        return answer;
    }

    QByteArray onTcp(const QJsonObject &request)
    {
        if (text(request, "ops") != QLatin1String("setBorderProcGroupIdBatch"))
            return QByteArray();
        const QJsonArray arr = request.value(QLatin1String("arr")).toArray();
        QJsonObject answer = result(request, true);
        answer.insert(QStringLiteral("devId"), info().devId);
        answer.insert(QStringLiteral("uiTag"), QStringLiteral("dspUiTag"));
        answer.insert(QStringLiteral("arr"), arr);
        const QByteArray finished = finish(answer);
        if (finished.contains("\"fail\""))
            return finished;
        for (const QJsonValue &v : arr) {
            const QJsonObject e = v.toObject();
            changeBlock(text(e, "nodeId").toInt(), text(e, "portIndex").toInt(), text(e, "procIndex").toInt(),
                        "groupId", text(e, "val"));
        }
        return finished;
    }

    std::map<QString, std::array<std::map<int, QString>, 2>> m_state;
    QJsonObject m_delays; // "mixerDelayMs"
};

SIM_REGISTER_FEATURE(DspLiveFeature);
