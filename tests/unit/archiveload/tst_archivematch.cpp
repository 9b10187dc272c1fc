/*
 * Checks how archived device rows are paired with online devices: the automatic pairing made by
 * reset, the choices made by hand afterwards, and the item text that carries a device id. Qt Test
 * runs each private slot, and a slot ending in _data supplies the rows that its namesake reads
 * with QFETCH. The choice tests build their own ArchiveChoices and call reset before any query, so
 * no state passes between them.
 */
#include "offline/load/core/archivematch.h"

#include <QtTest>

// Needed for the QList<OnlineCandidate> test column, since QTest keeps column values by metatype.
Q_DECLARE_METATYPE(OnlineCandidate)

namespace {

// The default counts equal those set in archived(), so a device differs from a row only in what
// the caller passes.
OnlineCandidate online(const QString &id, const QString &model, int rx = 8, int tx = 8, int phyRx = 2,
                       int phyTx = 2)
{
    OnlineCandidate c;
    c.devId = id;
    c.name = QStringLiteral("name-") + id;
    c.model = model;
    c.chNumRx = rx;
    c.chNumTx = tx;
    c.phyChNumRx = phyRx;
    c.phyChNumTx = phyTx;
    return c;
}

ArchivedRow archived(const QString &id, const QString &model)
{
    ArchivedRow r;
    r.devId = id;
    r.model = model;
    r.chNumRx = 8;
    r.chNumTx = 8;
    r.phyChNumRx = 2;
    r.phyChNumTx = 2;
    return r;
}

} // namespace

class TestArchiveMatch : public QObject
{
    Q_OBJECT

private slots:
    void automaticChoices_data()
    {
        QTest::addColumn<QList<OnlineCandidate>>("devices");
        QTest::addColumn<QStringList>("expected");
        const QString m = QStringLiteral("kvr88");
        // Rows: A and B of model kvr88, archived ids "A" and "B".
        QTest::newRow("registry order")
            << QList<OnlineCandidate>{online("X", m), online("Y", m)} << QStringList{"X", "Y"};
        // X stands first in the list, yet each row gets the device with its own id: an id match
        // outranks list order.
        QTest::newRow("own id first")
            << QList<OnlineCandidate>{online("X", m), online("B", m), online("A", m)}
            << QStringList{"A", "B"};
        // Rows are filled in order: row A finds no device A and takes B on model and counts, which
        // leaves row B empty.
        QTest::newRow("earlier row takes own id of later")
            << QList<OnlineCandidate>{online("B", m)} << QStringList{"B", ""};
        // X has phyTx 4 against the archived 2 and is passed over, so Y goes to row A and nothing
        // remains for row B.
        QTest::newRow("wrong channel count never automatic")
            << QList<OnlineCandidate>{online("X", m, 8, 8, 2, 4), online("Y", m)} << QStringList{"Y", ""};
        QTest::newRow("other model") << QList<OnlineCandidate>{online("A", "kvr16")} << QStringList{"", ""};
        QTest::newRow("nothing online") << QList<OnlineCandidate>{} << QStringList{"", ""};
    }

    void automaticChoices()
    {
        QFETCH(QList<OnlineCandidate>, devices);
        QFETCH(QStringList, expected);
        ArchiveChoices choices;
        choices.reset({archived("A", "kvr88"), archived("B", "kvr88")}, devices);
        // The extra parentheses keep the commas of the braced list from splitting the macro's
        // arguments.
        QCOMPARE((QStringList{choices.choice(0), choices.choice(1)}), expected);
        // devMap runs from archived id to chosen device id and leaves out rows without a choice.
        QMap<QString, QString> map;
        if (!expected.at(0).isEmpty())
            map.insert("A", expected.at(0));
        if (!expected.at(1).isEmpty())
            map.insert("B", expected.at(1));
        QCOMPARE(choices.devMap(), map);
    }

    void choicesExcludeEachOther()
    {
        const QString m = QStringLiteral("kvr88");
        ArchiveChoices choices;
        // The odd channel count is still offered by hand (the list filters by model only).
        choices.reset({archived("A", m), archived("B", m)},
                      {online("X", m), online("Y", m, 8, 8, 2, 4), online("Z", "other")});
        QCOMPARE(choices.choice(0), QStringLiteral("X"));
        QCOMPARE(choices.choice(1), QString());
        const auto ids = [&](int row) {
            QStringList out;
            for (const OnlineCandidate &c : choices.options(row))
                out << c.devId;
            return out;
        };
        // A row's options include the device it holds itself but not one held by the other row.
        QCOMPARE(ids(0), (QStringList{"X", "Y"}));
        QCOMPARE(ids(1), (QStringList{"Y"}));
        // A device held by row 0 cannot be taken by row 1.
        QVERIFY(!choices.choose(1, "X"));
        // Z is free, but its model differs from the row's, so it is refused by hand too.
        QVERIFY(!choices.choose(1, "Z"));
        QVERIFY(choices.choose(1, "Y"));
        QCOMPARE(ids(0), (QStringList{"X"}));
        // Released, X comes back to row 1.
        QVERIFY(choices.choose(0, QString()));
        QCOMPARE(ids(1), (QStringList{"X", "Y"}));
        QVERIFY(choices.anyChosen());
        QCOMPARE(choices.devMap(), (QMap<QString, QString>{{"B", "Y"}}));
        QVERIFY(choices.choose(1, QString()));
        QVERIFY(!choices.anyChosen());
        QVERIFY(choices.devMap().isEmpty());
    }

    void itemTexts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("devId");
        QTest::newRow("none") << QStringLiteral("无") << QString();
        QTest::newRow("device") << QStringLiteral("kvr88 : Stage【kvr88-3】") << QStringLiteral("kvr88-3");
        // An id is found only when 【 comes before 】; otherwise the result is empty.
        QTest::newRow("reversed") << QStringLiteral("a】b【c") << QString();
        QTest::newRow("open only") << QStringLiteral("a【b") << QString();
    }

    void itemTexts()
    {
        QFETCH(QString, text);
        QFETCH(QString, devId);
        QCOMPARE(ArchiveMatch::devIdOfItem(text), devId);
    }

    void itemTextRoundTrip()
    {
        const OnlineCandidate c = online("kvr88-7", "kvr88");
        QCOMPARE(ArchiveMatch::itemText(c), QStringLiteral("kvr88 : name-kvr88-7【kvr88-7】"));
        QCOMPARE(ArchiveMatch::devIdOfItem(ArchiveMatch::itemText(c)), c.devId);
        QCOMPARE(ArchiveMatch::freeOnlineDevices({online("a", "m"), online("b", "m")}, {"a"}).size(), 1);
    }
};

QTEST_GUILESS_MAIN(TestArchiveMatch)
#include "tst_archivematch.moc"
