#pragma once

#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QString>

// The program page's requests whose answers change the rows, the label or the device, or show a
// result. A result's wait (a load, a deletion, a save) ends with its answer, with clear() (the
// device went) or with the page, never by time: a device may answer a load a minute late.
//
// Most answers carry nothing that tells which request of their kind they answer (a list, the
// label, a load, a deletion): each kind counts the answers still owed, and every one of them is
// taken, in whatever order they come. A reading (the list, the label) is the device's state only
// when no older read of its kind can still be answered; when reads overlapped, their answers are
// taken but not shown, and the last of them asks for a read again, whose answer then is. A save
// repeats both its names and is matched on them. Memory is a count per kind and one per save.
//
// The label tells the program the device runs, and a load changes it. A label read sent before a
// load was answered (or given up) tells the time before it; answers carry no id, so while such a
// read, or the load itself, may still be answered, no label answer is the device's state: each is
// put against the oldest read from before, the reads in flight with it are no longer told apart,
// and once all are in the page reads again. A load owed longer than any device takes is given up
// (the page says so and reads the label); its late answer is still taken.
//
// A reading's answer can be lost, and one owed for ever would keep every later one from being
// shown. So a reading owed longer than the device has ever taken to answer one (the longest
// delay it has shown over the last minute or two, measured from below, plus a margin) is given
// up, and once none of its kind is owed the page reads again. Should a given-up answer come after
// all, it is one answer more than owed: what was shown since may have been it, so the page reads
// again, and the delay it showed lengthens the wait.
class ProgramWaits
{
public:
    struct Answer
    {
        enum Is {
            NotOurs,  // answers no request of ours
            Ours,     // the answer of a request of ours; a reading's is the device's state
            Unplaced, // the answer of one of several requests of ours that cannot be told apart:
                      // its message counts, its content (a list, a name to delete) does not
        };
        Is is = NotOurs;
        // What the device holds is not known after this answer: read it again (the list for a
        // save's answer, else the reading's own kind).
        bool readAgain = false;
    };

    // As many answers of one kind as are counted; more are not expected from a real device.
    static constexpr int kMaxOwed = 1 << 20;
    // Different saves (new and old name) waiting at once; only lost answers fill it, and past it
    // one of them is forgotten.
    static constexpr int kMaxSaves = 1024;

    // The kind a request or its answer belongs to: its "ops", a deletion with its "isUser" (the
    // user's deletions and the page's follow-up ones are told apart by the device). Empty for
    // messages the page does not wait for this way (the runs over all programs, exports).
    static QString kindOf(const QJsonObject &message);
    // The list and the label: answers that show the device's state rather than a result.
    static bool isReading(const QString &kind);
    // The loads: they change the program the device runs, which the label tells.
    static bool isLoad(const QString &kind);

    // Readings owed at once per kind; past it the oldest is given up.
    static constexpr int kMaxReadsOwed = 256;
    // The wait for a reading is never shorter than this, nor longer than kMaxDelayMs plus the
    // margin, half the longest delay up to kMaxMarginMs.
    static constexpr qint64 kMinGiveUpMs = 3000;
    static constexpr qint64 kMaxDelayMs = 15000;
    static constexpr qint64 kMaxMarginMs = 1500;
    // The delays shown are kept per period of this length; the last two count.
    static constexpr qint64 kPeriodMs = 60000;
    // A load is given up after this long (a device may answer one a minute late).
    static constexpr qint64 kLoadGiveUpMs = 65000;
    // Loads owed, and given up, remembered per kind; past it the oldest is given up (forgotten).
    static constexpr int kMaxLoads = 256;

    // A request went out at nowMs (a kind with nothing to wait for is ignored).
    void sent(const QJsonObject &request, qint64 nowMs = 0);
    void sent(const QString &kind, qint64 nowMs = 0);
    // What a reply that came at nowMs is to the page; an answer of ours ends the wait of one
    // request.
    Answer take(const QJsonObject &reply, qint64 nowMs = 0);
    // Gives up the readings owed longer than giveUpAfterMs(): the kinds that now owe none, to be
    // read again; and the loads owed longer than kLoadGiveUpMs: their kinds (the label then is
    // to be read again).
    QStringList giveUpOverdue(qint64 nowMs);
    // Until the next reading is given up (0 when one is overdue); -1 when none is owed.
    qint64 msUntilGiveUp(qint64 nowMs);
    // How long a reading is waited for now.
    qint64 giveUpAfterMs(qint64 nowMs);
    // A request of kind did not go out: nothing will answer it.
    void unsent(const QString &kind);
    bool isWaiting(const QString &kind) const;
    // Ends every wait.
    void clear();

private:
    struct Owed
    {
        int count = 0;
    };
    struct Read
    {
        qint64 sentMs = 0;
        quint64 epoch = 0; // loads sent, answered or given up before it was sent
    };
    struct Loads
    {
        QList<qint64> sentMs; // owed, oldest first
        int late = 0;         // given up, whose answers may still come
    };
    using SaveNames = QPair<QString, QString>; // new stored name, old one

    // The reads of a reading kind owed an answer, and those given up.
    struct Reads
    {
        QList<Read> sentMs;  // owed, oldest first
        QList<Read> givenUp; // the given-up ones, oldest first
        // An answer came while others of the kind were owed: the order is lost until all are in.
        bool mixed = false;
        qint64 lastSentMs = 0;
        qint64 probeSentMs = 0; // the first read since the kind's last answer
        bool probing = false;
    };

    Answer takeKind(const QString &kind);
    Answer takeLoad(const QString &kind);
    // A label answer while a read from before a load, or the load, may still be answered.
    Answer takeUntold(Reads &reads);
    bool loadOwed() const;
    Answer takeReading(const QString &kind, qint64 nowMs);
    void sentReading(const QString &kind, qint64 nowMs);
    void giveUpOldest(Reads &reads);
    void rotate(qint64 nowMs);
    Answer takeSave(const QJsonObject &reply);
    void addSave(const SaveNames &names);
    // Ends the wait of one save of names (it waits).
    void takeOneSave(QHash<SaveNames, int>::iterator it);

    QHash<QString, Owed> m_owed;
    QHash<QString, Reads> m_reads;
    QHash<QString, Loads> m_loads;
    quint64 m_epoch = 0; // counts the loads sent, answered and given up
    qint64 m_longestMs = 0;       // longest reading delay shown in this period
    qint64 m_longestBeforeMs = 0; // and in the one before
    qint64 m_periodStartMs = 0;
    bool m_periodSet = false;
    QHash<SaveNames, int> m_saves;
    QHash<QString, int> m_savesByName; // waiting saves per new stored name
    int m_savesOwed = 0;
};

// The program each single import that waits for its answer replaces, by the stored name it sends:
// what the slot held when the user agreed, deleted once the import is stored. A re-read of the
// list meanwhile may show another program in the slot; that one was never agreed to.
class ImportReplacements
{
public:
    // Imports remembered at once; an older one then deletes nothing after its store.
    static constexpr int kMaxItems = 16;

    void remember(const QString &stored, const QString &replaced);
    // The program that the import stored under stored replaces; empty when it replaces none.
    QString take(const QString &stored);

private:
    QList<QPair<QString, QString>> m_items; // oldest first
};
