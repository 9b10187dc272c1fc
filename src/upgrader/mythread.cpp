#include "mythread.h"

#include "mainwindow.h"
#include "serverprocess.h"
#include "upgraderglobals.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QHash>
#include <QHostAddress>
#include <QUdpSocket>

#include <cstdio>
#include <cstring>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <unistd.h>
#endif

MyThread::MyThread(QObject *parent)
    : QThread(parent)
{}

MyThread::~MyThread()
{
#ifdef Q_OS_UNIX
    const int unclaimed = m_answerSocket.exchange(-1);
    if (unclaimed >= 0)
        ::close(unclaimed);
#endif
}

void MyThread::run()
{
#ifdef Q_OS_UNIX
    const int unclaimed = m_answerSocket.exchange(-1);
    if (unclaimed >= 0)
        ::close(unclaimed);
#endif
    QUdpSocket socket; // unbound: the system picks the port and the answers come back to it

    QDeadlineTimer settle(100);
    while (!settle.hasExpired() && !stopRequested)
        msleep(10);

    struct Target
    {
        QByteArray hostname;
        uint32_t ip;
    };
    QList<Target> targets;
    {
        QMutexLocker lock(&g_linkDevTableMutex);
        for (int i = 0; i < kLinkDevTableSize; ++i) {
            const LinkDevRecord &rec = g_linkDevTable.recs[i];
            if (g_linkDevTable.isInUse(i, LinkParseVariant::Upgrader) && rec.selected)
                targets.append({QByteArray(rec.hostname), rec.ip});
        }
    }

    for (const Target &t : qAsConst(targets)) {
        const QString self = ipToText(g_selectedIp.load());
        std::printf("%s\n", qPrintable(self));
        std::fflush(stdout);
        const QByteArray command = LinkProto::makeUpgradeCommand(t.hostname, self, kHttpPort, m_runPath);
        if (socket.writeDatagram(command, QHostAddress(t.ip), LinkProto::kPort) < 1)
            traceLine("MyThread::run", __LINE__);
    }

    // When each device of the run was last heard of (its command counts), by host name.
    QElapsedTimer clock;
    clock.start();
    const qint64 clockBase = clock.msecsSinceReference();
    QHash<QByteArray, qint64> lastHeard;
    for (const Target &t : qAsConst(targets))
        lastHeard.insert(t.hostname, 0);
    // A device downloading from our file server is alive, though it says nothing until it has the
    // file: the server's latest word on a transfer from one of its addresses counts as hearing it.
    const auto lastTransfer = [&](const QByteArray &hostname) {
        qint64 latest = -1;
        QMutexLocker lock(&g_linkDevTableMutex);
        for (const LinkDevRecord &rec : g_linkDevTable.recs) {
            if (!rec.selected || hostname != rec.hostname)
                continue;
            for (uint32_t ip : {rec.ip, rec.otherIp}) {
                const qint64 at = ip != 0 ? ServerProcess::lastTransferAt(ip) : -1;
                if (at >= 0)
                    latest = qMax(latest, at - clockBase);
            }
        }
        return latest;
    };
    const auto markSilent = [&] {
        const qint64 now = clock.elapsed();
        const int limit = silenceLimitMs;
        bool marked = false;
        for (auto it = lastHeard.begin(); it != lastHeard.end();) {
            if (now - it.value() < limit) {
                ++it;
                continue;
            }
            const qint64 downloading = lastTransfer(it.key());
            if (now - downloading < limit) {
                it.value() = downloading;
                ++it;
                continue;
            }
            {
                QMutexLocker lock(&g_linkDevTableMutex);
                for (LinkDevRecord &rec : g_linkDevTable.recs) {
                    if (!rec.selected || it.key() != rec.hostname)
                        continue;
                    if (rec.status[0] == '\0' || LinkProto::isUpgradeInProgress(rec.status)) {
                        qCWarning(lcUpgrader)
                            << "MyThread::run: no status from" << it.key() << "for" << limit << "ms";
                        std::strcpy(rec.status, kStatusNoAnswer);
                        marked = true;
                    }
                }
            }
            it = lastHeard.erase(it);
        }
        if (marked && g_mainWindow)
            emit g_mainWindow->signal_refreshDevUi();
    };

    QByteArray buffer(kUdpBufferSize, '\0');
    while (!stopRequested) {
        markSilent();
        // Nothing went out, so nothing can come back: an unbound socket does not wait.
        if (socket.state() != QAbstractSocket::BoundState) {
            msleep(100);
            continue;
        }
        if (!socket.hasPendingDatagrams() && !socket.waitForReadyRead(100))
            continue;
        while (socket.hasPendingDatagrams() && !stopRequested) {
            const qint64 size = socket.pendingDatagramSize();
            QHostAddress from;
            quint16 fromPort = 0;
            const qint64 n = socket.readDatagram(buffer.data(), kUdpBufferSize, &from, &fromPort);
            if (n < 0 || size >= kUdpBufferSize) {
                qCWarning(lcUpgrader)
                    << "MyThread::run: skipped a datagram of" << size << "bytes from" << from;
                continue;
            }
            const QByteArray text(buffer.constData(), static_cast<int>(n));
            bool isV4 = false;
            const uint32_t sender = from.toIPv4Address(&isV4);
            const QString senderText = isV4 ? ipToText(sender) : from.toString();
            // Device text: it must not act on the technician's terminal.
            const QByteArray line = datagramLine(static_cast<int>(n), senderText, fromPort, text);
            std::fwrite(line.constData(), 1, static_cast<size_t>(line.size()), stdout);
            std::fflush(stdout);

            LinkProto::UpgradeStatusAnswer answer;
            if (!LinkProto::readUpgradeStatus(text, &answer))
                continue;
            // By host name, from one of the device's discovered addresses or from anywhere on the
            // adapter's network: a device may answer from a new address after its restart.
            int changed = 0;
            {
                const LinkProto::LinkNetwork adapter{g_selectedIp.load(), g_selectedNetmask.load()};
                QMutexLocker lock(&g_linkDevTableMutex);
                changed = LinkProto::applyUpgradeStatus(g_linkDevTable, answer, isV4 ? sender : 0, adapter);
            }
            if (changed == 0)
                qCWarning(lcUpgrader) << "MyThread::run: dropped a status answer for" << answer.hostname
                                      << "from" << from.toString();
            else
                lastHeard.insert(answer.hostname, clock.elapsed());
            // The end-of-run check runs after every status answer, taken or not.
            if (g_mainWindow)
                emit g_mainWindow->signal_refreshDevUi();
        }
    }
#ifdef Q_OS_UNIX
    if (socket.state() == QAbstractSocket::BoundState && socket.socketDescriptor() >= 0)
        m_answerSocket.store(::fcntl(static_cast<int>(socket.socketDescriptor()), F_DUPFD_CLOEXEC, 0));
#endif
    socket.close();
    stopRequested = true;
}
