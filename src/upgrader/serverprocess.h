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

    // When the server last reported a download by the peer at ipv4 (start, progress while the peer
    // takes bytes, or end), on the
    // monotonic clock of QElapsedTimer::msecsSinceReference; -1 when none since the last start.
    // Safe from any thread.
    static qint64 lastTransferAt(quint32 ipv4);
    static qint64 monotonicNowMs();

signals:
    void signal_ready();

protected:
    void setupChildProcess() override;

private:
    void readLines();

    qint64 m_parentPid;
    bool m_ready = false;
};
