/*
 * Listens on an IPv4 port and gives each accepted socket its own HttpConnection, which answers for
 * the one file. start() checks the file, fixes the served paths and arms the notifier;
 * acceptPending() then takes waiting clients until none is left. When the server is full or out of
 * descriptors, it drops a connection still waiting for its request, or else pauses. A connection's
 * ended signal is handled synchronously, so m_connections can change in the middle of a drop()
 * call.
 */
#include "fileserver.h"

#include "httpconnection.h"
#include "regularfile.h"

#include <QFile>
#include <QFileInfo>
#include <QSocketNotifier>

#include <arpa/inet.h>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

constexpr int kBacklog = 128;
constexpr int kRetryMs = 250;

} // namespace

FileServer::FileServer(QObject *parent)
    : QObject(parent)
{
    m_retry.setSingleShot(true);
    connect(&m_retry, &QTimer::timeout, this, &FileServer::resumeAccepting);
}

FileServer::~FileServer()
{
    const QList<HttpConnection *> open = m_connections;
    m_connections.clear();
    qDeleteAll(open);
    // Deleted before the descriptor is closed, so that it does not watch a closed or reused
    // number.
    delete m_acceptNotifier;
    if (m_listenFd >= 0)
        ::close(m_listenFd);
}

bool FileServer::start(const QString &filePath, quint16 port, QString *error, const QByteArray &servedPath)
{
    const QFileInfo info(filePath);
    QFile probe(filePath);
    QString why;
    if (RegularFile::openForReading(probe, QIODevice::NotOpen, &why) != RegularFile::Open::Ok) {
        *error = QStringLiteral("cannot read the file %1: %2").arg(filePath, why);
        return false;
    }
    m_filePath = info.absoluteFilePath();
    // For /tmp/fw.bin the paths are "/" and "/fw.bin". A given /a%20b is kept as "/a b", because a
    // request's path is decoded before it is compared.
    if (servedPath.isEmpty())
        m_servedPaths = {QByteArray("/"), '/' + info.fileName().toUtf8()};
    else
        m_servedPaths = {QByteArray::fromPercentEncoding(servedPath)};

    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        *error = QStringLiteral("cannot listen on port %1: %2")
                     .arg(port)
                     .arg(QString::fromLocal8Bit(strerror(errno)));
        return false;
    }
    const int on = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_ANY);
    addr.sin_port = htons(port);
    if (::bind(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) != 0 || ::listen(fd, kBacklog) != 0) {
        *error = QStringLiteral("cannot listen on port %1: %2")
                     .arg(port)
                     .arg(QString::fromLocal8Bit(strerror(errno)));
        ::close(fd);
        return false;
    }
    m_listenFd = fd;
    m_acceptNotifier = new QSocketNotifier(fd, QSocketNotifier::Read, this);
    connect(m_acceptNotifier, &QSocketNotifier::activated, this, &FileServer::acceptPending);
    return true;
}

bool FileServer::hasPending() const
{
    pollfd p{m_listenFd, POLLIN, 0};
    return ::poll(&p, 1, 0) > 0 && (p.revents & POLLIN);
}

// A connection that has not yet sent its request costs us a slot and a descriptor for nothing; it
// gives way to a newcomer so that a flood of idle connections cannot keep a device out.
bool FileServer::dropOldestWaiting(const char *why)
{
    for (HttpConnection *c : qAsConst(m_connections)) {
        if (c->isWaitingForRequest()) {
            c->drop(why);
            // By now drop() has removed c from m_connections through connectionEnded(), so the
            // loop must not go on over the changed list.
            return true;
        }
    }
    return false;
}

void FileServer::acceptPending()
{
    for (;;) {
        if (m_connections.size() >= kMaxConnections) {
            // At the limit, a connection is given up only when a newcomer is really waiting.
            if (!hasPending())
                return;
            if (!dropOldestWaiting("dropped while the server is full")) {
                pauseAccepting(0); // a download ends first
                return;
            }
        }
        sockaddr_in peer{};
        socklen_t len = sizeof peer;
        const int fd =
            ::accept4(m_listenFd, reinterpret_cast<sockaddr *>(&peer), &len, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) {
            const int err = errno;
            if (err == EINTR || err == ECONNABORTED)
                continue;
            if (err == EAGAIN || err == EWOULDBLOCK)
                return;
            // drop() closes its socket before it returns, so accept4() is tried again at once with
            // that descriptor freed.
            if ((err == EMFILE || err == ENFILE) && dropOldestWaiting("dropped: out of descriptors"))
                continue;
            // Out of descriptors or memory with nothing to give way: the listening socket stays
            // readable, so watching it now would only spin. Try again a little later.
            std::fprintf(stderr, "gohttpserver: accept: %s; pausing\n", strerror(err));
            pauseAccepting(kRetryMs);
            return;
        }
        char text[INET_ADDRSTRLEN] = {};
        ::inet_ntop(AF_INET, &peer.sin_addr, text, sizeof text);
        auto *connection =
            new HttpConnection(fd, QByteArray(text), m_filePath, m_servedPaths, m_stallMs, this);
        m_connections.append(connection);
        connect(connection, &HttpConnection::ended, this,
                [this, connection] { connectionEnded(connection); });
        connection->begin();
    }
}

void FileServer::pauseAccepting(int retryMs)
{
    m_paused = true;
    m_acceptNotifier->setEnabled(false);
    // With 0 no timer runs, and accepting resumes when a connection ends.
    if (retryMs > 0)
        m_retry.start(retryMs);
}

void FileServer::resumeAccepting()
{
    // The timer and several ended connections may each lead here; only the first call acts. The
    // flag is cleared before acceptPending(), which may pause again.
    if (!m_paused)
        return;
    m_paused = false;
    m_retry.stop();
    m_acceptNotifier->setEnabled(true);
    acceptPending();
}

void FileServer::connectionEnded(HttpConnection *connection)
{
    m_connections.removeOne(connection);
    // The signal comes from inside the connection's own close(), so the object must outlive this
    // call.
    connection->deleteLater();
    if (m_paused)
        QTimer::singleShot(0, this, &FileServer::resumeAccepting); // not from inside the connection's handler
}
