#pragma once

#include "core/guihandoff.h"

#include <QObject>
#include <QString>

#include <cstdint>
#include <deque>

class QTimer;

// Brings the receive thread's device, stream, name and route events and its replies (the
// signals of coreEvents()) into the thread this object lives in, coalesced: an event repeated
// before the GUI thread got to it is delivered once, replies as many times as they came and in
// their order, within the hand-off's bound (GuiHandoff), and the route refreshes once per frame
// however many devices finished polling.
// Every signal below is emitted in this object's thread.
class CoreEventPump : public QObject
{
    Q_OBJECT

public:
    explicit CoreEventPump(QObject *parent = nullptr);
    ~CoreEventPump() override;

    // The shortest time between two route refreshes; a refresh that took long stretches it
    // (three times its own cost), so that redraws never take most of the thread.
    static constexpr int kFrameMs = 20;
    // The longest run of deliveries before the event loop gets its turn again.
    static constexpr int kSliceMs = 10;
    // After a take, what comes within this time is taken together, with one wake-up of the
    // thread instead of one per reply.
    static constexpr int kGatherMs = 10;
    // Events taken from the hand-off at a time (one lock); they wait in the pump until delivered.
    static constexpr int kBatch = 64;
    // Events not yet delivered, and whether a route refresh waits for its frame.
    int pending() const;
    bool routeRefreshPending() const;
    // What the bound of the hand-off gave way or dropped so far, and what waits now.
    GuiHandoff::Stats handoffStats() const;

signals:
    void deviceAdded(QString devId);
    void deviceUpdated(QString devId);
    void deviceRemoved(QString devId);
    void streamAdded(QString group);
    void streamRemoved(uint32_t dstIp);
    void blinkRequested(QString devId);
    void blinkEnded(QString devId);
    void channelNamesStored();
    void namesChanged();
    void message(QString msg);
    // Some device's route tables (redrawGrid true) or only its active stream lists were polled
    // complete since the last refresh.
    void routeRefresh(bool redrawGrid);

private:
    void drain();
    void deliver(const GuiHandoff::Event &event);
    void refreshRoutes();

    GuiHandoff m_handoff; // everything not yet delivered but the batch below
    // Taken, not yet delivered, at most kBatch: a nested event loop in a slot goes on with it.
    std::deque<GuiHandoff::Event> m_batch;
    QTimer *m_frame = nullptr;
    QTimer *m_nextSlice = nullptr;
    QTimer *m_gather = nullptr;
    bool m_routePending = false;
    bool m_redrawGrid = false;
};
