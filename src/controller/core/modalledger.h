#pragma once

#include <QList>
#include <QObject>
#include <QPointer>

#include <functional>

// The modal loops on the stack (a dialog's exec, a file chooser, a wait that handles events), each
// with the object whose code runs it. A window that is closed while such a loop runs for it or for
// anything inside it must not be deleted yet: the loop's frames would return into freed memory, and
// a dialog made on the stack with a parent inside it would be freed twice. So the closing ends
// those loops and hands the deletion over; the window goes once the last of them has returned.
// GUI thread only.
class ModalLedger
{
public:
    using Token = quint64;

    // A loop starts for owner (null: nobody's) and runs held (a dialog without parent, say; may
    // be null): what is inside held counts as inside owner. end() asks the loop to return (it may
    // be called more than once). The loop is off the stack with close(token).
    Token open(QObject *owner, QObject *held, std::function<void()> end);
    void close(Token token);

    // A loop opened for root or something inside it (or inside what such a loop holds) is on
    // the stack.
    bool running(const QObject *root) const;
    // Asks every loop opened inside root to return, the innermost first.
    void endWithin(const QObject *root);
    // Takes over root's deletion while loops run inside it: ends them and deletes root (with
    // deleteLater, from the frame the last loop returns to) once the last one is off the stack;
    // true then. False, doing nothing, when no loop runs inside root: the caller deletes it as
    // usual. Asked again for a root it already holds, it answers true.
    bool deferDelete(QObject *root);
    // obj or something it lies inside was closed this way and is not deleted yet: code that
    // returns from a loop asks it before it acts.
    bool closing(const QObject *obj) const;
    int pendingCount() const;
    int openCount() const { return m_entries.size(); }

    // Whether obj is root or lies inside it (by the parent chain).
    static bool within(const QObject *obj, const QObject *root);

    static ModalLedger &instance();

private:
    struct Entry
    {
        Token token;
        QPointer<QObject> owner;
        QPointer<QObject> held;
        std::function<void()> end;
    };
    // The entries inside root, the innermost first, and what they hold.
    QList<int> entriesWithin(const QObject *root, QList<const QObject *> *holders = nullptr) const;
    void releaseIdle();

    struct Doomed
    {
        QPointer<QObject> root;
        bool deleteAsked; // its loops have returned and deleteLater was called
    };

    QList<Entry> m_entries;  // oldest (outermost) first
    QList<Doomed> m_pending; // until each is gone
    Token m_next = 1;
};
