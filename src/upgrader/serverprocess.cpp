#include "serverprocess.h"

#include "upgraderglobals.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QHash>
#include <QHostAddress>
#include <QMutex>
#include <QTimer>

#ifdef Q_OS_LINUX
#include <csignal>
#include <sys/prctl.h>
#include <unistd.h>
#endif

namespace {

QMutex g_transferMutex;
QHash<quint32, qint64> g_transferAt; // by peer address, under g_transferMutex

} // namespace

ServerProcess::ServerProcess(QObject *parent)
    : QProcess(parent)
#ifdef Q_OS_LINUX
    , m_parentPid(::getpid())
#else
    , m_parentPid(0)
#endif
{
    // The server's log goes straight to ours; its standard output carries the ready line and a line
    // per transfer step.
    setProcessChannelMode(QProcess::ForwardedErrorChannel);
    connect(this, &QProcess::readyReadStandardOutput, this, &ServerProcess::readLines);
}

qint64 ServerProcess::monotonicNowMs()
{
    QElapsedTimer t;
    t.start();
    return t.msecsSinceReference();
}

qint64 ServerProcess::lastTransferAt(quint32 ipv4)
{
    QMutexLocker lock(&g_transferMutex);
    return g_transferAt.value(ipv4, -1);
}

void ServerProcess::readLines()
{
    while (canReadLine()) {
        const QByteArray line = readLine().trimmed();
        // "transfer start|progress|end|dropped <peer> <bytes taken>"
        const QList<QByteArray> words = line.split(' ');
        if (words.size() == 4 && words.at(0) == "transfer") {
            bool isV4 = false;
            const quint32 peer = QHostAddress(QString::fromLatin1(words.at(2))).toIPv4Address(&isV4);
            // A dropped download took nothing for the server's stall limit: no sign of life.
            if (words.at(1) == "dropped") {
                qCWarning(lcUpgrader) << "server dropped the download of" << words.at(2) << "after"
                                      << words.at(3).toLongLong() << "bytes";
            } else if (isV4) {
                QMutexLocker lock(&g_transferMutex);
                g_transferAt.insert(peer, monotonicNowMs());
            }
            continue;
        }
        qCDebug(lcUpgrader) << "server:" << line;
        if (line.contains(" ready")) {
            m_ready = true;
            emit signal_ready();
        }
    }
}

bool ServerProcess::startAndWaitReady(const QString &program, const QStringList &args, int timeoutMs)
{
    m_ready = false;
    {
        QMutexLocker lock(&g_transferMutex);
        g_transferAt.clear();
    }
    QEventLoop loop;
    QTimer timeout;
    timeout.setSingleShot(true);
    connect(&timeout, &QTimer::timeout, &loop, &QEventLoop::quit);
    const QMetaObject::Connection c1 = connect(this, &ServerProcess::signal_ready, &loop, &QEventLoop::quit);
    const QMetaObject::Connection c2 = connect(
        this, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished), &loop, &QEventLoop::quit);
    const QMetaObject::Connection c3 = connect(this, &QProcess::errorOccurred, &loop, [this, &loop] {
        if (state() == QProcess::NotRunning)
            loop.quit();
    });

    start(program, args, QIODevice::ReadWrite);
    timeout.start(timeoutMs);
    readLines();
    if (!m_ready && state() != QProcess::NotRunning)
        loop.exec();
    disconnect(c1);
    disconnect(c2);
    disconnect(c3);
    // The ready line can be read before the process object has taken note that it started.
    if (m_ready && state() == QProcess::Starting)
        waitForStarted(timeoutMs);
    return m_ready && state() == QProcess::Running;
}

void ServerProcess::setupChildProcess()
{
#ifdef Q_OS_LINUX
    // Runs in the child between fork and exec: only async-signal-safe calls here.
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (::getppid() != m_parentPid)
        ::_exit(127);
#endif
}
