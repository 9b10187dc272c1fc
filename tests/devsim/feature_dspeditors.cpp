// The block status the noise gate editor polls: "getBorderProcStatus" on UDP 8999 for a noise gate
// block (wire type "7") of the DSP service's live configuration is answered with "obj"
// {"isOpen"}; status requests for other blocks are left to the live-control feature.
//
// Record keys:
//   "dspGateOpen" (text "1"/"0", default "0", or an array of such texts): "isOpen"; an array is
//       answered one entry per request, its last entry repeating.
//   "fail" / "silent" (see SimFeature) apply.

#include "feature_dsphooks.h"
#include "simfeature.h"

#include <QJsonArray>

namespace {

constexpr quint16 kDspPort = 8999;
const QString kNoiseGateWireType = QStringLiteral("7");

} // namespace

class DspEditorsFeature : public SimFeature
{
public:
    explicit DspEditorsFeature(const SimDeviceInfo &info)
        : SimFeature(info)
    {
        const QJsonValue open = info.record.value(QLatin1String("dspGateOpen"));
        if (open.isArray()) {
            for (const QJsonValue &v : open.toArray())
                m_open.append(v.toString());
        } else if (open.isString()) {
            m_open.append(open.toString());
        }
        if (m_open.isEmpty())
            m_open.append(QStringLiteral("0"));
    }

    bool handle(quint16 port, const QByteArray &data, const QJsonObject &request, const Reply &reply) override
    {
        Q_UNUSED(data)
        if (port != kDspPort || text(request, "uiTag") != QLatin1String("dspUiTag") ||
            text(request, "ops") != QLatin1String("getBorderProcStatus"))
            return false;
        if (blockType(request) != kNoiseGateWireType)
            return false;
        const QString open = m_open.at(qMin(m_next, m_open.size() - 1));
        if (m_next < m_open.size())
            ++m_next;
        QJsonObject answer = result(request, true);
        answer.insert(QStringLiteral("uiTag"), QStringLiteral("dspUiTag"));
        for (const char *k : {"blockFlag", "nodeId", "portIndex", "procIndex"})
            if (request.contains(QLatin1String(k)))
                answer.insert(QLatin1String(k), request.value(QLatin1String(k)));
        answer.insert(QStringLiteral("obj"), QJsonObject{{"isOpen", open}});
        if (!isSilent(request))
            reply(kDspPort, finish(answer));
        return true;
    }

private:
    // The "type" of the addressed block, empty when there is none.
    QString blockType(const QJsonObject &request) const
    {
        const SimDspHooks &hooks = simDspHooks()[info().devId];
        if (!hooks.liveConfig)
            return QString();
        const QJsonArray nodes = hooks.liveConfig().value(QLatin1String("nodeArr")).toArray();
        const int nodeId = text(request, "nodeId").toInt();
        const int port = text(request, "portIndex").toInt();
        const int proc = text(request, "procIndex").toInt();
        if (nodeId < 0 || nodeId >= nodes.size())
            return QString();
        const QJsonArray ports = nodes.at(nodeId)
                                     .toObject()
                                     .value(QLatin1String("obj"))
                                     .toObject()
                                     .value(QLatin1String("portArr"))
                                     .toArray();
        if (port < 0 || port >= ports.size())
            return QString();
        const QJsonArray procs = ports.at(port).toObject().value(QLatin1String("procArr")).toArray();
        if (proc < 0 || proc >= procs.size())
            return QString();
        return procs.at(proc).toObject().value(QLatin1String("type")).toString();
    }

    QStringList m_open;
    int m_next = 0;
};

SIM_REGISTER_FEATURE(DspEditorsFeature);
