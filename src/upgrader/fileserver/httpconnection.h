#pragma once

#include <QByteArray>
#include <QFile>
#include <QObject>
#include <QTimer>

class QTcpSocket;

// One client connection: reads one request head, answers it and closes. The file is streamed in
// chunks as the socket drains, so several large downloads run at once without piling up memory.
class HttpConnection : public QObject
{
    Q_OBJECT

public:
    HttpConnection(QTcpSocket *socket, const QString &filePath, const QByteArray &namedPath, QObject *parent);

    static constexpr int kMaxHeadBytes = 8192;

private:
    void readHead();
    void answer(const QByteArray &head);
    void sendStatus(int code, const char *reason, const QByteArray &extraHeaders = QByteArray());
    void sendMore();
    void finish();
    void log(const QByteArray &what);

    QTcpSocket *m_socket;
    QString m_filePath;
    QByteArray m_namedPath;
    QByteArray m_buffer;
    QByteArray m_requestLine;
    QFile m_file;
    qint64 m_remaining = 0;
    bool m_answered = false;
    QTimer m_idle;
};
