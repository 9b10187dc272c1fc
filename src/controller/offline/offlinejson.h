#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QString>

// Reading rules of the offline files: a key read as text is empty unless it holds a JSON string;
// numbers are read from that text, so a missing key, a JSON number or a failed conversion gives 0.
namespace OfflineJson {

inline QString textOf(const QJsonValue &v)
{
    return v.isString() ? v.toString() : QString();
}

inline QString textOf(const QJsonObject &o, const char *key)
{
    return textOf(o.value(QLatin1String(key)));
}

inline int intOf(const QJsonObject &o, const char *key)
{
    return textOf(o, key).toInt(nullptr, 10);
}

} // namespace OfflineJson
