#pragma once

#include "core/coreevents.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <cstdint>

class QTimer;

// Tells each page of the changes it made that their device did not answer (UnansweredChanges),
// in the GUI thread: a page with a slot slot_changeNotAnswered(QString devId, QString ops) says so
// itself and shows the device's value again; for any other signal_notAnswered tells the shell,
// which says so over the page's window. Looks only while changes wait. An answer that comes after
// all is told to the page's slot_changeAnsweredLate(QString devId, QString ops, bool succ), when it
// has one: what it said last is corrected (the answer itself reaches the page as any answer does).
class ChangeAnswerWatch : public QObject
{
    Q_OBJECT

public:
    // The one instance, in the application's thread; created on first use.
    static ChangeAnswerWatch *instance();
    // A change was noted: look when it can be due (from any thread).
    static void wake();
    // A change told as not answered was answered after all (from any thread).
    static void answeredLate(const QString &devId, const QString &ops, QPointer<QObject> page, bool succ);
    // Tells what is due at nowMs (-1: now; the timer's looks).
    void look(int64_t nowMs = -1);

signals:
    // A change made on page (which has no slot of its own for it) was not answered by devId.
    void signal_notAnswered(QString devId, QPointer<QObject> page);

private:
    explicit ChangeAnswerWatch(QObject *parent = nullptr);
    Q_INVOKABLE void arm();

    QTimer *m_timer = nullptr;
};
