#pragma once

#include <QString>

// The clock event log's line for a message: the device's event without "ops" and "remoteIp"
// when it is a "clockEvent" from devIp, else an empty text.
QString clockEventLine(const QString &message, const QString &devIp);
