/*
 * Turns a device's uptime text into whole seconds and splits those for display.
 */
#include "uptimetext.h"

#include <cmath>

namespace UptimeText {

QString unknown()
{
    return QStringLiteral("——");
}

std::optional<qint64> seconds(const QString &uptime)
{
    bool ok = false;
    const double value = uptime.trimmed().toDouble(&ok);
    constexpr double kLimit = 9007199254740992.0; // 2^53
    // The range is tested before the cast, which is undefined for a double that qint64 cannot
    // hold.
    if (!ok || !std::isfinite(value) || value < 0 || value >= kLimit)
        return std::nullopt;
    return qint64(value);
}

QString text(const QString &uptime)
{
    const std::optional<qint64> u = seconds(uptime);
    if (!u)
        return unknown();
    // 90061 gives h 25, m 1 and s 1.
    const qint64 h = *u / 3600;
    const qint64 m = (*u - h * 3600) / 60;
    const qint64 s = *u - h * 3600 - m * 60;
    return QStringLiteral("%1:%2:%3").arg(h).arg(m).arg(s);
}

} // namespace UptimeText
