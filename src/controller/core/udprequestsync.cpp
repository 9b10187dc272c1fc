/*
 * Sends one datagram from a temporary socket and blocks until the asked address answers or the
 * time runs out. Failures come back as texts with a common prefix, which isError() tests for, so
 * callers get one string either way. A process-wide count of HeldAnswerWaits objects can stretch
 * the wait past its deadline.
 */
#include "udprequestsync.h"

#include <QDeadlineTimer>
#include <QDebug>
#include <QUdpSocket>

#include <atomic>

namespace UdpRequestSync {

const char kSendFail[] = "ERR:Send Fail";
const char kNoReturn[] = "ERR:No Return With 2000ms";
const char kReadFail[] = "ERR:Server No Return Msg.";
const char kErrorPrefix[] = "ERR:";

bool isError(const QString &reply)
{
    return reply.startsWith(QLatin1String(kErrorPrefix));
}

namespace {

// A count, not a flag, so that overlapping holds work: the wait is let go when the last one ends.
std::atomic<int> g_heldWaits{0};
// How often a held wait looks whether it is let go.
constexpr int kHeldSliceMs = 20;

} // namespace

HeldAnswerWaits::HeldAnswerWaits()
{
    ++g_heldWaits;
}

HeldAnswerWaits::~HeldAnswerWaits()
{
    --g_heldWaits;
}

bool HeldAnswerWaits::active()
{
    return g_heldWaits.load() > 0;
}

} // namespace UdpRequestSync

QString sendUdpRequestSync(const QString &text, uint32_t ip, quint16 port, const QHostAddress &localAddress,
                           int timeoutMs)
{
    using namespace UdpRequestSync;
    // An unknown device resolves to address 0; nothing may leave for it.
    if (ip == 0 || port == 0)
        return QString::fromLatin1(kSendFail);

    QUdpSocket socket;
    // Port 0 lets the system pick a free port, so requests running side by side do not collide.
    if (!socket.bind(localAddress, 0)) {
        qWarning() << "sendUdpRequestSync: cannot bind" << localAddress.toString() << socket.errorString();
        return QString::fromLatin1(kSendFail);
    }
    const QHostAddress peer(ip);
    const QByteArray request = text.toUtf8();
    if (socket.writeDatagram(request, peer, port) != request.size())
        return QString::fromLatin1(kSendFail);

    // One deadline covers the whole wait, so dropped datagrams from other senders do not extend
    // it.
    QDeadlineTimer deadline(timeoutMs);
    for (;;) {
        if (!socket.hasPendingDatagrams()) {
            const qint64 left = deadline.remainingTime();
            if (left <= 0 || !socket.waitForReadyRead(int(left))) {
                if (!HeldAnswerWaits::active())
                    return QString::fromLatin1(kNoReturn);
                // The time is up but a hold is active: wait in short slices, so that both an
                // answer and the end of the hold are noticed soon.
                socket.waitForReadyRead(kHeldSliceMs);
                continue;
            }
        }
        while (socket.hasPendingDatagrams()) {
            QByteArray buffer(kMaxReplyBytes, '\0');
            QHostAddress sender;
            const qint64 got = socket.readDatagram(buffer.data(), buffer.size(), &sender);
            if (got < 0)
                return QString::fromLatin1(kReadFail);
            // Someone else on the bench may answer too; only the asked device counts.
            if (sender.toIPv4Address() != ip) {
                qDebug() << "sendUdpRequestSync: dropped datagram from" << sender.toString();
                continue;
            }
            // Cut to the received length first, then at the first zero byte. An empty datagram
            // therefore gives an empty string, not an error text.
            buffer.truncate(int(got));
            const int zero = buffer.indexOf('\0');
            if (zero >= 0)
                buffer.truncate(zero);
            return QString::fromUtf8(buffer);
        }
        // Reached when nothing read so far came from the asked device. Without this check a steady
        // stream of foreign datagrams could keep the loop going past the deadline.
        if (deadline.hasExpired() && !HeldAnswerWaits::active())
            return QString::fromLatin1(kNoReturn);
    }
}
