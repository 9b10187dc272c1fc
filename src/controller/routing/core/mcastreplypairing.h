#pragma once

#include "routing/core/streamtables.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

// How long a change the device confirmed outweighs table reads that contradict it, when no read
// begun after it comes in (the library may lose the device). Beyond this the table is believed.
constexpr qint64 kConfirmedHoldMs = 12 * kStreamReplyLimitMs;

// The stream page's "setMcastTx" and "clrMcastTx" requests that await their reply, and when the
// page must take its stream list from the device instead of from the replies.
//
// Nothing in a "setMcastTx" reply names its request, so a reply is paired only while exactly one
// creation can be answering: one waits and no earlier one is still owed an answer. A creation
// that timed out stays owed however long, for a device may answer a minute late. A reply that
// cannot be paired for certain, and a creation that times out, leave the device's table as the
// only truth: the page reads it again (a re-read), lists what it holds once no paired request
// still waits, and only then says which of those creations the device made. A "clrMcastTx"
// reply names its group and is paired by it.
//
// Table reads are marked by the library's count of reads begun (see userCallLib_mcastTxReadMark):
// a re-read asks for a read begun after the page's latest request went out, so a read the
// device's own "updateRoute" began since is kept, not begun again. A change confirmed for
// certain is applied over lists built from reads begun before that request (they may be made of
// answers the device sent before the change); once a read begun after it is stored, the table
// alone counts, also when someone else has changed the device since.
class McastReplyPairing
{
public:
    struct Creation
    {
        QString name;
        QString groupIp; // dotted
        QString port;
        QString channelText;
        qint64 sentMs = 0;
        // What the request set, and whether the table listed its group when it went out: only a
        // stream that matches it in every field and was not there before is its making.
        StreamTables::McastTxEntry entry;
        bool groupHeldBefore = false;
    };

    // The library's read mark when the page's latest request went out: a re-read must begin
    // after it to show that request's change.
    void noteSentMark(int mark) { m_sentMark = mark; }
    int sentMark() const { return m_sentMark; }

    // A deletion that timed out may still be answered for lateMs after it was sent (its answer
    // names its group); a creation's answer names nothing, so it stays owed.
    explicit McastReplyPairing(qint64 limitMs = kStreamReplyLimitMs,
                               qint64 lateMs = 12 * kStreamReplyLimitMs);
    void setLimits(qint64 limitMs, qint64 lateMs);
    qint64 limitMs() const { return m_limitMs; }
    // How long a confirmed change outweighs table reads that do not show it.
    void setConfirmedHoldMs(qint64 ms) { m_holdMs = ms; }

    void addCreation(const Creation &c);
    void addDeletion(const QString &dstIp, int row, qint64 sentMs);
    // A deletion added and then not sent after all; the batch's state as for a reply.
    PendingDeletes::Outcome withdrawDeletion(const QString &dstIp);

    enum class Pairing {
        NotOurs, // no request of ours can be answering: drop it
        Paired,  // answers the one request it names or the only one waiting
        Unsure,  // answers one of ours, which one is not known: a re-read follows
    };
    // A "setMcastTx" reply; *paired is the creation it answers when Paired. An unsure "fail"
    // keeps its reason for what is said once the re-read is in.
    Pairing answerCreate(qint64 nowMs, Creation *paired, bool succ = true, const QString &reason = QString());
    // A "clrMcastTx" reply; *outcome tells the deletion batch's state when Paired. A waiting
    // deletion of the group settles its row even when an earlier one of it timed out; the table
    // is then read again all the same.
    Pairing answerDelete(const QString &dstIp, bool succ, qint64 nowMs, PendingDeletes::Outcome *outcome);

    struct Expired
    {
        QList<Creation> creations;
        int deletions = 0;
        // Done when the batch's last deletion timed out: deletedRows() holds the rows that did go.
        PendingDeletes::Outcome deleteOutcome = PendingDeletes::NotPending;
    };
    // The requests that waited limitMs or longer by nowMs; they become late.
    Expired expire(qint64 nowMs);
    // Until the oldest waiting request times out (0 when it has); -1 when none waits.
    qint64 msUntilExpiry(qint64 nowMs) const;

    // True when the device's table should be asked for now: something was unsure or timed out,
    // no re-read is on its way and no paired request still waits.
    bool shouldAskReread() const;
    void rereadAsked();
    bool rereadOnItsWay() const { return m_asked; }
    // The asked read is stored. True when the list is to be rebuilt from it; false when a
    // request went out meanwhile, so the read may miss its change and is asked again.
    bool rereadDone();

    // What the re-read tells of the creations whose answer could not be paired or never came:
    // those the device holds (made: a stream new since the request, alike in every field it set)
    // and those it does not (missing: no stream of the group, or another stream of it while an
    // unpaired "fail" came). The rest are unknown: their group holds another stream (someone else
    // may have made it) or one that was there before. failReason is the latest "fail" reason among
    // the unpaired answers ("" when none). They are then settled; an unknown one whose answer may
    // still come is told again once an unpaired answer is in, and so is a missing one told without
    // a reason when no other creation waits then.
    struct Verdict
    {
        QList<Creation> made;
        QList<Creation> missing;
        QList<Creation> unknown;
        QString failReason;
    };
    Verdict decideCreations(const QList<StreamTables::McastTxEntry> &read);
    int undecidedCount() const { return int(m_undecided.size()); }
    // Unknown creations kept for the answers still owed.
    static constexpr int kMaxUnknown = 64;

    // A "succ" paired with its request: the device holds this stream now, or no longer holds
    // the stream of this group.
    void creationConfirmed(const Creation &c, qint64 nowMs);
    void deletionConfirmed(quint32 group, qint64 nowMs);

    struct Overlay
    {
        QList<quint32> hidden;  // listed by the read, deleted since
        QList<Creation> added;  // missing from the read, created since
        bool readAgain = false; // the read predates a confirmed change
    };
    // The confirmed changes over a list built from the table, which lists these groups and was
    // read by the read of mark storedMark. A change the read shows, or that a read begun after its
    // request saw, is settled; one an older read contradicts is applied and a re-read wanted.
    Overlay applyConfirmed(const QList<quint32> &groupsRead, int storedMark, qint64 nowMs);
    int confirmedCount() const { return int(m_confirmed.size()); }

    // Nothing waits: no request, no answer still owed, no read wanted or asked.
    bool isIdle() const;
    // The device went or moved: no request of ours is answered any more and no read is wanted.
    // The changes it confirmed stay until a read shows them or their hold ends.
    void endWaits();

    QStringList pendingCreateGroups() const;
    QStringList pendingDeleteIps() const { return m_deletes.ips(); }
    QList<int> deletedRows() const { return m_deletes.rows(); }
    int lateCount() const { return m_owedCreates + int(m_lateDeletes.size()); }

private:
    void forgetLate(qint64 nowMs);

    qint64 m_limitMs;
    qint64 m_lateMs;
    QList<Creation> m_creates;
    int m_owedCreates = 0;       // unpaired creations whose answer may still come
    QList<Creation> m_undecided; // creations the next re-read tells the outcome of
    QList<Creation> m_unknown;   // told unknown while their answers may still come, oldest first
    // Told missing with no reason while their answers may still come, oldest first: a refusal
    // that comes after is told then.
    QList<Creation> m_missingOwed;
    QString m_failReason;        // of the latest unpaired "fail"
    PendingDeletes m_deletes;
    QList<QPair<QString, qint64>> m_lateDeletes; // group and sent time
    struct Confirmed
    {
        quint32 group = 0;
        bool created = false;
        Creation creation;
        qint64 atMs = 0;
        int mark = 0; // of the request's read mark
    };
    int m_sentMark = 0;
    qint64 m_holdMs = kConfirmedHoldMs;
    QList<Confirmed> m_confirmed;
    bool m_wanted = false;
    bool m_asked = false;
    bool m_sentWhileAsked = false;
};
