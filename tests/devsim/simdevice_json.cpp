// The JSON side of a simulated device: its control port (route table pages and route requests)
// and what it announces unasked (SimAnnouncer).

#include "requestlog.h"
#include "simannouncer.h"
#include "simdevice.h"
#include "simroutes.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>

// Starts and stops a device's control side and answers its requests. startJson() builds in order
// of need: port, routes, announcer, then the registered features; the destructor goes the other
// way round. handleControlJson() offers a request to the routes as a change first and as a page
// read second, and tableReadDelayMs() says how late a page leaves.
SimDevice::~SimDevice()
{
    m_features.clear(); // before the sockets and state they may use
    // startJson() can stop before the routes exist. Clearing the handler keeps a late change from
    // reaching the announcer deleted below.
    if (m_routes)
        m_routes->setChangedHandler({});
    delete m_announcer; // it reads the routes
    delete m_routes;
}

bool SimDevice::startJson(QString *error)
{
    const QJsonValue port = m_record.value(QLatin1String("port"));
    m_controlPort = quint16(port.isString() ? port.toString().toUInt() : port.toInt(9991));
    if (!bindPorts({m_controlPort}, error))
        return false;
    m_routes = new SimRoutes(m_record, m_devId, m_ip);
    m_announcer = new SimAnnouncer(m_record, m_devId, m_ip, m_routes, &m_settings, m_log, this);
    m_tableReadRandom.seed(unsigned(m_record.value(QLatin1String("tableReadSeed")).toInt(1)));
    m_routes->setChangedHandler([this] {
        m_tablesChanged = true;
        m_announcer->sendEvent({{QStringLiteral("ops"), QStringLiteral("updateRoute")}});
    });
    if (!m_announcer->start(error))
        return false;
    SimDeviceInfo info;
    info.devId = m_devId;
    info.ip = m_ip;
    info.record = m_record;
    info.log = m_log;
    info.owner = this;
    info.settings = &m_settings;
    // Stored before its ports are bound and it starts, so after a failure the destructor clears a
    // feature with the rest.
    for (const SimFeatureFactory &make : simFeatureFactories()) {
        m_features.push_back(make(info));
        if (!bindPorts(m_features.back()->ports(), error) || !m_features.back()->start(error))
            return false;
    }
    return true;
}

void SimDevice::handleControlJson(const QByteArray &text, const QHostAddress &from, quint16 fromPort)
{
    const QJsonObject request = QJsonDocument::fromJson(text).object();
    QByteArray changeReply;
    if (m_routes->change(request, &changeReply)) {
        // "answerDelayMs": the route is changed at once and answered later.
        const int delayMs = answerDelayMs(text);
        if (changeReply.isEmpty())
            return;
        if (delayMs > 0)
            replyLater(delayMs, m_controlPort, from, fromPort, changeReply);
        else
            reply(m_controlPort, from, fromPort, changeReply);
        return;
    }
    const QByteArray answer = m_routes->answer(request);
    if (answer.isEmpty())
        return;
    // A slow firmware: the page is made now, from the tables as they are, and leaves later.
    const QString ops = request.value(QLatin1String("ops")).toString();
    const int delayMs = tableReadDelayMs(ops);
    // A hold wins over a delay: the page waits in m_held with its delay kept beside it.
    const QString releasedBy = m_holdUntil.value(ops);
    if (!releasedBy.isEmpty())
        m_held.append(Held{releasedBy, m_controlPort, from, fromPort, answer, delayMs});
    else if (delayMs > 0)
        replyLater(delayMs, m_controlPort, from, fromPort, answer);
    else
        reply(m_controlPort, from, fromPort, answer);
}

int SimDevice::tableReadDelayMs(const QString &ops)
{
    const QJsonObject after = m_record.value(QLatin1String("tableReadDelayAfterChangeMs")).toObject();
    // The after-change delays count only for an ops they name; others use the usual ones, and an
    // ops in neither gets 0.
    const QJsonValue delay = (m_tablesChanged && after.contains(ops)
                                  ? after
                                  : m_record.value(QLatin1String("tableReadDelayMs")).toObject())
                                 .value(ops);
    if (!delay.isArray())
        return delay.toInt();
    // The bounds are forced to 0 <= lowest <= highest, so the modulus is at least 1: [100, 300]
    // gives 100 + r % 201, which is 100 to 300, and [200, 50] gives 200.
    const int lowest = std::max(0, delay.toArray().at(0).toInt());
    const int highest = std::max(lowest, delay.toArray().at(1).toInt());
    return lowest + int(m_tableReadRandom() % unsigned(highest - lowest + 1));
}
