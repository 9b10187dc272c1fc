/*
 * Reduces one JSON message to a log line for a given device, or to an empty text.
 */
#include "clockevents.h"

#include <QJsonDocument>
#include <QJsonObject>

QString clockEventLine(const QString &message, const QString &devIp)
{
    QJsonObject o = QJsonDocument::fromJson(message.toUtf8()).object();
    // The empty test on devIp matters because a message without "remoteIp" also reads as empty
    // text.
    if (o.value(QLatin1String("ops")).toString() != QLatin1String("clockEvent") ||
        o.value(QLatin1String("remoteIp")).toString() != devIp || devIp.isEmpty())
        return QString();
    o.remove(QStringLiteral("ops"));
    o.remove(QStringLiteral("remoteIp"));
    return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact));
}
