#include "serverprocess.h"

#include "upgraderglobals.h"

#include <QEventLoop>
#include <QTimer>

#ifdef Q_OS_LINUX
#include <csignal>
#include <sys/prctl.h>
#include <unistd.h>
#endif

ServerProcess::ServerProcess(QObject *parent)
    : QProcess(parent)
#ifdef Q_OS_LINUX
    , m_parentPid(::getpid())
#else
    , m_parentPid(0)
#endif
{
    // The server's log goes straight to ours; only its ready line is read.
    setProcessChannelMode(QProcess::ForwardedErrorChannel);
}

bool ServerProcess::startAndWaitReady(const QString &program, const QStringList &args, int timeoutMs)
{
    bool ready = false;
    QEventLoop loop;
    QTimer timeout;
    timeout.setSingleShot(true);
    connect(&timeout, &QTimer::timeout, &loop, &QEventLoop::quit);
    const auto readLines = [this, &ready, &loop] {
        while (canReadLine()) {
            const QByteArray line = readLine().trimmed();
            qCDebug(lcUpgrader) << "server:" << line;
            if (line.contains(" ready")) {
                ready = true;
                loop.quit();
            }
        }
    };
    const QMetaObject::Connection c1 = connect(this, &QProcess::readyReadStandardOutput, &loop, readLines);
    const QMetaObject::Connection c2 = connect(
        this, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished), &loop, &QEventLoop::quit);
    const QMetaObject::Connection c3 = connect(this, &QProcess::errorOccurred, &loop, [this, &loop] {
        if (state() == QProcess::NotRunning)
            loop.quit();
    });

    start(program, args, QIODevice::ReadWrite);
    timeout.start(timeoutMs);
    readLines();
    if (!ready && state() != QProcess::NotRunning)
        loop.exec();
    disconnect(c1);
    disconnect(c2);
    disconnect(c3);
    // The ready line can be read before the process object has taken note that it started.
    if (ready && state() == QProcess::Starting)
        waitForStarted(timeoutMs);
    return ready && state() == QProcess::Running;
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
