/*
 * Counts the answers still due per ops under one shared deadline, which arm() renews and take()
 * checks before using up one answer.
 */
#include "pendingreplies.h"

#include <QElapsedTimer>

PendingReplies::PendingReplies(int windowMs)
    : m_windowMs(windowMs)
{}

void PendingReplies::arm(const QString &ops)
{
    arm(ops, nowMs());
}

void PendingReplies::arm(const QString &ops, qint64 nowMs)
{
    if (ops.isEmpty())
        return;
    Wait &wait = m_waits[ops];
    // An expired entry stays in the map until touched, so its leftover count is dropped here
    // rather than added to the new request.
    if (wait.deadline <= nowMs)
        wait.count = 0;
    ++wait.count;
    wait.deadline = nowMs + m_windowMs;
}

bool PendingReplies::take(const QString &ops)
{
    return take(ops, nowMs());
}

bool PendingReplies::take(const QString &ops, qint64 nowMs)
{
    const auto it = m_waits.find(ops);
    if (it == m_waits.end())
        return false;
    if (it->deadline <= nowMs) {
        m_waits.erase(it);
        return false;
    }
    // After two arms, two replies are taken; the second removes the entry, so a third finds
    // nothing.
    if (--it->count <= 0)
        m_waits.erase(it);
    return true;
}

bool PendingReplies::isWaiting(const QString &ops, qint64 nowMs) const
{
    const auto it = m_waits.constFind(ops);
    return it != m_waits.constEnd() && it->deadline > nowMs;
}

void PendingReplies::clear()
{
    m_waits.clear();
}

qint64 PendingReplies::nowMs()
{
    static QElapsedTimer clock;
    if (!clock.isValid())
        clock.start();
    return clock.elapsed();
}
