#pragma once

#include "core/newestrequests.h"

#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QString>

// The program page's requests whose answers change the rows, the label or the device, or show a
// result. A wait ends with its answer or with the page (the window) closing, never by time: a
// device may answer a load or a list a minute late. One wait per kind, the newest request's; an
// answer carries nothing that tells an older request of its kind from the newest (a list, a
// load), so the answers still owed to the older ones are counted and each is taken: the answer
// that comes last, the newest's, is the one that stays shown.
class ProgramWaits
{
public:
    // As many answers of one kind as can be in flight at once.
    static constexpr int kMaxOwed = 16;

    // The kind a request or its answer belongs to: its "ops", a deletion with its "isUser" (the
    // user's deletions and the page's follow-up ones are told apart by the device). Empty for
    // messages the page does not wait for this way (the runs over all programs, exports).
    static QString kindOf(const QJsonObject &message);

    // A request of kind went out (empty: nothing to wait for).
    void sent(const QString &kind);
    // Whether a reply answers a request of ours; true ends the wait of one request.
    bool take(const QJsonObject &reply);
    // A request of kind did not go out: nothing will answer it.
    void unsent(const QString &kind);
    bool isWaiting(const QString &kind) const { return m_newest.isWaiting(kind); }

private:
    bool takeKind(const QString &kind);

    NewestRequests m_newest;
    QHash<QString, int> m_owed;
};

// The program each single import that waits for its answer replaces, by the stored name it sends:
// what the slot held when the user agreed, deleted once the import is stored. A re-read of the
// list meanwhile may show another program in the slot; that one was never agreed to.
class ImportReplacements
{
public:
    void remember(const QString &stored, const QString &replaced);
    // The program that the import stored under stored replaces; empty when it replaces none.
    QString take(const QString &stored);

private:
    QList<QPair<QString, QString>> m_items; // oldest first
};
