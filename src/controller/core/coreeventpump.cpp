/*
 * Notes core events in whichever thread emits them and re-emits them in this object's thread. The
 * connections made in the constructor post into the hand-off, whose wake-up queues drain();
 * drain() moves events in small batches through deliver(), which emits the matching signal. Route
 * events emit nothing there: they set flags that refreshRoutes() turns into one signal when the
 * frame timer fires. The batch, the flags and the timers are used without a lock, so they belong
 * to this object's thread alone.
 */
#include "coreeventpump.h"

#include "core/coreevents.h"

#include <QElapsedTimer>
#include <QTimer>

namespace {

const QLatin1String kRefreshRoute("refreshRoute");

} // namespace

CoreEventPump::CoreEventPump(QObject *parent)
    : QObject(parent)
    , m_handoff([this] { QMetaObject::invokeMethod(this, &CoreEventPump::drain, Qt::QueuedConnection); })
    , m_frame(new QTimer(this))
    , m_nextSlice(new QTimer(this))
    , m_gather(new QTimer(this))
{
    m_frame->setObjectName(QStringLiteral("routeFrame"));
    m_nextSlice->setObjectName(QStringLiteral("nextSlice"));
    m_gather->setObjectName(QStringLiteral("gather"));
    m_gather->setSingleShot(true);
    m_gather->setInterval(kGatherMs);
    // Ends the hold that drain() set. Events that came meanwhile are drained now, which starts
    // another gather period; if there were none, the timer stays off until the next wake-up leads
    // to drain().
    connect(m_gather, &QTimer::timeout, this, [this] {
        if (m_handoff.release() > 0)
            drain();
    });
    // The next slice of a long batch waits behind the timers that are due: a posted event would
    // be taken before them again and again, and they would starve until the batch ends.
    m_nextSlice->setSingleShot(true);
    m_nextSlice->setInterval(0);
    connect(m_nextSlice, &QTimer::timeout, this, &CoreEventPump::drain);
    // Started by drain() only while a route refresh waits, so an idle pump has no frames.
    m_frame->setSingleShot(true);
    m_frame->setInterval(kFrameMs);
    connect(m_frame, &QTimer::timeout, this, &CoreEventPump::refreshRoutes);

    using K = GuiHandoff::Kind;
    CoreEvents *events = coreEvents();
    // Run on the emitting thread: they only note the event.
    const auto direct = Qt::DirectConnection;
    const auto keyed = [this](K kind) {
        return [this, kind](const QString &key) { m_handoff.post(kind, key); };
    };
    // These lambdas take no parameters, so the arguments of the signal are dropped and repeats
    // differ in nothing but their kind.
    const auto flag = [this](K kind) { return [this, kind] { m_handoff.post(kind); }; };
    connect(events, &CoreEvents::signal_send_addDev, this, keyed(K::AddDev), direct);
    connect(events, &CoreEvents::signal_send_updateDev, this, keyed(K::UpdateDev), direct);
    connect(events, &CoreEvents::signal_send_delDev, this, keyed(K::DelDev), direct);
    connect(events, &CoreEvents::signal_send_addMcast, this, keyed(K::AddMcast), direct);
    // Events carry a text key, so the address travels as a decimal number and deliver() reads it
    // back with toUInt().
    connect(
        events, &CoreEvents::signal_send_delMcast, this,
        [this](uint32_t ip) { m_handoff.post(K::DelMcast, QString::number(ip)); }, direct);
    connect(events, &CoreEvents::signal_blinkingDev, this, keyed(K::Blink), direct);
    connect(events, &CoreEvents::signal_unBlinkingDev, this, keyed(K::Unblink), direct);
    connect(events, &CoreEvents::signal_update_chName, this, flag(K::ChannelNames), direct);
    connect(events, &CoreEvents::signal_refreshDevAndChName, this, flag(K::NamesChanged), direct);
    connect(events, &CoreEvents::signal_refresh_route, this, flag(K::RouteTables), direct);
    connect(events, &CoreEvents::signal_recv_message, this, keyed(K::Message), direct);
    connect(
        events, &CoreEvents::sendBackDataSignal, this,
        [this](const QString &text) {
            // One signal carries both replies and the route marker; the exact marker text becomes
            // a flag event and is never shown as a message.
            if (text == kRefreshRoute)
                m_handoff.post(K::RouteActive);
            else
                m_handoff.post(K::Message, text);
        },
        direct);
}

CoreEventPump::~CoreEventPump() = default;

int CoreEventPump::pending() const
{
    // Reads the batch without a lock, so call it in this object's thread.
    return m_handoff.pending() + int(m_batch.size());
}

GuiHandoff::Stats CoreEventPump::handoffStats() const
{
    return m_handoff.stats();
}

bool CoreEventPump::routeRefreshPending() const
{
    return m_routePending;
}

void CoreEventPump::drain()
{
    // Held until the gather timer fires, so that posts in the meantime cause no wake-up of their
    // own.
    m_handoff.hold();
    if (!m_gather->isActive())
        m_gather->start();
    // Taken a few at a time, so that what waits stays in the bounded hand-off: a slot that runs
    // a nested event loop (a modal box) drains on from the same batch. A long run (hundreds of new
    // devices, a flood of replies) goes in slices, so that timers and input get their turn.
    QElapsedTimer slice;
    slice.start();
    // What is left in the batch goes first, before more is taken, which keeps the order across
    // slices and nested calls.
    while (!m_batch.empty() || m_handoff.takeSome(m_batch, kBatch) > 0) {
        // Copied and removed before delivery: a slot with a nested event loop may run drain()
        // again, which would otherwise deliver this event twice and leave a reference to it
        // dangling.
        const GuiHandoff::Event next = m_batch.front();
        m_batch.pop_front();
        deliver(next);
        // Checked after a delivery, so each slice makes progress even when one slot alone takes
        // longer than kSliceMs.
        if (slice.elapsed() >= kSliceMs) {
            if (pending() > 0)
                m_nextSlice->start();
            break;
        }
    }
    // A running frame is not restarted; otherwise a steady flow of route events would put the
    // refresh off again and again.
    if (m_routePending && !m_frame->isActive())
        m_frame->start();
}

void CoreEventPump::deliver(const GuiHandoff::Event &event)
{
    using K = GuiHandoff::Kind;
    switch (event.kind) {
    case K::AddDev:
        emit deviceAdded(event.key);
        break;
    case K::UpdateDev:
        emit deviceUpdated(event.key);
        break;
    case K::DelDev:
        emit deviceRemoved(event.key);
        break;
    case K::AddMcast:
        emit streamAdded(event.key);
        break;
    case K::DelMcast:
        emit streamRemoved(event.key.toUInt());
        break;
    case K::Blink:
        emit blinkRequested(event.key);
        break;
    case K::Unblink:
        emit blinkEnded(event.key);
        break;
    case K::ChannelNames:
        emit channelNamesStored();
        break;
    case K::NamesChanged:
        emit namesChanged();
        break;
    case K::Message:
        emit message(event.key);
        break;
    case K::RouteTables:
        m_redrawGrid = true;
        m_routePending = true;
        break;
    // Leaves m_redrawGrid as it is: a full redraw asked for earlier in the same frame must not be
    // lost.
    case K::RouteActive:
        m_routePending = true;
        break;
    }
}

void CoreEventPump::refreshRoutes()
{
    if (!m_routePending)
        return;
    const bool redrawGrid = m_redrawGrid;
    // Cleared before the signal, so that a route event delivered while the slots run counts for
    // the next refresh.
    m_routePending = m_redrawGrid = false;
    QElapsedTimer cost;
    cost.start();
    emit routeRefresh(redrawGrid);
    // A refresh of 5 ms keeps the 20 ms frame, one of 30 ms gives 90 ms, and one of 400 ms is
    // capped at 1000 ms.
    m_frame->setInterval(int(qMin<qint64>(qMax<qint64>(kFrameMs, 3 * cost.elapsed()), 1000)));
}
