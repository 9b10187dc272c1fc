#include "fileserver.h"

#include "httpconnection.h"

#include <QFile>
#include <QFileInfo>
#include <QTcpSocket>

FileServer::FileServer(QObject *parent)
    : QObject(parent)
{}

bool FileServer::start(const QString &filePath, quint16 port, QString *error)
{
    const QFileInfo info(filePath);
    QFile probe(filePath);
    if (!info.isFile() || !probe.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot read the file %1").arg(filePath);
        return false;
    }
    m_filePath = info.absoluteFilePath();
    m_namedPath = '/' + info.fileName().toUtf8();
    if (!m_server.listen(QHostAddress::Any, port)) {
        *error = QStringLiteral("cannot listen on port %1: %2").arg(port).arg(m_server.errorString());
        return false;
    }
    connect(&m_server, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket *socket = m_server.nextPendingConnection())
            new HttpConnection(socket, m_filePath, m_namedPath, this);
    });
    return true;
}
