#pragma once

#include <QList>
#include <QString>

// The crosspoints of the routing grid that show the request-sent look: one per receive channel
// (a newer press on the same channel replaces the older). A look ends when the grid redraws
// (the device's tables came), when the receiver refuses it, when it could not be sent, or when
// no redraw came within the limit; the grid then paints the cell from what it knows of the
// device. Bounded: past kMaxPending the oldest look ends first.
class PendingRoutes
{
public:
    static constexpr int kMaxPending = 4096;
    // A look the device never answered ends this long after its request left.
    static constexpr qint64 kLimitMs = 10000;

    struct Route
    {
        QString txKey;
        int txChannel = 0; // header channel, from 1
        QString rxKey;     // the receiving device's id (or the stream group on the tx side)
        int rxChannel = 0; // header channel, from 1
        qint64 sentMs = 0;
    };

    // A request left for route; returns the looks it ended (the one it replaced, the oldest
    // past the bound).
    QList<Route> add(const Route &route);
    // The receiver refused the route of its receive channel dstChId (from 0).
    QList<Route> takeRefused(const QString &rxKey, int dstChId);
    // Nothing of the device's went out.
    QList<Route> takeDevice(const QString &rxKey);
    // Those whose request left limitMs or longer before nowMs.
    QList<Route> takeExpired(qint64 nowMs, qint64 limitMs = kLimitMs);
    // The grid redrew every cell.
    void clear() { m_routes.clear(); }

    bool isEmpty() const { return m_routes.isEmpty(); }
    int size() const { return m_routes.size(); }

private:
    QList<Route> m_routes; // oldest first
};
