#include "simdevice.h"

#include "arrivaltime.h"
#include "requestlog.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkDatagram>
#include <QTimer>
#include <QUdpSocket>

namespace {

constexpr quint16 kLinkPort = 9999;
constexpr quint16 kNameProbePort = 9996;

QString str(const QJsonObject &o, const char *key, const QString &fallback = QString())
{
    const QJsonValue v = o.value(QLatin1String(key));
    return v.isString() ? v.toString() : fallback;
}

} // namespace

SimDevice::SimDevice(const QJsonObject &record, RequestLog *log, QObject *parent)
    : QObject(parent)
    , m_log(log)
    , m_record(record)
    , m_settings(str(record, "devId"), record)
    , m_queries(str(record, "devId"), record, &m_settings)
{
    m_devId = str(record, "devId");
    m_ip = QHostAddress(str(record, "ip"));
    m_hostname = str(record, "hostname", m_devId).toLatin1();
    const QJsonObject after = record.value(QLatin1String("answerAfter")).toObject();
    for (auto it = after.begin(); it != after.end(); ++it)
        m_answerAfter.insert(it.key(), it.value().toString());
}

bool SimDevice::bindPorts(const QList<quint16> &ports, QString *error)
{
    for (quint16 port : ports) {
        if (m_sockets.contains(port))
            continue;
        auto *socket = new QUdpSocket(this);
        if (!socket->bind(m_ip, port, QUdpSocket::ShareAddress | QUdpSocket::ReuseAddressHint)) {
            *error = QStringLiteral("%1: cannot bind %2:%3: %4")
                         .arg(m_devId, m_ip.toString())
                         .arg(port)
                         .arg(socket->errorString());
            return false;
        }
        ArrivalTime::enable(socket);
        connect(socket, &QUdpSocket::readyRead, this, [this, socket, port] {
            while (socket->hasPendingDatagrams()) {
                const QNetworkDatagram d = socket->receiveDatagram();
                handleDatagram(port, d.data(), d.senderAddress(), static_cast<quint16>(d.senderPort()),
                               ArrivalTime::lastMs(socket));
            }
        });
        m_sockets.insert(port, socket);
    }
    return true;
}

void SimDevice::handleDatagram(quint16 port, const QByteArray &data, const QHostAddress &from,
                               quint16 fromPort, double arrivedMs)
{
    m_log->write("in", m_devId, port, from, fromPort, data, arrivedMs);
    if (!m_answerAfter.isEmpty()) {
        const QString ops = QJsonDocument::fromJson(data).object().value(QLatin1String("ops")).toString();
        for (auto it = m_answerAfter.begin(); it != m_answerAfter.end();) {
            if (it.value() == ops)
                it = m_answerAfter.erase(it);
            else
                ++it;
        }
        if (m_answerAfter.contains(ops))
            return;
    }
    const QJsonObject hold = m_record.value(QLatin1String("holdAnswers")).toObject();
    QString heldOps;
    if (!hold.isEmpty() || !m_held.isEmpty() || !m_holdUntil.isEmpty()) {
        heldOps = QJsonDocument::fromJson(data).object().value(QLatin1String("ops")).toString();
        for (int i = 0; i < m_held.size();) {
            if (m_held.at(i).releasedBy == heldOps) {
                const Held h = m_held.takeAt(i);
                if (h.delayMs > 0)
                    replyLater(h.delayMs, h.port, h.to, h.toPort, h.text);
                else
                    reply(h.port, h.to, h.toPort, h.text);
            } else {
                ++i;
            }
        }
        for (auto it = m_holdUntil.begin(); it != m_holdUntil.end();) {
            if (it.value() == heldOps)
                it = m_holdUntil.erase(it);
            else
                ++it;
        }
        heldOps = hold.value(heldOps).toString();
    }
    if (port == kLinkPort)
        handleLinkText(data, from, fromPort);
    else if (port == kNameProbePort)
        handleNameProbe(data, from, fromPort);
    else if (handleByFeature(port, data, from, fromPort))
        return;
    else if (!m_queries.handle(port, data,
                               [&](quint16 p, const QByteArray &text) {
                                   const int delayMs = answerDelayMs(data);
                                   const int copies = answersTwice(data) ? 2 : 1;
                                   for (int copy = 0; copy < copies; ++copy) {
                                       if (!heldOps.isEmpty())
                                           m_held.append(Held{heldOps, p, from, fromPort, text});
                                       else if (delayMs > 0)
                                           replyLater(delayMs, p, from, fromPort, text);
                                       else
                                           reply(p, from, fromPort, text);
                                   }
                               }) &&
             port == m_controlPort)
        handleControlJson(data, from, fromPort);
}

void SimDevice::releaseHeld()
{
    const QList<Held> held = m_held;
    m_held.clear();
    for (const Held &h : held) {
        if (h.delayMs > 0)
            replyLater(h.delayMs, h.port, h.to, h.toPort, h.text);
        else
            reply(h.port, h.to, h.toPort, h.text);
    }
}

bool SimDevice::handleByFeature(quint16 port, const QByteArray &data, const QHostAddress &from,
                                quint16 fromPort)
{
    if (m_features.empty())
        return false;
    const QJsonObject request = QJsonDocument::fromJson(data).object();
    // By value: a feature may answer later (from a timer of the device).
    const SimFeature::Reply answer = [this, from, fromPort](quint16 p, const QByteArray &text) {
        reply(p, from, fromPort, text);
    };
    SimFeature::setCurrentPeer(from, fromPort);
    for (const auto &feature : m_features) {
        if (feature->handle(port, data, request, answer))
            return true;
    }
    return false;
}

void SimDevice::reply(quint16 port, const QHostAddress &to, quint16 toPort, const QByteArray &text)
{
    QUdpSocket *socket = m_sockets.value(port);
    if (!socket)
        return;
    m_queries.answerLeaving(port, text);
    // "trailingNul": true ends every datagram with a NUL byte, as some firmwares do (not logged).
    socket->writeDatagram(m_record.value(QLatin1String("trailingNul")).toBool() ? text + '\0' : text, to,
                          toPort);
    m_log->write("out", m_devId, port, to, toPort, text);
}

int SimDevice::answerDelayMs(const QByteArray &request)
{
    const QJsonObject delays = m_record.value(QLatin1String("answerDelayMs")).toObject();
    if (delays.isEmpty())
        return 0;
    const QString ops = QJsonDocument::fromJson(request).object().value(QLatin1String("ops")).toString();
    const QJsonValue delay = delays.value(ops);
    if (!delay.isArray())
        return delay.toInt();
    const QJsonArray each = delay.toArray();
    if (each.isEmpty())
        return 0;
    const int n = m_answered[ops]++;
    return each.at(qMin(n, each.size() - 1)).toInt();
}

bool SimDevice::answersTwice(const QByteArray &request) const
{
    const QJsonArray twice = m_record.value(QLatin1String("answerTwice")).toArray();
    if (twice.isEmpty())
        return false;
    const QString ops = QJsonDocument::fromJson(request).object().value(QLatin1String("ops")).toString();
    return twice.contains(QJsonValue(ops));
}

void SimDevice::replyLater(int delayMs, quint16 port, const QHostAddress &to, quint16 toPort,
                           const QByteArray &text)
{
    // Precise, so that answers leave in the order their requests came.
    QTimer::singleShot(delayMs, Qt::PreciseTimer, this, [=] { reply(port, to, toPort, text); });
}

QJsonObject SimDevice::currentRecord() const
{
    QJsonObject record = m_record;
    m_settings.writeTo(&record);
    m_queries.writeTo(&record);
    return record;
}

QHostAddress SimDevice::secondAddress() const
{
    return QHostAddress(str(m_record, "secondIp"));
}

QByteArray SimDevice::discoveryReply() const
{
    QByteArray text = "iAmTambrelLink!\n";
    // "discoveryIp" puts another address on the line: a forged answer.
    text += "ip=" + str(m_record, "discoveryIp", m_ip.toString()).toLatin1() + '\n';
    // A device may report a second address (a link-local one, say) after the first.
    const QString second = str(m_record, "secondIp");
    if (!second.isEmpty())
        text += "ip=" + second.toLatin1() + '\n';
    text += "board_model=" + str(m_record, "boardModel", QStringLiteral("TLB-1")).toLatin1() + '\n';
    text += "hostname=" + m_hostname + '\n';
    text += "firmware=" + str(m_record, "firmware", QStringLiteral("1.0.0")).toLatin1() + '\n';
    return text;
}

void SimDevice::handleLinkText(const QByteArray &text, const QHostAddress &from, quint16 fromPort)
{
    if (text == "AreYouTambrelLink?") {
        reply(kLinkPort, from, fromPort, discoveryReply());
        return;
    }
    if (!text.startsWith("hostname="))
        return;
    // Commands name their device by host name; the probe adds a trailing blank.
    const QList<QByteArray> words = text.simplified().split(' ');
    if (words.first().mid(9) != m_hostname)
        return;
    // "linkAnswer": the text a device answers every command naming it with (a broken or hostile
    // firmware).
    const QString fixedAnswer = str(m_record, "linkAnswer");
    if (!fixedAnswer.isEmpty()) {
        reply(kLinkPort, from, fromPort, fixedAnswer.toUtf8());
        return;
    }
    if (words.size() >= 2 && words.at(1) == "fixedIp")
        handleFixedIp(words, from, fromPort);
    else if (words.size() >= 2 && words.at(1) == "upgrade")
        handleUpgrade(words, from, fromPort);
    else if (words.size() == 2 && words.at(1) == "startSsh")
        reply(kLinkPort, from, fromPort, "hostname=" + m_hostname + " startSsh ok");
}

void SimDevice::handleFixedIp(const QList<QByteArray> &words, const QHostAddress &from, quint16 fromPort)
{
    const QByteArray head = "hostname=" + m_hostname + " fixedIp ";
    const QByteArray verb = words.value(2);
    if (verb == "get" && words.size() == 3) {
        const QByteArray value = m_fixedAddress.isEmpty()
                                     ? QByteArray("none")
                                     : m_fixedAddress + ' ' + m_fixedGateway + ' ' + m_fixedDns;
        reply(kLinkPort, from, fromPort, head + "get " + value);
    } else if (verb == "set" && words.size() == 6) {
        m_fixedAddress = words.at(3);
        m_fixedGateway = words.at(4);
        m_fixedDns = words.at(5);
        reply(kLinkPort, from, fromPort, head + "set ok");
    } else if (verb == "clear" && words.size() == 3) {
        m_fixedAddress.clear();
        m_fixedGateway.clear();
        m_fixedDns.clear();
        reply(kLinkPort, from, fromPort, head + "clear ok");
    } else {
        reply(kLinkPort, from, fromPort, head + "fail");
    }
}
