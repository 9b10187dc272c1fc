#pragma once

#include <QHash>
#include <QHostAddress>
#include <QJsonObject>
#include <QList>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class QObject;
class RequestLog;
class SimSettings;

// What a feature of a simulated device knows about the device it belongs to.
struct SimDeviceInfo
{
    QString devId;
    QHostAddress ip;
    QJsonObject record; // the device's record from the configuration
    RequestLog *log = nullptr;
    QObject *owner = nullptr;        // parent for the feature's own sockets and timers
    SimSettings *settings = nullptr; // what the device is set to (shared with its queries)
};

// One area of a device's behaviour (routes, streams, DSP, ...) in a file of its own. Each
// feature registers itself with SIM_REGISTER_FEATURE; every device gets one instance of each.
// Datagrams reach the features before the built-in queries, in the order of their files' names.
class SimFeature
{
public:
    using Reply = std::function<void(quint16 port, const QByteArray &text)>;

    explicit SimFeature(const SimDeviceInfo &info);
    virtual ~SimFeature();

    // UDP ports this feature needs bound on the device's address (besides the built-in ones).
    virtual QList<quint16> ports() const { return {}; }
    // Starts sockets or timers of its own; false with a message on failure.
    virtual bool start(QString *error)
    {
        Q_UNUSED(error);
        return true;
    }
    // One datagram on a device port; request is the parsed JSON object (empty when not JSON).
    // True when the feature took it (answered or deliberately ignored).
    virtual bool handle(quint16 port, const QByteArray &data, const QJsonObject &request,
                        const Reply &reply) = 0;

    // The sender of the datagram being handled; the device sets it before offering a datagram.
    static void setCurrentPeer(const QHostAddress &address, quint16 port);
    static QHostAddress currentPeerAddress();
    static quint16 currentPeerPort();

protected:
    const SimDeviceInfo &info() const { return m_info; }
    // The record's "silent" list names this "ops": leave the request unanswered.
    bool isSilent(const QJsonObject &request) const;
    // The record's "fail" list names this "ops": finish() makes its answer a refusal.
    bool isFailing(const QJsonObject &request) const;
    // Compact JSON of an answer, turned into a failure when the record's "fail" list names its
    // "ops" (with "reason" from "failReason", default "busy"), or while the record's "failFirst"
    // object ("ops" name to a count) has refusals of it left (one per call).
    QByteArray finish(QJsonObject answer) const;
    // {"ops": <request's ops>, "result": "succ"|"fail"[, "reason"]}
    static QJsonObject result(const QJsonObject &request, bool ok, const QString &reason = QString());
    static QString text(const QJsonObject &o, const char *key, const QString &fallback = QString());
    static int number(const QJsonObject &o, const char *key, int fallback);
    // Sends text at once, or delayMs later (answers leave in the order they were made).
    void replyAfter(int delayMs, const Reply &reply, quint16 port, const QByteArray &text) const;

private:
    SimDeviceInfo m_info;
    QStringList m_silent;
    QStringList m_failing;
    mutable QHash<QString, int> m_failFirst;
    QString m_failReason;
};

using SimFeatureFactory = std::function<std::unique_ptr<SimFeature>(const SimDeviceInfo &)>;

// The registered features, in the order of their files' names.
std::vector<SimFeatureFactory> &simFeatureFactories();

struct SimFeatureRegistrar
{
    // By file name, not by the order the linker happens to start the files' initialisers in (which
    // changes with the build's batching): a feature that must see a request before another one
    // does so in every build.
    SimFeatureRegistrar(const char *file, SimFeatureFactory factory);
};

#define SIM_FEATURE_CONCAT2(a, b) a##b
#define SIM_FEATURE_CONCAT(a, b) SIM_FEATURE_CONCAT2(a, b)
// SIM_REGISTER_FEATURE(MyFeature) in the feature's .cpp file (one a file).
#define SIM_REGISTER_FEATURE(Type)                                                                           \
    static const SimFeatureRegistrar SIM_FEATURE_CONCAT(s_simFeature_, __LINE__)(                            \
        __FILE__, [](const SimDeviceInfo &info) -> std::unique_ptr<SimFeature> {                             \
            return std::make_unique<Type>(info);                                                             \
        })
