#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <algorithm>

// The event loop's longest gap since start(), seen by a 5 ms timer: how long the GUI thread did
// not get back to its events.
class StallWatch
{
public:
    StallWatch()
    {
        QObject::connect(&m_tick, &QTimer::timeout, [this] {
            m_longest = std::max(m_longest, m_gap.nsecsElapsed());
            m_gap.restart();
        });
    }

    void start()
    {
        m_longest = 0;
        m_gap.start();
        m_tick.start(5);
    }

    // In nanoseconds, the gap still open included.
    qint64 longest() const { return std::max(m_longest, m_gap.nsecsElapsed()); }

private:
    QTimer m_tick;
    QElapsedTimer m_gap;
    qint64 m_longest = 0;
};
