// The upgrade command: the device really fetches the firmware over HTTP.
//
// Record keys:
//   "upgradeStepMs"    pause before the fetch and between the status answers (default 100)
//   "upgradeFetch"     "ok" (default), or "fail": answer "transport=0" without fetching
//   "upgradeFetchPath" text appended to the URL's path, "/missing" say, to make the fetch fail
//   "upgradeInstall"   "ok" (default) or "fail"
// Each fetch adds a log entry with "dir" "fetch" and the text
//   "GET <url> status=<http status> bytes=<received> sha256=<hex> ok=<1|0>".

#include "requestlog.h"
#include "simdevice.h"

#include <QCryptographicHash>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QTimer>
#include <QUrl>

namespace {

constexpr quint16 kLinkPort = 9999;
constexpr int kFetchTimeoutMs = 60000;

QString recordText(const QJsonObject &o, const char *key, const QString &fallback)
{
    const QJsonValue v = o.value(QLatin1String(key));
    return v.isString() ? v.toString() : fallback;
}

} // namespace

void SimDevice::handleUpgrade(const QList<QByteArray> &words, const QHostAddress &from, quint16 fromPort)
{
    if (words.size() != 3 || !words.at(2).startsWith("http://"))
        return;
    const int step = m_record.value(QLatin1String("upgradeStepMs")).toInt(100);
    const bool fetchOk = recordText(m_record, "upgradeFetch", QStringLiteral("ok")) == QLatin1String("ok");
    const bool installOk =
        recordText(m_record, "upgradeInstall", QStringLiteral("ok")) == QLatin1String("ok");
    const QByteArray head = "hostname=" + m_hostname + " upgrade ";
    reply(kLinkPort, from, fromPort, head + "start");
    if (!fetchOk) {
        replyLater(step, kLinkPort, from, fromPort, head + "transport=0");
        return;
    }
    QUrl url(QString::fromLatin1(words.at(2)));
    url.setPath(url.path() + recordText(m_record, "upgradeFetchPath", QString()));

    QTimer::singleShot(step, this, [=] {
        auto *manager = new QNetworkAccessManager(this);
        manager->setProxy(QNetworkProxy::NoProxy);
        QNetworkRequest request(url);
        request.setTransferTimeout(kFetchTimeoutMs);
        QNetworkReply *netReply = manager->get(request);
        connect(netReply, &QNetworkReply::finished, this, [=] {
            const QByteArray body = netReply->readAll();
            const int status = netReply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
            const QVariant length = netReply->header(QNetworkRequest::ContentLengthHeader);
            // Whole when the server said how long it is and that much arrived.
            const bool ok = netReply->error() == QNetworkReply::NoError && status == 200 &&
                            length.isValid() && length.toLongLong() == body.size();
            const QByteArray sha = QCryptographicHash::hash(body, QCryptographicHash::Sha256).toHex();
            m_log->write("fetch", m_devId, static_cast<quint16>(url.port()), QHostAddress(url.host()),
                         static_cast<quint16>(url.port()),
                         "GET " + url.toEncoded() + " status=" + QByteArray::number(status) + " bytes=" +
                             QByteArray::number(body.size()) + " sha256=" + sha + " ok=" + (ok ? "1" : "0"));
            netReply->deleteLater();
            manager->deleteLater();
            if (!ok) {
                replyLater(step, kLinkPort, from, fromPort, head + "transport=0");
                return;
            }
            replyLater(step, kLinkPort, from, fromPort, head + "transport=1");
            replyLater(2 * step, kLinkPort, from, fromPort, head + (installOk ? "install=1" : "install=0"));
        });
    });
}
