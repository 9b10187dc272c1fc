// The name rule of the file dialogs: what a typed name is saved as, and where a dialog starts.

#include "core/filenamerule.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

// Table-driven checks of the FileNameRule functions, with no state shared between the tests. Each
// function whose name ends in _data fills rows, and the slot of the same name runs once for each
// row, fetching the columns by name and comparing one call's result with the expected text. The
// saved-name tests and the filter tests work on plain strings, so their paths need not exist. The
// start-path rows are relative and are resolved inside a temporary folder, because there the
// result also depends on what is a folder on disk.
class TestFileNameRule : public QObject
{
    Q_OBJECT

private slots:
    void savedName_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QString>("saved");

        // Values follow the order of the columns above: typed, filter, saved. Qt Test turns the
        // plain literals into QString for these columns.
        QTest::newRow("bare name") << "/home/u/proj" << "*.odt" << "/home/u/proj.odt";
        QTest::newRow("bare program") << "/home/u/hall" << "*.dt" << "/home/u/hall.dt";
        QTest::newRow("bare program list") << "/home/u/all" << "*.dtl" << "/home/u/all.dtl";
        QTest::newRow("relative bare name") << "proj" << "*.odt" << "proj.odt";
        QTest::newRow("has the extension") << "/home/u/proj.odt" << "*.odt" << "/home/u/proj.odt";
        QTest::newRow("extension in capitals") << "/home/u/PROJ.ODT" << "*.odt" << "/home/u/PROJ.ODT";
        // An ending the filter does not name is kept as part of the name, and the extension goes
        // after it: proj.txt becomes proj.txt.odt.
        QTest::newRow("extension not offered") << "/home/u/proj.txt" << "*.odt" << "/home/u/proj.txt.odt";
        // The extension has to match whole. "dt" is only the beginning of "dtl", so all.dt still
        // gets .dtl added.
        QTest::newRow(".dt under the .dtl filter") << "/home/u/all.dt" << "*.dtl" << "/home/u/all.dt.dtl";
        QTest::newRow("dotted name") << "/home/u/my.proj.v2" << "*.odt" << "/home/u/my.proj.v2.odt";
        QTest::newRow("dotted name, short") << "/home/u/site.v2" << "*.odt" << "/home/u/site.v2.odt";
        QTest::newRow("dotted name, with extension") << "/home/u/site.v2.odt" << "*.odt" << "/home/u/site.v2.odt";
        QTest::newRow("dotted program") << "/home/u/hall.main" << "*.dt" << "/home/u/hall.main.dt";
        // Only the last part of the path is searched for an extension; the dot in my.projects must
        // neither count as one nor be changed.
        QTest::newRow("dotted folder") << "/home/u/my.projects/proj" << "*.odt" << "/home/u/my.projects/proj.odt";
        QTest::newRow("dotted folder, with extension")
            << "/home/u/my.projects/proj.odt" << "*.odt" << "/home/u/my.projects/proj.odt";
        QTest::newRow("version number is no extension") << "/home/u/hall v1.2" << "*.dt" << "/home/u/hall v1.2.dt";
        QTest::newRow("dot then blank is no extension") << "/home/u/st. paul" << "*.dt" << "/home/u/st. paul.dt";
        // A dot already typed at the end is not doubled: "proj." gives proj.odt, not proj..odt.
        QTest::newRow("trailing dot") << "/home/u/proj." << "*.odt" << "/home/u/proj.odt";
        // A leading dot belongs to the name, so .hall counts as having no extension yet.
        QTest::newRow("hidden name") << "/home/u/.hall" << "*.dt" << "/home/u/.hall.dt";
        // A filter that accepts any name, or an empty one, gives nothing to add, so the name comes
        // back as typed.
        QTest::newRow("all files: bare stays") << "/home/u/proj" << "*.*" << "/home/u/proj";
        QTest::newRow("any name: bare stays") << "/home/u/proj" << "*" << "/home/u/proj";
        QTest::newRow("no filter") << "/home/u/proj" << "" << "/home/u/proj";
        // With several patterns the first one supplies the extension, but a name that already fits
        // a later one is left alone: hall becomes hall.dt, while all.dtl stays.
        QTest::newRow("several patterns: first one") << "/home/u/hall" << "*.dt *.dtl" << "/home/u/hall.dt";
        QTest::newRow("several patterns: second matches") << "/home/u/all.dtl" << "*.dt *.dtl" << "/home/u/all.dtl";
        QTest::newRow("named filter") << "/home/u/hall" << "Programs (*.dt *.dtl)" << "/home/u/hall.dt";
        QTest::newRow("patterns split by ;") << "/home/u/fw" << "*.dl;*.sn" << "/home/u/fw.dl";
        // Everything after the star's dot is added, not just the part behind the last dot.
        QTest::newRow("two-part extension") << "/home/u/fw" << "*.tar.gz" << "/home/u/fw.tar.gz";
        // A path ending in a slash has no name to extend; adding one here would make a hidden file
        // called .odt.
        QTest::newRow("folder only") << "/home/u/" << "*.odt" << "/home/u/";
        QTest::newRow("pattern naming no extension") << "/home/u/proj" << "proj*" << "/home/u/proj";
    }
    void savedName()
    {
        QFETCH(QString, typed);
        QFETCH(QString, filter);
        QFETCH(QString, saved);
        QCOMPARE(FileNameRule::withExtension(typed, filter), saved);
    }

    // What the dialog offers besides the entry chosen counts as an extension, "*.*" never.
    void offeredExtensions_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QString>("filters");
        QTest::addColumn<QString>("saved");

        // The third argument lists every entry of the dialog. Here *.dt is among them, so all.dt
        // is kept, although the same name with the .dtl filter alone becomes all.dt.dtl in
        // savedName.
        QTest::newRow("other entry's extension") << "/u/all.dt" << "*.dtl" << "*.dtl;;*.dt;;*.*" << "/u/all.dt";
        QTest::newRow("all files offers none") << "/u/proj.txt" << "*.odt" << "*.odt;;*.*" << "/u/proj.txt.odt";
        QTest::newRow("dotted, all files offers none") << "/u/site.v2" << "*.odt" << "*.odt;;*.*" << "/u/site.v2.odt";
        // Entries may be separated by line breaks as well as by ";;", and may carry a label before
        // the patterns in brackets.
        QTest::newRow("named entries") << "/u/fw.sn" << "Firmware (*.dl)" << "Firmware (*.dl)\nSigned (*.sn)"
                                       << "/u/fw.sn";
        QTest::newRow("any name offers none") << "/u/a.b" << "*.dt" << "*.dt;;*" << "/u/a.b.dt";
    }
    void offeredExtensions()
    {
        QFETCH(QString, typed);
        QFETCH(QString, filter);
        QFETCH(QString, filters);
        QFETCH(QString, saved);
        QCOMPARE(FileNameRule::withExtension(typed, filter, filters), saved);
    }

    void filterEntries_data()
    {
        QTest::addColumn<QString>("filters");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("extension");

        QTest::newRow("project") << "*.odt;;*.*" << "*.odt" << "odt";
        QTest::newRow("one entry") << "*.dt" << "*.dt" << "dt";
        // The first entry is returned whole, label included, while its extension comes without
        // star or dot: "Programs (*.dt)" gives "dt".
        QTest::newRow("lines") << "Programs (*.dt)\nAll (*)" << "Programs (*.dt)" << "dt";
        // Only the first entry decides: the *.odt behind it does not supply an extension.
        QTest::newRow("all first") << "*.*;;*.odt" << "*.*" << "";
        QTest::newRow("empty") << "" << "" << "";
    }
    void filterEntries()
    {
        QFETCH(QString, filters);
        QFETCH(QString, first);
        QFETCH(QString, extension);
        // A mismatch here ends the row, so the extension is compared only once the first entry is
        // right.
        QCOMPARE(FileNameRule::firstEntry(filters), first);
        QCOMPARE(FileNameRule::extensionOf(first), extension);
    }

    // A remembered file of another kind is not offered as the answer: the dialog opens its folder.
    void startPath_data()
    {
        QTest::addColumn<QString>("remembered"); // relative to a temporary folder
        QTest::addColumn<QString>("filters");
        QTest::addColumn<QString>("start");

        QTest::newRow("same kind") << "a/proj.odt" << "*.odt;;*.*" << "a/proj.odt";
        // The test never creates gone.odt. A fitting extension is enough for the path to be
        // offered, whether or not the file is there.
        QTest::newRow("same kind, not there any more") << "a/gone.odt" << "*.odt;;*.*" << "a/gone.odt";
        // The "*.*" at the end of the list does not make proj.odt fit; otherwise no file would
        // ever be of another kind.
        QTest::newRow("project under programs") << "a/proj.odt" << "*.dt;;*.*" << "a";
        QTest::newRow("program under program lists") << "a/hall.dt" << "*.dtl;;*.*" << "a";
        QTest::newRow("folder") << "a" << "*.dt;;*.*" << "a";
        // The folder's name looks like a file with extension "c"; it must be taken as a folder and
        // not cut back to its parent.
        QTest::newRow("dotted folder") << "b.c" << "*.dt;;*.*" << "b.c";
        // With "*.*" as the sole entry there is no kind to differ from, so the file itself is
        // kept.
        QTest::newRow("all files") << "a/proj.odt" << "*.*" << "a/proj.odt";
    }
    void startPath()
    {
        QFETCH(QString, remembered);
        QFETCH(QString, filters);
        QFETCH(QString, start);
        // A fresh folder for each row, removed with its contents when the row ends.
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("a")));
        QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("b.c")));
        QFile file(dir.filePath(QStringLiteral("a/proj.odt")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        // Both sides are built from the same temporary root, so the rows can stay relative.
        QCOMPARE(FileNameRule::startPath(dir.filePath(remembered), filters), dir.filePath(start));
    }

    // With nothing remembered the dialog starts in the current folder, written as ".".
    void startPathOfNothing() { QCOMPARE(FileNameRule::startPath(QString(), QStringLiteral("*.odt")), QStringLiteral(".")); }
};

// No widgets are used, so the test runs without a GUI application or a display.
QTEST_GUILESS_MAIN(TestFileNameRule)
#include "tst_filenamerule.moc"
