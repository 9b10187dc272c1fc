#pragma once

#include "core/stoppedrun.h"

#include <QObject>

class QUdpSocket;

// After a run ended: reads the devices' answers that still come to the run's socket and shows the
// final word of a device that had not reached one (it may still fetch, fail or install).
class LateStatusListener : public QObject
{
    Q_OBJECT

public:
    // fd: a bound UDP socket, handed over (closed with the listener).
    LateStatusListener(int fd, const StoppedRun &run, QObject *parent = nullptr);

    bool isListening() const;
    // A newer run took this device.
    void forget(const QByteArray &hostname) { m_run.forget(hostname); }
    // Every device of the run has said its last word or was taken by a newer run.
    bool isDone() const { return m_run.isEmpty(); }

signals:
    // A row's status changed in g_linkDevTable.
    void signal_changed();

private:
    void readAnswers();

    QUdpSocket *m_socket;
    StoppedRun m_run;
};
