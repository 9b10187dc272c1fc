#pragma once

#include <QProcess>

// The HTTP file server's process. On Linux the child gets a parent-death signal before it runs the
// program, so the server never outlives a crashed tool and keeps port 8001 taken.
class ServerProcess : public QProcess
{
    Q_OBJECT

public:
    explicit ServerProcess(QObject *parent = nullptr);

    // Starts program with args and waits, processing events, until it prints its ready line,
    // ends, or timeoutMs passes. True when the server listens.
    bool startAndWaitReady(const QString &program, const QStringList &args, int timeoutMs);

protected:
    void setupChildProcess() override;

private:
    qint64 m_parentPid;
};
