/*
 * Keeps a text file of started child processes and ends those whose controller is no longer
 * running. start() launches a program and passes its pid to record(), which rewrites the file;
 * endStale() reads it back, ends the orphaned copies and keeps the records of controllers that
 * still run. Since the system reuses pids, a process is recognised by its pid together with its
 * start time, both for the child and for its owner. All of this is read from /proc, so the code
 * depends on Linux.
 */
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
    // readlink() writes no terminator, so the returned length is the only mark of where the path
    // ends.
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
        // A zombie counts as gone: it has ended but stays in /proc until its parent collects it,
        // which could use up the whole wait. A changed start time means the pid already belongs to
        // another process.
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
    // Without a path in the configuration folder the file goes to the user's runtime directory,
    // and to the temporary directory if there is none.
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
    // fields[i] is field i + 3, so field 22 is at index 19, which is why at least 20 fields are
    // required above.
    id.startTime = fields.at(19).toULongLong(&ok);
    if (!ok)
        id.startTime = 0;
    // The link may be unreadable, for instance for another user's process; program is then empty.
    id.program = readLink(base + QStringLiteral("exe"));
    return id;
}

bool ChildProcessGuard::start(QProcess *process, const QString &program, const QStringList &arguments)
{
    // A bare name would be looked up along the search path, so only an absolute path such as
    // programPath() builds from the application's directory is accepted.
    if (!process || !QDir::isAbsolutePath(program))
        return false;
    process->start(program, arguments, QIODevice::ReadWrite);
    // Blocks for up to 5 seconds. The wait is needed because the pid is known only once the
    // process has started, and because record() reads the exe link, which names the new program
    // only after exec.
    if (!process->waitForStarted(5000)) {
        qCWarning(lcChildGuard) << "could not start" << program << process->errorString();
        return false;
    }
    record(process->processId());
    return true;
}

namespace {

// One line of the state file: "pid start owner ownerStart program".
struct Record
{
    qint64 pid = 0;
    quint64 startTime = 0;
    qint64 owner = 0;
    quint64 ownerStart = 0;
    QString program;
};

QList<Record> readRecords(const QString &path, bool *unreadable)
{
    QList<Record> records;
    QFile file(path);
    // A file that cannot be opened gives an empty list and does not set *unreadable. That flag is
    // only ever raised here, so the caller must set it to false first.
    if (!file.open(QIODevice::ReadOnly))
        return records;
    const QList<QByteArray> lines = file.read(64 * 1024).split('\n');
    for (const QByteArray &line : lines) {
        if (line.trimmed().isEmpty())
            continue;
        // The program is the rest of the line: its path may hold blanks.
        const QList<QByteArray> fields = line.split(' ');
        Record r;
        bool ok[4] = {false, false, false, false};
        if (fields.size() >= 5) {
            r.pid = fields.at(0).toLongLong(&ok[0]);
            r.startTime = fields.at(1).toULongLong(&ok[1]);
            r.owner = fields.at(2).toLongLong(&ok[2]);
            r.ownerStart = fields.at(3).toULongLong(&ok[3]);
            // The 4 stands for the four blanks between the fields. In "812 5000 700 4000 /opt/a b"
            // the program starts at 3 + 4 + 3 + 4 + 4 = 18 and keeps its own blank.
            r.program = QFile::decodeName(line.mid(fields.at(0).size() + fields.at(1).size() +
                                                   fields.at(2).size() + fields.at(3).size() + 4));
        }
        // Pids up to 1 are refused because kill() treats 0 and negative values as process groups
        // or as every process it may signal, and pid 1 is the init process.
        if (!ok[0] || !ok[1] || !ok[2] || !ok[3] || r.pid <= 1 || r.owner <= 1 || r.program.isEmpty()) {
            *unreadable = true;
            continue;
        }
        records.append(r);
    }
    return records;
}

bool writeRecords(const QString &path, const QList<Record> &records)
{
    // With nothing left to record the file is removed; one that is already absent counts as
    // success.
    if (records.isEmpty())
        return QFile::remove(path) || !QFile::exists(path);
    QDir().mkpath(QFileInfo(path).absolutePath());
    // QSaveFile writes to a temporary file and replaces the target only in commit(), so a failed
    // write leaves the old records in place.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    for (const Record &r : records)
        file.write(QByteArray::number(r.pid) + ' ' + QByteArray::number(r.startTime) + ' ' +
                   QByteArray::number(r.owner) + ' ' + QByteArray::number(r.ownerStart) + ' ' +
                   QFile::encodeName(r.program) + '\n');
    return file.commit();
}

bool runs(qint64 pid, quint64 startTime)
{
    const ChildProcessGuard::ProcessIdentity now = ChildProcessGuard::identity(pid);
    // A zombie does not count as running, so an owner that has ended but was not yet collected no
    // longer holds on to its child.
    return now.valid() && !now.zombie && now.startTime == startTime;
}

} // namespace

bool ChildProcessGuard::record(qint64 pid, qint64 owner)
{
    // An owner of 0 or less stands for the calling process.
    if (owner <= 0)
        owner = ::getpid();
    const ProcessIdentity id = identity(pid);
    const ProcessIdentity by = identity(owner);
    if (!id.valid() || !by.valid())
        return false;
    bool unreadable = false;
    QList<Record> kept;
    // One owner has at most one record in a state file, so children that run side by side need
    // separate files, as defaultStateFile() gives for different names. Lines that cannot be parsed
    // are lost in the rewrite.
    for (const Record &r : readRecords(m_stateFile, &unreadable)) {
        // The owner's earlier copy is superseded; a copy that has ended needs no record.
        if ((r.owner == owner && r.ownerStart == by.startTime) || !runs(r.pid, r.startTime))
            continue;
        kept.append(r);
    }
    Record mine;
    mine.pid = pid;
    mine.startTime = id.startTime;
    mine.owner = owner;
    mine.ownerStart = by.startTime;
    mine.program = id.program;
    kept.append(mine);
    return writeRecords(m_stateFile, kept);
}

bool ChildProcessGuard::endStale()
{
    if (!QFile::exists(m_stateFile))
        return false;
    bool unreadable = false;
    const QList<Record> records = readRecords(m_stateFile, &unreadable);
    if (unreadable)
        qCWarning(lcChildGuard) << "ignoring unreadable records in" << m_stateFile;

    bool ended = false;
    QList<Record> kept;
    for (const Record &r : records) {
        // Its controller still runs (this one included): the copy is that controller's to end.
        if (runs(r.owner, r.ownerStart)) {
            // The owner's start time is compared as well, so an unrelated process that got a dead
            // controller's pid does not keep the record alive.
            kept.append(r);
            continue;
        }
        // The recorded pid may have been reused for this very process, which must not signal
        // itself; the record is dropped.
        if (r.pid == ::getpid())
            continue;
        const ProcessIdentity now = identity(r.pid);
        if (!now.valid() || now.zombie || now.startTime != r.startTime || now.program != r.program)
            continue; // ended already, or the id now belongs to another process

        qCInfo(lcChildGuard) << "ending" << r.program << "left running with pid" << r.pid;
        ::kill(pid_t(r.pid), SIGTERM);
        // SIGTERM gives the program 2 seconds to close down before SIGKILL forces it, with up to 1
        // second more for it to vanish. One stubborn process can therefore hold the caller for
        // about 3 seconds.
        if (!waitGone(r.pid, now, 2000)) {
            ::kill(pid_t(r.pid), SIGKILL);
            waitGone(r.pid, now, 1000);
        }
        ended = true;
    }
    // Only records with a running owner are written back; if there are none, this removes the
    // file.
    writeRecords(m_stateFile, kept);
    return ended;
}
