// The EQ band requests of a simulated device's DSP service on UDP 8999:
//
//   "setBorderEq": band "eqIndex" of the EQ block "procIndex" of channel "portIndex" of node
//       "nodeId" takes "obj" ({"dbGain","freq0","qBwS","type"}) in the live configuration.
//   "setBorderEqBypass": the same band's entry of "bypassArr" takes "val".
//   The reply echoes "blockFlag", "eqIndex", "nodeId", "portIndex", "procIndex" and "obj" or "val";
//   a block or band that does not exist is refused with "reason" "index".
// Record keys: none of its own; "fail" / "silent" (see SimFeature) apply.

#include "feature_dsphooks.h"
#include "simfeature.h"

#include <QJsonArray>

namespace {

constexpr quint16 kDspPort = 8999;

} // namespace

class DspEqFeature : public SimFeature
{
public:
    using SimFeature::SimFeature;

    bool handle(quint16 port, const QByteArray &data, const QJsonObject &request, const Reply &reply) override
    {
        Q_UNUSED(data)
        if (port != kDspPort || text(request, "uiTag") != QLatin1String("dspUiTag"))
            return false;
        const QString ops = text(request, "ops");
        const bool bypass = ops == QLatin1String("setBorderEqBypass");
        if (!bypass && ops != QLatin1String("setBorderEq"))
            return false;
        if (isSilent(request))
            return true;
        QJsonObject answer = result(request, true);
        answer.insert(QStringLiteral("uiTag"), QStringLiteral("dspUiTag"));
        for (const char *k : {"blockFlag", "eqIndex", "nodeId", "obj", "portIndex", "procIndex", "val"})
            if (request.contains(QLatin1String(k)))
                answer.insert(QLatin1String(k), request.value(QLatin1String(k)));
        const QByteArray finished = finish(answer);
        if (!finished.contains("\"fail\"") && !changeBand(request, bypass)) {
            answer.insert(QStringLiteral("result"), QStringLiteral("fail"));
            answer.insert(QStringLiteral("reason"), QStringLiteral("index"));
            reply(kDspPort, finish(answer));
            return true;
        }
        reply(kDspPort, finished);
        return true;
    }

private:
    bool changeBand(const QJsonObject &request, bool bypass) const
    {
        const SimDspHooks &hooks = simDspHooks()[info().devId];
        if (!hooks.liveConfig || !hooks.setLiveConfig)
            return false;
        QJsonObject config = hooks.liveConfig();
        QJsonArray nodes = config.value(QLatin1String("nodeArr")).toArray();
        const int nodeId = text(request, "nodeId").toInt();
        const int portIndex = text(request, "portIndex").toInt();
        const int procIndex = text(request, "procIndex").toInt();
        const int band = text(request, "eqIndex", QStringLiteral("-1")).toInt();
        if (nodeId < 0 || nodeId >= nodes.size())
            return false;
        QJsonObject node = nodes.at(nodeId).toObject();
        QJsonObject nodeObj = node.value(QLatin1String("obj")).toObject();
        QJsonArray ports = nodeObj.value(QLatin1String("portArr")).toArray();
        if (portIndex < 0 || portIndex >= ports.size())
            return false;
        QJsonObject p = ports.at(portIndex).toObject();
        QJsonArray procs = p.value(QLatin1String("procArr")).toArray();
        if (procIndex < 0 || procIndex >= procs.size())
            return false;
        QJsonObject block = procs.at(procIndex).toObject();
        QJsonObject obj = block.value(QLatin1String("obj")).toObject();
        const char *key = bypass ? "bypassArr" : "eqArr";
        QJsonArray arr = obj.value(QLatin1String(key)).toArray();
        if (band < 0 || band >= arr.size())
            return false;
        arr[band] = bypass ? QJsonValue(text(request, "val")) : request.value(QLatin1String("obj"));
        obj.insert(QLatin1String(key), arr);
        block.insert(QStringLiteral("obj"), obj);
        procs[procIndex] = block;
        p.insert(QStringLiteral("procArr"), procs);
        ports[portIndex] = p;
        nodeObj.insert(QStringLiteral("portArr"), ports);
        node.insert(QStringLiteral("obj"), nodeObj);
        nodes[nodeId] = node;
        config.insert(QStringLiteral("nodeArr"), nodes);
        hooks.setLiveConfig(config);
        return true;
    }
};

SIM_REGISTER_FEATURE(DspEqFeature);
