#pragma once

#include <QByteArray>
#include <QJsonObject>

// A datagram's text: its bytes up to the first NUL byte.
QByteArray datagramText(const char *data, int length);

// The JSON object in text. Text that is no JSON gives an empty object and the common failure line
// naming the caller's file, func and line.
QJsonObject jsonObjectOrReport(const QByteArray &text, const char *file, const char *func, int line);
