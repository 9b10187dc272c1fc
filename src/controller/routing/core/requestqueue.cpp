/*
 * Sends the first text directly from start() and the rest from timer ticks, and appends texts that
 * come while the timer runs.
 */
#include "requestqueue.h"

RequestQueue::RequestQueue(int intervalMs, QObject *parent)
    : QObject(parent)
{
    m_timer.setInterval(intervalMs);
    connect(&m_timer, &QTimer::timeout, this, &RequestQueue::sendNext);
}

void RequestQueue::start(const QStringList &texts)
{
    m_texts += texts;
    if (m_timer.isActive() || m_texts.isEmpty())
        return;
    sendNext();
    if (!m_texts.isEmpty())
        m_timer.start();
}

QStringList RequestQueue::stop()
{
    m_timer.stop();
    QStringList unsent;
    unsent.swap(m_texts);
    return unsent;
}

void RequestQueue::sendNext()
{
    if (m_texts.isEmpty()) {
        m_timer.stop();
        return;
    }
    emit send(m_texts.takeFirst());
    // Stopping with the last text leaves the timer inactive, so a later start() sends at once.
    if (m_texts.isEmpty())
        m_timer.stop();
}
