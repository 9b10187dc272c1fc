// When the answers to a route table's reads are taken and when the table is asked: answers to
// requests sent before a restart are dropped, and the table is not asked, until the longest
// answer delay the device has shown has passed since the last of them, plus a margin. Each
// script runs on a clock far from its wrap and on one that wraps in the middle.

#include "pvo_lib/readtiming.h"

#include <QtTest>

#include <limits>

class TestReadTiming : public QObject
{
    Q_OBJECT

private slots:
    void script_data()
    {
        // Steps: "s<ms>" a request sent, "r<ms>" a restart, "a<ms>" an answer that is taken,
        // "x<ms>" one that is dropped, "g<ms>" one after which the table is read again, "w<ms>" the
        // table waits (is not asked), "q<ms>" it may be asked.
        QTest::addColumn<QString>("steps");

        // Answers at once: after a restart with a request in flight, only the answers of that
        // tick are dropped; a quiet table drops nothing and does not wait.
        QTest::newRow("at once") << "s0 a0 r0 x0 q20 s20 a20 s1000 a1000 r5000 q5000 s5000 a5000";
        // 3 s late: the answers that come while the table is not asked show how late the device
        // answers; after a restart the table waits until the last old request + 3 s + margin.
        QTest::newRow("3 s")
            << "s0 s20 s40 a3000 s3000 a3020 a3040 r3040 w3060 x6000 x6040 w7559 q7560 s7560 a10560";
        // A restart during the first read, before any answer: the first answer shows the delay
        // (none of the requests since the first was answered before it).
        QTest::newRow("restart before the first answer")
            << "s0 s20 s1000 r1000 w1019 q1020 s1020 x3000 w3020 x4000 w5519 q5520 s5520 a6000";
        // Doubled and out-of-order old answers are dropped alike.
        QTest::newRow("twice, out of order") << "s0 a3000 s4000 s4020 s4040 r4100 w4200 x7000 x7000 x7020 "
                                                "x7040 x7040 w8559 q8560 s8560 a11560 a11560";
        // The first request lost: the delay is taken as longer, never as shorter.
        QTest::newRow("first request lost")
            << "s0 s20 s40 s60 a3060 s3060 r3080 w3100 x6060 w7639 q7640 s7640 a10640";
        // A delay past the bound counts as the bound.
        QTest::newRow("answer after a minute")
            << "s0 s20 a60000 s60020 r60020 w60040 x75000 w76539 q76540 s76540 a76600";
        // An old answer that comes while the table waits lengthens the wait; a second restart
        // with nothing sent since keeps the same last request.
        QTest::newRow("late answer while waiting")
            << "s0 a3000 s5000 a8000 r8000 w8100 r8200 x9000 w10519 q10520 s10520 a10600";
        // Spread answers: the device showed 0.5 s; the old request is still unanswered 1.3 s on,
        // so the answer then may be its own; later an answer comes 3 s after the table was last
        // asked. The read taken since the restart may hold old answers: it is read again.
        QTest::newRow("longer delay after a read")
            << "s0 a500 s1000 r1000 w1500 q1780 s1780 x2300 w2960 q2970 s2970 a3500 g6000 q6020 s6020 a6500";
        // A device that turns slow: the first late answer comes 6 s after the first request that
        // followed its last answer.
        QTest::newRow("turns slow")
            << "s0 a100 s1000 s1500 r1500 w1520 q1670 s1680 s6980 x7000 w9019 q9020 s9020 a15020";
        // What was seen is kept for one more period of a minute, then forgotten.
        QTest::newRow("kept a minute") << "s0 a6000 s70000 a70100 r70100 w77519 q77520";
        QTest::newRow("forgotten after two") << "s0 a6000 s200000 a200100 r200100 w200169 q200170";
    }

    void script()
    {
        QFETCH(QString, steps);
        for (const qint64 base : {qint64(1000), qint64(std::numeric_limits<int32_t>::max()) - 3000}) {
            LibReadTiming timing{};
            for (const QString &step : steps.split(QLatin1Char(' '))) {
                const int32_t now = int32_t(uint32_t(base) + uint32_t(step.mid(1).toInt()));
                const QString where = QStringLiteral("%1 (base %2)").arg(step).arg(base);
                switch (step.at(0).toLatin1()) {
                case 's':
                    timing.noteSent(now);
                    break;
                case 'r':
                    timing.restart(now);
                    break;
                case 'a':
                    QVERIFY2(timing.takeAnswer(now) == LibReadTiming::Take, qPrintable(where));
                    break;
                case 'x':
                    QVERIFY2(timing.takeAnswer(now) == LibReadTiming::Drop, qPrintable(where));
                    break;
                case 'g':
                    QVERIFY2(timing.takeAnswer(now) == LibReadTiming::ReadAgain, qPrintable(where));
                    break;
                case 'w':
                    QVERIFY2(timing.waiting(now), qPrintable(where));
                    break;
                case 'q':
                    QVERIFY2(!timing.waiting(now), qPrintable(where));
                    break;
                default:
                    QFAIL(qPrintable(where));
                }
            }
        }
    }

    // A table that gets no answer is asked every tick for a second, then after half the time it
    // has waited, at most every 4 s; its first answer ends the backing off.
    void resendBacksOff_data()
    {
        QTest::addColumn<QList<int>>("sentAt"); // requests sent, the first starting the wait
        QTest::addColumn<int>("nowMs");
        QTest::addColumn<bool>("due");
        QTest::newRow("within the first second") << QList<int>{0, 20, 40} << 60 << true;
        QTest::newRow("after a second, too soon") << QList<int>{0, 1000} << 1400 << false;
        QTest::newRow("after a second, half the wait") << QList<int>{0, 1000} << 2000 << true;
        QTest::newRow("long silent, too soon") << QList<int>{0, 20000} << 23999 << false;
        QTest::newRow("long silent, at the bound") << QList<int>{0, 20000} << 24000 << true;
    }

    void resendBacksOff()
    {
        QFETCH(QList<int>, sentAt);
        QFETCH(int, nowMs);
        QFETCH(bool, due);
        LibReadTiming timing{};
        QVERIFY(timing.resendDue(0));
        for (int t : sentAt)
            timing.noteSent(t);
        QCOMPARE(timing.resendDue(nowMs), due);
        QCOMPARE(timing.takeAnswer(nowMs), LibReadTiming::Take);
        QVERIFY(timing.resendDue(nowMs));
    }
};

QTEST_MAIN(TestReadTiming)
#include "tst_readtiming.moc"
