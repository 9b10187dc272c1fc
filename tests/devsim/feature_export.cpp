// What the export of online devices reads on the DSP link that the other features answer only
// on UDP: "getVersion", "getConfigNameArr" and "getDefaultFile" over TCP port 8999. Every other
// link request goes on to the hook that was there before (the stored programs feature).
//
// Record keys (read-only here; the programs feature keeps its own copy for changes):
//   "dspPrograms" (array of {"name"}), "dspDefaultFile" (text, ""): the names listed
//   "dspVersion", "dspVer", "dspMemory", "dspFuncList", "dspUsbIn", "dspUsbOut", "phyChNumRx",
//       "chNumRx", "phyChNumTx", "chNumTx": as in feature_dsp.cpp
//   "fail" / "silent" (see SimFeature) apply to these requests too.

#include "feature_dsphooks.h"
#include "simfeature.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QObject>
#include <QTimer>

namespace {

class ExportFeature : public SimFeature
{
public:
    explicit ExportFeature(const SimDeviceInfo &info)
        : SimFeature(info)
    {}

    ~ExportFeature() override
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

    QByteArray onLink(const QJsonObject &request)
    {
        const QString ops = text(request, "ops");
        const QJsonObject &r = info().record;
        QJsonObject answer = result(request, true);
        if (ops == QLatin1String("getVersion")) {
            const int in = number(r, "phyChNumRx", 2) + number(r, "chNumRx", 8) + number(r, "dspUsbIn", 0);
            const int out = number(r, "phyChNumTx", 2) + number(r, "chNumTx", 8) + number(r, "dspUsbOut", 0);
            answer.insert(QStringLiteral("version"), text(r, "dspVersion", QStringLiteral("1.0.3")));
            answer.insert(QStringLiteral("dspVer"), text(r, "dspVer", QStringLiteral("2.0")));
            answer.insert(QStringLiteral("model"), text(r, "model", QStringLiteral("kvr208")));
            answer.insert(QStringLiteral("chNumIn"), QString::number(in));
            answer.insert(QStringLiteral("chNumOut"), QString::number(out));
            answer.insert(QStringLiteral("memory"), text(r, "dspMemory", QStringLiteral("1024")));
            answer.insert(QStringLiteral("funcList"),
                          text(r, "dspFuncList", QStringLiteral("rtc,automix,fir")));
        } else if (ops == QLatin1String("getConfigNameArr")) {
            QJsonArray names;
            for (const QJsonValue &v : r.value(QLatin1String("dspPrograms")).toArray()) {
                const QString name = text(v.toObject(), "name");
                if (!name.isEmpty())
                    names.append(name);
            }
            answer.insert(QStringLiteral("nameArr"), names);
        } else if (ops == QLatin1String("getDefaultFile")) {
            answer.insert(QStringLiteral("name"), text(r, "dspDefaultFile"));
        } else {
            return m_next ? m_next(request) : QByteArray();
        }
        if (isSilent(request))
            return QByteArray();
        answer.insert(QStringLiteral("devId"), info().devId);
        answer.insert(QStringLiteral("uiTag"), QStringLiteral("dspUiTag"));
        return finish(answer);
    }

    std::function<QByteArray(const QJsonObject &)> m_next;
    bool m_installed = false;
};

} // namespace

SIM_REGISTER_FEATURE(ExportFeature);
