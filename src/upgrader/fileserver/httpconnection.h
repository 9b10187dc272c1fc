#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QFile>
#include <QList>
#include <QObject>
#include <QTimer>

class QSocketNotifier;

// One client connection on a non-blocking socket: reads one request head, answers it and closes.
// Reading stops once the head is in, so a client that half-closes after its request still gets
// every byte; the file is streamed in chunks as the socket drains. Once the whole answer is handed
// to the system our side is shut down, and the connection waits until the client has taken it all;
// then what the client still sends is read and dropped until it closes, so that closing never
// resets a connection whose last bytes are still on their way.
//
// What counts is what the client has taken (acknowledged), not what the system accepted: the
// system reports the socket writable only once a good part of its send buffer (megabytes) is free,
// which a slow reader takes minutes to empty. The stall limit and the progress lines follow the
// acknowledged bytes, read from the socket's send queue.
class HttpConnection : public QObject
{
    Q_OBJECT

public:
    HttpConnection(int fd, const QByteArray &peer, const QString &filePath,
                   const QList<QByteArray> &servedPaths, int stallMs, QObject *parent);
    ~HttpConnection() override;

    void begin();
    bool isWaitingForRequest() const { return m_state == State::Head; }
    // Closes at once; the reason goes to the log.
    void drop(const char *why);

    static constexpr int kMaxHeadBytes = 8192;
    // How long a client may take nothing of an answer before it is dropped.
    static constexpr int kDefaultStallMs = 30000;

signals:
    void ended();

private:
    // Sending: the answer goes to the system; Draining: all of it is there and our side is shut
    // down, the client has yet to take the rest; Lingering: the client has it all.
    enum class State { Head, Sending, Draining, Lingering, Closed };

    void onReadable();
    void readHead();
    int discardInput();
    void drain();
    void linger();
    void answer(const QByteArray &head);
    void sendStatus(int code, const char *reason, const QByteArray &extraHeaders = QByteArray());
    void startSending();
    void sendMore();
    void allHandedOver();
    void checkTaken();
    qint64 takenBytes() const;
    qint64 bodyTaken() const;
    void taken();
    void close();
    void log(const QByteArray &what);
    // On: a close (also at the process's end) resets the connection and drops what is queued.
    void setReset(bool on);
    // A line on standard output per transfer start, progress (at most once a second, while the
    // client takes bytes), end (the client has the whole body) and dropped, with the peer's address
    // and the body bytes the client has taken: the tool takes a download in progress as a sign of
    // life of that device.
    void report(const char *what, qint64 bytes);

    int m_fd;
    QByteArray m_peer;
    QString m_filePath;
    QList<QByteArray> m_servedPaths;
    State m_state = State::Head;
    QSocketNotifier *m_readNotifier;
    QSocketNotifier *m_writeNotifier;
    QByteArray m_buffer;
    QByteArray m_requestLine;
    QByteArray m_out; // bytes not yet handed to the socket
    int m_outPos = 0;
    QFile m_file;
    qint64 m_remaining = 0; // of the file, not yet read into m_out
    qint64 m_bodySize = 0;
    int m_headSize = 0; // bytes of our answer before the body
    qint64 m_written = 0; // handed to the system, head included
    qint64 m_taken = 0;   // acknowledged by the client, head included
    qint64 m_reported = -1;
    QByteArray m_status;
    int m_stallMs;
    QTimer m_timer;     // for the request head and the client's close
    QTimer m_watch;     // while sending and draining: what the client took
    QElapsedTimer m_sinceTaken;
    QElapsedTimer m_lastReport;
    bool m_transferring = false;
    bool m_finQueued = false;
    bool m_peerClosed = false;
};
