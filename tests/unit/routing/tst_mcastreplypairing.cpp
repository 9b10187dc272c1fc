// Pairing the stream page's "setMcastTx" / "clrMcastTx" replies with their requests, and when the
// page must read the device's table again instead.

#include "routing/core/mcastreplypairing.h"
#include "routing/core/mcaststreamrules.h"

#include <QHostAddress>
#include <QJsonObject>
#include <QtTest>

namespace {

using Pairing = McastReplyPairing::Pairing;

constexpr qint64 kLimit = 200;
constexpr qint64 kLate = 2400;

McastReplyPairing::Creation creation(const char *name, qint64 at)
{
    McastReplyPairing::Creation c;
    c.name = QLatin1String(name);
    c.groupIp = QStringLiteral("239.69.1.%1").arg(int(at % 200) + 2);
    c.port = QStringLiteral("5004");
    c.sentMs = at;
    c.entry.name = c.name;
    McastStreamRules::parseDotted(c.groupIp, &c.entry.group);
    c.entry.port = 5004;
    c.entry.channels = {0, 1};
    c.entry.srcIp = 0xC000020A;
    c.entry.sampleByteNum = 3;
    c.entry.rtpTsOffset = 48;
    return c;
}

// What the page asks for: a stream of channels 1 and 2 at 48 kHz, offset 1 ms, 3-byte samples.
McastReplyPairing::Creation requested(const QString &group)
{
    McastReplyPairing::Creation c;
    c.name = QStringLiteral("Stage");
    c.groupIp = group;
    c.port = QStringLiteral("5004");
    c.entry = McastStreamRules::requestedEntry(McastStreamRules::setMcastTxRequest(
        QStringLiteral("D1"), c.name, {0, 1}, 48000, 1, 3, 0xC000020A, group, c.port));
    return c;
}

} // namespace

Q_DECLARE_METATYPE(McastReplyPairing::Pairing)

class TestMcastReplyPairing : public QObject
{
    Q_OBJECT

private slots:
    // One creation waiting and none gone unanswered: its reply is its own.
    void theOnlyCreationIsPaired()
    {
        McastReplyPairing p(kLimit, kLate);
        McastReplyPairing::Creation c;
        QCOMPARE(p.answerCreate(0, &c), Pairing::NotOurs); // nothing asked
        p.addCreation(creation("A", 0));
        QCOMPARE(p.msUntilExpiry(50), kLimit - 50);
        QCOMPARE(p.answerCreate(60, &c), Pairing::Paired);
        QCOMPARE(c.name, QStringLiteral("A"));
        QCOMPARE(p.answerCreate(70, &c), Pairing::NotOurs);
        QCOMPARE(p.msUntilExpiry(70), qint64(-1));
        QVERIFY(!p.shouldAskReread());
    }

    // Replies name no creation: with two waiting, neither can be paired, and each reply is
    // counted against them until none is left.
    void twoWaitingCreationsAreUnsure()
    {
        McastReplyPairing p(kLimit, kLate);
        McastReplyPairing::Creation c;
        p.addCreation(creation("A", 0));
        p.addCreation(creation("B", 5));
        QCOMPARE(p.answerCreate(10, &c), Pairing::Unsure);
        QVERIFY(p.pendingCreateGroups().isEmpty());
        QVERIFY(p.shouldAskReread());
        QCOMPARE(p.answerCreate(12, &c), Pairing::Unsure);
        QCOMPARE(p.answerCreate(14, &c), Pairing::NotOurs);
        QCOMPARE(p.msUntilExpiry(14), qint64(-1)); // nothing left to time out
    }

    // Creation A gets no answer; B is made; A's late "succ" and B's "fail" follow. Neither may
    // be taken for B's: both are unsure, and the list comes from a table read asked after B.
    void lateReplyAfterATimeOutIsNotTakenForTheNext()
    {
        McastReplyPairing p(kLimit, kLate);
        McastReplyPairing::Creation c;
        p.addCreation(creation("A", 0));
        QVERIFY(p.expire(kLimit - 1).creations.isEmpty());
        const McastReplyPairing::Expired e = p.expire(kLimit);
        QCOMPARE(e.creations.size(), 1);
        QCOMPARE(e.creations.at(0).name, QStringLiteral("A"));
        QVERIFY(p.shouldAskReread());
        p.rereadAsked();
        QVERIFY(p.rereadOnItsWay());
        p.addCreation(creation("B", kLimit + 100));
        QVERIFY(!p.shouldAskReread());
        QCOMPARE(p.answerCreate(kLimit + 110, &c), Pairing::Unsure); // A's late "succ"
        QCOMPARE(p.answerCreate(kLimit + 120, &c), Pairing::Unsure); // B's "fail"
        QCOMPARE(p.answerCreate(kLimit + 130, &c), Pairing::NotOurs);
        // The read asked before B went out may miss B: it is asked again.
        QVERIFY(!p.rereadDone());
        QVERIFY(p.shouldAskReread());
        p.rereadAsked();
        QVERIFY(p.rereadDone());
        QVERIFY(!p.shouldAskReread());
    }

    // A device that answers a minute late: creation A (refused) times out; long after, B is
    // sent (the device makes it) and A's "fail" comes. It cannot be taken for B's: both answers
    // are unsure, and the re-read tells that the device holds B; A's missing stream gets the
    // no-answer message, B no failure (a refusal said now would be taken for B's).
    void anOwedCreationIsNeverForgotten()
    {
        McastReplyPairing p(kLimit, kLate);
        McastReplyPairing::Creation c;
        const McastReplyPairing::Creation a = creation("A", 0);
        p.addCreation(a);
        QCOMPARE(p.expire(kLimit).creations.size(), 1);
        QVERIFY(p.shouldAskReread());
        p.rereadAsked();
        QVERIFY(p.rereadDone());
        McastReplyPairing::Verdict v = p.decideCreations({});
        QVERIFY(v.made.isEmpty());
        QCOMPARE(v.missing.size(), 1);
        QCOMPARE(v.missing.at(0).name, QStringLiteral("A"));
        QVERIFY(v.failReason.isEmpty());

        const qint64 later = kLimit + 30 * kLate;
        const McastReplyPairing::Creation b = creation("B", later);
        p.addCreation(b);
        QCOMPARE(p.answerCreate(later + 10, &c, false, QStringLiteral("no free sdpId")), Pairing::Unsure);
        QVERIFY(p.pendingCreateGroups().isEmpty());
        QVERIFY(p.shouldAskReread());
        p.rereadAsked();
        QVERIFY(p.rereadDone());
        v = p.decideCreations({b.entry});
        QCOMPARE(v.made.size(), 1);
        QCOMPARE(v.made.at(0).name, QStringLiteral("B"));
        QVERIFY(v.missing.isEmpty());
        QVERIFY(v.failReason.isEmpty());
        // B's own "succ", a minute late too: owed, but nothing is left to tell.
        QCOMPARE(p.answerCreate(later + 30 * kLate, &c), Pairing::Unsure);
        QCOMPARE(p.undecidedCount(), 0);
        QCOMPARE(p.answerCreate(later + 30 * kLate + 1, &c), Pairing::NotOurs);
    }

    // What the re-read says of the unsure creations: rows of creations waiting (name), the
    // answers that came ("s" succ, "f" fail), the groups the read lists (by name); which it
    // says were made and which missing, with the failure reason said for the missing ones.
    void unsureCreationsAreToldByTheRead_data()
    {
        QTest::addColumn<QStringList>("sent");
        QTest::addColumn<QString>("answers");
        QTest::addColumn<QStringList>("held");
        QTest::addColumn<QStringList>("made");
        QTest::addColumn<QStringList>("missing");
        QTest::addColumn<QString>("reason");

        QTest::newRow("both made, a late fail for neither")
            << QStringList{"A", "B"} << "fs" << QStringList{"A", "B"} << QStringList{"A", "B"}
            << QStringList{} << "";
        QTest::newRow("one refused") << QStringList{"A", "B"} << "sf" << QStringList{"B"} << QStringList{"B"}
                                     << QStringList{"A"} << "no free sdpId";
        QTest::newRow("succ but not held") << QStringList{"A", "B"} << "ss" << QStringList{"A"}
                                           << QStringList{"A"} << QStringList{"B"} << "";
        QTest::newRow("none made") << QStringList{"A", "B"} << "ff" << QStringList{} << QStringList{}
                                   << QStringList{"A", "B"} << "no free sdpId";
    }

    void unsureCreationsAreToldByTheRead()
    {
        QFETCH(QStringList, sent);
        QFETCH(QString, answers);
        QFETCH(QStringList, held);
        QFETCH(QStringList, made);
        QFETCH(QStringList, missing);
        QFETCH(QString, reason);
        McastReplyPairing p(kLimit, kLate);
        QHash<QString, StreamTables::McastTxEntry> streams;
        for (int i = 0; i < sent.size(); ++i) {
            const McastReplyPairing::Creation c = creation(qPrintable(sent.at(i)), i);
            streams.insert(c.name, c.entry);
            p.addCreation(c);
        }
        McastReplyPairing::Creation c;
        for (int i = 0; i < answers.size(); ++i) {
            const bool succ = answers.at(i) == QLatin1Char('s');
            QCOMPARE(p.answerCreate(10 + i, &c, succ, succ ? QString() : QStringLiteral("no free sdpId")),
                     Pairing::Unsure);
        }
        QList<StreamTables::McastTxEntry> read;
        for (const QString &name : held)
            read << streams.value(name);
        const McastReplyPairing::Verdict v = p.decideCreations(read);
        QStringList gotMade, gotMissing;
        for (const McastReplyPairing::Creation &x : v.made)
            gotMade << x.name;
        for (const McastReplyPairing::Creation &x : v.missing)
            gotMissing << x.name;
        QCOMPARE(gotMade, made);
        QCOMPARE(gotMissing, missing);
        QCOMPARE(v.failReason, reason);
        QCOMPARE(p.undecidedCount(), 0);
    }

    // A creation that timed out while someone else made a stream of the same group: only a
    // stream alike in every field the request set, and new since it, tells it was made. Another
    // stream of its group leaves the outcome unknown until its own answer is in: a refusal is
    // then said, a "succ" with the stream listed is a creation. A refusal that comes after the
    // read found no stream of the group is said as well.
    void aTimedOutCreationIsMadeOnlyByItsOwnStream_data()
    {
        QTest::addColumn<QString>("listed"); // how the stream of the group differs, "" alike, "none"
        QTest::addColumn<bool>("heldBefore");
        QTest::addColumn<QString>("toldFirst");
        QTest::addColumn<QString>("lateAnswer"); // "s", "f" or "" (none yet)
        QTest::addColumn<QString>("toldLast");

        QTest::newRow("its own stream") << "" << false << "made"
                                        << ""
                                        << "";
        QTest::newRow("its own stream, the name's blanks dropped") << "blanks" << false << "made"
                                                                   << ""
                                                                   << "";
        QTest::newRow("no stream of the group") << "none" << false << "missing"
                                                << ""
                                                << "";
        // Not listed while its answer is owed: the refusal that comes after is told.
        QTest::newRow("no stream of the group, refused after") << "none" << false << "missing"
                                                               << "f"
                                                               << "missing";
        QTest::newRow("another name, refused after") << "name" << false << "unknown"
                                                     << "f"
                                                     << "missing";
        QTest::newRow("other channels, refused after") << "channels" << false << "unknown"
                                                       << "f"
                                                       << "missing";
        QTest::newRow("another port") << "port" << false << "unknown"
                                      << ""
                                      << "";
        QTest::newRow("another source") << "source" << false << "unknown"
                                        << ""
                                        << "";
        QTest::newRow("another sample width") << "width" << false << "unknown"
                                              << ""
                                              << "";
        QTest::newRow("another offset") << "offset" << false << "unknown"
                                        << ""
                                        << "";
        QTest::newRow("alike but there before the request") << "" << true << "unknown"
                                                            << ""
                                                            << "";
        QTest::newRow("another name, then made after all") << "name" << false << "unknown"
                                                           << "s"
                                                           << "unknown";
    }

    void aTimedOutCreationIsMadeOnlyByItsOwnStream()
    {
        QFETCH(QString, listed);
        QFETCH(bool, heldBefore);
        QFETCH(QString, toldFirst);
        QFETCH(QString, lateAnswer);
        QFETCH(QString, toldLast);
        const auto told = [](const McastReplyPairing::Verdict &v) {
            QStringList out;
            if (!v.made.isEmpty())
                out << QStringLiteral("made");
            if (!v.missing.isEmpty())
                out << QStringLiteral("missing");
            if (!v.unknown.isEmpty())
                out << QStringLiteral("unknown");
            return out.join(QLatin1Char(','));
        };
        McastReplyPairing p(kLimit, kLate);
        McastReplyPairing::Creation c = requested(QStringLiteral("239.69.7.7"));
        QCOMPARE(c.entry.rtpTsOffset, quint32(48));
        c.groupHeldBefore = heldBefore;
        p.addCreation(c);
        QCOMPARE(p.expire(kLimit).creations.size(), 1);
        StreamTables::McastTxEntry e = c.entry;
        if (listed == QLatin1String("blanks"))
            e.name = QStringLiteral(" Stage\r\n");
        else if (listed == QLatin1String("name"))
            e.name = QStringLiteral("Theirs");
        else if (listed == QLatin1String("channels"))
            e.channels = {0, 2};
        else if (listed == QLatin1String("port"))
            e.port = 5006;
        else if (listed == QLatin1String("source"))
            e.srcIp = 0xC000020B;
        else if (listed == QLatin1String("width"))
            e.sampleByteNum = 2;
        else if (listed == QLatin1String("offset"))
            e.rtpTsOffset = 0;
        const QList<StreamTables::McastTxEntry> read = listed == QLatin1String("none")
                                                           ? QList<StreamTables::McastTxEntry>()
                                                           : QList<StreamTables::McastTxEntry>{e};
        QCOMPARE(told(p.decideCreations(read)), toldFirst);
        if (lateAnswer.isEmpty()) {
            QCOMPARE(p.undecidedCount(), 0);
            return;
        }
        McastReplyPairing::Creation paired;
        const bool succ = lateAnswer == QLatin1String("s");
        QCOMPARE(
            p.answerCreate(kLimit + 1000, &paired, succ, succ ? QString() : QStringLiteral("dstIp conflict")),
            Pairing::Unsure);
        QCOMPARE(p.undecidedCount(), 1);
        const McastReplyPairing::Verdict v = p.decideCreations(read);
        QCOMPARE(told(v), toldLast);
        QCOMPARE(v.failReason, succ ? QString() : QStringLiteral("dstIp conflict"));
        // Nothing more is owed: nothing is told again.
        QCOMPARE(p.answerCreate(kLimit + 2000, &paired), Pairing::NotOurs);
        QCOMPARE(p.undecidedCount(), 0);
    }

    // A read is asked only once no paired request still waits, so the list it rebuilds cannot
    // drop a row that a reply is about to add.
    void readWaitsForPairedRequests()
    {
        McastReplyPairing p(kLimit, kLate);
        McastReplyPairing::Creation c;
        p.addCreation(creation("A", 0));
        p.expire(kLimit);
        p.addDeletion(QStringLiteral("4009754881"), 0, kLimit + 1);
        QVERIFY(!p.shouldAskReread());
        PendingDeletes::Outcome outcome = PendingDeletes::NotPending;
        QCOMPARE(p.answerDelete(QStringLiteral("4009754881"), true, kLimit + 2, &outcome), Pairing::Paired);
        QCOMPARE(outcome, PendingDeletes::Done);
        QCOMPARE(p.deletedRows(), QList<int>{0});
        QVERIFY(p.shouldAskReread());
    }

    // "clrMcastTx" replies name their group. One for a deletion that timed out is unsure, so the
    // deleted stream is taken from the device's table instead of staying listed.
    void deletionRepliesByGroup()
    {
        McastReplyPairing p(kLimit, kLate);
        PendingDeletes::Outcome outcome = PendingDeletes::NotPending;
        p.addDeletion(QStringLiteral("1"), 0, 0);
        p.addDeletion(QStringLiteral("2"), 1, 0);
        QCOMPARE(p.answerDelete(QStringLiteral("9"), true, 10, &outcome), Pairing::NotOurs);
        QCOMPARE(p.answerDelete(QStringLiteral("2"), true, 10, &outcome), Pairing::Paired);
        QCOMPARE(outcome, PendingDeletes::Waiting);
        QVERIFY(!p.shouldAskReread());
        const McastReplyPairing::Expired e = p.expire(kLimit);
        QCOMPARE(e.deletions, 1);
        QCOMPARE(e.deleteOutcome, PendingDeletes::Done);
        QCOMPARE(p.deletedRows(), QList<int>{1});
        QVERIFY(p.shouldAskReread());
        p.rereadAsked();
        QVERIFY(p.rereadDone());
        QCOMPARE(p.answerDelete(QStringLiteral("1"), true, kLimit + 500, &outcome), Pairing::Unsure);
        QVERIFY(p.shouldAskReread());
        QCOMPARE(p.answerDelete(QStringLiteral("1"), true, kLimit + 600, &outcome), Pairing::NotOurs);
        // Deleted again after a time-out: the reply settles the waiting deletion's row at once,
        // and the table is read again once nothing waits.
        p.rereadAsked();
        QVERIFY(p.rereadDone());
        p.addDeletion(QStringLiteral("4"), 0, 1000);
        p.expire(1000 + kLimit);
        p.addDeletion(QStringLiteral("4"), 0, 1500);
        QVERIFY(!p.shouldAskReread()); // a deletion waits
        QCOMPARE(p.answerDelete(QStringLiteral("4"), true, 1510, &outcome), Pairing::Paired);
        QCOMPARE(outcome, PendingDeletes::Done);
        QCOMPARE(p.deletedRows(), QList<int>{0});
        QVERIFY(p.shouldAskReread());
        QCOMPARE(p.answerDelete(QStringLiteral("4"), true, 1520, &outcome), Pairing::NotOurs);
        // Past the late window a reply for it answers nothing of ours.
        p.addDeletion(QStringLiteral("3"), 0, 5000);
        p.expire(5000 + kLimit);
        QCOMPARE(p.answerDelete(QStringLiteral("3"), true, 5000 + kLimit + kLate, &outcome),
                 Pairing::NotOurs);
    }

    // A device that answers table reads seconds late: creation N is carried out but never
    // answered, and its time-out starts a read. While the read is on its way stream S1 is
    // deleted and the device confirms it. The read asked before the deletion is asked again; but
    // that one too is made of answers sent before the deletion and lists S1: S1 stays hidden and
    // the table is read again, until a read shows S1 gone.
    void readOlderThanAConfirmedDeletionDoesNotBringItBack()
    {
        const quint32 s1 = 0xEF450102, s2 = 0xEF450103, n = 0xEF450104;
        McastReplyPairing p(kLimit, kLate);
        McastReplyPairing::Creation c = creation("N", 0);
        c.groupIp = QStringLiteral("239.69.1.4");
        p.addCreation(c);
        QCOMPARE(p.expire(kLimit).creations.size(), 1);
        QVERIFY(p.shouldAskReread());
        p.rereadAsked();
        p.addDeletion(QString::number(s1), 0, 1000);
        PendingDeletes::Outcome outcome = PendingDeletes::NotPending;
        QCOMPARE(p.answerDelete(QString::number(s1), true, 1010, &outcome), Pairing::Paired);
        QCOMPARE(outcome, PendingDeletes::Done);
        p.deletionConfirmed(s1, 1010);
        QVERIFY(!p.rereadDone()); // asked before the deletion went out
        QVERIFY(p.shouldAskReread());
        p.rereadAsked();
        QVERIFY(p.rereadDone());
        McastReplyPairing::Overlay o = p.applyConfirmed({s1, s2, n}, 0, 3300);
        QCOMPARE(o.hidden, QList<quint32>{s1});
        QVERIFY(o.added.isEmpty());
        QVERIFY(o.readAgain);
        QVERIFY(p.shouldAskReread());
        p.rereadAsked();
        QVERIFY(p.rereadDone());
        o = p.applyConfirmed({s1, s2, n}, 0, 3900); // still an answer from before the deletion
        QCOMPARE(o.hidden, QList<quint32>{s1});
        p.rereadAsked();
        QVERIFY(p.rereadDone());
        o = p.applyConfirmed({s2, n}, 0, 4600);
        QVERIFY(o.hidden.isEmpty());
        QVERIFY(!o.readAgain);
        QVERIFY(!p.shouldAskReread());
        QCOMPARE(p.confirmedCount(), 0);
        // Settled: a later read that lists the group again (made anew elsewhere) is believed.
        QVERIFY(p.applyConfirmed({s1, s2, n}, 0, 5000).hidden.isEmpty());
    }

    // Confirmed changes over reads that do not show them: each row is a sequence of confirmed
    // changes ("+group" created, "-group" deleted, at time 0, their requests sent at read mark 5),
    // then a read of the listed groups, begun at mark stored, at a time; what the list then hides
    // and adds, and how many confirmed changes still wait for a read that settles them. A read
    // begun after the requests settles them whatever it shows: someone else may have changed the
    // device since (another controller deletes the stream just created).
    void confirmedChangesOverReads_data()
    {
        QTest::addColumn<QStringList>("changes");
        QTest::addColumn<QList<quint32>>("read");
        QTest::addColumn<int>("stored");
        QTest::addColumn<qint64>("at");
        QTest::addColumn<QList<quint32>>("hidden");
        QTest::addColumn<QStringList>("added");
        QTest::addColumn<int>("left");

        using L = QList<quint32>;
        QTest::newRow("deletion shown")
            << QStringList{"-1"} << L{2} << 5 << qint64(10) << L{} << QStringList{} << 0;
        QTest::newRow("deletion contradicted")
            << QStringList{"-1"} << L{1, 2} << 5 << qint64(10) << L{1} << QStringList{} << 1;
        QTest::newRow("deletion past the hold")
            << QStringList{"-1"} << L{1, 2} << 5 << kConfirmedHoldMs << L{} << QStringList{} << 0;
        QTest::newRow("deletion just inside the hold")
            << QStringList{"-1"} << L{1} << 5 << kConfirmedHoldMs - 1 << L{1} << QStringList{} << 1;
        QTest::newRow("creation shown")
            << QStringList{"+3"} << L{2, 3} << 5 << qint64(10) << L{} << QStringList{} << 0;
        QTest::newRow("creation missing")
            << QStringList{"+3"} << L{2} << 5 << qint64(10) << L{} << QStringList{"0.0.0.3"} << 1;
        QTest::newRow("creation missing from a read begun since")
            << QStringList{"+3"} << L{2} << 6 << qint64(10) << L{} << QStringList{} << 0;
        QTest::newRow("deletion contradicted by a read begun since")
            << QStringList{"-1"} << L{1, 2} << 6 << qint64(10) << L{} << QStringList{} << 0;
        QTest::newRow("read begun long before")
            << QStringList{"+3"} << L{2} << 1 << qint64(10) << L{} << QStringList{"0.0.0.3"} << 1;
        QTest::newRow("created then deleted")
            << QStringList{"+3", "-3"} << L{3} << 5 << qint64(10) << L{3} << QStringList{} << 1;
        QTest::newRow("deleted then created")
            << QStringList{"-3", "+3"} << L{} << 5 << qint64(10) << L{} << QStringList{"0.0.0.3"} << 1;
        QTest::newRow("two, one shown")
            << QStringList{"-1", "+3"} << L{1, 3} << 5 << qint64(10) << L{1} << QStringList{} << 1;
    }

    void confirmedChangesOverReads()
    {
        QFETCH(QStringList, changes);
        QFETCH(QList<quint32>, read);
        QFETCH(int, stored);
        QFETCH(qint64, at);
        QFETCH(QList<quint32>, hidden);
        QFETCH(QStringList, added);
        QFETCH(int, left);
        McastReplyPairing p(kLimit, kLate);
        p.noteSentMark(5);
        for (const QString &change : changes) {
            const quint32 group = change.mid(1).toUInt();
            if (change.startsWith(QLatin1Char('+'))) {
                McastReplyPairing::Creation c = creation("C", 0);
                c.groupIp = QHostAddress(group).toString();
                p.creationConfirmed(c, 0);
            } else {
                p.deletionConfirmed(group, 0);
            }
        }
        const McastReplyPairing::Overlay o = p.applyConfirmed(read, stored, at);
        QCOMPARE(o.hidden, hidden);
        QStringList groupsAdded;
        for (const McastReplyPairing::Creation &c : o.added)
            groupsAdded << c.groupIp;
        QCOMPARE(groupsAdded, added);
        QCOMPARE(o.readAgain, !hidden.isEmpty() || !added.isEmpty());
        QCOMPARE(p.shouldAskReread(), o.readAgain);
        QCOMPARE(p.confirmedCount(), left);
    }

    void expiryTimerCoversBothKinds()
    {
        McastReplyPairing p(kLimit, kLate);
        QCOMPARE(p.msUntilExpiry(0), qint64(-1));
        p.addDeletion(QStringLiteral("1"), 0, 100);
        p.addCreation(creation("A", 40));
        QCOMPARE(p.msUntilExpiry(100), kLimit - 60);
        p.expire(40 + kLimit);
        QCOMPARE(p.msUntilExpiry(40 + kLimit), 60);
        QCOMPARE(p.msUntilExpiry(100 + kLimit + 7), qint64(0));
    }
};

QTEST_GUILESS_MAIN(TestMcastReplyPairing)
#include "tst_mcastreplypairing.moc"
