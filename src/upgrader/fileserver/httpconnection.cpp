#include "httpconnection.h"

#include "regularfile.h"

#include <QSocketNotifier>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <linux/sockios.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

constexpr int kChunk = 64 * 1024;
constexpr int kHeadWaitMs = 10000; // for the request head
constexpr int kLingerMs = 5000;    // for the client to close after the answer
constexpr int kReportMs = 1000;    // between two progress lines of a transfer
constexpr int kWatchMs = 250;      // between two looks at what the client took

} // namespace

HttpConnection::HttpConnection(int fd, const QByteArray &peer, const QString &filePath,
                               const QList<QByteArray> &servedPaths, int stallMs, QObject *parent)
    : QObject(parent)
    , m_fd(fd)
    , m_peer(peer)
    , m_filePath(filePath)
    , m_servedPaths(servedPaths)
    , m_readNotifier(new QSocketNotifier(fd, QSocketNotifier::Read, this))
    , m_writeNotifier(new QSocketNotifier(fd, QSocketNotifier::Write, this))
    , m_stallMs(stallMs > 0 ? stallMs : kDefaultStallMs)
{
    m_readNotifier->setEnabled(false);
    m_writeNotifier->setEnabled(false);
    connect(m_readNotifier, &QSocketNotifier::activated, this, &HttpConnection::onReadable);
    connect(m_writeNotifier, &QSocketNotifier::activated, this, &HttpConnection::sendMore);
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        if (m_state == State::Lingering)
            close(); // the answer is complete; the client just did not close
        else if (m_state == State::Head)
            drop("no request in time");
    });
    m_watch.setInterval(qBound(10, m_stallMs / 4, kWatchMs));
    connect(&m_watch, &QTimer::timeout, this, &HttpConnection::checkTaken);
}

HttpConnection::~HttpConnection()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

void HttpConnection::begin()
{
    m_readNotifier->setEnabled(true);
    m_timer.start(kHeadWaitMs);
}

void HttpConnection::log(const QByteArray &what)
{
    std::fprintf(stderr, "gohttpserver: %s %s: %s\n", m_peer.constData(),
                 m_requestLine.isEmpty() ? "-" : m_requestLine.constData(), what.constData());
}

void HttpConnection::report(const char *what, qint64 bytes)
{
    std::printf("transfer %s %s %lld\n", what, m_peer.constData(), static_cast<long long>(bytes));
    std::fflush(stdout);
    m_reported = bytes;
    m_lastReport.start();
}

void HttpConnection::onReadable()
{
    if (m_state == State::Head)
        readHead();
    else if (m_state == State::Draining)
        drain();
    else if (m_state == State::Lingering)
        linger();
}

void HttpConnection::readHead()
{
    char buf[4096];
    for (;;) {
        const int room = kMaxHeadBytes + 4 - m_buffer.size();
        if (room <= 0)
            break;
        const ssize_t n = ::recv(m_fd, buf, qMin<int>(room, sizeof buf), 0);
        if (n > 0) {
            m_buffer.append(buf, static_cast<int>(n));
            if (m_buffer.contains("\r\n\r\n"))
                break;
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            return; // more later
        drop(n == 0 ? "closed before a whole request" : strerror(errno));
        return;
    }
    // The head is in (or too long): what the client sends after it is not ours to read now.
    m_readNotifier->setEnabled(false);
    const int end = m_buffer.indexOf("\r\n\r\n");
    if (end < 0 || end > kMaxHeadBytes) {
        m_requestLine = m_buffer.left(qMin(m_buffer.indexOf('\r'), 80)).simplified();
        sendStatus(431, "Request Header Fields Too Large");
        return;
    }
    answer(m_buffer.left(end));
}

void HttpConnection::answer(const QByteArray &head)
{
    const int lineEnd = head.indexOf("\r\n");
    const QByteArray line = lineEnd < 0 ? head : head.left(lineEnd);
    // Printable for the log only.
    m_requestLine = line.left(200);
    for (char &c : m_requestLine) {
        if (c < 32 || c > 126)
            c = '?';
    }
    const QList<QByteArray> parts = line.split(' ');
    if (parts.size() != 3 || !parts.at(2).startsWith("HTTP/1.") || !parts.at(1).startsWith('/')) {
        sendStatus(400, "Bad Request");
        return;
    }
    const QByteArray &method = parts.at(0);
    const bool headOnly = method == "HEAD";
    if (method != "GET" && !headOnly) {
        sendStatus(405, "Method Not Allowed", "Allow: GET, HEAD\r\n");
        return;
    }
    // The one file, by exact path: no listing, no mapping of paths onto the disk.
    const QByteArray path = QByteArray::fromPercentEncoding(parts.at(1));
    if (!m_servedPaths.contains(path)) {
        sendStatus(404, "Not Found");
        return;
    }
    // Opened anew for each answer, and the name may since have been given to a pipe: never waited on.
    m_file.setFileName(m_filePath);
    QString why;
    if (RegularFile::openForReading(m_file, QIODevice::NotOpen, &why) != RegularFile::Open::Ok) {
        log("cannot open the file: " + why.toUtf8());
        sendStatus(500, "Internal Server Error");
        return;
    }
    const qint64 size = m_file.size();
    m_out = "HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\nContent-Length: " +
            QByteArray::number(size) + "\r\nConnection: close\r\n\r\n";
    m_headSize = m_out.size();
    m_status = "200";
    m_bodySize = headOnly ? 0 : size;
    m_remaining = m_bodySize;
    if (headOnly)
        m_file.close();
    if (m_bodySize > 0) {
        m_transferring = true;
        report("start", 0);
    }
    startSending();
}

void HttpConnection::sendStatus(int code, const char *reason, const QByteArray &extraHeaders)
{
    const QByteArray body = QByteArray::number(code) + ' ' + reason + '\n';
    m_out = "HTTP/1.1 " + QByteArray::number(code) + ' ' + reason +
            "\r\nContent-Type: text/plain\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n" +
            extraHeaders + "Connection: close\r\n\r\n" + body;
    m_headSize = m_out.size();
    m_status = QByteArray::number(code);
    startSending();
}

void HttpConnection::startSending()
{
    // Until the client has taken the whole answer, a close of this socket resets it, also the one
    // the system does when the process ends: what is still queued must not reach the client from
    // a server that was stopped (it would take a whole file from a run that is over).
    setReset(true);
    m_state = State::Sending;
    m_timer.stop();
    m_sinceTaken.start();
    m_watch.start();
    sendMore();
}

void HttpConnection::sendMore()
{
    if (m_state != State::Sending)
        return;
    for (;;) {
        if (m_outPos >= m_out.size()) {
            if (m_remaining == 0) {
                allHandedOver();
                return;
            }
            m_out = m_file.read(qMin<qint64>(kChunk, m_remaining));
            m_outPos = 0;
            if (m_out.isEmpty()) {
                drop("the file could not be read to its end"); // the client sees a short body
                return;
            }
            m_remaining -= m_out.size();
        }
        const ssize_t n = ::send(m_fd, m_out.constData() + m_outPos, m_out.size() - m_outPos, MSG_NOSIGNAL);
        if (n > 0) {
            m_outPos += static_cast<int>(n);
            m_written += n;
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            m_writeNotifier->setEnabled(true);
            return;
        }
        drop(n < 0 ? strerror(errno) : "send failed");
        return;
    }
}

void HttpConnection::allHandedOver()
{
    m_writeNotifier->setEnabled(false);
    m_file.close();
    // The end of the answer follows the data; the client sees it once it has read them all.
    m_finQueued = ::shutdown(m_fd, SHUT_WR) == 0;
    m_state = State::Draining;
    // What the client sends now is read and dropped, and its close is seen.
    m_readNotifier->setEnabled(true);
    drain();
}

// Bytes of the answer the client has acknowledged: those handed to the system less those still
// in its send queue (sent but not acknowledged, or not yet sent). -1 when the system cannot tell.
qint64 HttpConnection::takenBytes() const
{
    int queued = 0;
    if (::ioctl(m_fd, SIOCOUTQ, &queued) != 0)
        return -1;
    // After our shutdown the queue also counts the end-of-stream mark until it is acknowledged.
    const qint64 data = qMax<qint64>(0, queued - (m_finQueued ? 1 : 0));
    return qMax<qint64>(0, m_written - data);
}

qint64 HttpConnection::bodyTaken() const
{
    return qBound<qint64>(0, m_taken - m_headSize, m_bodySize);
}

void HttpConnection::checkTaken()
{
    if (m_state != State::Sending && m_state != State::Draining)
        return;
    const qint64 now = takenBytes();
    if (now > m_taken) {
        m_taken = now;
        m_sinceTaken.start();
    }
    if (m_state == State::Draining && m_taken >= m_written) {
        taken(); // a reset after that is no loss
        return;
    }
    int error = 0;
    socklen_t len = sizeof error;
    if (::getsockopt(m_fd, SOL_SOCKET, SO_ERROR, &error, &len) == 0 && error != 0) {
        drop(strerror(error));
        return;
    }
    if (m_transferring && bodyTaken() > m_reported && m_lastReport.hasExpired(kReportMs))
        report("progress", bodyTaken());
    if (m_sinceTaken.hasExpired(m_stallMs))
        drop("client stopped reading");
}

// The client has the whole answer.
void HttpConnection::taken()
{
    m_watch.stop();
    setReset(false); // nothing of the answer is left to lose
    if (m_transferring) {
        m_transferring = false;
        report("end", m_bodySize);
    }
    if (m_status == "200")
        log("200, " + QByteArray::number(m_written - m_headSize) + " bytes sent");
    else
        log(m_status);
    if (m_peerClosed) {
        close();
        return;
    }
    // Our side is done; the client's close (or a time-out) ends the connection.
    m_state = State::Lingering;
    m_timer.start(kLingerMs);
    m_readNotifier->setEnabled(true);
    linger();
}

// Reads and drops what the client sent: 0 once nothing more is there for now, -1 at its end of
// sending, or the error number.
int HttpConnection::discardInput()
{
    char buf[4096];
    for (;;) {
        const ssize_t n = ::recv(m_fd, buf, sizeof buf, 0);
        if (n > 0 || (n < 0 && errno == EINTR))
            continue;
        if (n == 0)
            return -1;
        return (errno == EAGAIN || errno == EWOULDBLOCK) ? 0 : errno;
    }
}

void HttpConnection::drain()
{
    const int outcome = discardInput();
    if (outcome > 0) {
        checkTaken(); // a reset after the client took it all is no loss
        if (m_state == State::Draining)
            drop(strerror(outcome));
        return;
    }
    if (outcome < 0) {
        // The client is done sending; it may still be reading, and its end stays readable.
        m_peerClosed = true;
        m_readNotifier->setEnabled(false);
    }
    checkTaken();
}

void HttpConnection::linger()
{
    if (discardInput() != 0)
        close();
}

void HttpConnection::drop(const char *why)
{
    if (m_state == State::Closed)
        return;
    const bool answering = m_state == State::Sending || m_state == State::Draining;
    // What the client has taken right now, before the reset below: the last look may be a good
    // part of a second old, and a client that goes soon after the start was never looked at.
    if (answering) {
        const qint64 now = takenBytes();
        if (now > m_taken)
            m_taken = now;
    }
    if (answering && m_bodySize > 0)
        log(QByteArray(why) + " after " + QByteArray::number(bodyTaken()) + " of " +
            QByteArray::number(m_bodySize) + " bytes");
    else
        log(why);
    if (m_transferring) {
        m_transferring = false;
        report("dropped", bodyTaken());
    }
    // Reset rather than leave the system to push what is queued to a client we gave up on.
    if (answering)
        setReset(true);
    close();
}

void HttpConnection::setReset(bool on)
{
    const struct linger how{on ? 1 : 0, 0};
    if (m_fd >= 0 && ::setsockopt(m_fd, SOL_SOCKET, SO_LINGER, &how, sizeof how) != 0)
        log(QByteArray("SO_LINGER: ").append(strerror(errno)));
}

void HttpConnection::close()
{
    if (m_state == State::Closed)
        return;
    m_state = State::Closed;
    m_timer.stop();
    m_watch.stop();
    m_readNotifier->setEnabled(false);
    m_writeNotifier->setEnabled(false);
    m_file.close();
    ::close(m_fd);
    m_fd = -1;
    emit ended();
}
