#pragma once

#include <QString>
#include <QStringList>

class QProcess;

// Keeps track of one helper program the controller starts (the upgrade tool), so that a copy left
// running by an earlier run can be ended without ending anything by name. Each copy started is
// recorded in a small state file shared by every controller: its process id, start time and
// program, and the controller that started it. A recorded process is ended only while /proc still
// shows the same program with the same start time, and only once the controller that started it
// is gone: another controller's upgrade is never ended by a start-up.
class ChildProcessGuard
{
public:
    explicit ChildProcessGuard(const QString &stateFile);

    // "<runtime folder>/TambrelLink3-<name>.pid" (in TL_CONFIG_DIR when a test set it).
    static QString defaultStateFile(const QString &name);
    // Absolute path of a program beside the running one.
    static QString programPath(const QString &name);

    // Starts an absolute program path with an argument list and records the new process.
    bool start(QProcess *process, const QString &program, const QStringList &arguments);
    // Records a running process as started by owner (this process when 0); false when /proc does
    // not show both. The records of other controllers stay.
    bool record(qint64 pid, qint64 owner = 0);
    // Ends every recorded process whose controller is gone while it is still the same process, and
    // forgets those records; the records of running controllers stay. A record that names no
    // controller (an older build's) is forgotten and its process left alone. Returns true when a
    // process was ended.
    bool endStale();

    QString stateFile() const { return m_stateFile; }

    // What /proc shows about a process: its start time (clock ticks after boot) and its program.
    struct ProcessIdentity
    {
        quint64 startTime = 0;
        QString program;
        bool zombie = false;
        bool valid() const { return startTime != 0 && !program.isEmpty(); }
    };
    static ProcessIdentity identity(qint64 pid);

private:
    QString m_stateFile;
};
