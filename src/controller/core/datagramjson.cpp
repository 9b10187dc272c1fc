/*
 * Extracts a datagram's text, parses it into a JSON object and tells from the fields whether a
 * reply is for the DSP pages.
 */
#include "datagramjson.h"

#include "core/logtext.h"

#include <QJsonDocument>
#include <QJsonParseError>

#include <cstring>

QByteArray datagramText(const char *data, int length)
{
    // The search for the NUL stops at length, and a negative length counts as zero.
    return QByteArray(data, int(strnlen(data, size_t(qMax(length, 0)))));
}

QJsonObject jsonObjectOrReport(const QByteArray &text, const char *file, const char *func, int line)
{
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(text, &parseError);
    // Valid JSON that is an array passes this check and gives an empty object without a failure
    // line.
    if (parseError.error != QJsonParseError::NoError || doc.isNull()) {
        printFailureLine(file, func, line);
        return QJsonObject();
    }
    return doc.object();
}

bool isDspPageReply(const QJsonObject &o)
{
    const auto text = [&o](const char *key) {
        const QJsonValue v = o.value(QLatin1String(key));
        return v.isString() ? v.toString() : QString();
    };
    const QString tag = text("uiTag");
    return tag == QLatin1String("dspUiTag") || tag == QLatin1String("superMatrixUiTag") ||
           text("cookie") == QLatin1String("0");
}
