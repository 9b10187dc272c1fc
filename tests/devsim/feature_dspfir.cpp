// The parameter set of a FIR block, which the controller sends as a framed "setBorderProc" on the
// DSP service's TCP link (it carries the coefficients). The frame is logged by the DSP service
// ("tcp-in"); the answer echoes "blockFlag", "nodeId", "portIndex" and "procIndex" with "devId"
// and "uiTag". Other link requests go on to the hook that was there before.
//
// Record keys: none of its own; "fail" / "silent" (see SimFeature) with "setBorderProc" make the
// answer "fail" or leave the request unanswered.

#include "feature_dsphooks.h"
#include "simfeature.h"

#include <QJsonObject>
#include <QObject>
#include <QTimer>

namespace {

class DspFirFeature : public SimFeature
{
public:
    explicit DspFirFeature(const SimDeviceInfo &info)
        : SimFeature(info)
    {}

    ~DspFirFeature() override
    {
        if (m_installed)
            simDspHooks()[info().devId].tcpRequest = m_next;
    }

    bool start(QString *error) override
    {
        Q_UNUSED(error)
        // After every feature of the device has set its hooks.
        QTimer::singleShot(0, info().owner, [this] { install(); });
        return true;
    }

    bool handle(quint16, const QByteArray &, const QJsonObject &, const Reply &) override { return false; }

private:
    void install()
    {
        SimDspHooks &hooks = simDspHooks()[info().devId];
        m_next = hooks.tcpRequest;
        hooks.tcpRequest = [this](const QJsonObject &request) { return onLink(request); };
        m_installed = true;
    }

    static bool isFirParams(const QJsonObject &request)
    {
        const QJsonObject obj = request.value(QLatin1String("obj")).toObject();
        return obj.contains(QLatin1String("firType")) && obj.contains(QLatin1String("maxTaps"));
    }

    QByteArray onLink(const QJsonObject &request)
    {
        if (text(request, "ops") != QLatin1String("setBorderProc") || !isFirParams(request))
            return m_next ? m_next(request) : QByteArray();
        if (isSilent(request))
            return QByteArray();
        QJsonObject answer = result(request, true);
        for (const char *key : {"blockFlag", "nodeId", "portIndex", "procIndex"})
            answer.insert(QLatin1String(key), request.value(QLatin1String(key)));
        answer.insert(QStringLiteral("devId"), info().devId);
        answer.insert(QStringLiteral("uiTag"), QStringLiteral("dspUiTag"));
        return finish(answer);
    }

    std::function<QByteArray(const QJsonObject &)> m_next;
    bool m_installed = false;
};

} // namespace

SIM_REGISTER_FEATURE(DspFirFeature);
