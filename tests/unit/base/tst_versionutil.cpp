/*
 * Checks that compareVersions orders dotted version texts by the numeric value of their parts,
 * with results of exactly -1, 0 or 1. Rows give one direction, and the test slot derives the other
 * by swapping the arguments. A new row therefore needs no mirrored twin.
 */
#include "versionutil.h"

#include <QtTest>

class TestVersionUtil : public QObject
{
    Q_OBJECT

private slots:
    void compare_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<int>("expected");
        // As text "10" sorts before "4"; as numbers 10 is greater, so the result is 1.
        QTest::newRow("numeric, not text") << QStringLiteral("3.1.10") << QStringLiteral("3.1.4") << 1;
        QTest::newRow("numeric 2") << QStringLiteral("3.1.10") << QStringLiteral("3.1.2") << 1;
        QTest::newRow("equal") << QStringLiteral("2.0.1") << QStringLiteral("2.0.1") << 0;
        QTest::newRow("missing part is zero") << QStringLiteral("3.1") << QStringLiteral("3.1.0") << 0;
        QTest::newRow("shorter lower") << QStringLiteral("3.1") << QStringLiteral("3.1.1") << -1;
        QTest::newRow("empty below all") << QString() << QStringLiteral("0.0.1") << -1;
        QTest::newRow("empty equals empty") << QString() << QString() << 0;
        QTest::newRow("major wins") << QStringLiteral("10.0") << QStringLiteral("9.99.99") << 1;
        // The numbers tie at 1.2, so the letters after them decide.
        QTest::newRow("tail breaks tie") << QStringLiteral("1.2b") << QStringLiteral("1.2a") << 1;
        QTest::newRow("blanks ignored") << QStringLiteral(" 1.2 ") << QStringLiteral("1.2") << 0;
    }

    void compare()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(int, expected);
        QCOMPARE(compareVersions(a, b), expected);
        // The swapped call must give the opposite sign, and 0 stays 0.
        QCOMPARE(compareVersions(b, a), -expected);
    }
};

QTEST_GUILESS_MAIN(TestVersionUtil)
#include "tst_versionutil.moc"
