/*
 * Makes message text fit for a log and prints failure lines. The text overload parses its input
 * and hands an object to the other overload, which masks the password keys before writing compact
 * JSON.
 */
#include "logtext.h"

#include <QJsonDocument>

#include <cstdio>

namespace {

const char *const kSecretKeys[] = {"old", "new", "password"};

QJsonObject redacted(QJsonObject o)
{
    for (const char *key : kSecretKeys) {
        const QLatin1String k(key);
        const QJsonValue v = o.value(k);
        // An empty string is kept, so the log still shows that no password was given; a number or
        // null under such a key is masked.
        if (!v.isUndefined() && !(v.isString() && v.toString().isEmpty()))
            o.insert(k, QStringLiteral("***"));
    }
    return o;
}

} // namespace

QString logSafeText(const QJsonObject &message)
{
    return QString::fromUtf8(QJsonDocument(redacted(message)).toJson(QJsonDocument::Compact));
}

QString logSafeText(const QString &text)
{
    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8());
    if (!doc.isObject())
        return text;
    return logSafeText(doc.object());
}

void printFailureLine(const char *file, const char *func, int line)
{
    std::printf("file=%s func=%s line=%d \n", file, func, line);
    std::fflush(stdout);
}
