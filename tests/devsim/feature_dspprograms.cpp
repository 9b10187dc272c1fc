// The stored DSP programs of a simulated device. UDP port 8999: "getConfigNameArr",
// "getDefaultFile", "saveToFile" (stores the live configuration), "loadFromFile",
// "loadFromFactory" and "deleteFile". On the DSP link (through feature_dsphooks.h): the same, and
// "getConfigByName" (echoing "convert" and "subTag"), "saveConfigToFile" and "setFactoryConfig".
//
// Record keys:
//   "dspPrograms" (array of {"name": stored name, "config": object}, []): the stored programs, in
//       the order "nameArr" lists them; their configurations are kept as given (any version)
//   "dspDefaultFile" (text, ""): the program loaded last ("" = the system default)
//   "dspFactoryConfig" (object): the system default configuration; default: the live one when
//       first loaded
//   "fail" / "silent" (see SimFeature) apply to these requests too; a program that is not stored
//       is refused with "reason" "notFound".
//   "dspProgramsAnswerMs" (object of "ops" name to ms, {}): the UDP answers to those requests leave
//       that long after the request was carried out, as from a slow device. An array of ms gives
//       the delays of the successive requests of that "ops" (the last one for every later request),
//       so that answers can leave in another order than their requests came.
//   "dspProgramsLose" (object of "ops" name to an array of numbers, {}): the UDP answers to those
//       requests of that "ops" (1 for its first request) are lost on the way: the request is
//       carried out, its answer never arrives.

#include "feature_dsphooks.h"
#include "simfeature.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTimer>
#include <climits>

namespace {

constexpr quint16 kDspPort = 8999;

class DspProgramsFeature : public SimFeature
{
public:
    explicit DspProgramsFeature(const SimDeviceInfo &info)
        : SimFeature(info)
    {
        const QJsonObject &r = info.record;
        for (const QJsonValue &v : r.value(QLatin1String("dspPrograms")).toArray()) {
            const QJsonObject p = v.toObject();
            const QString name = text(p, "name");
            if (!name.isEmpty())
                m_programs.append({name, p.value(QLatin1String("config")).toObject()});
        }
        m_defaultFile = text(r, "dspDefaultFile");
        m_answerMs = r.value(QLatin1String("dspProgramsAnswerMs")).toObject();
        m_lose = r.value(QLatin1String("dspProgramsLose")).toObject();
        if (r.value(QLatin1String("dspFactoryConfig")).isObject()) {
            m_factory = r.value(QLatin1String("dspFactoryConfig")).toObject();
            m_haveFactory = true;
        }
        simDspHooks()[info.devId].tcpRequest = [this](const QJsonObject &request) { return onLink(request); };
    }

    ~DspProgramsFeature() override { simDspHooks()[info().devId].tcpRequest = nullptr; }

    bool handle(quint16 port, const QByteArray &data, const QJsonObject &request, const Reply &reply) override
    {
        Q_UNUSED(data)
        if (port != kDspPort || text(request, "uiTag") != QLatin1String("dspUiTag"))
            return false;
        QJsonObject answer = storedProgramOps(request);
        if (answer.isEmpty())
            return false;
        answer.insert(QStringLiteral("uiTag"), QStringLiteral("dspUiTag"));
        if (isSilent(request) || lost(text(request, "ops")))
            return true;
        const QByteArray datagram = finish(answer);
        const int delayMs = answerDelayMs(text(request, "ops"));
        if (delayMs > 0)
            QTimer::singleShot(delayMs, Qt::PreciseTimer, info().owner,
                               [reply, datagram] { reply(kDspPort, datagram); });
        else
            reply(kDspPort, datagram);
        return true;
    }

private:
    // Whether the answer to this request of ops is one the record loses.
    bool lost(const QString &ops)
    {
        int &n = m_requests[ops];
        if (n < INT_MAX)
            ++n;
        for (const QJsonValue &v : m_lose.value(ops).toArray()) {
            if (v.toInt() == n)
                return true;
        }
        return false;
    }

    int answerDelayMs(const QString &ops)
    {
        const QJsonValue delay = m_answerMs.value(ops);
        if (!delay.isArray())
            return delay.toInt();
        const QJsonArray delays = delay.toArray();
        if (delays.isEmpty())
            return 0;
        int &n = m_answered[ops];
        const int delayMs = delays.at(qMin(n, delays.size() - 1)).toInt();
        n = qMin(n + 1, delays.size());
        return delayMs;
    }

    // The requests of the stored programs that the device takes on UDP and on the DSP link alike;
    // an empty object for any other request.
    QJsonObject storedProgramOps(const QJsonObject &request)
    {
        const QString ops = text(request, "ops");
        const QString name = text(request, "name");
        QJsonObject answer;
        if (ops == QLatin1String("getConfigNameArr")) {
            answer = result(request, true);
            QJsonArray names;
            for (const Program &p : m_programs)
                names.append(p.name);
            answer.insert(QStringLiteral("nameArr"), names);
        } else if (ops == QLatin1String("getDefaultFile")) {
            answer = result(request, true);
            answer.insert(QStringLiteral("name"), m_defaultFile);
        } else if (ops == QLatin1String("saveToFile")) {
            answer = result(request, !name.isEmpty());
            if (!refused(answer))
                store(name, live());
            answer.insert(QStringLiteral("name"), name);
            answer.insert(QStringLiteral("oldName"), text(request, "oldName"));
        } else if (ops == QLatin1String("loadFromFile")) {
            const int i = find(name);
            answer = result(request, i >= 0, i >= 0 ? QString() : QStringLiteral("notFound"));
            if (!refused(answer)) {
                setLive(m_programs.at(i).config);
                m_defaultFile = name;
            }
        } else if (ops == QLatin1String("loadFromFactory")) {
            answer = result(request, true);
            if (!refused(answer)) {
                setLive(factory());
                m_defaultFile.clear();
            }
        } else if (ops == QLatin1String("deleteFile")) {
            const int i = find(name);
            answer = result(request, i >= 0, i >= 0 ? QString() : QStringLiteral("notFound"));
            if (!refused(answer))
                m_programs.removeAt(i);
            answer.insert(QStringLiteral("isUser"), text(request, "isUser"));
            answer.insert(QStringLiteral("name"), name);
        } else {
            return QJsonObject();
        }
        return answer;
    }

    struct Program
    {
        QString name;
        QJsonObject config;
    };

    // Whether finish() turns the answer into a failure (the record's "fail" list).
    bool refused(const QJsonObject &answer) const
    {
        return text(answer, "result") != QLatin1String("succ") ||
               QJsonDocument::fromJson(finish(answer)).object().value(QLatin1String("result")).toString() !=
                   QLatin1String("succ");
    }

    QByteArray onLink(const QJsonObject &request)
    {
        const QString ops = text(request, "ops");
        const QString name = text(request, "name");
        QJsonObject answer;
        if (ops == QLatin1String("getConfigByName")) {
            const int i = find(name);
            answer = result(request, i >= 0, i >= 0 ? QString() : QStringLiteral("notFound"));
            if (i >= 0)
                answer.insert(QStringLiteral("config"), m_programs.at(i).config);
            answer.insert(QStringLiteral("name"), name);
            for (const char *key : {"convert", "subTag"}) {
                if (request.contains(QLatin1String(key)))
                    answer.insert(QLatin1String(key), request.value(QLatin1String(key)));
            }
        } else if (ops == QLatin1String("saveConfigToFile")) {
            const bool ok = !name.isEmpty() && request.value(QLatin1String("config")).isObject();
            answer = result(request, ok);
            if (!refused(answer))
                store(name, request.value(QLatin1String("config")).toObject());
            answer.insert(QStringLiteral("name"), name);
            if (request.contains(QLatin1String("subTag")))
                answer.insert(QStringLiteral("subTag"), request.value(QLatin1String("subTag")));
        } else if (ops == QLatin1String("setFactoryConfig")) {
            const bool ok = request.value(QLatin1String("config")).isObject();
            answer = result(request, ok);
            if (!refused(answer)) {
                m_factory = request.value(QLatin1String("config")).toObject();
                m_haveFactory = true;
            }
        } else if (const QJsonObject stored = storedProgramOps(request); !stored.isEmpty()) {
            answer = stored;
        } else {
            return QByteArray();
        }
        answer.insert(QStringLiteral("devId"), info().devId);
        answer.insert(QStringLiteral("uiTag"), QStringLiteral("dspUiTag"));
        return finish(answer);
    }

    int find(const QString &name) const
    {
        for (int i = 0; i < m_programs.size(); ++i) {
            if (m_programs.at(i).name == name)
                return i;
        }
        return -1;
    }

    void store(const QString &name, const QJsonObject &config)
    {
        const int i = find(name);
        if (i >= 0)
            m_programs[i].config = config;
        else
            m_programs.append({name, config});
    }

    QJsonObject live() const
    {
        const SimDspHooks &hooks = simDspHooks()[info().devId];
        return hooks.liveConfig ? hooks.liveConfig() : QJsonObject();
    }

    void setLive(const QJsonObject &config)
    {
        const SimDspHooks &hooks = simDspHooks()[info().devId];
        if (hooks.setLiveConfig)
            hooks.setLiveConfig(config);
    }

    QJsonObject factory()
    {
        if (!m_haveFactory) {
            m_factory = live();
            m_haveFactory = true;
        }
        return m_factory;
    }

    QList<Program> m_programs;
    QString m_defaultFile;
    QJsonObject m_answerMs;
    QHash<QString, int> m_answered; // UDP requests so far per "ops", up to its delays
    QJsonObject m_lose;
    QHash<QString, int> m_requests; // UDP requests so far per "ops"
    QJsonObject m_factory;
    bool m_haveFactory = false;
};

} // namespace

SIM_REGISTER_FEATURE(DspProgramsFeature);
