#include "requestlog.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>

bool RequestLog::open(const QString &path)
{
    m_file.setFileName(path);
    return m_file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered);
}

void RequestLog::write(const char *dir, const QString &devId, quint16 port, const QHostAddress &peer,
                       quint16 peerPort, const QByteArray &text, double atMs)
{
    if (!m_file.isOpen())
        return;
    QJsonObject o;
    if (atMs > 0)
        o.insert(QStringLiteral("t"), atMs);
    else
        o.insert(QStringLiteral("t"), QDateTime::currentMSecsSinceEpoch());
    o.insert(QStringLiteral("dir"), QLatin1String(dir));
    o.insert(QStringLiteral("dev"), devId);
    o.insert(QStringLiteral("port"), port);
    o.insert(QStringLiteral("peer"), peer.toString() + QLatin1Char(':') + QString::number(peerPort));
    o.insert(QStringLiteral("text"), QString::fromLatin1(text));
    m_file.write(QJsonDocument(o).toJson(QJsonDocument::Compact) + '\n');
}
