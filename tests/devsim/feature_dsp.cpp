// The DSP service of a simulated device: UDP requests on port 8999 (version, custom text, levels,
// load) and a TCP server on port 8999 of the device's address that speaks the framed link
// (4-byte little-endian length, then compact UTF-8 JSON): "getConfig" from a stored configuration,
// "setConfig" storing it, "setFactoryConfig" answered "succ". The DSP "getLock"/"setLock" stay with
// the built-in queries.
//
// Record keys:
//   "dspVersion" (text, "1.0.3"), "dspVer" (text, "2.0"), "dspMemory" (text, "1024"),
//   "dspFuncList" (text, "rtc,automix,fir"), "dspCustomStr" (text, "")   "getVersion"/"getCustomStr"
//   "dspUsbIn", "dspUsbOut" (numbers, 0): USB channels on top of the announced ones; "chNumIn" and
//       "chNumOut" of "getVersion" are phyChNumRx + chNumRx + dspUsbIn and the transmit twins
//   "dspConfig" (object): the stored "config"; default: plain banks and an all-off matrix
//   "dspCpuUsage" (array of texts, ["35","41"]): "arr" of "getCpuUsage"
//   "dspLevel" (text, "-inf"): every level of the level replies
//   "dspTcpPieces" (number, 1): each TCP write is cut into that many pieces ...
//   "dspTcpPauseMs" (number, 0): ... with this pause between pieces
//   "dspTcpFirstPiece" (number, 0): when above 0, each TCP write starts with a piece of that many
//       bytes (before the pieces above), so a reader sees a header split over chunks
//   "dspTcpJoin" (bool): the "getConfig" reply goes out in one write together with a framed
//       "getCpuUsage" report
//   "dspConfigReply" (text): the "getConfig" answer is spoiled: "nonJson" (a payload that is no
//       JSON), "badUtf8" (the answer with a byte that is not UTF-8), "configArray" ("config":[1,2]),
//       "stall" (a header announcing 16 MiB, a few bytes, then nothing), "length0" and "length2g"
//       (a header announcing 0 or 2^31 bytes)
//   "dspConfigReplyBad" (number, -1): how many "getConfig" answers are spoiled (-1: all); later
//       ones are proper
//   "dspAnswerDelayMs" (object of "ops" name to ms): those UDP answers ("getVersion",
//       "getCustomStr", ...) leave that much later
//   "dspTcpAnswerDelayMs" (object of "ops" name to ms): those answers on the TCP link leave that
//       much later (logged when made)
//   "fail" / "failFirst" / "silent" (see SimFeature) apply to these requests too.
// Other features of the device reach the live configuration and add link requests through
// feature_dsphooks.h.
// Log directions besides "in"/"out": "tcp-open" when a connection is accepted, "tcp-in" and
// "tcp-out" for each frame (text = payload).

#include "feature_dsphooks.h"
#include "requestlog.h"
#include "simfeature.h"

#include <QHostAddress>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <deque>

namespace {

constexpr quint16 kDspPort = 8999;
constexpr qint32 kMaxFrame = 16 * 1024 * 1024;

QByteArray frame(const QByteArray &payload)
{
    const quint32 n = quint32(payload.size());
    QByteArray out;
    out.append(char(n & 0xff)).append(char((n >> 8) & 0xff)).append(char((n >> 16) & 0xff));
    out.append(char((n >> 24) & 0xff)).append(payload);
    return out;
}

QJsonObject bank(int count)
{
    QJsonArray common;
    QJsonArray ports;
    for (int i = 0; i < count; ++i) {
        common.append(QJsonObject{{"gainDb", "0"}, {"groupId", "-1"}, {"inverse", "0"}, {"mute", "0"}});
        ports.append(QJsonObject{{"core", "-1"}, {"procArr", QJsonArray()}});
    }
    return QJsonObject{{"commArr", common},
                       {"obj", QJsonObject{{"portArr", ports}}},
                       {"portNum", QString::number(count)},
                       {"type", "0"}};
}

QJsonObject defaultConfig(int in, int out)
{
    QJsonArray groups;
    for (int i = 0; i < 16; ++i)
        groups.append(QJsonObject{{"gainDb", "0"}, {"mute", "0"}, {"name", QString("Group%1").arg(i + 1)}});
    QJsonArray rows;
    for (int o = 0; o < out; ++o) {
        QJsonArray gains;
        QJsonArray mutes;
        for (int i = 0; i < in; ++i) {
            gains.append("0");
            mutes.append("1");
        }
        rows.append(QJsonObject{{"gainArr", gains}, {"mode", "0"}, {"muteArr", mutes}});
    }
    const QJsonObject matrix{
        {"obj", QJsonObject{{"portArr", rows}}}, {"portNum", QString::number(out)}, {"type", "1"}};
    return QJsonObject{{"customStr", ""},
                       {"groupArr", groups},
                       {"nodeArr", QJsonArray{bank(in), matrix, bank(out)}},
                       {"sampleRate", "48000"},
                       {"version", "4"}};
}

class DspFeature;

// One accepted connection: cuts the stream into frames and writes answers in pieces. A child of
// its socket, so it goes with it (and its pending piece timers with it).
class DspConnection : public QObject
{
public:
    DspConnection(DspFeature *feature, QTcpSocket *socket)
        : QObject(socket)
        , m_feature(feature)
        , m_socket(socket)
    {}
    void read();
    void write(const QByteArray &bytes, int pieces, int pauseMs, int firstPiece);
    QTcpSocket *socket() const { return m_socket; }

private:
    void writeNext();

    DspFeature *m_feature;
    QPointer<QTcpSocket> m_socket;
    QByteArray m_buffer;
    std::deque<QByteArray> m_pending;
    int m_pauseMs = 0;
    bool m_writing = false;
};

class DspFeature : public SimFeature
{
public:
    explicit DspFeature(const SimDeviceInfo &info)
        : SimFeature(info)
    {
        const QJsonObject &r = info.record;
        m_usbIn = number(r, "dspUsbIn", 0);
        m_usbOut = number(r, "dspUsbOut", 0);
        m_in = number(r, "phyChNumRx", 2) + number(r, "chNumRx", 8) + m_usbIn;
        m_out = number(r, "phyChNumTx", 2) + number(r, "chNumTx", 8) + m_usbOut;
        m_config = r.value(QLatin1String("dspConfig")).isObject()
                       ? r.value(QLatin1String("dspConfig")).toObject()
                       : defaultConfig(m_in, m_out);
        m_cpu = r.value(QLatin1String("dspCpuUsage")).toArray(QJsonArray{"35", "41"});
        m_level = text(r, "dspLevel", QStringLiteral("-inf"));
        m_pieces = qMax(1, number(r, "dspTcpPieces", 1));
        m_pauseMs = qMax(0, number(r, "dspTcpPauseMs", 0));
        m_join = r.value(QLatin1String("dspTcpJoin")).toBool();
        SimDspHooks &hooks = simDspHooks()[info.devId];
        hooks.liveConfig = [this] { return m_config; };
        hooks.setLiveConfig = [this](const QJsonObject &config) { m_config = config; };
        m_firstPiece = qMax(0, number(r, "dspTcpFirstPiece", 0));
        m_spoil = text(r, "dspConfigReply");
        m_spoilLeft = number(r, "dspConfigReplyBad", -1);
        m_answerDelay = r.value(QLatin1String("dspAnswerDelayMs")).toObject();
        m_tcpAnswerDelay = r.value(QLatin1String("dspTcpAnswerDelayMs")).toObject();
    }

    ~DspFeature() override
    {
        SimDspHooks &hooks = simDspHooks()[info().devId];
        hooks.liveConfig = nullptr;
        hooks.setLiveConfig = nullptr;
        // The sockets (and their connections) go with the server, before this feature.
        if (m_server) {
            for (DspConnection *c : m_connections)
                QObject::disconnect(c->socket(), nullptr, nullptr, nullptr);
            delete m_server;
        }
    }

    bool start(QString *error) override
    {
        m_server = new QTcpServer(info().owner);
        if (!m_server->listen(info().ip, kDspPort)) {
            *error = QStringLiteral("DSP service on %1:%2: %3")
                         .arg(info().ip.toString())
                         .arg(kDspPort)
                         .arg(m_server->errorString());
            return false;
        }
        QObject::connect(m_server, &QTcpServer::newConnection, m_server, [this] { accept(); });
        return true;
    }

    bool handle(quint16 port, const QByteArray &data, const QJsonObject &request, const Reply &reply) override
    {
        Q_UNUSED(data)
        if (port != kDspPort || text(request, "uiTag") != QLatin1String("dspUiTag"))
            return false;
        const QString ops = text(request, "ops");
        QJsonObject answer;
        if (ops == QLatin1String("getVersion"))
            answer = versionReply(request);
        else if (ops == QLatin1String("getCustomStr"))
            answer = withTag(result(request, true), "str", text(info().record, "dspCustomStr"));
        else if (ops == QLatin1String("getCpuUsage"))
            answer = cpuReply();
        else if (ops == QLatin1String("getVolumeDb"))
            answer = levelReply(request);
        else if (ops == QLatin1String("getVolumeDbBatchIn") || ops == QLatin1String("getVolumeDbBatchOut"))
            answer = batchReply(request, ops == QLatin1String("getVolumeDbBatchIn") ? m_in : m_out);
        else
            return false; // the lock requests and what later features add
        if (isSilent(request))
            return true;
        const QByteArray out = finish(answer);
        const int delayMs = m_answerDelay.value(ops).toInt();
        if (delayMs > 0)
            QTimer::singleShot(delayMs, Qt::PreciseTimer, info().owner,
                               [reply, out] { reply(kDspPort, out); });
        else
            reply(kDspPort, out);
        return true;
    }

    // One frame from a connection.
    void onFrame(DspConnection *c, const QByteArray &payload)
    {
        QTcpSocket *s = c->socket();
        info().log->write("tcp-in", info().devId, kDspPort, s->peerAddress(), s->peerPort(), payload);
        const QJsonObject request = QJsonDocument::fromJson(payload).object();
        if (isSilent(request))
            return;
        const QString ops = text(request, "ops");
        QByteArray out;
        if (ops == QLatin1String("getConfig") && spoiling()) {
            out = spoiled(s, request);
        } else if (ops == QLatin1String("getConfig")) {
            QJsonObject answer = result(request, true);
            answer.insert(QStringLiteral("config"), m_config);
            answer.insert(QStringLiteral("uiTag"), QStringLiteral("dspUiTag"));
            out = logged(s, finish(answer));
            if (m_join)
                out += logged(s, finish(withDevId(cpuReply())));
        } else if (ops == QLatin1String("setConfig")) {
            const QByteArray finished = finish(withDevId(result(request, true)));
            const bool refused = finished.contains("\"fail\"");
            if (!refused && request.value(QLatin1String("config")).isObject())
                m_config = request.value(QLatin1String("config")).toObject();
            out = logged(s, finished);
        } else if (const QByteArray extra = extraRequest(request); !extra.isEmpty()) {
            out = logged(s, extra);
        } else if (ops == QLatin1String("setFactoryConfig")) {
            out = logged(s, finish(withDevId(result(request, true))));
        } else if (!ops.isEmpty()) {
            out = logged(s, finish(withDevId(result(request, false, QStringLiteral("unsupported")))));
        }
        if (out.isEmpty())
            return;
        const int delayMs = m_tcpAnswerDelay.value(ops).toInt();
        if (delayMs > 0)
            QTimer::singleShot(delayMs, Qt::PreciseTimer, c,
                               [this, c, out] { c->write(out, m_pieces, m_pauseMs, m_firstPiece); });
        else
            c->write(out, m_pieces, m_pauseMs, m_firstPiece);
    }

    void drop(DspConnection *c) { m_connections.removeAll(c); }

private:
    bool spoiling()
    {
        if (m_spoil.isEmpty() || m_spoilLeft == 0)
            return false;
        if (m_spoilLeft > 0)
            --m_spoilLeft;
        return true;
    }

    // The bytes of a spoiled "getConfig" answer (see "dspConfigReply").
    QByteArray spoiled(QTcpSocket *s, const QJsonObject &request) const
    {
        QJsonObject answer = result(request, true);
        answer.insert(QStringLiteral("uiTag"), QStringLiteral("dspUiTag"));
        if (m_spoil == QLatin1String("nonJson"))
            return logged(s, QByteArray("getConfig succ: not ready"));
        if (m_spoil == QLatin1String("configArray")) {
            answer.insert(QStringLiteral("config"), QJsonArray{1, 2});
            return logged(s, finish(answer));
        }
        if (m_spoil == QLatin1String("badUtf8")) {
            QJsonObject config = m_config;
            config.insert(QStringLiteral("customStr"), QStringLiteral("@@"));
            answer.insert(QStringLiteral("config"), config);
            QByteArray payload = finish(answer);
            payload.replace("\"customStr\":\"@@\"", "\"customStr\":\"\xff\xfe\"");
            return logged(s, payload);
        }
        QByteArray head;
        if (m_spoil == QLatin1String("stall"))
            head = QByteArray("\x00\x00\x00\x01{\"ops\":", 10);
        else if (m_spoil == QLatin1String("length0"))
            head = QByteArray("\x00\x00\x00\x00", 4);
        else if (m_spoil == QLatin1String("length2g"))
            head = QByteArray("\x00\x00\x00\x80", 4);
        info().log->write("tcp-out", info().devId, kDspPort, s->peerAddress(), s->peerPort(), head.toHex());
        return head;
    }

    QByteArray extraRequest(const QJsonObject &request) const
    {
        const SimDspHooks &hooks = simDspHooks()[info().devId];
        if (hooks.liveTcpRequest)
            if (const QByteArray live = hooks.liveTcpRequest(request); !live.isEmpty())
                return live;
        return hooks.tcpRequest ? hooks.tcpRequest(request) : QByteArray();
    }

    QJsonObject withTag(QJsonObject o, const char *key, const QJsonValue &value) const
    {
        o.insert(QLatin1String(key), value);
        o.insert(QStringLiteral("uiTag"), QStringLiteral("dspUiTag"));
        return o;
    }

    QJsonObject withDevId(QJsonObject o) const
    {
        o.insert(QStringLiteral("devId"), info().devId);
        o.insert(QStringLiteral("uiTag"), QStringLiteral("dspUiTag"));
        return o;
    }

    QByteArray logged(QTcpSocket *s, const QByteArray &payload) const
    {
        info().log->write("tcp-out", info().devId, kDspPort, s->peerAddress(), s->peerPort(), payload);
        return frame(payload);
    }

    QJsonObject versionReply(const QJsonObject &request) const
    {
        const QJsonObject &r = info().record;
        QJsonObject o = result(request, true);
        o.insert(QStringLiteral("version"), text(r, "dspVersion", QStringLiteral("1.0.3")));
        o.insert(QStringLiteral("dspVer"), text(r, "dspVer", QStringLiteral("2.0")));
        o.insert(QStringLiteral("model"), text(r, "model", QStringLiteral("kvr208")));
        o.insert(QStringLiteral("chNumIn"), QString::number(m_in));
        o.insert(QStringLiteral("chNumOut"), QString::number(m_out));
        o.insert(QStringLiteral("memory"), text(r, "dspMemory", QStringLiteral("1024")));
        o.insert(QStringLiteral("funcList"), text(r, "dspFuncList", QStringLiteral("rtc,automix,fir")));
        o.insert(QStringLiteral("uiTag"), QStringLiteral("dspUiTag"));
        return o;
    }

    QJsonObject cpuReply() const
    {
        QJsonObject o{{"ops", "getCpuUsage"}, {"result", "succ"}, {"arr", m_cpu}};
        o.insert(QStringLiteral("uiTag"), QStringLiteral("dspUiTag"));
        return o;
    }

    QJsonArray levels(int count) const
    {
        QJsonArray arr;
        for (int i = 0; i < count; ++i)
            arr.append(m_level);
        return arr;
    }

    QJsonObject levelReply(const QJsonObject &request) const
    {
        QJsonObject o = result(request, true);
        o.insert(QStringLiteral("inArr"), levels(m_in));
        o.insert(QStringLiteral("outArr"), levels(m_out));
        o.insert(QStringLiteral("uiTag"), QStringLiteral("dspUiTag"));
        return o;
    }

    QJsonObject batchReply(const QJsonObject &request, int total) const
    {
        const int start = qBound(0, number(request, "idStart", 0), total);
        QJsonObject o = result(request, true);
        o.insert(QStringLiteral("idStart"), QString::number(start));
        o.insert(QStringLiteral("arr"), levels(qMin(16, total - start)));
        o.insert(QStringLiteral("uiTag"), QStringLiteral("dspUiTag"));
        return o;
    }

    void accept()
    {
        while (QTcpSocket *s = m_server->nextPendingConnection()) {
            info().log->write("tcp-open", info().devId, kDspPort, s->peerAddress(), s->peerPort(),
                              QByteArray());
            auto *c = new DspConnection(this, s);
            m_connections.append(c);
            QObject::connect(s, &QTcpSocket::readyRead, s, [c] { c->read(); });
            QObject::connect(s, &QTcpSocket::disconnected, s, [this, c, s] {
                drop(c);
                s->deleteLater();
            });
        }
    }

    QTcpServer *m_server = nullptr;
    QList<DspConnection *> m_connections;
    QJsonObject m_config;
    QJsonArray m_cpu;
    QString m_level;
    int m_in = 0;
    int m_out = 0;
    int m_usbIn = 0;
    int m_usbOut = 0;
    int m_pieces = 1;
    int m_pauseMs = 0;
    int m_firstPiece = 0;
    bool m_join = false;
    QString m_spoil;
    int m_spoilLeft = -1;
    QJsonObject m_answerDelay;
    QJsonObject m_tcpAnswerDelay;
};

void DspConnection::read()
{
    if (!m_socket)
        return;
    m_buffer.append(m_socket->readAll());
    while (m_buffer.size() >= 4) {
        const auto *b = reinterpret_cast<const unsigned char *>(m_buffer.constData());
        const qint32 n =
            qint32(quint32(b[0]) | (quint32(b[1]) << 8) | (quint32(b[2]) << 16) | (quint32(b[3]) << 24));
        if (n <= 0 || n > kMaxFrame) {
            m_socket->abort();
            return;
        }
        if (m_buffer.size() < 4 + n)
            return;
        const QByteArray payload = m_buffer.mid(4, n);
        m_buffer.remove(0, 4 + n);
        m_feature->onFrame(this, payload);
        if (!m_socket)
            return;
    }
}

void DspConnection::write(const QByteArray &bytes, int pieces, int pauseMs, int firstPiece)
{
    int at = 0;
    if (firstPiece > 0 && firstPiece < bytes.size()) {
        m_pending.push_back(bytes.left(firstPiece));
        at = firstPiece;
    }
    const int size = qMax(1, (bytes.size() - at + pieces - 1) / pieces);
    for (; at < bytes.size(); at += size)
        m_pending.push_back(bytes.mid(at, size));
    m_pauseMs = pauseMs;
    if (!m_writing)
        writeNext();
}

void DspConnection::writeNext()
{
    if (!m_socket || m_pending.empty()) {
        m_writing = false;
        return;
    }
    m_writing = true;
    m_socket->write(m_pending.front());
    m_socket->flush();
    m_pending.pop_front();
    if (m_pending.empty()) {
        m_writing = false;
        return;
    }
    QTimer::singleShot(m_pauseMs, this, [this] { writeNext(); });
}

} // namespace

SIM_REGISTER_FEATURE(DspFeature);
