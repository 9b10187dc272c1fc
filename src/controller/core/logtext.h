#pragma once

#include <QJsonObject>
#include <QString>

// A message as it may appear in a log: the values of the password keys ("old" and "new" of
// "setPassword", "password" of "setLock", wherever they stand) are replaced by "***".
QString logSafeText(const QJsonObject &message);
// The same for a text; a text that is not a JSON object is returned unchanged.
QString logSafeText(const QString &text);

// The common failure line on standard output: "file=%s func=%s line=%d \n".
void printFailureLine(const char *file, const char *func, int line);
