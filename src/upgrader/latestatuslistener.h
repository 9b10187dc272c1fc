#pragma once

#include <QObject>

class QUdpSocket;

// After the user stopped a run: reads the devices' answers that still come to the run's socket and
// shows the final word of a device that was at work when it stopped (it may still install).
class LateStatusListener : public QObject
{
    Q_OBJECT

public:
    // fd: a bound UDP socket, handed over (closed with the listener).
    LateStatusListener(int fd, QObject *parent = nullptr);

    bool isListening() const;

signals:
    // A row's status changed in g_linkDevTable.
    void signal_changed();

private:
    void readAnswers();

    QUdpSocket *m_socket;
};
