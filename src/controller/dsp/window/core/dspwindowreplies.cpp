/*
 * Keeps the books on the window's gated requests and on its single configuration read. A request's
 * ops goes through opsOf, then sent() opens a wait that take() or unsent() closes; ungated ops
 * leave the waits alone. Reads are tracked apart from that, by two flags that askConfig() sets and
 * endRead() clears.
 */
#include "dspwindowreplies.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace {

// Requests with a whole configuration put it last: "ops" is in the head.
constexpr int kParsedWhole = 4096;
constexpr int kHeadLength = 512;

} // namespace

QString DspWindowReplies::opsOf(const QString &request)
{
    if (request.size() <= kParsedWhole)
        return QJsonDocument::fromJson(request.toUtf8()).object().value(QLatin1String("ops")).toString();
    // The search needs the compact form: {"ops":"setConfig",... gives setConfig, while a blank
    // after the colon gives an empty text.
    const QString head = request.left(kHeadLength);
    const QLatin1String key("\"ops\":\"");
    const int at = head.indexOf(key);
    if (at < 0)
        return QString();
    const int from = at + key.size();
    const int end = head.indexOf(QLatin1Char('"'), from);
    return end < 0 ? QString() : head.mid(from, end - from);
}

bool DspWindowReplies::isGated(const QString &ops)
{
    return ops == QLatin1String("getVersion") || ops == QLatin1String("getCustomStr") ||
           ops == QLatin1String("setConfig");
}

bool DspWindowReplies::isPoll(const QString &ops)
{
    return ops == QLatin1String("getVolumeDb") || ops == QLatin1String("getVolumeDbBatchIn") ||
           ops == QLatin1String("getVolumeDbBatchOut") || ops == QLatin1String("getCpuUsage");
}

void DspWindowReplies::sent(const QString &ops)
{
    if (isGated(ops))
        m_waits.sent(ops);
}

bool DspWindowReplies::take(const QString &ops)
{
    return !isGated(ops) || m_waits.take(ops).has_value();
}

void DspWindowReplies::unsent(const QString &ops)
{
    if (isGated(ops))
        m_waits.forget(ops);
}

bool DspWindowReplies::askConfig()
{
    if (m_inFlight) {
        // A flag, not a count: three calls during one read lead to one follow-up.
        m_again = true;
        return false;
    }
    m_inFlight = true;
    return true;
}

bool DspWindowReplies::endRead()
{
    // Taken before both flags are cleared, so the follow-up can start through askConfig() again.
    const bool again = m_inFlight && m_again;
    m_inFlight = false;
    m_again = false;
    return again;
}
