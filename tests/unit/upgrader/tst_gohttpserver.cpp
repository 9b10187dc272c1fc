// gohttpserver with a real HTTP client (curl) on 127.0.0.1.

#include "waitlimits.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>
#include <vector>

#include <arpa/inet.h>
#include <cerrno>
#include <csignal>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/types.h>
#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__)
#define TL_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TL_SANITIZED 1
#endif
#endif
#ifndef TL_SANITIZED
#define TL_SANITIZED 0
#endif

namespace {

const QString kServer = QStringLiteral(TL_GOHTTPSERVER_PATH);
const QString kCurl = QStringLiteral("/usr/bin/curl");
const char kNulRequest[] = "GET /\0x HTTP/1.1\r\n\r\n";

quint16 freePort()
{
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost, 0))
        return 0;
    return probe.serverPort();
}

QByteArray randomBytes(int size)
{
    QByteArray data(size, '\0');
    quint32 x = 2463534242u;
    for (char &c : data) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        c = static_cast<char>(x);
    }
    return data;
}

bool writeFile(const QString &path, const QByteArray &data)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(data) == data.size();
}

bool portIsFree(quint16 port)
{
    QTcpServer s;
    return s.listen(QHostAddress::Any, port);
}

// A running server; ends it on destruction.
struct Server
{
    QProcess process;
    quint16 port = 0;
    QByteArray ready;
    QByteArrayList lines; // of standard output, after the ready line
    QByteArray log;       // standard error, when kept

    // fdLimit > 0: the server runs with at most that many open descriptors. keepLog: its standard
    // error goes to log instead of ours.
    bool start(const QString &root, int fdLimit = 0, const QStringList &extra = {}, bool keepLog = false)
    {
        port = freePort();
        process.setProcessChannelMode(fdLimit > 0 || keepLog ? QProcess::SeparateChannels
                                                             : QProcess::ForwardedErrorChannel);
        const QStringList args =
            QStringList{QStringLiteral("--root=") + root, QStringLiteral("--port=%1").arg(port)} + extra;
        if (fdLimit > 0) {
            // The shell lowers its limit and becomes the server, so the process id stays the server's.
            process.start(QStringLiteral("/bin/sh"),
                          QStringList{QStringLiteral("-c"),
                                      QStringLiteral("ulimit -n %1 && exec \"$0\" \"$@\"").arg(fdLimit),
                                      kServer} +
                              args);
        } else {
            process.start(kServer, args);
        }
        if (!process.waitForReadyRead(WaitLimits::generousMs()))
            return false;
        ready = process.readLine();
        return ready.contains("ready");
    }
    // Takes in what the server printed so far.
    void collect()
    {
        process.waitForReadyRead(0);
        while (process.canReadLine())
            lines << process.readLine().trimmed();
        log += process.readAllStandardError();
    }
    ~Server()
    {
        process.kill();
        process.waitForFinished(WaitLimits::generousMs());
    }
};

struct CurlResult
{
    int code = 0;
    QByteArray body;
    QByteArray headers;
};

CurlResult curl(quint16 port, const QByteArray &path, const QStringList &extra = {})
{
    QTemporaryDir dir;
    const QString bodyFile = dir.filePath(QStringLiteral("body"));
    const QString headFile = dir.filePath(QStringLiteral("head"));
    QProcess p;
    p.start(
        kCurl,
        QStringList{QStringLiteral("-s"), QStringLiteral("--path-as-is"), QStringLiteral("-o"), bodyFile,
                    QStringLiteral("-D"), headFile, QStringLiteral("-w"), QStringLiteral("%{http_code}")} +
            extra + QStringList{QStringLiteral("http://127.0.0.1:%1").arg(port) + QString::fromLatin1(path)});
    p.waitForFinished(WaitLimits::scaledMs(30000));
    CurlResult r;
    r.code = p.readAllStandardOutput().toInt();
    QFile b(bodyFile);
    if (b.open(QIODevice::ReadOnly))
        r.body = b.readAll();
    QFile h(headFile);
    if (h.open(QIODevice::ReadOnly))
        r.headers = h.readAll();
    return r;
}

// A plain client socket, so that a test can half-close it or keep it open at will.
struct RawClient
{
    int fd = -1;

    bool connectTo(quint16 port, int receiveTimeoutMs = WaitLimits::generousMs())
    {
        fd = ::socket(AF_INET, SOCK_STREAM, 0);
        if (fd < 0)
            return false;
        timeval tv{receiveTimeoutMs / 1000, (receiveTimeoutMs % 1000) * 1000};
        ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        addr.sin_port = htons(port);
        return ::connect(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) == 0;
    }
    bool send(const QByteArray &data) { return ::send(fd, data.constData(), data.size(), 0) == data.size(); }
    // Takes at most max bytes of what has arrived, without waiting: the count, 0 when nothing is
    // there, -1 once the connection has ended.
    int takeSome(int max)
    {
        char buf[65536];
        const ssize_t n = ::recv(fd, buf, qMin<size_t>(sizeof buf, max), MSG_DONTWAIT);
        if (n > 0)
            return static_cast<int>(n);
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR))
            return 0;
        return -1;
    }
    // Reads until the server closes (true) or nothing came within the receive time-out (false).
    bool readToClose(QByteArray *into)
    {
        char buf[65536];
        for (;;) {
            const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
            if (n == 0)
                return true;
            if (n < 0)
                return false;
            into->append(buf, static_cast<int>(n));
        }
    }
    ~RawClient()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

// User plus system CPU time of a process, in clock ticks.
qint64 cpuTicks(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray s = stat.readAll();
    const QList<QByteArray> f = s.mid(s.lastIndexOf(')') + 2).split(' ');
    return f.size() > 12 ? f.at(11).toLongLong() + f.at(12).toLongLong() : -1;
}

int openDescriptors(qint64 pid)
{
    return QDir(QStringLiteral("/proc/%1/fd").arg(pid))
        .entryList(QDir::NoDotAndDotDot | QDir::AllEntries)
        .size();
}

QByteArray header(const QByteArray &headers, const QByteArray &name)
{
    for (const QByteArray &line : headers.split('\n')) {
        if (line.toLower().startsWith(name.toLower() + ':'))
            return line.mid(name.size() + 1).trimmed();
    }
    return QByteArray();
}

} // namespace

class TestGoHttpServer : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QByteArray m_data;
    QString m_path;
    Server m_server;

private slots:
    void initTestCase()
    {
        if (!QFile::exists(kCurl))
            QSKIP("needs curl");
        m_data = randomBytes(3 * 1024 * 1024 + 17);
        m_path = m_dir.filePath(QStringLiteral("fw-1.2.dl"));
        QVERIFY(writeFile(m_path, m_data));
        QVERIFY(writeFile(m_dir.filePath(QStringLiteral("other.dl")), "not this one"));
        QVERIFY2(m_server.start(m_path), m_server.ready.constData());
    }

    void get_data()
    {
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<int>("code");
        QTest::newRow("root") << QByteArray("/") << 200;
        QTest::newRow("base name") << QByteArray("/fw-1.2.dl") << 200;
        QTest::newRow("base name percent-encoded") << QByteArray("/fw%2D1.2.dl") << 200;
        QTest::newRow("dot-dot as it stands") << QByteArray("/../etc/passwd") << 404;
        QTest::newRow("dot-dot encoded") << QByteArray("/%2e%2e/etc/passwd") << 404;
        QTest::newRow("folder") << QByteArray("/etc/") << 404;
        QTest::newRow("another file beside it") << QByteArray("/other.dl") << 404;
        QTest::newRow("name as a folder") << QByteArray("/fw-1.2.dl/") << 404;
        QTest::newRow("other case") << QByteArray("/FW-1.2.DL") << 404;
        QTest::newRow("double slash") << QByteArray("//") << 404;
        QTest::newRow("query") << QByteArray("/fw-1.2.dl?x=1") << 404;
        QTest::newRow("absolute path") << QByteArray("/tmp/fw-1.2.dl") << 404;
    }

    void get()
    {
        QFETCH(QByteArray, path);
        QFETCH(int, code);
        const CurlResult r = curl(m_server.port, path);
        QCOMPARE(r.code, code);
        if (code == 200) {
            QCOMPARE(r.body.size(), m_data.size());
            QVERIFY(r.body == m_data);
            QCOMPARE(header(r.headers, "Content-Type"), QByteArray("application/octet-stream"));
            QCOMPARE(header(r.headers, "Content-Length").toLongLong(), qint64(m_data.size()));
        } else {
            QVERIFY(!r.body.contains(m_data.left(64)));
        }
    }

    // The tool follows downloads by these lines: a start and an end per body sent, by peer address;
    // answers without a body say nothing.
    void transfersAreReportedOnStandardOutput()
    {
        Server server;
        QVERIFY2(server.start(m_path), server.ready.constData());
        QCOMPARE(curl(server.port, "/other.dl").code, 404);
        QCOMPARE(curl(server.port, "/", {QStringLiteral("-I")}).code, 200);
        QCOMPARE(curl(server.port, "/").code, 200);
        QByteArrayList lines;
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                server.process.waitForReadyRead(100);
                while (server.process.canReadLine())
                    lines << server.process.readLine().trimmed();
                return !lines.isEmpty() && lines.last().startsWith("transfer end");
            }(),
            WaitLimits::generousMs());
        QCOMPARE(lines.first(), QByteArray("transfer start 127.0.0.1 0"));
        QCOMPARE(lines.last(), "transfer end 127.0.0.1 " + QByteArray::number(m_data.size()));
        for (const QByteArray &line : lines.mid(1, lines.size() - 2))
            QVERIFY2(line.startsWith("transfer progress 127.0.0.1 "), line.constData());
    }

    // A device on a slow link takes a few kilobytes a second. The system takes megabytes from the
    // server at once and reports room again only when a good part of them is gone, which can take
    // minutes: what counts is what the client takes. Then the client stops reading and is dropped.
    void slowReaderIsServedAndAStoppedOneDropped()
    {
        const int stallMs = 2000 * WaitLimits::timeScale();
        // Several times what the system buffers for the connection (its send buffer grows to 4 MB).
        const QString big = m_dir.filePath(QStringLiteral("big.dl"));
        const int size = 16 * 1024 * 1024;
        QVERIFY(writeFile(big, randomBytes(size)));
        Server server;
        QVERIFY2(server.start(big, 0, {QStringLiteral("--stall-ms=%1").arg(stallMs)}, true),
                 server.ready.constData());

        RawClient client;
        client.fd = ::socket(AF_INET, SOCK_STREAM, 0);
        const int small = 4096;
        QVERIFY(::setsockopt(client.fd, SOL_SOCKET, SO_RCVBUF, &small, sizeof small) == 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        addr.sin_port = htons(server.port);
        QVERIFY(::connect(client.fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) == 0);
        QVERIFY(client.send("GET / HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n"));

        // About 10 KB a second for two and a half stall limits.
        qint64 got = 0;
        qint64 gotLate = 0; // in the last half stall limit
        QElapsedTimer clock;
        clock.start();
        while (!clock.hasExpired(stallMs * 5 / 2)) {
            QTest::qWait(100);
            const int n = client.takeSome(1024);
            QVERIFY2(n >= 0, qPrintable(QStringLiteral("dropped after %1 ms, %2 bytes read")
                                            .arg(clock.elapsed())
                                            .arg(got)));
            got += n;
            if (clock.elapsed() > stallMs * 2)
                gotLate += n;
        }
        server.collect();
        QVERIFY2(gotLate > 0, qPrintable(server.lines.join('\n')));
        QVERIFY2(got < size / 10, qPrintable(QString::number(got))); // it did read slowly
        QVERIFY(!server.lines.isEmpty());
        QCOMPARE(server.lines.first(), QByteArray("transfer start 127.0.0.1 0"));
        // Progress lines follow what the client took: growing, never far ahead of what it read.
        QList<qint64> progress;
        for (const QByteArray &line : server.lines.mid(1)) {
            QVERIFY2(line.startsWith("transfer progress 127.0.0.1 "), line.constData());
            progress << line.mid(line.lastIndexOf(' ') + 1).toLongLong();
        }
        QVERIFY2(progress.size() >= 2, qPrintable(server.lines.join('\n')));
        for (int i = 1; i < progress.size(); ++i)
            QVERIFY(progress.at(i) > progress.at(i - 1));
        QVERIFY2(progress.last() <= got + 256 * 1024,
                 qPrintable(QStringLiteral("%1 reported, %2 read").arg(progress.last()).arg(got)));

        // Stops reading: dropped once the limit has passed, and said so.
        QElapsedTimer stopped;
        stopped.start();
        QVERIFY(QTest::qWaitFor(
            [&] {
                server.collect();
                return !server.lines.isEmpty() && server.lines.last().startsWith("transfer dropped");
            },
            stallMs + WaitLimits::generousMs()));
        QVERIFY2(stopped.elapsed() >= stallMs - 500, qPrintable(QString::number(stopped.elapsed())));
        const QByteArray dropped = server.lines.last();
        QVERIFY(dropped.startsWith("transfer dropped 127.0.0.1 "));
        const qint64 taken = dropped.mid(dropped.lastIndexOf(' ') + 1).toLongLong();
        QVERIFY2(taken >= got - 200 && taken < size, dropped.constData());
        for (const QByteArray &line : qAsConst(server.lines))
            QVERIFY2(!line.startsWith("transfer end"), line.constData());
        QVERIFY(QTest::qWaitFor(
            [&] {
                server.collect();
                return server.log.contains("client stopped reading after " + QByteArray::number(taken) +
                                           " of " + QByteArray::number(size) + " bytes");
            },
            WaitLimits::generousMs()));
        // The connection is gone, not left to the system to push on.
        QVERIFY(QTest::qWaitFor([&] { return client.takeSome(65536) < 0; }, WaitLimits::generousMs()));
    }

    // A server that is ended mid-download (killed, as the tool's stop does) resets the connection:
    // what the system still held for the client never reaches it as a whole answer.
    void endedServerResetsItsDownloads()
    {
        const QString file = m_dir.filePath(QStringLiteral("reset.dl"));
        const int size = 1024 * 1024;
        QVERIFY(writeFile(file, randomBytes(size)));
        Server server;
        QVERIFY2(server.start(file), server.ready.constData());
        RawClient client;
        QVERIFY(client.connectTo(server.port));
        const int small = 4096;
        QVERIFY(::setsockopt(client.fd, SOL_SOCKET, SO_RCVBUF, &small, sizeof small) == 0);
        QVERIFY(client.send("GET / HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n"));
        qint64 got = 0;
        QVERIFY(QTest::qWaitFor(
            [&] {
                const int n = client.takeSome(1024);
                got += qMax(0, n);
                return n < 0 || got >= 8192;
            },
            WaitLimits::generousMs()));
        QVERIFY(got >= 8192);
        server.process.kill();
        QVERIFY(server.process.waitForFinished(WaitLimits::generousMs()));
        int error = 0;
        for (;;) {
            char buf[65536];
            const ssize_t n = ::recv(client.fd, buf, sizeof buf, 0);
            if (n > 0) {
                got += n;
                continue;
            }
            error = n < 0 ? errno : 0;
            break;
        }
        QVERIFY2(error == ECONNRESET, qPrintable(QStringLiteral("ended with %1 after %2 bytes")
                                                      .arg(error ? QString::fromLatin1(strerror(error))
                                                                 : QStringLiteral("the end of the answer"))
                                                      .arg(got)));
        QVERIFY(got < size);
    }

    // The drop line and the log give what the client had taken when it went, however soon after
    // the start that was. What the server counts is what the client's system acknowledged: never
    // less than what the client read (its pending acknowledgement is sent before it goes), never
    // more than that plus what its receive buffer can hold.
    void dropGivesTheBytesTakenThen_data()
    {
        QTest::addColumn<QString>("ending");
        QTest::addColumn<int>("readBytes"); // of the body
        QTest::newRow("reset after 500320 bytes") << QStringLiteral("reset") << 500320;
        QTest::newRow("closed unread after 1 MB") << QStringLiteral("close") << 1024 * 1024;
        QTest::newRow("reset after the head") << QStringLiteral("reset") << 0;
        QTest::newRow("stops reading after 500320 bytes") << QStringLiteral("stall") << 500320;
    }

    void dropGivesTheBytesTakenThen()
    {
        QFETCH(QString, ending);
        QFETCH(int, readBytes);
        // Well beyond what the server's send buffer (up to 4 MB) and the client's take together.
        const int size = 16 * 1024 * 1024;
        const QString big = m_dir.filePath(QStringLiteral("drop.dl"));
        if (!QFileInfo::exists(big))
            QVERIFY(writeFile(big, randomBytes(size)));
        const int stallMs = 1000 * WaitLimits::timeScale();
        Server server;
        QVERIFY2(server.start(big, 0, {QStringLiteral("--stall-ms=%1").arg(stallMs)}, true),
                 server.ready.constData());

        RawClient client;
        client.fd = ::socket(AF_INET, SOCK_STREAM, 0);
        // A small receive window keeps what the client's system holds unread small and known.
        const int small = 4096;
        QVERIFY(::setsockopt(client.fd, SOL_SOCKET, SO_RCVBUF, &small, sizeof small) == 0);
        int window = 0;
        socklen_t windowLen = sizeof window;
        QVERIFY(::getsockopt(client.fd, SOL_SOCKET, SO_RCVBUF, &window, &windowLen) == 0);
        timeval tv{WaitLimits::generousMs() / 1000, 0};
        ::setsockopt(client.fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        addr.sin_port = htons(server.port);
        QVERIFY(::connect(client.fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) == 0);
        QVERIFY(client.send("GET / HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n"));

        // The head, then exactly readBytes of the body, as fast as they come.
        QByteArray head;
        qint64 body = 0;
        char buf[65536];
        while (!head.contains("\r\n\r\n")) {
            const ssize_t n = ::recv(client.fd, buf, 1, 0);
            QVERIFY2(n == 1, "no answer head");
            head.append(buf[0]);
        }
        while (body < readBytes) {
            const ssize_t n = ::recv(client.fd, buf, qMin<qint64>(sizeof buf, readBytes - body), 0);
            QVERIFY2(n > 0, qPrintable(QStringLiteral("%1 of the body read").arg(body)));
            body += n;
        }
        // Whatever it holds is acknowledged now, not after the delayed-acknowledgement timer.
        const int quick = 1;
        QVERIFY(::setsockopt(client.fd, IPPROTO_TCP, TCP_QUICKACK, &quick, sizeof quick) == 0);
        if (ending == QLatin1String("reset")) {
            const struct linger abort{1, 0};
            QVERIFY(::setsockopt(client.fd, SOL_SOCKET, SO_LINGER, &abort, sizeof abort) == 0);
        }
        if (ending != QLatin1String("stall")) {
            ::close(client.fd); // with data unread: a reset either way
            client.fd = -1;
        }

        QVERIFY(QTest::qWaitFor(
            [&] {
                server.collect();
                return !server.lines.isEmpty() && server.lines.last().startsWith("transfer dropped");
            },
            stallMs + WaitLimits::generousMs()));
        const QByteArray dropped = server.lines.last();
        QVERIFY(dropped.startsWith("transfer dropped 127.0.0.1 "));
        const qint64 taken = dropped.mid(dropped.lastIndexOf(' ') + 1).toLongLong();
        QVERIFY2(taken >= body && taken <= body + window,
                 qPrintable(QStringLiteral("%1: %2 read, receive buffer %3")
                                .arg(QString::fromLatin1(dropped))
                                .arg(body)
                                .arg(window)));
        QVERIFY(QTest::qWaitFor(
            [&] {
                server.collect();
                return server.log.contains(" after " + QByteArray::number(taken) + " of " +
                                           QByteArray::number(size) + " bytes");
            },
            WaitLimits::generousMs()));
    }

    void headGivesTheLength_data()
    {
        QTest::addColumn<QByteArray>("path");
        QTest::newRow("root") << QByteArray("/");
        QTest::newRow("base name") << QByteArray("/fw-1.2.dl");
    }

    void headGivesTheLength()
    {
        QFETCH(QByteArray, path);
        const CurlResult r = curl(m_server.port, path, {QStringLiteral("-I")});
        QCOMPARE(r.code, 200);
        QCOMPARE(header(r.headers, "Content-Length").toLongLong(), qint64(m_data.size()));
        QVERIFY(r.body.isEmpty() || r.body == r.headers); // curl -I writes the head as the body
    }

    void noUploadNoOtherMethod_data()
    {
        QTest::addColumn<QString>("method");
        QTest::newRow("PUT") << QStringLiteral("PUT");
        QTest::newRow("POST") << QStringLiteral("POST");
        QTest::newRow("DELETE") << QStringLiteral("DELETE");
    }

    void noUploadNoOtherMethod()
    {
        QFETCH(QString, method);
        const CurlResult r = curl(
            m_server.port, "/fw-1.2.dl",
            {QStringLiteral("-X"), method, QStringLiteral("--data-binary"), QStringLiteral("overwritten")});
        QCOMPARE(r.code, 405);
        QFile f(m_path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QVERIFY(f.readAll() == m_data);
    }

    // Simple clients and some device firmwares shut their sending side after the request; others
    // keep the connection open and wait for the server to close it.
    void answersInFullThenCloses_data()
    {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<bool>("halfClose");
        QTest::newRow("GET, client half-closes") << QByteArray("GET") << true;
        QTest::newRow("GET, client stays open") << QByteArray("GET") << false;
        QTest::newRow("HEAD, client half-closes") << QByteArray("HEAD") << true;
        QTest::newRow("HEAD, client stays open") << QByteArray("HEAD") << false;
    }

    void answersInFullThenCloses()
    {
        QFETCH(QByteArray, method);
        QFETCH(bool, halfClose);
        RawClient client;
        QVERIFY(client.connectTo(m_server.port));
        QVERIFY(client.send(method + " /fw-1.2.dl HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n"));
        if (halfClose)
            QCOMPARE(::shutdown(client.fd, SHUT_WR), 0);
        QByteArray answer;
        QVERIFY2(client.readToClose(&answer), "the server did not close the connection");
        const int headEnd = answer.indexOf("\r\n\r\n");
        QVERIFY(headEnd > 0);
        QVERIFY(answer.startsWith("HTTP/1.1 200"));
        QCOMPARE(header(answer.left(headEnd), "Content-Length").toLongLong(), qint64(m_data.size()));
        const QByteArray body = answer.mid(headEnd + 4);
        if (method == "HEAD") {
            QVERIFY(body.isEmpty());
        } else {
            QCOMPARE(body.size(), m_data.size());
            QVERIFY(body == m_data);
        }
    }

    // A flood of connections that never send a request, under the normal limits and with the
    // server short of descriptors: it neither spins nor hoards connections, and a device that
    // asks for the file still gets all of it.
    void floodStillServesADownload_data()
    {
        QTest::addColumn<int>("fdLimit");
        QTest::newRow("connection cap") << 0;
        QTest::newRow("out of descriptors") << 24;
    }

    void floodStillServesADownload()
    {
        QFETCH(int, fdLimit);
#if TL_SANITIZED
        // The sanitizers' runtime opens descriptors of its own while it checks a call.
        if (fdLimit > 0)
            QSKIP("the sanitizer runtime needs free descriptors");
#endif
        Server server;
        QVERIFY2(server.start(m_path, fdLimit), server.ready.constData());
        const qint64 pid = server.process.processId();
        const int baseline = openDescriptors(pid);
        QVERIFY(baseline > 0);

        std::vector<std::unique_ptr<RawClient>> flood;
        for (int i = 0; i < 100; ++i) {
            flood.push_back(std::make_unique<RawClient>());
            QVERIFY(flood.back()->connectTo(server.port));
        }
        QTest::qWait(300);
        const qint64 before = cpuTicks(pid);
        QTest::qWait(1000);
        const qint64 spent = cpuTicks(pid) - before;
        QVERIFY2(spent * 2 < sysconf(_SC_CLK_TCK), qPrintable(QStringLiteral("%1 ticks in 1 s").arg(spent)));
        QVERIFY(openDescriptors(pid) <= baseline + 32);

        const CurlResult r = curl(server.port, "/", {QStringLiteral("--max-time"), QStringLiteral("15")});
        QCOMPARE(r.code, 200);
        QCOMPARE(r.body.size(), m_data.size());
        QVERIFY(r.body == m_data);
    }

    void severalClientsAtOnce()
    {
        QTemporaryDir dir;
        QList<QProcess *> clients;
        for (int i = 0; i < 6; ++i) {
            auto *p = new QProcess(this);
            p->start(kCurl, {QStringLiteral("-s"), QStringLiteral("--limit-rate"), QStringLiteral("4M"),
                             QStringLiteral("-o"), dir.filePath(QString::number(i)),
                             QStringLiteral("http://127.0.0.1:%1/").arg(m_server.port)});
            clients.append(p);
        }
        const QByteArray expected = QCryptographicHash::hash(m_data, QCryptographicHash::Sha256);
        for (int i = 0; i < clients.size(); ++i) {
            QVERIFY(clients.at(i)->waitForFinished(WaitLimits::scaledMs(30000)));
            QCOMPARE(clients.at(i)->exitCode(), 0);
            QFile f(dir.filePath(QString::number(i)));
            QVERIFY(f.open(QIODevice::ReadOnly));
            QCOMPARE(QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256), expected);
        }
        qDeleteAll(clients);
    }

    void badRequestsAreAnsweredAndClosed_data()
    {
        QTest::addColumn<QByteArray>("request");
        QTest::addColumn<QByteArray>("status");
        QTest::newRow("not http") << QByteArray("GARBAGE\r\n\r\n") << QByteArray("HTTP/1.1 400");
        QTest::newRow("no slash") << QByteArray("GET fw-1.2.dl HTTP/1.1\r\n\r\n")
                                  << QByteArray("HTTP/1.1 400");
        QTest::newRow("absolute url")
            << QByteArray("GET http://x/ HTTP/1.1\r\n\r\n") << QByteArray("HTTP/1.1 400");
        QTest::newRow("oversized head")
            << QByteArray("GET / HTTP/1.1\r\nX: ") + QByteArray(20000, 'a') + "\r\n\r\n"
            << QByteArray("HTTP/1.1 431");
        QTest::newRow("nul in path") << QByteArray(kNulRequest, sizeof(kNulRequest) - 1)
                                     << QByteArray("HTTP/1.1 404");
    }

    void badRequestsAreAnsweredAndClosed()
    {
        QFETCH(QByteArray, request);
        QFETCH(QByteArray, status);
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, m_server.port);
        QVERIFY(socket.waitForConnected(WaitLimits::generousMs()));
        socket.write(request);
        QByteArray answer;
        while (socket.state() == QAbstractSocket::ConnectedState &&
               socket.waitForReadyRead(WaitLimits::generousMs()))
            answer += socket.readAll();
        answer += socket.readAll();
        QVERIFY2(answer.startsWith(status), answer.left(80).constData());
        QVERIFY(socket.state() != QAbstractSocket::ConnectedState ||
                !socket.waitForReadyRead(500)); // lower bound: nothing after the close
        // Still serving.
        QCOMPARE(curl(m_server.port, "/").code, 200);
    }

    // The file is opened for each answer: one that has become a named pipe since the start is
    // refused at once, and the server goes on serving when the file is back.
    void fileReplacedByAPipeIsNotWaitedOn()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("fw.dl"));
        QVERIFY(writeFile(path, "firmware"));
        Server server;
        QVERIFY2(server.start(path), server.ready.constData());
        QVERIFY(QFile::remove(path));
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        const QStringList limit{QStringLiteral("--max-time"),
                                QString::number(WaitLimits::generousMs() / 1000)};
        QCOMPARE(curl(server.port, "/", limit).code, 500);
        QVERIFY(QFile::remove(path));
        QVERIFY(writeFile(path, "firmware 2"));
        const CurlResult r = curl(server.port, "/", limit);
        QCOMPARE(r.code, 200);
        QCOMPARE(r.body, QByteArray("firmware 2"));
    }

    // Started with a path of its own, the server answers there only: a device sent to another
    // path, the root or the bare name (by an earlier run) gets 404, not this file.
    void servesAtItsOwnPathOnly_data()
    {
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<int>("code");
        QTest::newRow("its path") << QByteArray("/5f0c/fw%20v3.dl") << 200;
        QTest::newRow("its path, encoded otherwise") << QByteArray("/5f0c/fw%20v3%2Edl") << 200;
        QTest::newRow("root") << QByteArray("/") << 404;
        QTest::newRow("bare name") << QByteArray("/fw%20v3.dl") << 404;
        QTest::newRow("another run's path") << QByteArray("/77aa/fw%20v3.dl") << 404;
        QTest::newRow("its folder") << QByteArray("/5f0c/") << 404;
        QTest::newRow("below it") << QByteArray("/5f0c/fw%20v3.dl/x") << 404;
    }

    void servesAtItsOwnPathOnly()
    {
        QFETCH(QByteArray, path);
        QFETCH(int, code);
        const QString file = m_dir.filePath(QStringLiteral("fw v3.dl"));
        QVERIFY(writeFile(file, "run three"));
        Server server;
        QVERIFY2(server.start(file, 0, {QStringLiteral("--path=/5f0c/fw%20v3.dl")}),
                 server.ready.constData());
        const CurlResult r = curl(server.port, path);
        QCOMPARE(r.code, code);
        QCOMPARE(r.body == "run three", code == 200);
    }

    void nameWithBlank()
    {
        const QString path = m_dir.filePath(QStringLiteral("fw v2.tar.gz"));
        QVERIFY(writeFile(path, "blank"));
        Server server;
        QVERIFY(server.start(path));
        QCOMPARE(curl(server.port, "/fw%20v2.tar.gz").body, QByteArray("blank"));
        QCOMPARE(curl(server.port, "/fw").code, 404);
    }

    void refusesToStart_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("message");
        QTest::newRow("port taken") << QStringList{QStringLiteral("--root=FW"),
                                                   QStringLiteral("--port=TAKEN")}
                                    << 1 << QStringLiteral("cannot listen on port");
        QTest::newRow("no such file")
            << QStringList{QStringLiteral("--root=FW.missing"), QStringLiteral("--port=FREE")} << 1
            << QStringLiteral("cannot read the file");
        QTest::newRow("a folder") << QStringList{QStringLiteral("--root=DIR"), QStringLiteral("--port=FREE")}
                                  << 1 << QStringLiteral("cannot read the file");
        QTest::newRow("a named pipe")
            << QStringList{QStringLiteral("--root=PIPE"), QStringLiteral("--port=FREE")} << 1
            << QStringLiteral("not a regular file");
        QTest::newRow("no port") << QStringList{QStringLiteral("--root=FW")} << 2 << QStringLiteral("usage");
        QTest::newRow("bad port") << QStringList{QStringLiteral("--root=FW"), QStringLiteral("--port=70000")}
                                  << 2 << QStringLiteral("usage");
        QTest::newRow("path without slash")
            << QStringList{QStringLiteral("--root=FW"), QStringLiteral("--port=FREE"),
                           QStringLiteral("--path=fw.dl")}
            << 2 << QStringLiteral("usage");
        QTest::newRow("path of the root")
            << QStringList{QStringLiteral("--root=FW"), QStringLiteral("--port=FREE"),
                           QStringLiteral("--path=/")}
            << 2 << QStringLiteral("usage");
        QTest::newRow("unknown argument")
            << QStringList{QStringLiteral("--root=FW"), QStringLiteral("--port=FREE"),
                           QStringLiteral("--upload")}
            << 2 << QStringLiteral("unknown argument");
    }

    void refusesToStart()
    {
        QFETCH(QStringList, args);
        QFETCH(int, exitCode);
        QFETCH(QString, message);
        QTcpServer taken;
        QVERIFY(taken.listen(QHostAddress::Any, 0));
        QTemporaryDir dir;
        const QString pipe = dir.filePath(QStringLiteral("fw.dl"));
        QCOMPARE(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
        for (QString &a : args) {
            a.replace(QLatin1String("PIPE"), pipe)
                .replace(QLatin1String("FW"), m_path)
                .replace(QLatin1String("DIR"), m_dir.path())
                .replace(QLatin1String("TAKEN"), QString::number(taken.serverPort()))
                .replace(QLatin1String("FREE"), QString::number(freePort()));
        }
        QProcess p;
        p.start(kServer, args);
        QVERIFY(p.waitForFinished(WaitLimits::generousMs()));
        QCOMPARE(p.exitCode(), exitCode);
        QVERIFY(!p.readAllStandardOutput().contains("ready"));
        const QString err = QString::fromLocal8Bit(p.readAllStandardError());
        QVERIFY2(err.contains(message), qPrintable(err));
    }

    // The parent-death signal: a server whose starter is killed ends and frees its port.
    void endsWithItsParent()
    {
        const quint16 port = freePort();
        QProcess parent;
        // The server runs as a child of the shell; its path and arguments are passed as arguments.
        parent.start(QStringLiteral("/bin/sh"),
                     {QStringLiteral("-c"), QStringLiteral("\"$0\" \"$@\" & echo pid=$!; wait"), kServer,
                      QStringLiteral("--root=") + m_path, QStringLiteral("--port=%1").arg(port)});
        // The shell's pid line and the server's ready line share the pipe in either order.
        QByteArray out;
        qint64 pid = 0;
        QVERIFY(QTest::qWaitFor(
            [&] {
                out += parent.readAll();
                for (const QByteArray &line : out.split('\n')) {
                    if (line.startsWith("pid=") && out.contains(line + '\n'))
                        pid = line.mid(4).trimmed().toLongLong();
                }
                return pid > 0 && out.contains("ready");
            },
            WaitLimits::generousMs()));
        QVERIFY(pid > 0);
        QVERIFY(!portIsFree(port));

        parent.kill();
        QVERIFY(parent.waitForFinished(WaitLimits::generousMs()));
        const auto gone = [pid] {
            QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
            if (!stat.open(QIODevice::ReadOnly))
                return true;
            const QByteArray s = stat.readAll();
            return s.mid(s.lastIndexOf(')') + 2, 1) == "Z"; // ended, not yet reaped
        };
        const bool ended = QTest::qWaitFor(gone, WaitLimits::generousMs());
        if (!ended)
            ::kill(static_cast<pid_t>(pid), SIGKILL); // leave nothing behind
        QVERIFY(ended);
        QVERIFY(QTest::qWaitFor([port] { return portIsFree(port); }, WaitLimits::generousMs()));
    }
};

QTEST_GUILESS_MAIN(TestGoHttpServer)
#include "tst_gohttpserver.moc"
