/*
 * Remembers the latest unanswered channel-name page read per device address and offers it again
 * with growing delays until it is answered or its retries run out. noteSent stores a read,
 * answered removes it, and due collects those whose time has come. The functions share one table
 * behind one mutex, so they may be called from different threads. due returns copies and releases
 * the mutex first, so its caller can send them and pass through noteSent without deadlock.
 */
#include "namepageretry.h"

#include <QDebug>
#include <QHash>
#include <QHostAddress>
#include <QLoggingCategory>
#include <QMutex>

namespace {

Q_LOGGING_CATEGORY(lcNamePages, "tl.reply")

struct NamePageWaiting
{
    NamePageRetry::Read read;
    int64_t dueMs = 0;
    int tries = 0; // sent again so far
};

QMutex s_namePageLock;
QHash<uint32_t, NamePageWaiting> s_namePagesWaiting;

bool isNamePageReadOps(const QString &ops)
{
    return ops == QLatin1String("getAllChNameRx") || ops == QLatin1String("getAllChNameTx") ||
           ops == QLatin1String("getAllPhyChNameTx") || ops == QLatin1String("getAllPhyChNameRx");
}

// Gives 2000, 4000, 8000 and 16000 ms for 0 to 3 tries; the last is the time left for an answer to
// the final resend.
int64_t namePageWaitAfter(int tries)
{
    return int64_t(NamePageRetry::kFirstRetryMs) << tries;
}

} // namespace

void NamePageRetry::noteSent(const QString &ops, const QByteArray &datagram, uint32_t ip, uint16_t port,
                             int64_t nowMs)
{
    if (ip == 0 || !isNamePageReadOps(ops))
        return;
    QMutexLocker locker(&s_namePageLock);
    auto it = s_namePagesWaiting.find(ip);
    if (it == s_namePagesWaiting.end()) {
        // The entry that gives way is whichever the hash yields first, not the oldest, and its
        // read is no longer retried.
        if (s_namePagesWaiting.size() >= kMaxAddresses)
            s_namePagesWaiting.erase(s_namePagesWaiting.begin());
        it = s_namePagesWaiting.insert(ip, NamePageWaiting());
    }
    // The same read sent again keeps its count and time; a new page starts afresh.
    if (it->read.text != datagram || it->read.port != port) {
        it->tries = 0;
        it->read = Read{QByteArray(datagram.constData(), datagram.size()), ip, port}; // a copy: the caller's bytes go
        it->dueMs = nowMs + namePageWaitAfter(0);
    }
}

void NamePageRetry::answered(uint32_t ip)
{
    QMutexLocker locker(&s_namePageLock);
    s_namePagesWaiting.remove(ip);
}

QList<NamePageRetry::Read> NamePageRetry::due(int64_t nowMs)
{
    QList<Read> reads;
    QMutexLocker locker(&s_namePageLock);
    if (s_namePagesWaiting.isEmpty())
        return reads;
    for (auto it = s_namePagesWaiting.begin(); it != s_namePagesWaiting.end();) {
        if (it->dueMs > nowMs) {
            ++it;
            continue;
        }
        // Reached about 30 s after the first send (2 + 4 + 8 + 16), when the last resend has had
        // its wait too.
        if (it->tries >= kRetries) {
            qCWarning(lcNamePages).noquote() << "channel names of" << QHostAddress(it->read.ip).toString() << "not answered after"
                                         << kRetries << "retries:" << it->read.text;
            it = s_namePagesWaiting.erase(it);
            continue;
        }
        // Count and due time move on before the read is sent. noteSent then finds the same bytes
        // and port and leaves both alone.
        ++it->tries;
        it->dueMs = nowMs + namePageWaitAfter(it->tries);
        reads.append(it->read);
        ++it;
    }
    return reads;
}

void NamePageRetry::forgetAddress(uint32_t ip)
{
    answered(ip);
}

void NamePageRetry::clear()
{
    QMutexLocker locker(&s_namePageLock);
    s_namePagesWaiting.clear();
}
