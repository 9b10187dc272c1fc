#pragma once

#include <QString>

#include <optional>

// A device's "uptime" answer (seconds, a fraction allowed), the same on every page that shows it.
namespace UptimeText {

// What a page shows for an uptime it cannot read.
QString unknown();
// Whole seconds of the answer, truncated; nothing when it is not a count of seconds (empty,
// not a number, NaN, infinite, negative, or 2^53 and above, where a double no longer holds
// every second).
std::optional<qint64> seconds(const QString &uptime);
// h:m:s without padding and without a day count ("3725" -> "1:2:5"), or unknown().
QString text(const QString &uptime);

} // namespace UptimeText
