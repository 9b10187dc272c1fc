#include "guihandoff.h"

#include <QLoggingCategory>

#include <algorithm>

namespace {

Q_LOGGING_CATEGORY(lcHandoff, "tl.handoff")

} // namespace

GuiHandoff::GuiHandoff(std::function<void()> wake)
    : m_wake(std::move(wake))
{}

void GuiHandoff::post(Kind kind, const QString &key)
{
    bool wake;
    {
        QMutexLocker locker(&m_mutex);
        wake = m_order.isEmpty() && !m_held;
        const QPair<int, QString> k(int(kind), key);
        auto it = m_order.find(k);
        if (it == m_order.end()) {
            m_order.insert(k, Pending{m_next++, 1});
        } else if (kind != Kind::Message) {
            it->order = m_next++;
        } else if (it->times < kMaxRepeats) {
            ++it->times;
        } else if (it->times == kMaxRepeats) {
            it->times = kMaxRepeats + 1; // told once per entry
            qCWarning(lcHandoff) << "a reply repeated" << kMaxRepeats << "times before it was taken:"
                                 << "more of it dropped";
        }
    }
    if (wake && m_wake)
        m_wake();
}

QVector<GuiHandoff::Event> GuiHandoff::take()
{
    QHash<QPair<int, QString>, Pending> taken;
    {
        QMutexLocker locker(&m_mutex);
        taken.swap(m_order);
    }
    QVector<QPair<quint64, Event>> ordered;
    ordered.reserve(taken.size());
    for (auto it = taken.cbegin(); it != taken.cend(); ++it)
        ordered.append(
            {it->order, Event{Kind(it.key().first), it.key().second, qMin(it->times, int(kMaxRepeats))}});
    std::sort(
        ordered.begin(), ordered.end(),
        [](const QPair<quint64, Event> &a, const QPair<quint64, Event> &b) { return a.first < b.first; });
    QVector<Event> events;
    events.reserve(ordered.size());
    for (const auto &e : qAsConst(ordered))
        events.append(e.second);
    return events;
}

void GuiHandoff::hold()
{
    QMutexLocker locker(&m_mutex);
    m_held = true;
}

int GuiHandoff::release()
{
    QMutexLocker locker(&m_mutex);
    m_held = false;
    return m_order.size();
}

int GuiHandoff::pending() const
{
    QMutexLocker locker(&m_mutex);
    return m_order.size();
}
