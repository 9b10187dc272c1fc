#pragma once

#include <QByteArray>
#include <QString>
#include <QTcpServer>

// Serves one file: GET and HEAD of "/" and of "/" plus the file's base name; 404 for anything else.
class FileServer : public QObject
{
    Q_OBJECT

public:
    explicit FileServer(QObject *parent = nullptr);

    // False with a message when the file cannot be read or the port cannot be bound.
    bool start(const QString &filePath, quint16 port, QString *error);

private:
    QTcpServer m_server;
    QString m_filePath;
    QByteArray m_namedPath; // "/" + base name, UTF-8
};
