#pragma once

#include "dsp/window/core/dspframe.h"

#include <QAbstractSocket>
#include <QObject>
#include <QString>

#include <cstdint>

class QTcpSocket;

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

    // The "ops" of a request text, for the send-failure report; empty when there is none.
    static QString opsOf(const QString &message);

signals:
    void signal_recvMsg(QString msg);
    void signal_connected(QString msg = QString(), bool isSucc = false);
    void signal_disconnected();
    void signal_stateChanged(int state);
    // A request was not sent because the link is down; ops names it.
    void signal_sendFailed(QString ops);

public slots:
    void slot_quitSocket();
    void slot_runThread();
    void slot_sendMsg(QString msg);
    void slot_readyData();
    void slot_stateChanged(QAbstractSocket::SocketState state);
    // Closes the connection without reporting it, then connects again to ip.
    void reconnection(uint32_t ip);

private:
    void connectNow();
    QString connectingText() const;

    uint32_t m_ip = 0;
    int m_port = 0;
    int m_sendPauseMs = 20;
    DspFrameReader m_reader;
    QTcpSocket *m_socket = nullptr;
};
