#pragma once

#include <QByteArray>
#include <QJsonObject>

// A datagram's text: its bytes up to the first NUL byte.
QByteArray datagramText(const char *data, int length);

// The JSON object in text. Text that is no JSON gives an empty object and the common failure line
// naming the caller's file, func and line.
QJsonObject jsonObjectOrReport(const QByteArray &text, const char *file, const char *func, int line);

// Whether a reply belongs to the DSP pages (their tag or their cookie), read from its fields, never
// from its text: a device name may hold the tag's word.
bool isDspPageReply(const QJsonObject &o);
