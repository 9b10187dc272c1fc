#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QFile>
#include <QObject>
#include <QTimer>

class QSocketNotifier;

// One client connection on a non-blocking socket: reads one request head, answers it and closes.
// Reading stops once the head is in, so a client that half-closes after its request still gets
// every byte; the file is streamed in chunks as the socket drains. After the answer our side is
// shut down and what the client still sends is read and dropped until it closes, so that closing
// never resets a connection whose last bytes are still on their way.
class HttpConnection : public QObject
{
    Q_OBJECT

public:
    HttpConnection(int fd, const QByteArray &peer, const QString &filePath, const QByteArray &namedPath,
                   QObject *parent);
    ~HttpConnection() override;

    void begin();
    bool isWaitingForRequest() const { return m_state == State::Head; }
    // Closes at once; the reason goes to the log.
    void drop(const char *why);

    static constexpr int kMaxHeadBytes = 8192;

signals:
    void ended();

private:
    enum class State { Head, Sending, Lingering, Closed };

    void onReadable();
    void readHead();
    void linger();
    void answer(const QByteArray &head);
    void sendStatus(int code, const char *reason, const QByteArray &extraHeaders = QByteArray());
    void sendMore();
    void allSent();
    void close();
    void log(const QByteArray &what);
    // A line on standard output per transfer start, progress (at most once a second) and end, with
    // the peer's address: the tool takes a download in progress as a sign of life of that device.
    void report(const char *what);

    int m_fd;
    QByteArray m_peer;
    QString m_filePath;
    QByteArray m_namedPath;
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
    qint64 m_written = 0;
    QByteArray m_status;
    QTimer m_timer;
    QElapsedTimer m_lastReport;
    bool m_transferring = false;
};
