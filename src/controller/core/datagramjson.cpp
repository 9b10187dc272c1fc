#include "datagramjson.h"

#include "core/logtext.h"

#include <QJsonDocument>
#include <QJsonParseError>

#include <cstring>

QByteArray datagramText(const char *data, int length)
{
    return QByteArray(data, int(strnlen(data, size_t(qMax(length, 0)))));
}

QJsonObject jsonObjectOrReport(const QByteArray &text, const char *file, const char *func, int line)
{
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(text, &parseError);
    if (parseError.error != QJsonParseError::NoError || doc.isNull()) {
        printFailureLine(file, func, line);
        return QJsonObject();
    }
    return doc.object();
}
