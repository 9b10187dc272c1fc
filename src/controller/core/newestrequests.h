#pragma once

#include <QHash>
#include <QList>
#include <QMap>
#include <QString>

#include <optional>

// Requests still waiting for their answer, one per kind (an "ops", with the channel or device it
// is about in the kind's text). A request of a kind already waiting replaces the older one: the
// newest is the one an answer counts for, however late it comes. Waits have no time limit; they
// end with their answer, with clear() or forget() (the window closed, the device went), and
// the oldest gives way when more than the bound of kinds wait at once. Used from one thread.
//
// The values of the replaced requests are kept until their own answers come (each answer passes
// over one of them), or until the newest is answered: what is kept follows the requests really
// outstanding. Only a device that loses answers while more requests keep going leaves values
// behind; past maxReplaced in all the oldest of them is forgotten.
//
// Once values of a kind were forgotten, an answer whose value is neither the newest nor a kept
// one may be the late answer to a forgotten request: it ends nothing. The caller is asked once
// per newest request to read the device's value instead (readWanted); that reading is shown
// (takeReading) but ends no wait, for the device may read out its value before it has taken the
// requests still queued: the newest request's own answer decides. This lasts until no request
// of the kind is owed an answer any more.
//
// Devices answer twice at times. For the kinds a caller names (setRepeatRule), the values taken as
// a request's own (an older one's passed over, the newest's when the answer carries it) are
// remembered a while: a later answer carrying one of them that is neither the newest's value nor
// a replaced one is a repeat, which changes nothing and uses up no request's place. A value the
// device made of the request (a name trimmed or cut) is never remembered, so it is never a repeat.
// Past kTakenPerKind such values the oldest are forgotten: from then on an answer of the kind
// that is neither placed nor remembered may be a forgotten value's repeat, and it is treated as an
// answer to a forgotten request (the caller reads the device's value).
//
// An answer that ends a wait may still be an older request's when nothing tells them apart (it
// carries no value, another value than the newest's, or one an older request of the kind asked
// too, while older ones are owed): take() says so (Placed::uncertain), and the caller reads the
// device's value, whose reading decides. It says too when older requests of the kind went out in
// the newest's wait (Placed::afterOlder): a refusal of the newest leaves the device with whichever
// of them it took.
class NewestRequests
{
public:
    static constexpr int kDefaultMaxWaits = 1024;
    static constexpr int kDefaultMaxReplaced = 4096;
    // Values remembered per kind for telling repeats.
    static constexpr int kTakenPerKind = 64;
    using RepeatRule = bool (*)(const QString &kind);

    explicit NewestRequests(int maxWaits = kDefaultMaxWaits, int maxReplaced = kDefaultMaxReplaced);

    // The kinds whose repeated answers are told (see above); none by default.
    void setRepeatRule(RepeatRule rule) { m_repeatRule = rule; }

    // What take() tells of an answer that ended a wait.
    struct Placed
    {
        bool afterOlder = false; // older requests of the kind went out while the newest waited
        bool uncertain = false;  // the answer may be an older request's: nothing tells them apart
    };

    // A request of kind went out; value is what it asks the device to take (none: nothing kept).
    void sent(const QString &kind, const std::optional<QString> &value = std::nullopt);
    // Whether an answer of kind is ours: the value it gives (its own when it carries one, else
    // the newest request's), which ends the wait. Nothing when no request of kind waits, or when
    // the answer carries the value of an older request of kind that the newest replaced (that
    // older request's answer: the newest still waits).
    // placed (when given) tells of an answer that ended the wait, and is cleared otherwise.
    std::optional<QString> take(const QString &kind, const std::optional<QString> &replyValue = std::nullopt,
                                Placed *placed = nullptr);
    // Whether the caller should now read the device's value of kind: once per newest request,
    // after an answer that take() could not place because values of the kind were forgotten.
    bool readWanted(const QString &kind);
    // The device's own value of kind, read after readWanted(): given once, the wait goes on.
    // Nothing when no such read is outstanding (a newer request went out since, the newest was
    // answered, or the reading came already).
    std::optional<QString> takeReading(const QString &kind, const QString &deviceValue);
    // The newest request of kind was answered and refused, while older ones may have been taken:
    // the caller reads the device's value, and takeReading() gives that reading once (unless a
    // request of kind goes out first: its own answer decides).
    void readAfterAnswer(const QString &kind);
    bool isWaiting(const QString &kind) const;
    // The value of the newest request of kind still waiting.
    std::optional<QString> waitingValue(const QString &kind) const;
    // A change of what kind reads went out: the requests of kind still owed an answer tell of the
    // time before it. Their wait ends, and as the device answers in order, the next answers of
    // kind (as many as were owed) are theirs and end nothing, also when a newer request of kind
    // went out meanwhile: an answer that carries no value cannot be told from theirs.
    void makeStale(const QString &kind);
    // Ends every wait whose kind starts with prefix.
    void forget(const QString &prefix);
    void clear();
    int size() const { return m_waits.size(); }
    // Nothing kept at all: no wait, no value taken, no reading or stray answer expected.
    bool isEmpty() const;
    // Values of replaced requests kept, in all kinds.
    int replacedCount() const { return m_replacedByAge.size(); }

private:
    struct Wait
    {
        std::optional<QString> value;
        // Values of the older requests of the kind still unanswered, each with the sequence
        // numbers of its requests, oldest first.
        QHash<QString, QList<quint64>> replaced;
        quint64 order = 0;
        qint64 owed = 0;         // requests of the kind sent and not answered yet
        bool overflowed = false; // a value of the kind was forgotten while requests were owed
        bool afterOlder = false; // it replaced an older request of the kind
        bool readDue = false;    // an answer could not be placed: the caller should read
        bool readAsked = false;  // the read for the newest request was asked for already
        bool readOutstanding = false;
    };
    struct Replaced
    {
        QString kind;
        QString value;
    };
    QHash<QString, Wait>::iterator erase(QHash<QString, Wait>::iterator it);
    // Ends the wait; a kind past the cap that is still owed answers stays marked.
    void endWait(QHash<QString, Wait>::iterator it);
    void dropOldestReplaced();
    bool tellsRepeats(const QString &kind) const { return m_repeatRule && m_repeatRule(kind); }
    void noteTaken(const QString &kind, const QString &value);

    int m_maxWaits;
    int m_maxReplaced;
    quint64 m_next = 0;
    QHash<QString, Wait> m_waits;
    QMap<quint64, QString> m_byAge;          // oldest first, to bound the waits
    QMap<quint64, Replaced> m_replacedByAge; // oldest first, to bound the replaced values
    // Kinds no longer waited for whose values overflowed, with the answers still owed.
    QHash<QString, qint64> m_overflowedOwed;
    QHash<QString, qint64> m_staleOwed; // answers still to come to requests made stale, by kind
    RepeatRule m_repeatRule = nullptr;
    struct Taken
    {
        QStringList values;     // oldest first
        bool forgotten = false; // older ones were let go
    };
    // Per kind told, the values lately taken as requests' own; bounded like the waits.
    QHash<QString, Taken> m_taken;
    // Kinds whose wait ended with a refusal, their device's value to be read; bounded likewise.
    QHash<QString, bool> m_readsAfter;
};
