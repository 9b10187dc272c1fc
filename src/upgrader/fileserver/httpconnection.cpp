#include "httpconnection.h"

#include <QHostAddress>
#include <QTcpSocket>

#include <cstdio>

namespace {

constexpr int kChunk = 64 * 1024;
constexpr qint64 kMaxQueued = 256 * 1024;
constexpr int kIdleMs = 30000;

} // namespace

HttpConnection::HttpConnection(QTcpSocket *socket, const QString &filePath, const QByteArray &namedPath,
                               QObject *parent)
    : QObject(parent)
    , m_socket(socket)
    , m_filePath(filePath)
    , m_namedPath(namedPath)
{
    socket->setParent(this);
    connect(socket, &QTcpSocket::readyRead, this, &HttpConnection::readHead);
    connect(socket, &QTcpSocket::bytesWritten, this, &HttpConnection::sendMore);
    connect(socket, &QTcpSocket::disconnected, this, &QObject::deleteLater);
    // A client that sends nothing, or stops reading, does not hold the connection for ever.
    m_idle.setSingleShot(true);
    connect(&m_idle, &QTimer::timeout, this, [this] {
        log("timed out");
        m_socket->abort();
        deleteLater();
    });
    connect(socket, &QTcpSocket::bytesWritten, &m_idle, [this] { m_idle.start(kIdleMs); });
    m_idle.start(kIdleMs);
    readHead();
}

void HttpConnection::log(const QByteArray &what)
{
    std::fprintf(stderr, "gohttpserver: %s %s: %s\n", qPrintable(m_socket->peerAddress().toString()),
                 m_requestLine.isEmpty() ? "-" : m_requestLine.constData(), what.constData());
}

void HttpConnection::readHead()
{
    if (m_answered) {
        m_socket->readAll(); // anything after the head is not ours to read
        return;
    }
    m_buffer += m_socket->readAll();
    const int end = m_buffer.indexOf("\r\n\r\n");
    if (end < 0) {
        if (m_buffer.size() > kMaxHeadBytes) {
            m_requestLine = m_buffer.left(qMin(m_buffer.indexOf('\r'), 80)).simplified();
            sendStatus(431, "Request Header Fields Too Large");
        }
        return;
    }
    if (end > kMaxHeadBytes) {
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
    const bool head_only = method == "HEAD";
    if (method != "GET" && !head_only) {
        sendStatus(405, "Method Not Allowed", "Allow: GET, HEAD\r\n");
        return;
    }
    // The one file, by exact name: no listing, no mapping of paths onto the disk.
    const QByteArray path = QByteArray::fromPercentEncoding(parts.at(1));
    if (path != "/" && path != m_namedPath) {
        sendStatus(404, "Not Found");
        return;
    }
    m_file.setFileName(m_filePath);
    if (!m_file.open(QIODevice::ReadOnly)) {
        sendStatus(500, "Internal Server Error");
        return;
    }
    m_answered = true;
    const qint64 size = m_file.size();
    m_socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\nContent-Length: " +
                    QByteArray::number(size) + "\r\nConnection: close\r\n\r\n");
    log(QByteArray("200 ") + QByteArray::number(size) + " bytes");
    m_remaining = head_only ? 0 : size;
    if (head_only)
        m_file.close();
    sendMore();
}

void HttpConnection::sendStatus(int code, const char *reason, const QByteArray &extraHeaders)
{
    m_answered = true;
    const QByteArray body = QByteArray::number(code) + ' ' + reason + '\n';
    m_socket->write("HTTP/1.1 " + QByteArray::number(code) + ' ' + reason +
                    "\r\nContent-Type: text/plain\r\nContent-Length: " + QByteArray::number(body.size()) +
                    "\r\n" + extraHeaders + "Connection: close\r\n\r\n" + body);
    log(QByteArray::number(code));
    finish();
}

void HttpConnection::sendMore()
{
    if (!m_answered || !m_file.isOpen())
        return;
    while (m_remaining > 0 && m_socket->bytesToWrite() < kMaxQueued) {
        const QByteArray chunk = m_file.read(qMin<qint64>(kChunk, m_remaining));
        if (chunk.isEmpty()) {
            // The file shrank or failed under us: the client sees a short body and a closed socket.
            log("read failed");
            m_socket->abort();
            deleteLater();
            return;
        }
        m_remaining -= chunk.size();
        m_socket->write(chunk);
    }
    if (m_remaining == 0) {
        m_file.close();
        finish();
    }
}

void HttpConnection::finish()
{
    m_socket->disconnectFromHost(); // sends what is queued, then closes
    if (m_socket->state() == QAbstractSocket::UnconnectedState)
        deleteLater();
}
