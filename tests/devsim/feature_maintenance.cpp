// The maintenance side of a simulated device: GPIO lines, factory reset, debug info details and
// the CPU clock.
//
// Ports 9992, 12000 and 12002: "getGpioInfo" ("index" in; "index", "num", "gpioInfo" out),
// "setGpioInfo" ("index", "gpioInfo"; the line is kept and the reply repeats "index"; an index
// outside the lines fails with "index") and "testGpio" ("isHigh" "0" or "1").
// Port 9994: "resetFactory" and "resetFacotry" (answered "succ"; "silent" and "fail" make the
// fallback and the refusal testable); "getDebugInfo" with "free" and "clk" when the record has
// either (else the built-in queries answer it); "getOemData" / "setOemData" for the name "cpuKHz".
//
// Record keys (all optional): "gpio" (array of "gpioInfo" objects, one per line; no key: no GPIO
// and "num" "0"), "free" (free-memory report text), "clk" (CPU clock in Hz as text), "cpuKHz"
// (decimal text, default "0"). "silent" and "fail" apply as everywhere.

#include "simfeature.h"

#include <QJsonArray>

namespace {

constexpr quint16 kInfoPort = 9992;
constexpr quint16 kSettingsPort = 9994;
constexpr quint16 kUnitPort = 12000;
constexpr quint16 kCompanionPort = 12002;

class MaintenanceFeature : public SimFeature
{
public:
    explicit MaintenanceFeature(const SimDeviceInfo &info)
        : SimFeature(info)
    {
        const QJsonObject &r = info.record;
        for (const QJsonValue &v : r.value(QLatin1String("gpio")).toArray())
            m_gpio.append(v.toObject());
        m_cpuKHz = text(r, "cpuKHz", QStringLiteral("0"));
        m_debugDetails = r.contains(QLatin1String("free")) || r.contains(QLatin1String("clk"));
    }

    QList<quint16> ports() const override { return {kUnitPort, kCompanionPort}; }

    bool handle(quint16 port, const QByteArray &data, const QJsonObject &request, const Reply &reply) override
    {
        Q_UNUSED(data)
        const QString ops = text(request, "ops");
        QJsonObject answer;
        if (port == kInfoPort || port == kUnitPort || port == kCompanionPort)
            answer = gpioAnswer(ops, request);
        else if (port == kSettingsPort)
            answer = settingsAnswer(ops, request);
        if (answer.isEmpty())
            return false;
        if (!isSilent(request))
            reply(port, finish(answer));
        return true;
    }

private:
    QJsonObject gpioAnswer(const QString &ops, const QJsonObject &request)
    {
        if (ops == QLatin1String("getGpioInfo")) {
            const int index = text(request, "index").toInt();
            QJsonObject o = result(request, true);
            o.insert(QStringLiteral("index"), text(request, "index"));
            o.insert(QStringLiteral("num"), QString::number(m_gpio.size()));
            o.insert(QStringLiteral("gpioInfo"),
                     index >= 0 && index < m_gpio.size() ? m_gpio.at(index) : QJsonObject());
            return o;
        }
        if (ops == QLatin1String("setGpioInfo")) {
            bool isNumber = false;
            const int index = text(request, "index").toInt(&isNumber);
            const bool ok = isNumber && index >= 0 && index < m_gpio.size();
            if (ok)
                m_gpio[index] = request.value(QLatin1String("gpioInfo")).toObject();
            QJsonObject o = result(request, ok, QStringLiteral("index"));
            o.insert(QStringLiteral("index"), text(request, "index"));
            return o;
        }
        if (ops == QLatin1String("testGpio")) {
            const QString high = text(request, "isHigh");
            return result(request, high == QLatin1String("0") || high == QLatin1String("1"),
                          QStringLiteral("isHigh"));
        }
        return QJsonObject();
    }

    QJsonObject settingsAnswer(const QString &ops, const QJsonObject &request)
    {
        if (ops == QLatin1String("resetFactory") || ops == QLatin1String("resetFacotry"))
            return result(request, true);
        if (ops == QLatin1String("getDebugInfo") && m_debugDetails) {
            const QJsonObject &r = info().record;
            QJsonObject o = result(request, true);
            o.insert(QStringLiteral("model"), text(r, "model"));
            o.insert(QStringLiteral("temp"), text(r, "temp"));
            o.insert(QStringLiteral("devName"), text(r, "name"));
            o.insert(QStringLiteral("uptime"), text(r, "uptime", QStringLiteral("0")));
            o.insert(QStringLiteral("free"), text(r, "free"));
            o.insert(QStringLiteral("clk"), text(r, "clk"));
            return o;
        }
        if (text(request, "name") != QLatin1String("cpuKHz"))
            return QJsonObject();
        if (ops == QLatin1String("getOemData")) {
            QJsonObject o = result(request, true);
            o.insert(QStringLiteral("name"), QStringLiteral("cpuKHz"));
            o.insert(QStringLiteral("val"), m_cpuKHz);
            return o;
        }
        if (ops == QLatin1String("setOemData")) {
            bool isNumber = false;
            text(request, "val").toInt(&isNumber);
            if (isNumber)
                m_cpuKHz = text(request, "val");
            QJsonObject o = result(request, isNumber, QStringLiteral("val"));
            o.insert(QStringLiteral("name"), QStringLiteral("cpuKHz"));
            return o;
        }
        return QJsonObject();
    }

    QList<QJsonObject> m_gpio;
    QString m_cpuKHz;
    bool m_debugDetails = false;
};

} // namespace

SIM_REGISTER_FEATURE(MaintenanceFeature);
