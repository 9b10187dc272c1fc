// When the answers to a route table's reads are taken: answers to requests sent before a restart
// are dropped for the device's measured answer delay plus a margin, measured on reads that start
// with nothing outstanding. Each script runs on a clock far from its wrap and on one that wraps
// in the middle.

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
        // "x<ms>" one that is dropped.
        QTest::addColumn<QString>("steps");

        // Answers at once: after a restart with a request in flight, only the answers of that
        // tick are dropped; a quiet table drops nothing.
        QTest::newRow("at once") << "s0 a0 r0 x0 s20 a20 s1000 a1000 r5000 s5000 a5000";
        // 3 s late: measured on the first read; the repeated requests of that read are answered
        // until 3 s after the last one, so a restart then drops answers until the last old
        // request + 3 s + margin.
        QTest::newRow("3 s")
            << "s0 s20 s40 a3000 s3000 a3020 a3040 r3040 x6000 x6040 s3060 x6060 x7519 a7520";
        // A restart during the first read, before any answer: the first answer measures the
        // delay, and the old answers are dropped by it.
        QTest::newRow("restart before the first answer") << "s0 s20 s1000 r1000 x3000 x4000 x5499 a5520";
        // Doubled and out-of-order old answers are dropped alike.
        QTest::newRow("twice, out of order")
            << "s0 a3000 s4000 s4020 s4040 r4100 x7040 x7020 x7040 x7000 a8600 a8600";
        // The first request lost: the delay is taken from the next answer, too long, never too short.
        QTest::newRow("first request lost") << "s0 s20 s40 s60 a3060 s3060 r3080 x6060 x7669 a7670";
        // A delay past the bound counts as the bound.
        QTest::newRow("answer after a minute") << "s0 s20 a60000 s60020 r60020 x80000 a82560";
        // A second restart while old answers are dropped starts from the last request sent.
        QTest::newRow("two restarts") << "s0 a3000 s5000 a8000 r8000 s8100 r8200 x11000 x12619 a12620";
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
                    QVERIFY2(timing.takeAnswer(now), qPrintable(where));
                    break;
                case 'x':
                    QVERIFY2(!timing.takeAnswer(now), qPrintable(where));
                    break;
                default:
                    QFAIL(qPrintable(where));
                }
            }
        }
    }
};

QTEST_MAIN(TestReadTiming)
#include "tst_readtiming.moc"
