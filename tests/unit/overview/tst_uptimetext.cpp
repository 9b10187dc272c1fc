// A device's "uptime" answer as the maintenance page and the network overview show it: one text
// for the same answer, "——" for one that is no count of seconds, and a sort key that never wraps.

#include "overview/core/overviewtexts.h"
#include "tools/core/maintenancerules.h"

#include <QtTest>

class TestUptimeText : public QObject
{
    Q_OBJECT

private slots:
    void sameTextOnBothPages_data()
    {
        QTest::addColumn<QString>("uptime");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<qint64>("sortKey"); // the overview's key of the cell; -1 sorts as no time
        QTest::newRow("normal") << "3725"
                                << "1:2:5" << qint64(3725);
        QTest::newRow("fraction") << "59.9"
                                  << "0:0:59" << qint64(59);
        QTest::newRow("a day, hours not wrapped") << "86400"
                                                  << "24:0:0" << qint64(86400);
        QTest::newRow("blanks") << " 61 "
                                << "0:1:1" << qint64(61);
        QTest::newRow("zero") << "0"
                              << "0:0:0" << qint64(0);
        QTest::newRow("largest whole count") << "9007199254740991"
                                             << "2501999792983:36:31" << qint64(9007199254740991);
        QTest::newRow("2^53") << "9007199254740992"
                              << "——" << qint64(-1);
        QTest::newRow("inf") << "inf"
                             << "——" << qint64(-1);
        QTest::newRow("-inf") << "-inf"
                              << "——" << qint64(-1);
        QTest::newRow("nan") << "nan"
                             << "——" << qint64(-1);
        QTest::newRow("huge") << "1e999"
                              << "——" << qint64(-1);
        QTest::newRow("past 64 bits") << "9.3e18"
                                      << "——" << qint64(-1);
        QTest::newRow("negative") << "-5"
                                  << "——" << qint64(-1);
        QTest::newRow("negative past 64 bits") << "-9.3e18"
                                               << "——" << qint64(-1);
        QTest::newRow("empty") << ""
                               << "——" << qint64(-1);
        QTest::newRow("garbage") << "12 s"
                                 << "——" << qint64(-1);
    }

    void sameTextOnBothPages()
    {
        QFETCH(QString, uptime);
        QFETCH(QString, shown);
        QFETCH(qint64, sortKey);
        QCOMPARE(MaintenanceRules::uptimeText(uptime), shown);
        QCOMPARE(OverviewTexts::uptimeText(uptime), shown);
        QCOMPARE(OverviewTexts::uptimeSeconds(OverviewTexts::uptimeText(uptime)), sortKey);
    }

    // Rows whose uptime is unknown come first going up and last going down, beside the longest
    // uptimes a device can report.
    void unknownSortsConsistently()
    {
        using OverviewTexts::uptimeSeconds;
        using OverviewTexts::uptimeText;
        const QList<QPair<qint64, QString>> rows{
            {uptimeSeconds(uptimeText(QStringLiteral("inf"))), QStringLiteral("inf")},
            {uptimeSeconds(uptimeText(QStringLiteral("9007199254740991"))), QStringLiteral("max")},
            {uptimeSeconds(uptimeText(QStringLiteral("-inf"))), QStringLiteral("-inf")},
            {uptimeSeconds(uptimeText(QStringLiteral("3000000000"))), QStringLiteral("3e9")},
            {uptimeSeconds(uptimeText(QStringLiteral("5"))), QStringLiteral("5")}};
        QCOMPARE(OverviewTexts::sortByUptime(rows, 1), (QStringList{"inf", "-inf", "5", "3e9", "max"}));
        QCOMPARE(OverviewTexts::sortByUptime(rows, 2), (QStringList{"max", "3e9", "5", "inf", "-inf"}));
    }
};

QTEST_GUILESS_MAIN(TestUptimeText)
#include "tst_uptimetext.moc"
