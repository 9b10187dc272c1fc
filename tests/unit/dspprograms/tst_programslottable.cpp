/*
 * Tests how stored program names are laid out on numbered rows, and the labels, save names and
 * import requests that follow from that layout. Names go in through assign, which puts 03_hall on
 * row 3 and gives free rows to old-version names; the tests then read the rows back or pass the
 * table to free functions. A test that needs a table builds a fresh one, so no state passes
 * between tests. Qt Test runs a _data slot first, then the slot of the same name once per data
 * row.
 */
#include "dsp/programs/core/programnames.h"
#include "dsp/programs/core/programslottable.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

namespace {

const QString kSystemDefault = QStringLiteral("0 系统默认");

// The rows that show a name, as "n:name" with "*" for an old-version row.
QStringList shownRows(const ProgramSlotTable &t)
{
    QStringList rows;
    // Starts at 1 because row 0 counts as not empty although its name is empty, which would put a
    // stray "0:" in front of each expected list.
    for (int n = 1; n < ProgramSlotTable::kRowCount; ++n) {
        if (!t.isEmptyRow(n))
            rows.append(QString::number(n) + QLatin1Char(':') + t.rowName(n) +
                        (t.isOldVersion(n) ? QStringLiteral("*") : QString()));
    }
    return rows;
}

QJsonObject parsed(const QString &text)
{
    // Text that is not a JSON object gives an empty object, so a broken request shows up as a
    // failed field comparison.
    return QJsonDocument::fromJson(text.toUtf8()).object();
}

ProgramSlotTable tableOf(const QStringList &names)
{
    ProgramSlotTable t;
    t.assign(names);
    return t;
}

} // namespace

class TestProgramSlotTable : public QObject
{
    Q_OBJECT

private slots:
    // The rows column holds what is shown, slotNames only the names that won their own slot, and
    // hidden those left without a row.
    void assign_data()
    {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QStringList>("slotNames");
        QTest::addColumn<QStringList>("hidden");

        // Both 05 names claim row 5, and the later one is shown there as b. 05_a is not dropped:
        // it becomes an old-version row under its full name, behind old.
        QTest::newRow("later name keeps the slot")
            << QStringList{"05_a", "05_b", "old"} << QStringList{"1:old*", "2:05_a*", "5:b"}
            << QStringList{"05_b"} << QStringList();
        // A slot needs two digits and a number from 1 up: 5_x has one digit and 00_x would mean
        // row 0, so both stay old versions.
        QTest::newRow("no slot form")
            << QStringList{"00_x", "5_x", "abc"} << QStringList{"1:5_x*", "2:abc*", "3:00_x*"}
            << QStringList() << QStringList();
        // Row 20 is the last one. 25_x and 99_y fill rows 1 and 2 with their prefix kept, 99_y
        // first although it was given second.
        QTest::newRow("slot numbers above 20 index no row")
            << QStringList{"25_x", "99_y", "20_z"} << QStringList{"1:99_y*", "2:25_x*", "20:z"}
            << QStringList{"20_z"} << QStringList();
        QTest::newRow("old names go round slot programs") << QStringList{"01_a", "abc", "03_hall", "def"}
                                                          << QStringList{"1:a", "2:abc*", "3:hall", "4:def*"}
                                                          << QStringList{"01_a", "03_hall"} << QStringList();
        // The test assigns other names beforehand, so this row proves that an empty list clears
        // the table.
        QTest::newRow("nothing stored") << QStringList() << QStringList() << QStringList() << QStringList();

        QStringList many;
        QStringList manyRows;
        for (int i = 1; i <= 25; ++i) {
            many.append(QStringLiteral("p%1").arg(i));
            // With 25 names for 20 rows, p21 to p25 must come back from hiddenNames. One arg call
            // replaces both %1 markers, so i = 7 gives "7:p7*".
            if (i <= 20)
                manyRows.append(QStringLiteral("%1:p%1*").arg(i));
        }
        QTest::newRow("more old names than rows")
            << many << manyRows << QStringList() << QStringList{"p21", "p22", "p23", "p24", "p25"};
    }

    void assign()
    {
        QFETCH(QStringList, names);
        QFETCH(QStringList, rows);
        QFETCH(QStringList, slotNames);
        QFETCH(QStringList, hidden);
        ProgramSlotTable t;
        t.assign({QStringLiteral("07_before"), QStringLiteral("zzz")}); // replaced entirely
        t.assign(names);
        QCOMPARE(shownRows(t), rows);
        QCOMPARE(t.slotNames(), slotNames);
        QCOMPARE(t.hiddenNames(), hidden);
        QVERIFY(!t.isEmptyRow(0));
        QVERIFY(t.rowName(0).isEmpty());
    }

    void storedNamesAndBounds()
    {
        const ProgramSlotTable t = tableOf({QStringLiteral("03_hall"), QStringLiteral("abc")});
        QCOMPARE(t.storedName(3), QStringLiteral("03_hall"));
        // abc has no slot number, so it lands on row 1, the lowest free one.
        QCOMPARE(t.storedName(1), QStringLiteral("abc"));
        QCOMPARE(t.storedName(0), QString());
        QCOMPARE(t.storedName(4), QString());
        // Numbers outside the table must read as empty: -1 lies below it, and 21 is the first
        // number past the last row.
        for (int n : {-1, 21, 99}) {
            QVERIFY(t.isEmptyRow(n));
            QVERIFY(!t.isOldVersion(n));
            QCOMPARE(t.storedName(n), QString());
        }
    }

    void labels_data()
    {
        QTest::addColumn<QString>("defaultFile");
        QTest::addColumn<QString>("label");
        QTest::newRow("system default") << QString() << kSystemDefault;
        QTest::newRow("slot program") << "03_hall"
                                      << "3 hall";
        // 07_x is not in the table, so the label comes from the empty row 7 and not from the file
        // name: number and space, without the x.
        QTest::newRow("empty slot") << "07_x"
                                    << "7 ";
        QTest::newRow("old name") << "abc" << QString();
        // 25_x is in the table, but only as an old version, so its prefix must not become a label
        // number.
        QTest::newRow("slot above 20") << "25_x" << QString();
        QTest::newRow("slot 0 is not the system default") << "00_x" << QString();
    }

    void labels()
    {
        QFETCH(QString, defaultFile);
        QFETCH(QString, label);
        const ProgramSlotTable t =
            tableOf({QStringLiteral("03_hall"), QStringLiteral("abc"), QStringLiteral("25_x")});
        QCOMPARE(t.defaultFileLabel(defaultFile, kSystemDefault), label);
    }

    void offlineLabels()
    {
        const ProgramSlotTable t = tableOf({QStringLiteral("03_hall")});
        // Checked with isNull because QCOMPARE treats a null and an empty QString as equal.
        QVERIFY(t.offlineLabel(-1, kSystemDefault).isNull());
        QCOMPARE(t.offlineLabel(3, kSystemDefault), QStringLiteral("3 hall"));
        QCOMPARE(t.offlineLabel(0, kSystemDefault), kSystemDefault);
        // An empty slot falls back to the system default here, whereas defaultFileLabel gives the
        // bare number, as in "7 ".
        QCOMPARE(t.offlineLabel(5, kSystemDefault), kSystemDefault);
        QCOMPARE(t.offlineLabel(25, kSystemDefault), kSystemDefault);
    }

    void programInUse_data()
    {
        QTest::addColumn<QString>("label");
        QTest::addColumn<int>("row");
        QTest::addColumn<bool>("inUse");
        QTest::newRow("same number") << "3 hall" << 3 << true;
        QTest::newRow("other number") << "3 hall" << 2 << false;
        // The whole number before the space has to match; comparing leading characters would take
        // "12 b" for row 1.
        QTest::newRow("prefix of another number") << "12 b" << 1 << false;
        QTest::newRow("empty slot label") << "7 " << 7 << true;
        // Converting an empty string to a number gives 0, so a plain conversion would report row 0
        // as in use.
        QTest::newRow("no label") << "" << 0 << false;
    }

    void programInUse()
    {
        QFETCH(QString, label);
        QFETCH(int, row);
        QFETCH(bool, inUse);
        QCOMPARE(labelShowsProgram(label, row), inUse);
    }

    void saveNames_data()
    {
        QTest::addColumn<int>("slot");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("oldName");
        // With nothing to replace, oldName repeats the new name and is not left empty.
        QTest::newRow("empty slot") << 3 << "hall"
                                    << "03_hall"
                                    << "03_hall";
        QTest::newRow("rename") << 12 << "b"
                                << "12_b"
                                << "12_a";
        QTest::newRow("same name again") << 12 << "a"
                                         << "12_a"
                                         << "12_a";
        // The old-version program is stored as "abc", not as "01_abc".
        QTest::newRow("over an old-version row") << 1 << "x"
                                                 << "01_x"
                                                 << "abc";
    }

    void saveNames()
    {
        QFETCH(int, slot);
        QFETCH(QString, typed);
        QFETCH(QString, name);
        QFETCH(QString, oldName);
        const ProgramSlotTable t = tableOf({QStringLiteral("12_a"), QStringLiteral("abc")});
        const SlotSaveNames names = slotSaveNames(t, slot, typed);
        QCOMPARE(names.name, name);
        QCOMPARE(names.oldName, oldName);
    }

    void afterImport_data()
    {
        QTest::addColumn<QStringList>("device");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("ops");
        QTest::addColumn<QString>("deleted");
        QTest::newRow("slot held another program") << QStringList{"02_old"} << "02_hall"
                                                   << "deleteFile"
                                                   << "02_old";
        QTest::newRow("empty slot") << QStringList() << "02_hall"
                                    << "getConfigNameArr" << QString();
        // A deletion here would remove the program just imported, since both have the name
        // 02_hall.
        QTest::newRow("same name") << QStringList{"02_hall"} << "02_hall"
                                   << "getConfigNameArr" << QString();
        // abc sits on row 1, so an import into slot 1 replaces it, and the deletion must use the
        // name stored on the device.
        QTest::newRow("old-version row") << QStringList{"abc"} << "01_x"
                                         << "deleteFile"
                                         << "abc";
    }

    void afterImport()
    {
        QFETCH(QStringList, device);
        QFETCH(QString, stored);
        QFETCH(QString, ops);
        QFETCH(QString, deleted);
        // What the slot held when the user agreed to the import.
        const QString replaced = tableOf(device).storedName(programSlotNumber(stored));
        const QJsonObject request = parsed(afterSlotImportRequest(replaced, stored));
        QCOMPARE(request.value(QLatin1String("ops")).toString(), ops);
        if (!deleted.isEmpty()) {
            QCOMPARE(request.value(QLatin1String("name")).toString(), deleted);
            // toString gives an empty string for a JSON number, so isUser has to be the string
            // "0".
            QCOMPARE(request.value(QLatin1String("isUser")).toString(), QStringLiteral("0"));
        }
    }

    void lockOverlay_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("overlay");
        using O = ProgramLockOverlay;
        QTest::newRow("unlocked") << 0 << int(O::None);
        QTest::newRow("1") << 1 << int(O::Translucent);
        QTest::newRow("2 hides both") << 2 << int(O::None);
        QTest::newRow("3 is the transparent one") << 3 << int(O::Transparent);
        QTest::newRow("unknown") << 7 << int(O::None);
    }

    void lockOverlay()
    {
        QFETCH(int, code);
        QFETCH(int, overlay);
        QCOMPARE(int(programLockOverlay(code)), overlay);
    }
};

// Runs on a QCoreApplication, so no display is needed. The moc include has to follow because the
// Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestProgramSlotTable)
#include "tst_programslottable.moc"
