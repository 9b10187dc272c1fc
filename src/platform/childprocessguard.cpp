#include "childprocessguard.h"

#include "common/configfolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QProcess>
#include <QSaveFile>
#include <QStandardPaths>
#include <QThread>

#include <csignal>
#include <unistd.h>

Q_LOGGING_CATEGORY(lcChildGuard, "tl.process")

namespace {

QByteArray readProcFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.read(4096);
}

QString readLink(const QString &path)
{
    const QByteArray native = QFile::encodeName(path);
    char buf[4096];
    const ssize_t n = ::readlink(native.constData(), buf, sizeof buf - 1);
    if (n <= 0)
        return {};
    QString target = QFile::decodeName(QByteArray(buf, int(n)));
    // A program replaced on disk while running still is the same process.
    const QString deleted = QStringLiteral(" (deleted)");
    if (target.endsWith(deleted))
        target.chop(deleted.size());
    return target;
}

bool waitGone(qint64 pid, const ChildProcessGuard::ProcessIdentity &who, int msec)
{
    QElapsedTimer timer;
    timer.start();
    do {
        const auto now = ChildProcessGuard::identity(pid);
        if (!now.valid() || now.startTime != who.startTime || now.zombie)
            return true;
        QThread::msleep(20);
    } while (timer.elapsed() < msec);
    return false;
}

} // namespace

ChildProcessGuard::ChildProcessGuard(const QString &stateFile)
    : m_stateFile(stateFile)
{}

QString ChildProcessGuard::defaultStateFile(const QString &name)
{
    const QString own = configFolderFile(QStringLiteral("TambrelLink3-") + name + QStringLiteral(".pid"));
    if (!own.isEmpty())
        return own;
    QString dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (dir.isEmpty())
        dir = QDir::tempPath();
    return dir + QStringLiteral("/TambrelLink3-") + name + QStringLiteral(".pid");
}

QString ChildProcessGuard::programPath(const QString &name)
{
    return QCoreApplication::applicationDirPath() + QLatin1Char('/') + name;
}

ChildProcessGuard::ProcessIdentity ChildProcessGuard::identity(qint64 pid)
{
    ProcessIdentity id;
    if (pid <= 0)
        return id;
    const QString base = QStringLiteral("/proc/%1/").arg(pid);
    const QByteArray stat = readProcFile(base + QStringLiteral("stat"));
    // "pid (comm) state ppid ..." - comm may hold blanks and parentheses, so count from the last ')'.
    const int close = stat.lastIndexOf(')');
    if (close < 0)
        return id;
    const QList<QByteArray> fields = stat.mid(close + 2).split(' ');
    // fields[0] is field 3 (state); the start time is field 22.
    if (fields.size() < 20)
        return id;
    id.zombie = fields.at(0) == "Z" || fields.at(0) == "X";
    bool ok = false;
    id.startTime = fields.at(19).toULongLong(&ok);
    if (!ok)
        id.startTime = 0;
    id.program = readLink(base + QStringLiteral("exe"));
    return id;
}

bool ChildProcessGuard::start(QProcess *process, const QString &program, const QStringList &arguments)
{
    if (!process || !QDir::isAbsolutePath(program))
        return false;
    process->start(program, arguments, QIODevice::ReadWrite);
    if (!process->waitForStarted(5000)) {
        qCWarning(lcChildGuard) << "could not start" << program << process->errorString();
        return false;
    }
    record(process->processId());
    return true;
}

bool ChildProcessGuard::record(qint64 pid)
{
    const ProcessIdentity id = identity(pid);
    if (!id.valid())
        return false;
    QDir().mkpath(QFileInfo(m_stateFile).absolutePath());
    QSaveFile file(m_stateFile);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(QByteArray::number(pid) + ' ' + QByteArray::number(id.startTime) + '\n' +
               QFile::encodeName(id.program) + '\n');
    return file.commit();
}

bool ChildProcessGuard::endStale()
{
    QFile file(m_stateFile);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QList<QByteArray> lines = file.read(8192).split('\n');
    file.close();
    QFile::remove(m_stateFile);

    const QList<QByteArray> head = lines.value(0).split(' ');
    bool pidOk = false, startOk = false;
    const qint64 pid = head.value(0).toLongLong(&pidOk);
    const quint64 startTime = head.value(1).toULongLong(&startOk);
    const QString program = QFile::decodeName(lines.value(1));
    if (!pidOk || !startOk || pid <= 1 || pid == ::getpid() || program.isEmpty()) {
        qCWarning(lcChildGuard) << "ignoring unreadable record" << m_stateFile;
        return false;
    }

    const ProcessIdentity now = identity(pid);
    if (!now.valid() || now.zombie || now.startTime != startTime || now.program != program)
        return false; // ended already, or the id now belongs to another process

    qCInfo(lcChildGuard) << "ending" << program << "left running with pid" << pid;
    ::kill(pid_t(pid), SIGTERM);
    if (!waitGone(pid, now, 2000)) {
        ::kill(pid_t(pid), SIGKILL);
        waitGone(pid, now, 1000);
    }
    return true;
}
