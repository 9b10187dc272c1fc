/*
 * Keeps the sorted registry of feature factories and the answer helpers the features share.
 * Registrars fill two parallel lists while the program's statics start; a device later runs the
 * factories in that order. Each feature copies its refusal rules from the record when made, and
 * finish() applies them to an answer as it is turned into bytes.
 */
#include "simfeature.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTimer>

#include <algorithm>
#include <string>

// A local static is made on the first call, so a registrar in another source can use the list
// however early it runs.
std::vector<SimFeatureFactory> &simFeatureFactories()
{
    static std::vector<SimFeatureFactory> factories;
    return factories;
}

namespace {

// The file of each entry of simFeatureFactories(), in the same order.
std::vector<std::string> &simFeatureFiles()
{
    static std::vector<std::string> files;
    return files;
}

} // namespace

SimFeatureRegistrar::SimFeatureRegistrar(const char *file, SimFeatureFactory factory)
{
    // By the file's own name: __FILE__ is absolute in a unity batch and relative elsewhere, and
    // a tree may build some sources each way.
    std::string name(file);
    const std::string::size_type slash = name.find_last_of("/\\");
    if (slash != std::string::npos)
        name.erase(0, slash + 1);
    std::vector<std::string> &files = simFeatureFiles();
    // With a.cpp and c.cpp listed, b.cpp gets index 1 in both lists; an equal name goes after the
    // one already there.
    const auto at = std::upper_bound(files.begin(), files.end(), name);
    std::vector<SimFeatureFactory> &factories = simFeatureFactories();
    factories.insert(factories.begin() + (at - files.begin()), std::move(factory));
    // Last, because inserting into files invalidates at, which the factory's index is worked out
    // from.
    files.insert(at, name);
}

SimFeature::SimFeature(const SimDeviceInfo &info)
    : m_info(info)
{
    for (const QJsonValue &v : info.record.value(QLatin1String("silent")).toArray())
        m_silent << v.toString();
    for (const QJsonValue &v : info.record.value(QLatin1String("fail")).toArray())
        m_failing << v.toString();
    m_failReason = text(info.record, "failReason", QStringLiteral("busy"));
    const QJsonObject first = info.record.value(QLatin1String("failFirst")).toObject();
    for (auto it = first.begin(); it != first.end(); ++it)
        m_failFirst.insert(it.key(), it.value().toInt());
}

SimFeature::~SimFeature() = default;

bool SimFeature::isSilent(const QJsonObject &request) const
{
    return m_silent.contains(text(request, "ops"));
}

bool SimFeature::isFailing(const QJsonObject &request) const
{
    return m_failing.contains(text(request, "ops"));
}

// Goes by the answer's own "ops", so an answer without it is not matched to its request. With a
// "failFirst" count of 2, the first two calls are refused and the third passes unless "fail" names
// it too.
QByteArray SimFeature::finish(QJsonObject answer) const
{
    bool failing = m_failing.contains(text(answer, "ops"));
    const auto first = m_failFirst.find(text(answer, "ops"));
    if (first != m_failFirst.end() && *first > 0) {
        --*first;
        failing = true;
    }
    if (failing) {
        answer.insert(QStringLiteral("result"), QStringLiteral("fail"));
        answer.insert(QStringLiteral("reason"), m_failReason);
    }
    return QJsonDocument(answer).toJson(QJsonDocument::Compact);
}

QJsonObject SimFeature::result(const QJsonObject &request, bool ok, const QString &reason)
{
    QJsonObject o;
    o.insert(QStringLiteral("ops"), request.value(QLatin1String("ops")));
    o.insert(QStringLiteral("result"), ok ? QStringLiteral("succ") : QStringLiteral("fail"));
    if (!ok)
        o.insert(QStringLiteral("reason"), reason);
    return o;
}

QString SimFeature::text(const QJsonObject &o, const char *key, const QString &fallback)
{
    const QJsonValue v = o.value(QLatin1String(key));
    return v.isString() ? v.toString() : fallback;
}

// Numbers may come as text: "12" gives 12, and text that is no number gives 0, not the fallback.
int SimFeature::number(const QJsonObject &o, const char *key, int fallback)
{
    const QJsonValue v = o.value(QLatin1String(key));
    return v.isDouble() ? v.toInt() : (v.isString() ? v.toString().toInt() : fallback);
}

namespace {
// One pair for the whole process, overwritten by each setCurrentPeer(): a feature that answers
// later must copy it while handling the datagram.
QHostAddress s_peerAddress;
quint16 s_peerPort = 0;
} // namespace

void SimFeature::setCurrentPeer(const QHostAddress &address, quint16 port)
{
    s_peerAddress = address;
    s_peerPort = port;
}

QHostAddress SimFeature::currentPeerAddress()
{
    return s_peerAddress;
}

quint16 SimFeature::currentPeerPort()
{
    return s_peerPort;
}

// The owner is the timer's context, so a pending answer is dropped once the owner is gone. A
// coarse timer may fire some percent off and let answers overtake each other.
void SimFeature::replyAfter(int delayMs, const Reply &reply, quint16 port, const QByteArray &text) const
{
    if (delayMs > 0)
        QTimer::singleShot(delayMs, Qt::PreciseTimer, m_info.owner,
                           [reply, port, text] { reply(port, text); });
    else
        reply(port, text);
}
