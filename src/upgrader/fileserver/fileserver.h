#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>

class HttpConnection;
class QSocketNotifier;

// Serves one file: GET and HEAD of "/" and of "/" plus the file's base name, or of the one path it
// was started with; 404 for anything else.
// Works on plain sockets so that a client's half-close, a full descriptor table and a flood of idle
// connections are each handled on purpose rather than by the toolkit's defaults.
class FileServer : public QObject
{
    Q_OBJECT

public:
    explicit FileServer(QObject *parent = nullptr);
    ~FileServer() override;

    // False with a message when the file cannot be read or the port cannot be bound. servedPath,
    // when not empty, is the only path answered (percent-encoded or not, as a request's).
    bool start(const QString &filePath, quint16 port, QString *error,
               const QByteArray &servedPath = QByteArray());
    // How long a client may take nothing of an answer; for connections accepted from now on.
    void setStallLimit(int ms) { m_stallMs = ms; }

    static constexpr int kMaxConnections = 32;

private:
    void acceptPending();
    bool hasPending() const;
    bool dropOldestWaiting(const char *why);
    void pauseAccepting(int retryMs);
    void resumeAccepting();
    void connectionEnded(HttpConnection *connection);

    int m_listenFd = -1;
    QSocketNotifier *m_acceptNotifier = nullptr;
    QTimer m_retry;
    bool m_paused = false;
    int m_stallMs = 0; // the connection's default
    QString m_filePath;
    QList<QByteArray> m_servedPaths;       // decoded, UTF-8
    QList<HttpConnection *> m_connections; // in order of acceptance
};
