/*
 * Holds up its caller by running a nested event loop that a single-shot timer quits, or by a plain
 * thread sleep when no application object exists.
 */
#include "delaymsec.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QThread>
#include <QTimer>

void delayMsec(int ms)
{
    if (!QCoreApplication::instance()) {
        if (ms > 0)
            QThread::msleep(ulong(ms));
        return;
    }
    // Runs before the check of ms, so a call with 0 still handles the events already waiting.
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    if (ms <= 0)
        return;

    const QDeadlineTimer deadline(ms, Qt::PreciseTimer);
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    timer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    while (!deadline.hasExpired()) {
        // If the timer fires slightly early, the next round waits for what is left, at least 1 ms.
        timer.start(int(qMax<qint64>(1, deadline.remainingTime())));
        loop.exec(QEventLoop::AllEvents);
        // Still running: the loop ended for another reason (the application is quitting).
        if (timer.isActive())
            break;
    }
}
