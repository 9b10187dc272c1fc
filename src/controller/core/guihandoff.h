#pragma once

#include <QHash>
#include <QMutex>
#include <QPair>
#include <QString>
#include <QVector>

#include <functional>

// What the receive thread hands to the GUI thread, coalesced while the GUI thread has not taken
// it yet: at most one pending entry per kind and key, so the queue cannot grow with the rate of
// datagrams, only with the number of devices, streams and distinct replies. A reply is not a
// state but an answer: two requests alike get two answers alike, and a page that counts them
// must get both, however late the GUI thread takes them; its entry counts its repeats instead.
// The first event after a take() calls the wake function once, on the posting thread, unless the
// taker holds it.
class GuiHandoff
{
public:
    enum class Kind {
        AddDev,       // key: device id
        UpdateDev,    // key: device id
        DelDev,       // key: device id
        AddMcast,     // key: group address, dotted
        DelMcast,     // key: group address, decimal host order
        Blink,        // key: device id
        Unblink,      // key: device id
        ChannelNames, // a device's channel-name chain ended
        NamesChanged, // a device or channel name changed
        RouteTables,  // a device's route tables were polled complete
        RouteActive,  // a device's active stream lists were polled complete
        Message,      // key: a reply's text
    };

    // Repeats of one pending reply that are counted; a flood of one text past it is dropped.
    static constexpr int kMaxRepeats = 256;

    struct Event
    {
        Kind kind;
        QString key;
        int times = 1; // a reply: how many times it came (from 1 to kMaxRepeats)
        bool operator==(const Event &o) const { return kind == o.kind && key == o.key && times == o.times; }
    };

    explicit GuiHandoff(std::function<void()> wake);

    // Any thread. A repeat of a pending message keeps its first place, so replies stay in the
    // order they came, and is counted there; a repeat of any other event moves to the place of
    // its latest occurrence, so that a device added, removed and added again is taken as removed,
    // then added.
    void post(Kind kind, const QString &key = QString());
    // GUI thread: everything pending, in order.
    QVector<Event> take();
    int pending() const;
    // While held, posts do not call the wake function: the taker comes back by itself. release()
    // gives the number of events pending then, so that none is left without a wake.
    void hold();
    int release();

private:
    mutable QMutex m_mutex;
    struct Pending
    {
        quint64 order;
        int times;
    };
    QHash<QPair<int, QString>, Pending> m_order;
    quint64 m_next = 0;
    bool m_held = false;
    std::function<void()> m_wake;
};
