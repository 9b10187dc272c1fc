/*
 * Carries the load job's requests over blocking sockets and answers its questions about devices
 * from the library and the registry. UDP requests go from the environment through
 * deviceExchange(), which decides whose answer counts, to udpExchange(), which sends and waits;
 * TCP requests go through tcpExchange(). A board's address is looked up as the request leaves and
 * compared again later, since the board may move meanwhile. Failures come back as texts starting
 * with "ERR:", and one shared cancel object cuts the waits short.
 */
#include "offline/load/core/archiveloadnet.h"

#include "core/deviceaccount.h"
#include "core/deviceregistry.h"
#include "core/devicesend.h"
#include "core/pendingsetip.h"
#include "dsp/window/core/dspframe.h"
#include "pvo_lib/DevManager.h"

#include <QDateTime>
#include <QDeadlineTimer>
#include <QDebug>
#include <QHostAddress>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpSocket>
#include <QUdpSocket>

namespace ArchiveLoadNet {

namespace {

// Has the "ERR:" prefix of the other failures, so a test for that prefix takes a cancelled
// exchange as failed too.
const char kCancelled[] = "ERR:cancelled";

bool isCancelled(const JobCancel *cancel)
{
    return cancel && cancel->isCancelled();
}

// A wait of at most left ms, cut into slices when a cancel may end it.
int slice(qint64 left, const JobCancel *cancel)
{
    // With 1000 ms left this gives 50 ms under a cancel and 1000 ms without one; with 20 ms left
    // it gives 20, so a slice never outlasts the deadline.
    return int(cancel ? qMin<qint64>(left, kCancelSliceMs) : left);
}

} // namespace

QString udpExchange(const QString &text, uint32_t ip, quint16 port, int timeoutMs,
                    const std::function<bool(uint32_t, const QString &)> &accept, const JobCancel *cancel)
{
    if (ip == 0 || port == 0)
        return QStringLiteral("ERR:Send Fail");
    QUdpSocket socket;
    // Port 0 lets the system pick a free local port. Binding to IPv4 only keeps the sender
    // addresses convertible by toIPv4Address() below.
    if (!socket.bind(QHostAddress(QHostAddress::AnyIPv4), 0))
        return QStringLiteral("ERR:Send Fail");
    const QByteArray request = text.toUtf8();
    // The size is that of the UTF-8 bytes, not of the text's characters; an error (-1) fails the
    // comparison too.
    if (socket.writeDatagram(request, QHostAddress(ip), port) != request.size())
        return QStringLiteral("ERR:Send Fail");
    // Runs from the sending over the whole exchange: a datagram that accept() refuses does not
    // start it anew.
    QDeadlineTimer deadline(timeoutMs);
    for (;;) {
        while (!socket.hasPendingDatagrams()) {
            if (isCancelled(cancel))
                return QLatin1String(kCancelled);
            const qint64 left = deadline.remainingTime();
            if (left <= 0)
                return QStringLiteral("ERR:No Return With %1ms").arg(timeoutMs);
            // Only the end of a slice waits on; an error (an unreachable port) ends the exchange.
            if (!socket.waitForReadyRead(slice(left, cancel)) &&
                socket.error() != QAbstractSocket::SocketTimeoutError)
                return QStringLiteral("ERR:No Return With %1ms").arg(timeoutMs);
        }
        // Everything already queued is offered to accept() before the deadline is looked at, so an
        // answer that came in the last slice still counts.
        while (socket.hasPendingDatagrams()) {
            // A datagram longer than 2047 bytes loses its tail here, as readDatagram() discards
            // what does not fit.
            QByteArray buffer(2047, '\0');
            QHostAddress sender;
            const qint64 got = socket.readDatagram(buffer.data(), buffer.size(), &sender);
            if (got < 0)
                return QStringLiteral("ERR:Server No Return Msg.");
            buffer.truncate(int(got));
            // The text ends at the first zero byte: 40 bytes received with a zero at index 30 give
            // a 30-byte answer.
            const int zero = buffer.indexOf('\0');
            if (zero >= 0)
                buffer.truncate(zero);
            const QString answer = QString::fromUtf8(buffer);
            if (accept(sender.toIPv4Address(), answer))
                return answer;
            qDebug() << "archive load: dropped datagram from" << sender.toString();
        }
        // Needed besides the check in the waiting loop: while refused datagrams keep arriving,
        // that loop is not entered and its check is not reached.
        if (deadline.hasExpired())
            return QStringLiteral("ERR:No Return With %1ms").arg(timeoutMs);
    }
}

QString deviceExchange(const QString &text, const DeviceTarget &to, quint16 port, int timeoutMs,
                       const JobCancel *cancel, const QList<uint32_t> &alsoFrom, const QString &namedDevId)
{
    // Looked up once, so the datagram and the later comparison of the sender use the same address.
    const uint32_t ip = DeviceSend::addressOf(to);
    if (ip == 0)
        return QStringLiteral("ERR:Send Fail");
    return udpExchange(
        text, ip, port, timeoutMs,
        [&](uint32_t sender, const QString &answer) {
            // From where it was sent: the board's only while it still holds the address.
            if (sender == ip && DeviceSend::addressOf(to) == ip)
                return true;
            // Also reached by an answer from ip itself after the board has left it; such an answer
            // can still count through this list or through the device id.
            if (alsoFrom.contains(sender))
                return true;
            // Must come before the comparison below: an answer without a "devId" reads as an empty
            // text and would equal an empty namedDevId.
            if (namedDevId.isEmpty())
                return false;
            const QJsonObject o = QJsonDocument::fromJson(answer.toUtf8()).object();
            return o.value(QLatin1String("devId")).toString() == namedDevId;
        },
        cancel);
}

QString tcpExchange(const QString &text, uint32_t ip, quint16 port, int connectMs, int deadlineMs,
                    const JobCancel *cancel, const std::function<bool()> &holds)
{
    if (ip == 0)
        return QStringLiteral("ERR:TCP connect failed");
    // Started before connecting, so that time counts too: 20 ms spent on the connection leave 9980
    // of 10000 ms for the answer.
    QDeadlineTimer deadline(deadlineMs);
    QTcpSocket socket;
    socket.connectToHost(QHostAddress(ip), port);
    const QDeadlineTimer connectBy(connectMs);
    while (socket.state() != QAbstractSocket::ConnectedState) {
        const qint64 left = connectBy.remainingTime();
        // A refused connection puts the socket into UnconnectedState, which ends the attempt
        // without using up connectMs.
        if (isCancelled(cancel) || left <= 0 || socket.state() == QAbstractSocket::UnconnectedState) {
            socket.abort();
            if (isCancelled(cancel))
                return QLatin1String(kCancelled);
            return QStringLiteral("ERR:TCP connect failed ip=%1").arg(QHostAddress(ip).toString());
        }
        socket.waitForConnected(slice(left, cancel));
    }
    // The address may have changed hands while connecting. Nothing has been written yet, so the
    // request does not reach whichever device is there now.
    if (holds && !holds()) {
        socket.abort();
        return QLatin1String(kMovedText);
    }
    // Only fills the socket's buffer; without an event loop the bytes leave during the waits
    // below.
    socket.write(encodeDspFrame(text));
    // Lives across the passes of the loop, so that an answer arriving in several reads can be put
    // together.
    DspFrameReader reader;
    QString result;
    while (result.isEmpty()) {
        if (isCancelled(cancel)) {
            result = QLatin1String(kCancelled);
            break;
        }
        if (socket.state() != QAbstractSocket::ConnectedState) {
            result = QStringLiteral("ERR:connection closed before the answer");
            break;
        }
        const qint64 left = deadline.remainingTime();
        if (left <= 0) {
            result = QStringLiteral("ERR:No Return With %1ms").arg(deadlineMs);
            break;
        }
        // Data already buffered is read at once, as waitForReadyRead() waits for new data only.
        // The 1000 ms cap makes the loop look at the connection and the deadline each second even
        // without a cancel.
        if (!socket.bytesAvailable() &&
            !socket.waitForReadyRead(int(qMin<qint64>(slice(left, cancel), 1000))))
            continue;
        QStringList frames;
        qint32 badLength = 0;
        if (reader.feed(socket.readAll(), &frames, &badLength) == DspFrameReader::Status::BadLength) {
            result = QStringLiteral("ERR:bad answer length %1").arg(badLength);
            break;
        }
        // Only the first frame is the answer; further ones from the same read are dropped. An
        // empty first frame leaves result empty, and the waiting goes on.
        if (!frames.isEmpty())
            result = frames.first();
    }
    // A cancelled exchange takes the other branch, so it does not spend up to 500 ms on an orderly
    // close. The inner state check is there because the disconnect may finish at once, and waiting
    // on an unconnected socket only logs a warning.
    if (socket.state() == QAbstractSocket::ConnectedState && !isCancelled(cancel)) {
        socket.disconnectFromHost();
        if (socket.state() != QAbstractSocket::UnconnectedState)
            socket.waitForDisconnected(500);
    } else {
        socket.abort();
    }
    return result;
}

} // namespace ArchiveLoadNet

// A null cancel is replaced by a fresh one, so the methods use m_cancel without testing it.
ArchiveLoadNetEnv::ArchiveLoadNetEnv(ArchivedDevices devices, JobCancel::Ptr cancel)
    : m_devices(std::move(devices))
    , m_cancel(cancel ? std::move(cancel) : JobCancel::make())
{}

const ArchivedDevice *ArchiveLoadNetEnv::archived(const QString &devId)
{
    // An unknown id yields an empty shared pointer and so null. Otherwise m_devices keeps the copy
    // alive, and the raw pointer holds as long as this environment.
    return m_devices.value(devId).get();
}

bool ArchiveLoadNetEnv::cancelled()
{
    return m_cancel->isCancelled();
}

bool ArchiveLoadNetEnv::target(const QString &onlineDevId, LoadTarget *out)
{
    const s_lib_dev *dev = userCallLib_getDevById(onlineDevId.toUtf8().constData());
    if (!dev)
        return false;
    // Filled locally and copied out at the end; when the device is gone, *out stays untouched.
    LoadTarget t;
    t.devId = onlineDevId;
    // Bounded by the array's size, as a name that fills the whole field has no terminating zero.
    t.name = QString::fromUtf8(dev->name, int(qstrnlen(dev->name, sizeof dev->name)));
    t.port = quint16(dev->port);
    t.sampleRate = dev->sampleRate;
    t.pFrameNum = dev->pFrameNum;
    // Keeps the loop inside the library's table whatever count the record holds; a count of -1
    // becomes 0 and lists no channels.
    const int rx = qBound(0, dev->chNumRx, LIB_TABLE_SIZE);
    for (int i = 0; i < rx; ++i) {
        if (libRxChMapAt(dev, i) != -1)
            t.routedRxChannels.append(i);
    }
    const int tx = qBound(0, dev->mcastNumTx, LIB_TABLE_SIZE);
    for (int i = 0; i < tx; ++i) {
        const s_lib_tx_stream *s = libTxStreamAt(dev, true, i);
        if (!s)
            continue;
        const QString name = QString::fromUtf8(s->name, int(qstrnlen(s->name, sizeof s->name)));
        if (!name.isEmpty())
            t.ownStreams.append({name, s->sdp.dstIp});
    }
    *out = t;
    return true;
}

bool ArchiveLoadNetEnv::registryKnows(const QString &devId)
{
    return !getDevDetail(devId).devId.isEmpty();
}

bool ArchiveLoadNetEnv::announcedStream(uint32_t group, s_sdp *out)
{
    const s_lib_mcast *m = userCallLib_getMcastByIp(group);
    if (!m)
        return false;
    *out = m->sdp;
    return true;
}

uint32_t ArchiveLoadNetEnv::addressOf(const DeviceTarget &to)
{
    return DeviceSend::addressOf(to);
}

QString ArchiveLoadNetEnv::udp(const QString &text, const DeviceTarget &to, quint16 port, int timeoutMs,
                               const QList<uint32_t> &alsoFrom, const QString &namedDevId)
{
    return ArchiveLoadNet::deviceExchange(text, to, port, timeoutMs, m_cancel.get(), alsoFrom, namedDevId);
}

QString ArchiveLoadNetEnv::tcp(const QString &text, const DeviceTarget &to)
{
    const uint32_t ip = DeviceSend::addressOf(to);
    if (ip == 0)
        return QStringLiteral("ERR:TCP connect failed");
    // Used twice: tcpExchange() asks before writing the request, and the check below asks again
    // once the answer is in. An "ERR:" text skips the second check and keeps its own reason.
    const auto holds = [&] { return DeviceSend::addressOf(to) == ip; };
    const QString reply =
        ArchiveLoadNet::tcpExchange(text, ip, ArchiveLoadNet::kDspPort, ArchiveLoadNet::kTcpConnectMs,
                                    ArchiveLoadNet::kTcpDeadlineMs, m_cancel.get(), holds);
    if (!reply.startsWith(QLatin1String("ERR:")) && !holds())
        return QLatin1String(ArchiveLoadNet::kMovedText);
    return reply;
}

void ArchiveLoadNetEnv::sendOnly(const QString &text, const DeviceTarget &to, quint16 port)
{
    const uint32_t ip = DeviceSend::addressOf(to);
    if (ip == 0)
        return;
    QUdpSocket socket;
    socket.writeDatagram(text.toUtf8(), QHostAddress(ip), port);
}

void ArchiveLoadNetEnv::expectSetIp(const QString &devId)
{
    PendingSetIp::expect(devId);
}

void ArchiveLoadNetEnv::expectMove(const QString &devId, uint32_t ip)
{
    DeviceAccounts::expectMove(devId, ip);
}

void ArchiveLoadNetEnv::setIpAnswered(const QString &devId, const QString &reply)
{
    // As the IP page's answer is taken: only a change the device accepted drops it from the
    // lists and marks it as moving; one it refused leaves it where it is. No answer tells nothing.
    const QString result = QJsonDocument::fromJson(reply.toUtf8()).object().value(QLatin1String("result")).toString();
    // An "ERR:" text is not JSON and leaves result empty, so neither branch runs; any other
    // non-empty result counts as a refusal.
    if (result == QLatin1String("succ")) {
        PendingSetIp::take(devId, true);
        DeviceAccounts::readdressed(devId);
        userCallLib_dropDev(devId.toUtf8().constData());
    } else if (!result.isEmpty()) {
        DeviceAccounts::moveRefused(devId);
    }
}

void ArchiveLoadNetEnv::wait(int ms)
{
    // Waits on the cancel object instead of sleeping, so a cancel also shortens the job's pauses.
    m_cancel->wait(ms);
}

uint32_t ArchiveLoadNetEnv::randomSeed()
{
    return uint32_t(QDateTime::currentSecsSinceEpoch());
}

void ArchiveLoadNetEnv::clearLog()
{
    // Each report callback may be left unset; calling an empty std::function would throw. They run
    // in the thread that calls the report.
    if (onClearLog)
        onClearLog();
}

void ArchiveLoadNetEnv::setMaxProgress(int steps)
{
    if (onMaxProgress)
        onMaxProgress(steps);
}

void ArchiveLoadNetEnv::progress()
{
    if (onProgress)
        onProgress();
}

void ArchiveLoadNetEnv::line(const QString &text, bool ok)
{
    if (onLine)
        onLine(text, ok);
}
