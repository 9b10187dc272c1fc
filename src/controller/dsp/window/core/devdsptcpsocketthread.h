#pragma once

#include "dsp/window/core/dspframe.h"

#include <QAbstractSocket>
#include <QObject>
#include <QString>

#include <cstdint>

class QTcpSocket;
class QTimer;

// The TCP link to one device's DSP service. Lives in a thread of its own; the DSP window reaches
// it only through queued signals. A lost connection shows as state 0 (unconnected), on which the
// window asks for a reconnection after 5 s.
class DevDspTcpSocketThread : public QObject
{
    Q_OBJECT

public:
    DevDspTcpSocketThread();
    ~DevDspTcpSocketThread() override;

    // Address (IPv4, host order) and port; called before the worker moves to its thread.
    void setTarget(uint32_t ip, int port);
    // Pause after each sent frame (20 ms: the device reads slowly).
    void setSendPauseMs(int ms) { m_sendPauseMs = ms; }
    // How long a started frame may wait for its next byte before the connection counts as lost.
    void setStallMs(int ms) { m_stallMs = ms; }

    // The "ops" of a request text, for the send-failure report; empty when there is none.
    static QString opsOf(const QString &message);

signals:
    void signal_recvMsg(QString msg);
    void signal_connected(QString msg = QString(), bool isSucc = false);
    void signal_disconnected();
    void signal_stateChanged(int state);
    // A request was not sent because the link is down; ops names it.
    void signal_sendFailed(QString ops);
    // The device sent what cannot be read (a bad length, text that is not UTF-8, a frame that
    // stopped half way); the connection has been dropped.
    void signal_unreadable(QString what);

public slots:
    void slot_quitSocket();
    void slot_runThread();
    void slot_sendMsg(QString msg);
    void slot_readyData();
    void slot_stateChanged(QAbstractSocket::SocketState state);
    // Closes the connection without reporting it, then connects again to ip.
    void reconnection(uint32_t ip);
    // Drops the connection and reports it (unconnected state), so the window reconnects.
    void slot_dropLink();

private:
    void connectNow();
    QString connectingText() const;
    void onStall();
    void dropUnreadable(const QString &what);

    uint32_t m_ip = 0;
    int m_port = 0;
    int m_sendPauseMs = 20;
    int m_stallMs = 5000;
    QTimer *m_stallTimer = nullptr;
    DspFrameReader m_reader;
    QTcpSocket *m_socket = nullptr;
};
