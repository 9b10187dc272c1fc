/*
 * Finds changes whose answer is overdue and tells the page that made each one, or emits a signal
 * when that page has no slot for it. wake() queues arm() into the application's thread, arm()
 * looks unless the timer is already running, and look() delivers what is due and restarts the
 * single-shot timer only if a later due time was reported. Late answers skip the timer and go
 * straight to the page.
 */
#include "changeanswerwatch.h"

#include "core/unansweredchanges.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QThread>
#include <QTimer>

#include <algorithm>

namespace {

Q_LOGGING_CATEGORY(lcAnswerWatch, "tl.userchange")

// Due times are looked at this often at most: one look serves every change due by then.
constexpr int kLookMs = 250;

} // namespace

ChangeAnswerWatch::ChangeAnswerWatch(QObject *parent)
    : QObject(parent)
    , m_timer(new QTimer(this))
{
    m_timer->setSingleShot(true);
    connect(m_timer, &QTimer::timeout, this, [this] { look(); });
}

ChangeAnswerWatch *ChangeAnswerWatch::instance()
{
    static ChangeAnswerWatch *one = [] {
        // The first caller may be in any thread, so the new object is moved from there to the
        // application's thread; its timer, being a child, moves along.
        auto *w = new ChangeAnswerWatch;
        if (QCoreApplication::instance() && w->thread() != QCoreApplication::instance()->thread())
            w->moveToThread(QCoreApplication::instance()->thread());
        return w;
    }();
    return one;
}

void ChangeAnswerWatch::wake()
{
    if (!QCoreApplication::instance())
        return;
    QMetaObject::invokeMethod(instance(), "arm", Qt::QueuedConnection);
}

void ChangeAnswerWatch::answeredLate(const QString &devId, const QString &ops, QPointer<QObject> page, bool succ)
{
    qCInfo(lcAnswerWatch).noquote() << devId << "answered" << ops << "late:" << (succ ? "taken" : "refused");
    QObject *p = page.data();
    // The lookup goes by signature text, so a page's slot must take exactly these parameter types
    // to be found.
    if (!p || p->metaObject()->indexOfSlot("slot_changeAnsweredLate(QString,QString,bool)") < 0)
        return;
    // Queued: the answer itself reaches the page first, and this runs in the page's thread.
    QMetaObject::invokeMethod(p, "slot_changeAnsweredLate", Qt::QueuedConnection, Q_ARG(QString, devId),
                              Q_ARG(QString, ops), Q_ARG(bool, succ));
}

void ChangeAnswerWatch::arm()
{
    // A running timer already has a look ahead, so a burst of changes does not cost one look each.
    if (!m_timer->isActive())
        look();
}

void ChangeAnswerWatch::look(int64_t nowMs)
{
    int64_t earliest = -1;
    const int64_t now = nowMs < 0 ? UnansweredChanges::nowMs() : nowMs;
    const QList<UnansweredChanges::Change> due = UnansweredChanges::takeDue(now, &earliest);
    for (const UnansweredChanges::Change &c : due) {
        qCWarning(lcAnswerWatch).noquote() << c.devId << "did not answer" << c.ops << "of a change of the user's";
        QObject *page = c.page.data();
        if (!page)
            continue;
        if (page->metaObject()->indexOfSlot("slot_changeNotAnswered(QString,QString)") >= 0)
            QMetaObject::invokeMethod(page, "slot_changeNotAnswered", Q_ARG(QString, c.devId), Q_ARG(QString, c.ops));
        else
            emit signal_notAnswered(c.devId, c.page);
    }
    // A change due in 40 ms is looked at after 250 ms; one further off than lostMs() brings a look
    // after lostMs() at the latest.
    if (earliest >= 0)
        m_timer->start(int(std::clamp<int64_t>(earliest - now, kLookMs, UnansweredChanges::lostMs())));
}
