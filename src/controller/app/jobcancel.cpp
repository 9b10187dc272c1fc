/*
 * Pairs a cancel flag with a wait condition, so a waiting job ends early.
 */
#include "app/jobcancel.h"

#include <QDeadlineTimer>
#include <QMutexLocker>

void JobCancel::cancel()
{
    // Setting the flag under the mutex keeps a cancel from falling between a waiter's check and
    // its sleep, where the wake would be lost.
    QMutexLocker lock(&m_mutex);
    m_cancelled.store(true);
    m_wake.wakeAll();
}

bool JobCancel::wait(int ms) const
{
    QMutexLocker lock(&m_mutex);
    const QDeadlineTimer deadline(qMax(0, ms));
    // A wait can return without a cancel, so the flag and the deadline are checked again each
    // time.
    while (!m_cancelled.load() && !deadline.hasExpired())
        m_wake.wait(&m_mutex, deadline);
    return !m_cancelled.load();
}
