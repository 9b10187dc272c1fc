// The automixer node editor's two polls on UDP 8999: "getAutomixActive" (gate state per slot) and
// "getAutomixVolumeDbPost" (post-processing level per slot), answered with "arr" holding one entry
// per slot of the addressed node ("nodeId") in the DSP service's live configuration, echoing
// "blockFlag" and "nodeId".
//
// Record keys:
//   "automixActive" (array of texts, default "2" for every slot): "arr" of "getAutomixActive"; a
//       shorter array leaves the remaining slots at "0".
//   "automixLevels" (array of texts, default "-60" for every slot): "arr" of
//       "getAutomixVolumeDbPost"; a shorter array leaves the remaining slots at "-60".
//   "fail" / "silent" (see SimFeature) apply.

#include "feature_dsphooks.h"
#include "simfeature.h"

#include <QJsonArray>

namespace {

constexpr quint16 kDspPort = 8999;

QStringList texts(const QJsonValue &v)
{
    QStringList out;
    for (const QJsonValue &e : v.toArray())
        out << e.toString();
    return out;
}

} // namespace

class DspAutomixFeature : public SimFeature
{
public:
    explicit DspAutomixFeature(const SimDeviceInfo &info)
        : SimFeature(info)
        , m_active(texts(info.record.value(QLatin1String("automixActive"))))
        , m_levels(texts(info.record.value(QLatin1String("automixLevels"))))
    {}

    bool handle(quint16 port, const QByteArray &data, const QJsonObject &request, const Reply &reply) override
    {
        Q_UNUSED(data)
        if (port != kDspPort || text(request, "uiTag") != QLatin1String("dspUiTag"))
            return false;
        const QString ops = text(request, "ops");
        const bool active = ops == QLatin1String("getAutomixActive");
        if (!active && ops != QLatin1String("getAutomixVolumeDbPost"))
            return false;
        if (isSilent(request))
            return true;
        const int slotTotal = slotCount(text(request, "nodeId").toInt());
        QJsonArray arr;
        for (int i = 0; i < slotTotal; ++i) {
            if (active)
                arr.append(m_active.isEmpty() ? QStringLiteral("2") : m_active.value(i, QStringLiteral("0")));
            else
                arr.append(m_levels.value(i, QStringLiteral("-60")));
        }
        QJsonObject answer = result(request, true);
        answer.insert(QStringLiteral("uiTag"), QStringLiteral("dspUiTag"));
        answer.insert(QStringLiteral("arr"), arr);
        for (const char *k : {"blockFlag", "nodeId"})
            if (request.contains(QLatin1String(k)))
                answer.insert(QLatin1String(k), request.value(QLatin1String(k)));
        reply(kDspPort, finish(answer));
        return true;
    }

private:
    int slotCount(int nodeId) const
    {
        const SimDspHooks &hooks = simDspHooks()[info().devId];
        if (!hooks.liveConfig)
            return 0;
        const QJsonArray nodes = hooks.liveConfig().value(QLatin1String("nodeArr")).toArray();
        if (nodeId < 0 || nodeId >= nodes.size())
            return 0;
        const QJsonObject obj = nodes.at(nodeId).toObject().value(QLatin1String("obj")).toObject();
        return obj.value(QLatin1String("maskArr")).toArray().size();
    }

    QStringList m_active;
    QStringList m_levels;
};

SIM_REGISTER_FEATURE(DspAutomixFeature);
