// The records that keep replies nobody asked for from acting: requests waiting for their answer
// (with a time limit) and the boxes open per window and text.

#include "core/pendingreplies.h"
#include "core/replyboxledger.h"

#include <QtTest>

class TestReplyGuards : public QObject
{
    Q_OBJECT

private slots:
    // Each row: steps "arm@t", "take@t" (expected to succeed) or "miss@t" (expected to fail).
    void pendingReplies_data()
    {
        QTest::addColumn<QStringList>("steps");
        QTest::newRow("nothing sent") << QStringList{"miss@0"};
        QTest::newRow("one answer for one request") << QStringList{"arm@0", "take@10", "miss@20"};
        QTest::newRow("answer just before the limit") << QStringList{"arm@0", "take@999"};
        QTest::newRow("answer at the limit is too late") << QStringList{"arm@0", "miss@1000"};
        QTest::newRow("late answer does not wait for a later one")
            << QStringList{"arm@0", "miss@5000", "miss@5001"};
        QTest::newRow("two requests, two answers")
            << QStringList{"arm@0", "arm@10", "take@20", "take@30", "miss@40"};
        QTest::newRow("a request again starts the window afresh")
            << QStringList{"arm@0", "arm@900", "take@1500"};
        QTest::newRow("expired requests are not counted again")
            << QStringList{"arm@0", "arm@10", "arm@2000", "take@2100", "miss@2200"};
    }

    void pendingReplies()
    {
        QFETCH(QStringList, steps);
        PendingReplies pending(1000);
        const QString ops = QStringLiteral("setSampleRate");
        for (const QString &step : steps) {
            const QString what = step.section(QLatin1Char('@'), 0, 0);
            const qint64 at = step.section(QLatin1Char('@'), 1).toLongLong();
            if (what == QLatin1String("arm"))
                pending.arm(ops, at);
            else
                QVERIFY2(pending.take(ops, at) == (what == QLatin1String("take")), qPrintable(step));
        }
    }

    void pendingRepliesKeepRequestsApart()
    {
        PendingReplies pending(1000);
        pending.arm(QStringLiteral("setSampleRate"), 0);
        QVERIFY(!pending.take(QStringLiteral("setPacketTimeDiv"), 1));
        QVERIFY(!pending.take(QString(), 1));
        QVERIFY(pending.isWaiting(QStringLiteral("setSampleRate"), 1));
        pending.arm(QString(), 0); // a nameless request is never waited for
        QVERIFY(!pending.take(QString(), 1));
        pending.clear();
        QVERIFY(!pending.take(QStringLiteral("setSampleRate"), 2));
        // The clock of the plain calls moves forward only.
        const qint64 a = PendingReplies::nowMs();
        QVERIFY(PendingReplies::nowMs() >= a);
        pending.arm(QStringLiteral("reboot"));
        QVERIFY(pending.take(QStringLiteral("reboot")));
    }

    void boxLedgerOneBoxPerWindowAndText()
    {
        ReplyBoxLedger ledger;
        const quintptr main = 1;
        const quintptr device = 2;
        const QString fail = QStringLiteral("setRx fail");
        QVERIFY(ledger.open(main, fail));
        for (int i = 0; i < 999; ++i)
            QVERIFY(!ledger.open(main, fail));
        QVERIFY(ledger.open(main, QStringLiteral("设备已加锁"))); // another text
        QVERIFY(ledger.open(device, fail));                       // another window
        QCOMPARE(ledger.openCount(), 3);
        QCOMPARE(ledger.repeats(main, fail), 999);
        QCOMPARE(ledger.close(main, fail), 999);
        QVERIFY(!ledger.isOpen(main, fail));
        QVERIFY(ledger.isOpen(device, fail));
        QVERIFY(ledger.open(main, fail)); // shown again once closed
        QCOMPARE(ledger.close(main, fail), 0);
        QCOMPARE(ledger.close(main, fail), 0); // closing twice is harmless
    }
};

QTEST_GUILESS_MAIN(TestReplyGuards)
#include "tst_replyguards.moc"
