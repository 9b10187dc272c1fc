// The echo-cancellation node's "setNodeData" on UDP 8999 (a "blockFlag" starting "aec_index_"):
// the addressed node of the DSP service's live configuration takes the request's "obj" members,
// so a later "getConfig" returns them, and the answer echoes "blockFlag" and "nodeId" for the
// editor that sent it. Other "setNodeData" requests are left to the live-control feature.
//
// Record keys: none of its own; "fail" / "silent" (see SimFeature) apply.

#include "feature_dsphooks.h"
#include "simfeature.h"

#include <QJsonArray>

namespace {

constexpr quint16 kDspPort = 8999;

} // namespace

class DspAecFeature : public SimFeature
{
public:
    using SimFeature::SimFeature;

    bool handle(quint16 port, const QByteArray &data, const QJsonObject &request, const Reply &reply) override
    {
        Q_UNUSED(data)
        if (port != kDspPort || text(request, "uiTag") != QLatin1String("dspUiTag") ||
            text(request, "ops") != QLatin1String("setNodeData") ||
            !text(request, "blockFlag").startsWith(QLatin1String("aec_index_")))
            return false;
        const bool stored =
            store(text(request, "nodeId").toInt(), request.value(QLatin1String("obj")).toObject());
        QJsonObject answer = result(request, stored, stored ? QString() : QStringLiteral("nodeId"));
        answer.insert(QStringLiteral("uiTag"), QStringLiteral("dspUiTag"));
        for (const char *k : {"blockFlag", "nodeId"})
            if (request.contains(QLatin1String(k)))
                answer.insert(QLatin1String(k), request.value(QLatin1String(k)));
        if (!isSilent(request))
            reply(kDspPort, finish(answer));
        return true;
    }

private:
    // False when the live configuration has no node there (nothing changes).
    bool store(int nodeId, const QJsonObject &obj) const
    {
        const SimDspHooks &hooks = simDspHooks()[info().devId];
        if (!hooks.liveConfig || !hooks.setLiveConfig)
            return true;
        QJsonObject config = hooks.liveConfig();
        QJsonArray nodes = config.value(QLatin1String("nodeArr")).toArray();
        if (nodeId < 0 || nodeId >= nodes.size())
            return false;
        QJsonObject node = nodes.at(nodeId).toObject();
        QJsonObject params = node.value(QLatin1String("obj")).toObject();
        for (auto it = obj.begin(); it != obj.end(); ++it)
            params.insert(it.key(), it.value());
        node.insert(QStringLiteral("obj"), params);
        nodes.replace(nodeId, node);
        config.insert(QStringLiteral("nodeArr"), nodes);
        hooks.setLiveConfig(config);
        return true;
    }
};

SIM_REGISTER_FEATURE(DspAecFeature);
