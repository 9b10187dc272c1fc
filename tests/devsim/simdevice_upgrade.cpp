// The upgrade command: the device really fetches the firmware over HTTP.
//
// Record keys:
//   "upgradeStepMs"    pause before the fetch and between the status answers (default 100); each
//                      answer leaves a full step after the one before it has left
//   "upgradeFetch"     "ok" (default), or "fail": answer "transport=0" without fetching
//   "upgradeFetchPath" text appended to the URL's path, "/missing" say, to make the fetch fail
//   "upgradeInstall"   "ok" (default) or "fail"
//   "upgradeLastWord"  "start" or "transport=1": the device falls silent after sending this word
//   "upgradeFetchBytesPerSec"  when set, the fetch takes at most that many bytes a second, from the
//                      device's own address, over a small receive window (a slow link)
//   "upgradeFetchReceiveBuffer"  that window's socket receive buffer in bytes (default 8192)
//   "upgradeRestartAt" an address of the devices' side: the install word comes from there, as from
//                      a device back from its restart with a new lease
// Each fetch adds a log entry with "dir" "fetch" and the text
//   "GET <url> status=<http status> bytes=<received> sha256=<hex> ok=<1|0>".

#include "requestlog.h"
#include "simdevice.h"
#include "waitlimits.h"

#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QFutureWatcher>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QTcpSocket>
#include <QTimer>
#include <QUdpSocket>
#include <QUrl>
#include <QtConcurrent>

#include <functional>
#include <memory>

namespace {

constexpr quint16 kLinkPort = 9999;
// How long a device waits for the controller's file server: longer in a slower build.
int fetchTimeoutMs()
{
    return WaitLimits::scaledMs(60000);
}

QString recordText(const QJsonObject &o, const char *key, const QString &fallback)
{
    const QJsonValue v = o.value(QLatin1String(key));
    return v.isString() ? v.toString() : fallback;
}

// A plain GET read at bytesPerSec; done gets the body, the status and the announced length (-1
// when none). The server feels the pace: reads stay behind a small socket buffer.
void fetchSlowly(QObject *context, const QHostAddress &from, const QUrl &url, int bytesPerSec,
                 int receiveBuffer, std::function<void(const QByteArray &, int, qint64)> done)
{
    constexpr int kTickMs = 100;
    const int perTick = qMax(1, bytesPerSec / (1000 / kTickMs));
    auto *socket = new QTcpSocket(context);
    auto *timer = new QTimer(socket);
    auto raw = std::make_shared<QByteArray>();
    auto clock = std::make_shared<QElapsedTimer>();
    clock->start();
    socket->setReadBufferSize(perTick);
    if (socket->bind(from))
        socket->setSocketOption(QAbstractSocket::ReceiveBufferSizeSocketOption, receiveBuffer);
    const quint16 port = static_cast<quint16>(url.port(80));
    QObject::connect(socket, &QTcpSocket::connected, socket, [socket, url, port] {
        // As sent in the command: percent-encoded, with its query if any.
        QByteArray path = url.path(QUrl::FullyEncoded).toLatin1();
        if (path.isEmpty())
            path = "/";
        if (url.hasQuery())
            path += '?' + url.query(QUrl::FullyEncoded).toLatin1();
        socket->write("GET " + path + " HTTP/1.1\r\nHost: " + url.host().toUtf8() + ':' +
                      QByteArray::number(port) + "\r\nConnection: close\r\n\r\n");
    });
    QObject::connect(timer, &QTimer::timeout, socket, [=] {
        raw->append(socket->read(perTick));
        const bool closed =
            socket->state() == QAbstractSocket::UnconnectedState && socket->bytesAvailable() == 0;
        if (!closed && !clock->hasExpired(fetchTimeoutMs()))
            return;
        timer->stop();
        const int headEnd = raw->indexOf("\r\n\r\n");
        const QByteArray head = headEnd < 0 ? QByteArray() : raw->left(headEnd);
        const QList<QByteArray> statusLine = head.left(head.indexOf("\r\n")).split(' ');
        qint64 length = -1;
        for (const QByteArray &line : head.split('\n')) {
            if (line.toLower().startsWith("content-length:"))
                length = line.mid(15).trimmed().toLongLong();
        }
        done(headEnd < 0 ? QByteArray() : raw->mid(headEnd + 4), statusLine.value(1).toInt(), length);
        socket->deleteLater();
    });
    socket->connectToHost(url.host(), port);
    timer->start(kTickMs);
}

} // namespace

void SimDevice::sendStepByStep(int stepMs, QList<QByteArray> texts, const QHostAddress &to, quint16 toPort)
{
    if (texts.isEmpty())
        return;
    // Timed from the previous send, so a busy moment never sends two words back to back.
    QTimer::singleShot(stepMs, this, [=]() mutable {
        reply(kLinkPort, to, toPort, texts.takeFirst());
        sendStepByStep(stepMs, texts, to, toPort);
    });
}

void SimDevice::sendFrom(const QHostAddress &at, const QHostAddress &to, quint16 toPort,
                         const QByteArray &text)
{
    QUdpSocket socket;
    if (!socket.bind(at, kLinkPort, QUdpSocket::ShareAddress | QUdpSocket::ReuseAddressHint)) {
        qWarning("devsim: %s cannot send from %s: %s", qPrintable(m_devId), qPrintable(at.toString()),
                 qPrintable(socket.errorString()));
        return;
    }
    socket.writeDatagram(text, to, toPort);
    m_log->write("out", m_devId, kLinkPort, to, toPort, text);
}

void SimDevice::handleUpgrade(const QList<QByteArray> &words, const QHostAddress &from, quint16 fromPort)
{
    if (words.size() != 3 || !words.at(2).startsWith("http://"))
        return;
    const int step = m_record.value(QLatin1String("upgradeStepMs")).toInt(100);
    const bool fetchOk = recordText(m_record, "upgradeFetch", QStringLiteral("ok")) == QLatin1String("ok");
    const bool installOk =
        recordText(m_record, "upgradeInstall", QStringLiteral("ok")) == QLatin1String("ok");
    const QByteArray lastWord = recordText(m_record, "upgradeLastWord", QString()).toLatin1();
    const QByteArray head = "hostname=" + m_hostname + " upgrade ";
    reply(kLinkPort, from, fromPort, head + "start");
    if (lastWord == "start")
        return;
    if (!fetchOk) {
        sendStepByStep(step, {head + "transport=0"}, from, fromPort);
        return;
    }
    // The whole address the command gives, path included, as a device's fetcher takes it.
    QUrl url = QUrl::fromEncoded(words.at(2), QUrl::StrictMode);
    const QString extraPath = recordText(m_record, "upgradeFetchPath", QString());
    if (!extraPath.isEmpty())
        url.setPath(url.path(QUrl::FullyEncoded) + extraPath, QUrl::TolerantMode);

    // The rest of the run, once the fetch has ended.
    const auto fetched = [=](const QByteArray &body, int status, bool ok) {
        // Hashing megabytes would hold up every other device's answers: do it beside the loop.
        auto *hashing = new QFutureWatcher<QByteArray>(this);
        connect(hashing, &QFutureWatcher<QByteArray>::finished, this, [=] {
            const QByteArray sha = hashing->result();
            hashing->deleteLater();
            m_log->write("fetch", m_devId, static_cast<quint16>(url.port()), QHostAddress(url.host()),
                         static_cast<quint16>(url.port()),
                         "GET " + url.toEncoded() + " status=" + QByteArray::number(status) + " bytes=" +
                             QByteArray::number(body.size()) + " sha256=" + sha + " ok=" + (ok ? "1" : "0"));
            if (!ok) {
                sendStepByStep(step, {head + "transport=0"}, from, fromPort);
                return;
            }
            QList<QByteArray> next{head + "transport=1"};
            const QByteArray installWord = head + (installOk ? "install=1" : "install=0");
            const QHostAddress restartAt(recordText(m_record, "upgradeRestartAt", QString()));
            if (lastWord != "transport=1" && restartAt.isNull())
                next << installWord;
            sendStepByStep(step, next, from, fromPort);
            if (lastWord != "transport=1" && !restartAt.isNull())
                QTimer::singleShot(2 * step, this, [=] { sendFrom(restartAt, from, fromPort, installWord); });
        });
        hashing->setFuture(QtConcurrent::run(
            [body] { return QCryptographicHash::hash(body, QCryptographicHash::Sha256).toHex(); }));
    };

    const int rate = m_record.value(QLatin1String("upgradeFetchBytesPerSec")).toInt(0);
    const int receiveBuffer = m_record.value(QLatin1String("upgradeFetchReceiveBuffer")).toInt(8192);
    if (rate > 0) {
        QTimer::singleShot(step, this, [=] {
            fetchSlowly(this, m_ip, url, rate, receiveBuffer, [fetched](const QByteArray &body, int status, qint64 length) {
                fetched(body, status, status == 200 && length == body.size());
            });
        });
        return;
    }
    QTimer::singleShot(step, this, [=] {
        auto *manager = new QNetworkAccessManager(this);
        manager->setProxy(QNetworkProxy::NoProxy);
        QNetworkRequest request(url);
        request.setTransferTimeout(fetchTimeoutMs());
        QNetworkReply *netReply = manager->get(request);
        connect(netReply, &QNetworkReply::finished, this, [=] {
            const QByteArray body = netReply->readAll();
            const int status = netReply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
            const QVariant length = netReply->header(QNetworkRequest::ContentLengthHeader);
            // Whole when the server said how long it is and that much arrived.
            const bool ok = netReply->error() == QNetworkReply::NoError && status == 200 &&
                            length.isValid() && length.toLongLong() == body.size();
            netReply->deleteLater();
            manager->deleteLater();
            fetched(body, status, ok);
        });
    });
}
