#pragma once

#include <QString>
#include <QStringList>

class QProcess;

// Keeps track of one helper program the controller starts (the upgrade tool), so that a copy left
// running by an earlier run can be ended without ending anything by name. The process id, its start
// time and its program are written to a small state file; a recorded process is ended only while
// /proc still shows the same program with the same start time.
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
    // Records a running process; false when /proc does not show it.
    bool record(qint64 pid);
    // Ends the recorded process when it is still the same one, and forgets the record.
    // Returns true when a process was ended.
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
