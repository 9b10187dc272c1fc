/*
 * Keeps the looks in the order they were added and gives each one it drops back to the caller,
 * except in clear(); add() keeps receive channels unique.
 */
#include "routing/core/pendingroutes.h"

#include <functional>

namespace {

// Removes the matches in place and returns them in list order. i stays put after a removal,
// because the next route has moved into that position.
QList<PendingRoutes::Route> takeIf(QList<PendingRoutes::Route> &routes,
                                   const std::function<bool(const PendingRoutes::Route &)> &ends)
{
    QList<PendingRoutes::Route> out;
    for (int i = 0; i < routes.size();) {
        if (ends(routes.at(i)))
            out.append(routes.takeAt(i));
        else
            ++i;
    }
    return out;
}

} // namespace

QList<PendingRoutes::Route> PendingRoutes::add(const Route &route)
{
    QList<Route> ended = takeIf(m_routes, [&](const Route &r) {
        return r.rxKey == route.rxKey && r.rxChannel == route.rxChannel;
    });
    // With 4096 looks held and none replaced, the oldest leaves, and the append brings the count
    // back to 4096.
    while (m_routes.size() >= kMaxPending)
        ended.append(m_routes.takeFirst());
    m_routes.append(route);
    return ended;
}

QList<PendingRoutes::Route> PendingRoutes::takeRefused(const QString &rxKey, int dstChId)
{
    // A refusal of dstChId 4 ends the look on header channel 5.
    return takeIf(m_routes, [&](const Route &r) { return r.rxKey == rxKey && r.rxChannel - 1 == dstChId; });
}

QList<PendingRoutes::Route> PendingRoutes::takeDevice(const QString &rxKey)
{
    return takeIf(m_routes, [&](const Route &r) { return r.rxKey == rxKey; });
}

QList<PendingRoutes::Route> PendingRoutes::takeExpired(qint64 nowMs, qint64 limitMs)
{
    // Oldest first: the first one still young ends the search.
    QList<Route> out;
    while (!m_routes.isEmpty() && nowMs - m_routes.first().sentMs >= limitMs)
        out.append(m_routes.takeFirst());
    return out;
}
