// Model lists and the EQ band frequencies.

#include "core/devmodellists.h"
#include "core/eqbandfrequencies.h"

#include <QtTest>

// Looks at the model lists from both sides, by asking for each model which lists hold it and by
// counting the codes over all lists, then checks the frequency table. Adding or removing a code
// means adjusting the rows and the totals together.
class TestDevModelLists : public QObject
{
    Q_OBJECT

private:
    // Returns the numbers in ascending order because the loop runs upward; the expected lists must
    // be written in that order.
    static QList<int> listsOf(const QString &model)
    {
        QList<int> lists;
        for (int n = 0; n < 12; ++n) {
            if (DevModelLists::contains(n, model))
                lists.append(n);
        }
        return lists;
    }

private slots:
    void membership_data()
    {
        QTest::addColumn<QString>("model");
        QTest::addColumn<QList<int>>("lists");
        QTest::newRow("kvr208") << "kvr208" << QList<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
        // Matching is case-sensitive, so the upper-case form is in no list.
        QTest::newRow("KVR208") << "KVR208" << QList<int>{};
        QTest::newRow("kPan") << "kPan" << QList<int>{9, 11};
        QTest::newRow("vPcmDock") << "vPcmDock" << QList<int>{0};
        QTest::newRow("lt458a") << "lt458a" << QList<int>{0, 4, 5, 8, 9};
        QTest::newRow("bridgebox_4i4o") << "bridgebox_4i4o" << QList<int>{0, 1, 3, 4, 5, 6, 7, 8};
        QTest::newRow("4917") << "4917" << QList<int>{0, 1, 4, 5, 8, 9, 10, 11};
        QTest::newRow("pyx2") << "pyx2" << QList<int>{0, 1, 4, 5, 8, 10};
        QTest::newRow("pyxb8d") << "pyxb8d" << QList<int>{0, 1, 2, 4, 5, 8, 9, 10};
        QTest::newRow("q512c0") << "q512c0" << QList<int>{0, 1, 4, 5, 8, 11};
        QTest::newRow("q512c0d") << "q512c0d" << QList<int>{0, 1, 4, 5, 8, 9, 11};
        QTest::newRow("wbt24") << "wbt24" << QList<int>{0, 1, 4, 5, 8, 10};
        QTest::newRow("empty") << "" << QList<int>{};
        // One character more or less than a known code must not match; the next row tries the
        // shorter form.
        QTest::newRow("unknown") << "kvr2080" << QList<int>{};
        QTest::newRow("substring only") << "kvr20" << QList<int>{};
    }

    void membership()
    {
        QFETCH(QString, model);
        QTEST(listsOf(model), "lists");
    }

    void catalogue()
    {
        // Every list is a subset of list 0 plus "kPan"; 46 codes in all.
        QSet<QString> all;
        for (int n = 0; n < 12; ++n) {
            for (const QString &code : DevModelLists::list(n))
                all.insert(code);
        }
        // The set counts a code once however many lists hold it. List 0 supplies 45, and kPan,
        // found only in lists 9 and 11, is the 46th.
        QCOMPARE(all.size(), 46);
        QCOMPARE(DevModelLists::modelList0.size(), 45);
        // Valid numbers are 0 to 11. One past either end gives an empty list, not an access out of
        // bounds.
        QVERIFY(DevModelLists::list(12).isEmpty());
        QVERIFY(DevModelLists::list(-1).isEmpty());
        QVERIFY(!DevModelLists::contains(12, "kvr208"));
    }

    void eqBandFrequencies()
    {
        QCOMPARE(int(EqBandFrequencies.size()), 31);
        QCOMPARE(EqBandFrequencies.front(), 20.0);
        QCOMPARE(EqBandFrequencies[17], 1000.0);
        QCOMPARE(EqBandFrequencies.back(), 20000.0);
        // Strictly ascending order rules out duplicates; the loop starts at 1 because each value
        // is compared with its predecessor.
        for (size_t i = 1; i < EqBandFrequencies.size(); ++i)
            QVERIFY(EqBandFrequencies[i] > EqBandFrequencies[i - 1]);
    }
};

QTEST_GUILESS_MAIN(TestDevModelLists)
#include "tst_devmodellists.moc"
