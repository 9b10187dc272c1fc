#pragma once

#include <QHash>
#include <QMutex>
#include <QPair>
#include <QString>
#include <QVector>

#include <deque>
#include <functional>
#include <map>

// What the receive thread hands to the GUI thread while the GUI thread has not taken it yet.
// Device, stream, name and route events coalesce: at most one pending entry per kind and key, at
// the place of its latest occurrence. A reply is not a state but an answer: two requests alike get
// two answers alike, and a page that counts them must get both, so every reply is kept in the
// order it came (a run of the same text is one entry that counts it). Replies are bounded by
// count and by bytes: past the bound the oldest pending state reading ("get..." answer) of the
// same kind and device gives way to the newest, and a reading or a text that has none to replace
// is dropped, with one log line for each time the bound is reached. An answer to a change (any
// other "ops") never gives way there: it answers a request of ours that a page may wait for, and
// the requests bound them; it is kept up to a hard bound of its own.
// The first event after the queue ran empty calls the wake function once, on the posting thread,
// unless the taker holds it.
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

    // Replies pending at most (each repeat counts), and the bytes of their texts.
    static constexpr int kMaxReplies = 4096;
    static constexpr qint64 kMaxBytes = 4 * 1024 * 1024;
    // Replies pending at most while answers to changes come, and their bytes.
    static constexpr int kMaxChangeAnswers = 65536;
    static constexpr qint64 kMaxChangeBytes = 64 * 1024 * 1024;

    struct Event
    {
        Kind kind;
        QString key;
        int times = 1; // a reply: how many times in a row it came
        bool operator==(const Event &o) const { return kind == o.kind && key == o.key && times == o.times; }
    };

    struct Stats
    {
        qint64 givenWay = 0; // older state readings replaced by newer ones
        qint64 dropped = 0;  // replies refused past the bound
        int pendingReplies = 0;
        qint64 pendingBytes = 0;
    };

    explicit GuiHandoff(std::function<void()> wake);

    // Any thread. A reply goes after everything pending; any other event moves to the place of
    // its latest occurrence, so that a device added, removed and added again is taken as removed,
    // then added.
    void post(Kind kind, const QString &key = QString());
    // GUI thread: everything pending, in order.
    QVector<Event> take();
    // GUI thread: the oldest pending delivery (a repeated reply once), false when none is left.
    // A nested event loop in the slot it goes to goes on from the next one.
    bool takeNext(Event &event);
    // GUI thread: up to max of the oldest deliveries appended to out, as takeNext() gives them
    // (one lock for all: the receive thread waits less). How many were taken.
    int takeSome(std::deque<Event> &out, int max);
    int pending() const;
    Stats stats() const;
    // While held, posts do not call the wake function: the taker comes back by itself. release()
    // gives the number of events pending then, so that none is left without a wake.
    void hold();
    int release();

    // The kind and device of a state reading ("ops" "get...", with its "devId" and the fields that
    // tell one reading of a device from another); empty for every other text. Public for tests.
    static QString stateKeyOf(const QString &reply);
    // Whether reply is the answer to a change: JSON whose "ops" does not begin with "get".
    static bool answersChange(const QString &reply);

private:
    struct Entry
    {
        Kind kind;
        QString key;
        QString stateKey; // replies only
        int times = 1;
        bool change = false; // an answer to a change
    };
    using Entries = std::map<quint64, Entry>;

    void removeLocked(Entries::iterator it);
    bool overBoundLocked() const { return m_replies > kMaxReplies || m_bytes > kMaxBytes; }
    // The replies but answers to changes are within the bound: what is over it is such answers.
    bool othersWithinBoundLocked() const
    {
        return m_replies - m_changeReplies <= kMaxReplies && m_bytes - m_changeBytes <= kMaxBytes;
    }
    // One delivery of a repeated reply less.
    void takeOneTimeLocked(Entry &e);
    void enforceBoundLocked(quint64 newest);
    void compactLocked();
    // The "ops" of a reply and the other fields that tell readings apart; false when it is no
    // JSON object.
    static bool readFields(const QString &reply, QStringRef *values);

    mutable QMutex m_mutex;
    Entries m_entries;                            // by arrival
    QHash<QPair<int, QString>, quint64> m_latest; // events but replies: their entry
    QHash<QString, std::deque<quint64>> m_states; // state readings pending, oldest first
    quint64 m_next = 0;
    int m_replies = 0;
    qint64 m_bytes = 0;
    int m_changeReplies = 0; // of them, answers to changes
    qint64 m_changeBytes = 0;
    bool m_overBound = false; // told once until the queue empties
    Stats m_stats;
    bool m_held = false;
    std::function<void()> m_wake;
};
