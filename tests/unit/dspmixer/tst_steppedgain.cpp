// The stepping rule of the typed gain fields: what a step shows and sends, what leaving sends.

#include "core/steppedgain.h"

#include <QtTest>

class TestSteppedGain : public QObject
{
    Q_OBJECT

private slots:
    void stepsFromTheText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("steps");
        QTest::addColumn<QString>("shown");
        QTest::newRow("up") << "0" << 1 << "0.1";
        QTest::newRow("tenths add exactly") << "0.2" << 1 << "0.3";
        QTest::newRow("down") << "-6.5" << -1 << "-6.6";
        QTest::newRow("page up") << "-3" << 10 << "-2";
        QTest::newRow("held at the top") << "11.95" << 1 << "12";
        QTest::newRow("held at the bottom") << "-60" << -10 << "-60";
        QTest::newRow("typed beyond the range") << "40" << -1 << "12";
        QTest::newRow("no number reads 0") << "abc" << 1 << "0.1";
        QTest::newRow("no minus zero") << "0.1" << -1 << "0";
    }
    void stepsFromTheText()
    {
        QFETCH(QString, text);
        QFETCH(int, steps);
        SteppedGain rule;
        QTEST(SteppedGain::text(rule.step(text, steps)), "shown");
    }

    // Leaving sends a typed value once; a step is sent by the step itself, so leaving after it
    // sends nothing more; nothing typed, nothing sent.
    void leavingSendsOnlyWhatWasTyped()
    {
        SteppedGain rule;
        double v = 99;
        QVERIFY(!rule.leave(QStringLiteral("0"), &v));
        rule.typed();
        QVERIFY(rule.leave(QStringLiteral("-70"), &v));
        QCOMPARE(v, -60.0);
        QVERIFY(!rule.leave(QStringLiteral("-70"), &v));
        rule.typed();
        QCOMPARE(rule.step(QStringLiteral("-7"), 1), -6.9);
        QVERIFY(!rule.leave(QStringLiteral("-6.9"), &v));
    }

    void keysAndWheel()
    {
        QCOMPARE(SteppedGain::keySteps(Qt::Key_Up), 1);
        QCOMPARE(SteppedGain::keySteps(Qt::Key_Down), -1);
        QCOMPARE(SteppedGain::keySteps(Qt::Key_PageUp), 10);
        QCOMPARE(SteppedGain::keySteps(Qt::Key_PageDown), -10);
        QCOMPARE(SteppedGain::keySteps(Qt::Key_Left), 0);
        SteppedGain rule;
        QCOMPARE(rule.wheelSteps(120), 1);
        QCOMPARE(rule.wheelSteps(-240), -2);
        QCOMPARE(rule.wheelSteps(0), 0);
        // A fine wheel's parts of a notch add up; a turn back starts afresh.
        QCOMPARE(rule.wheelSteps(60), 0);
        QCOMPARE(rule.wheelSteps(60), 1);
        QCOMPARE(rule.wheelSteps(90), 0);
        QCOMPARE(rule.wheelSteps(-60), 0);
        QCOMPARE(rule.wheelSteps(-60), -1);
    }
};

QTEST_APPLESS_MAIN(TestSteppedGain)
#include "tst_steppedgain.moc"
