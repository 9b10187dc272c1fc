#pragma once

#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QString>

// The program page's requests whose answers change the rows, the label or the device, or show a
// result. A wait ends with its answer, with clear() (the device went) or with the page, never by
// time: a device may answer a load or a list a minute late.
//
// Most answers carry nothing that tells which request of their kind they answer (a list, the
// label, a load, a deletion): each kind counts the answers still owed, and every one of them is
// taken, in whatever order they come. A reading (the list, the label) is the device's state only
// when no older read of its kind can still be answered; when reads overlapped, their answers are
// taken but not shown, and the last of them asks for a read again, whose answer then is. A save
// repeats both its names and is matched on them. Memory is a count per kind and one per save.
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

    // A request went out (a kind with nothing to wait for is ignored).
    void sent(const QJsonObject &request);
    void sent(const QString &kind);
    // What a reply is to the page; an answer of ours ends the wait of one request.
    Answer take(const QJsonObject &reply);
    // A request of kind did not go out: nothing will answer it.
    void unsent(const QString &kind);
    bool isWaiting(const QString &kind) const;
    // Ends every wait.
    void clear();

private:
    struct Owed
    {
        int count = 0;
        // An answer came while others of the kind were owed: the order is lost until all are in.
        bool mixed = false;
    };
    using SaveNames = QPair<QString, QString>; // new stored name, old one

    Answer takeKind(const QString &kind);
    Answer takeSave(const QJsonObject &reply);
    void addSave(const SaveNames &names);
    // Ends the wait of one save of names (it waits).
    void takeOneSave(QHash<SaveNames, int>::iterator it);

    QHash<QString, Owed> m_owed;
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
