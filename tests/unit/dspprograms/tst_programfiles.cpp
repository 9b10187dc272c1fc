/*
 * Checks how program files are read, written and converted, both single programs (.dt) and lists
 * of programs (.dtl), and how a device's reply becomes an exported program. A configuration's
 * version text decides its format, the format decides whether it is a program at all, and the name
 * decides where it may go. Tests write real files into one shared temporary folder and read them
 * back, so they use different file names. Most cases are data tables, where a _data() function
 * fills the columns that the test of the same name fetches.
 */
#include "dsp/programs/core/programfiles.h"
#include "dsp/programs/core/programslottable.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// JSON written with single quotes, which moc reads more safely than raw strings.
QByteArray jb(const char *text)
{
    // Every single quote is replaced, so a test text cannot contain an apostrophe of its own.
    return QByteArray(text).replace('\'', '"');
}

// The folder comes from a macro that must be a string literal, since it is joined with "/dsp/" at
// compile time. A file that cannot be opened gives empty bytes, which object() turns into an empty
// object; the check for version 3 in convertOldRoundTrip() then fails.
QByteArray fixture(const QString &name)
{
    QFile f(QStringLiteral(TL_TEST_DATA_DIR "/dsp/") + name);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Broken JSON and arrays both give an empty object without an error, so a typing mistake in a test
// text shows up only as missing values.
QJsonObject object(const QByteArray &json)
{
    return QJsonDocument::fromJson(json).object();
}

// Writes no white space, and QJsonObject keeps its keys sorted, so equal objects give equal bytes.
QByteArray compact(const QJsonObject &o)
{
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

// An unreadable file and an empty one look the same here; compare with expected contents rather
// than with emptiness.
QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// WriteOnly truncates, so data rows can reuse one path without leftovers of a longer earlier text.
// The file is closed when f goes out of scope, so the bytes are on disk before the caller reads
// them.
bool put(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// A getConfigByName reply as a device sends it.
QString replyText(const QString &name, const QJsonObject &config)
{
    // The members besides "name" and "config" are there to show that a reader of list files
    // accepts a whole reply and not just a bare program.
    QJsonObject o{{QStringLiteral("config"), config},
                  {QStringLiteral("devId"), QStringLiteral("D1")},
                  {QStringLiteral("name"), name},
                  {QStringLiteral("ops"), QStringLiteral("getConfigByName")},
                  {QStringLiteral("result"), QStringLiteral("succ")},
                  {QStringLiteral("subTag"), QStringLiteral("exportAll")},
                  {QStringLiteral("uiTag"), QStringLiteral("dspUiTag")}};
    return QString::fromUtf8(compact(o));
}

// A small configuration that counts as current. The version is text on purpose: as a JSON number
// it would be read as 0.
const QJsonObject kV4{{QStringLiteral("version"), QStringLiteral("4")},
                      {QStringLiteral("sampleRate"), QStringLiteral("48000")}};

} // namespace

class TestProgramFiles : public QObject
{
    Q_OBJECT

private slots:
    // QtTest runs this once before the other tests and skips them if it fails, so they can rely on
    // the folder.
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    void versions_data()
    {
        QTest::addColumn<QByteArray>("config");
        QTest::addColumn<int>("version");
        QTest::addColumn<int>("format");
        using F = ProgramFormat;
        // The rows fix the limits between formats: 0 and below is no program, 1 and 3 are old, 4
        // and the higher 8 are current.
        QTest::newRow("current") << QByteArray(jb("{'version':'4'}")) << 4 << int(F::Current);
        QTest::newRow("old") << QByteArray(jb("{'version':'3'}")) << 3 << int(F::Old);
        QTest::newRow("first") << QByteArray(jb("{'version':'1'}")) << 1 << int(F::Old);
        QTest::newRow("hexadecimal") << QByteArray(jb("{'version':'0x4'}")) << 4 << int(F::Current);
        // The text is read with C prefixes: "0x4" is 4, and the leading zero makes "010" octal, 8
        // and not 10.
        QTest::newRow("octal") << QByteArray(jb("{'version':'010'}")) << 8 << int(F::Current);
        QTest::newRow("zero") << QByteArray(jb("{'version':'0'}")) << 0 << int(F::NotProgram);
        QTest::newRow("empty text") << QByteArray(jb("{'version':''}")) << 0 << int(F::NotProgram);
        QTest::newRow("missing") << QByteArray("{}") << 0 << int(F::NotProgram);
        // Text that is not a number as a whole gives 0, the same as a missing version, and so ends
        // as NotProgram.
        QTest::newRow("no number") << QByteArray(jb("{'version':'v4'}")) << 0 << int(F::NotProgram);
        QTest::newRow("JSON number") << QByteArray(jb("{'version':4}")) << 0 << int(F::NotProgram);
        QTest::newRow("negative") << QByteArray(jb("{'version':'-3'}")) << -3 << int(F::NotProgram);
    }

    void versions()
    {
        QFETCH(QByteArray, config);
        QFETCH(int, version);
        QFETCH(int, format);
        // The format is taken from the expected version, not from the parsed one, so a parsing
        // error does not hide an error in the limits.
        QCOMPARE(programConfigVersion(object(config)), version);
        QCOMPARE(int(programFormatOf(version)), format);
    }

    void readSingle_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<int>("outcome");
        QTest::addColumn<QString>("name");
        // Whether a name fits a slot is separate from the outcome: a file can be read as Ok and
        // still be refused for a slot, and a file that is no program can have an acceptable name.
        QTest::addColumn<bool>("intoSlot"); // may go into program 1 to 20
        using P = ProgramFile;
        QTest::newRow("current") << jb("{'config':{'version':'4'},'name':'hall'}") << int(P::Ok) << "hall"
                                 << true;
        QTest::newRow("old, with id")
            << jb("{'config':{'version':'3'},'id':'5','name':'05_hall'}") << int(P::Ok) << "05_hall" << true;
        QTest::newRow("not JSON") << jb("{'config':") << int(P::NotJson) << QString() << false;
        QTest::newRow("version 0") << jb("{'config':{'version':'0'},'name':'a'}") << int(P::NotProgram) << "a"
                                   << true;
        QTest::newRow("no config") << jb("{'name':'a'}") << int(P::NotProgram) << "a" << true;
        // An array is valid JSON, so the outcome is NotProgram and not NotJson, even though its
        // element looks like a configuration.
        QTest::newRow("array") << jb("[{'version':'4'}]") << int(P::NotProgram) << QString() << false;
        QTest::newRow("space in the name")
            << jb("{'config':{'version':'4'},'name':'my hall'}") << int(P::Ok) << "my hall" << false;
        QTest::newRow("no name") << jb("{'config':{'version':'4'}}") << int(P::Ok) << QString() << false;
        // One character above the limit of 40. The name is still returned in full; it is not cut
        // to fit.
        QTest::newRow("41 characters")
            << jb("{'config':{'version':'4'},'name':'") + QByteArray(41, 'a') + jb("'}") << int(P::Ok)
            << QString(41, QLatin1Char('a')) << false;
    }

    void readSingle()
    {
        QFETCH(QByteArray, content);
        QFETCH(int, outcome);
        QFETCH(QString, name);
        QFETCH(bool, intoSlot);
        const QString path = m_dir.filePath(QStringLiteral("single.dt"));
        QVERIFY(put(path, content));
        const ProgramFile file = readProgramFile(path);
        QCOMPARE(int(file.outcome), outcome);
        QCOMPARE(file.name, name);
        // Row 3 stands for the numbered slots, which need an acceptable name.
        QCOMPARE(file.acceptedInto(3), intoSlot);
        QVERIFY(file.acceptedInto(0)); // the system default stores no name
    }

    // Neither name may be created by another test, since the folder is shared.
    void missingFile()
    {
        QCOMPARE(int(readProgramFile(m_dir.filePath(QStringLiteral("none.dt"))).outcome),
                 int(ProgramFile::CannotOpen));
        QCOMPARE(int(readProgramListFile(m_dir.filePath(QStringLiteral("none.dtl"))).outcome),
                 int(ProgramListFile::CannotOpen));
    }

    // An old program read from a file, converted, written and read again is a current program
    // with the same contents.
    void convertOldRoundTrip()
    {
        const QJsonObject oldConfig = object(fixture(QStringLiteral("program_v3.json")));
        // Guards the rest of the test: with a missing or changed data file the conversion below
        // would prove nothing.
        QCOMPARE(programConfigVersion(oldConfig), 3);
        const QString oldPath = m_dir.filePath(QStringLiteral("old.dt"));
        // Wraps the bare configuration in the name and config object of a program file, since
        // readProgramFile() looks for both.
        QVERIFY(put(oldPath, compact(programFileObject(QStringLiteral("stage"), oldConfig))));

        const ProgramFile old = readProgramFile(oldPath);
        QCOMPARE(int(old.outcome), int(ProgramFile::Ok));
        QCOMPARE(int(old.format), int(ProgramFormat::Old));
        QJsonObject converted;
        // The conversion works on the configuration alone; the name stays in old.name and is
        // joined again when the new file is written.
        QVERIFY(convertOldProgram(old.config, &converted));
        QCOMPARE(programConfigVersion(converted), 4);
        QCOMPARE(converted.value(QLatin1String("sampleRate")).toString(), QStringLiteral("48000"));
        QCOMPARE(converted.value(QLatin1String("groupArr")).toArray().size(), 16);
        // The old matrix node reached the new form.
        bool hasMatrix = false;
        // Node types are stored as text, so the comparison is with "1"; toString() on a JSON
        // number would give an empty string.
        for (const QJsonValue &node : converted.value(QLatin1String("nodeArr")).toArray())
            hasMatrix |= node.toObject().value(QLatin1String("type")).toString() == QLatin1String("1");
        QVERIFY(hasMatrix);

        const QString newPath = m_dir.filePath(QStringLiteral("new.dt"));
        QVERIFY(writeProgramFile(newPath, programFileObject(old.name, converted)));
        const ProgramFile again = readProgramFile(newPath);
        QCOMPARE(int(again.outcome), int(ProgramFile::Ok));
        QCOMPARE(int(again.format), int(ProgramFormat::Current));
        QCOMPARE(again.name, QStringLiteral("stage"));
        // Compares the whole object, so a value lost or changed by writing or reading is found
        // wherever it is.
        QCOMPARE(again.config, converted);
    }

    void convertRefused()
    {
        // The model refuses a node beyond any device's size.
        const QJsonObject huge =
            object(jb("{'version':'3','nodeArr':[{'type':'0','portNum':'100000','obj':{'portArr':[]}}]}"));
        // The output starts with a marker. After a refused conversion the marker must still be
        // there, which shows that the caller's object is not overwritten with a partial result.
        QJsonObject converted{{QStringLiteral("keep"), QStringLiteral("1")}};
        QVERIFY(!convertOldProgram(huge, &converted));
        QCOMPARE(converted.value(QLatin1String("keep")).toString(), QStringLiteral("1"));
    }

    void writeSingleExact()
    {
        const QString path = m_dir.filePath(QStringLiteral("exact.dt"));
        QVERIFY(writeProgramFile(path, programFileObject(QStringLiteral("hall"), kV4)));
        // Compares bytes, not parsed JSON: the file is compact, has sorted keys with "config"
        // before "name", and ends without a line break.
        QCOMPARE(fileBytes(path),
                 QByteArray(jb("{'config':{'sampleRate':'48000','version':'4'},'name':'hall'}")));
    }

    void writeFailures()
    {
        QString error;
        const QString inMissingDir = m_dir.filePath(QStringLiteral("no/such/dir/x.dt"));
        // Missing folders are not created. The writer returns false, gives a reason through the
        // last argument and leaves no file behind.
        QVERIFY(!writeProgramFile(inMissingDir, programFileObject(QStringLiteral("a"), kV4), &error));
        QVERIFY(!error.isEmpty());
        QVERIFY(!QFile::exists(inMissingDir));

        // Cleared so that the next check sees the message of the second failure and not the one
        // left by the first.
        error.clear();
        QVERIFY(!writeProgramListFile(m_dir.path(), {QStringLiteral("{}")}, &error)); // a folder
        QVERIFY(!error.isEmpty());
        QVERIFY(QFileInfo(m_dir.path()).isDir());
    }

    void exportedNames_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("oldVersion");
        QTest::addColumn<QString>("exported");
        // A slot program loses its first three characters, "07_", because the slot number belongs
        // to the device and not to the program.
        QTest::newRow("slot program") << "07_hall" << false << "hall";
        QTest::newRow("old-version program") << "abc" << true << "abc";
        // The old-version flag wins over the look of the name: "00_x" has the form of a slot name
        // but is exported whole.
        QTest::newRow("old-version in slot form") << "00_x" << true << "00_x";
    }

    void exportedNames()
    {
        QFETCH(QString, stored);
        QFETCH(bool, oldVersion);
        QFETCH(QString, exported);
        QCOMPARE(exportedProgramName(stored, oldVersion), exported);
    }

    void singleExport_data()
    {
        QTest::addColumn<QJsonObject>("reply");
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("outcome");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("version");
        using E = SingleExport;
        const QJsonObject v3 = object(fixture(QStringLiteral("program_v3.json")));
        // A port count too large for the model, used to make the conversion itself fail after the
        // version check has passed.
        const QJsonObject huge = object(jb("{'version':'3','nodeArr':[{'type':'0','portNum':'100000'}]}"));
        // Builds a reply as a parsed object. The convert flag is text, "1" or "0", and comes back
        // from the device with the reply.
        const auto reply = [](const char *name, const char *convert, const QJsonObject &config) {
            return QJsonObject{{QStringLiteral("config"), config},
                               {QStringLiteral("convert"), QString::fromLatin1(convert)},
                               {QStringLiteral("name"), QString::fromLatin1(name)},
                               {QStringLiteral("ops"), QStringLiteral("getConfigByName")},
                               {QStringLiteral("result"), QStringLiteral("succ")}};
        };
        QTest::newRow("slot program loses its prefix")
            << reply("07_hall", "0", kV4) << 7 << int(E::Ok) << "hall" << 4;
        QTest::newRow("old program as it is")
            << reply("oldprog", "0", v3) << 1 << int(E::Ok) << "oldprog" << 3;
        QTest::newRow("old program converted")
            << reply("oldprog", "1", v3) << 1 << int(E::Ok) << "oldprog" << 4;
        // Conversion needs both the flag and an old-version row. Row 7 is a slot row, so the flag
        // has no effect: the version stays 3 and the prefix is still removed.
        QTest::newRow("convert asked for a slot row")
            << reply("07_hall", "1", v3) << 7 << int(E::Ok) << "hall" << 3;
        // Asking to convert a configuration that is already version 4 is an error, not a plain
        // copy.
        QTest::newRow("nothing to convert")
            << reply("oldprog", "1", kV4) << 1 << int(E::WrongVersion) << QString() << 0;
        QTest::newRow("conversion refused")
            << reply("oldprog", "1", huge) << 1 << int(E::ConvertFailed) << QString() << 0;
        // Differs from a good reply only in its result, so the failure cannot come from the name
        // or configuration.
        QJsonObject failed = reply("07_hall", "0", kV4);
        failed.insert(QStringLiteral("result"), QStringLiteral("fail"));
        QTest::newRow("device failure") << failed << 7 << int(E::Failed) << QString() << 0;
        QJsonObject bare = reply("07_hall", "0", kV4);
        bare.remove(QStringLiteral("config"));
        QTest::newRow("no configuration") << bare << 7 << int(E::Failed) << QString() << 0;
    }

    void singleExport()
    {
        QFETCH(QJsonObject, reply);
        QFETCH(int, row);
        QFETCH(int, outcome);
        QFETCH(QString, name);
        QFETCH(int, version);
        ProgramSlotTable table;
        // "07_hall" goes to row 7 by its prefix. "oldprog" has none and gets row 1, marked as old
        // version, which is why the data rows use 7 and 1.
        table.assign({QStringLiteral("07_hall"), QStringLiteral("oldprog")});
        const SingleExport e = singleExportFromReply(reply, table, row);
        QCOMPARE(int(e.outcome), outcome);
        // For failed outcomes the program is empty, so these lookups give an empty name and
        // version 0, as the data rows expect.
        QCOMPARE(e.program.value(QLatin1String("name")).toString(), name);
        QCOMPARE(programConfigVersion(e.program.value(QLatin1String("config")).toObject()), version);
    }

    void listRoundTrip()
    {
        // Has a different member from kV4, so that swapped entries would be noticed.
        const QJsonObject other{{QStringLiteral("version"), QStringLiteral("4")},
                                {QStringLiteral("customStr"), QStringLiteral("b")}};
        const QStringList replies{replyText(QStringLiteral("03_a"), kV4),
                                  replyText(QStringLiteral("11_b"), other)};
        const QString path = m_dir.filePath(QStringLiteral("all.dtl"));
        // The file holds an array of strings, not of objects: each string is itself the JSON text
        // of a reply, so a reader has to parse twice.
        QVERIFY(writeProgramListFile(path, replies));
        // One array of the reply texts, each as the device sent it.
        QCOMPARE(QJsonDocument::fromJson(fileBytes(path)).array(), QJsonArray::fromStringList(replies));

        const ProgramListFile list = readProgramListFile(path);
        QCOMPARE(int(list.outcome), int(ProgramListFile::Ok));
        QCOMPARE(list.entries.size(), 2);
        // Names keep their slot prefix in a list file, unlike in a single export, because the
        // prefix says which slot the entry goes back to.
        QCOMPARE(list.entries.at(0).name, QStringLiteral("03_a"));
        QCOMPARE(list.entries.at(0).config, kV4);
        QCOMPARE(list.entries.at(1).name, QStringLiteral("11_b"));
        QCOMPARE(list.entries.at(1).config, other);
    }

    void listRefusals_data()
    {
        QTest::addColumn<QStringList>("elements");
        QTest::addColumn<int>("outcome");
        // Lists just the names at fault, in file order. One such entry makes the whole file
        // refused, including its good entries.
        QTest::addColumn<QStringList>("refused");
        using L = ProgramListFile;
        const QString good = replyText(QStringLiteral("03_a"), kV4);
        // Both lack two digits before the underscore, so no slot can be read from them reliably.
        QTest::newRow("names that would hit other slots")
            << QStringList{good, replyText(QStringLiteral("_abc"), kV4),
                           replyText(QStringLiteral("1_abc"), kV4)}
            << int(L::RefusedNames) << QStringList{"_abc", "1_abc"};
        // Both have the right form, but the numbers 0 and 21 lie just outside the slots 1 to 20.
        QTest::newRow("slot 0 and above 20")
            << QStringList{replyText(QStringLiteral("00_a"), kV4), replyText(QStringLiteral("21_a"), kV4)}
            << int(L::RefusedNames) << QStringList{"00_a", "21_a"};
        QTest::newRow("bad user part") << QStringList{replyText(QStringLiteral("03_a b"), kV4), good}
                                       << int(L::RefusedNames) << QStringList{"03_a b"};
        QTest::newRow("old name") << QStringList{replyText(QStringLiteral("abc"), kV4)}
                                  << int(L::RefusedNames) << QStringList{"abc"};
        // No name can be read from broken JSON, so the entry is reported as one empty name. The
        // list then has one element, which is not the same as an empty list.
        QTest::newRow("element not JSON")
            << QStringList{good, QStringLiteral("{oops")} << int(L::RefusedNames) << QStringList{QString()};
        // A good name is not enough: an entry without a configuration is reported in the same list
        // as the bad names.
        QTest::newRow("no configuration") << QStringList{QString::fromLatin1(jb("{'name':'04_a'}"))}
                                          << int(L::RefusedNames) << QStringList{"04_a"};
        // An empty array is valid but has nothing to import, so it has its own outcome and no
        // refused names.
        QTest::newRow("no elements") << QStringList() << int(L::NoPrograms) << QStringList();
    }

    void listRefusals()
    {
        QFETCH(QStringList, elements);
        QFETCH(int, outcome);
        QFETCH(QStringList, refused);
        const QString path = m_dir.filePath(QStringLiteral("refused.dtl"));
        // The writer stores the texts without checking them, so it succeeds for broken elements
        // too; the checks are made on reading.
        QVERIFY(writeProgramListFile(path, elements));
        const ProgramListFile list = readProgramListFile(path);
        QCOMPARE(int(list.outcome), outcome);
        QCOMPARE(list.refusedNames, refused);
        QVERIFY(list.entries.isEmpty()); // nothing of a refused file is imported
    }

    void listNotAnArray_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<int>("outcome");
        // A single program file opened as a list is valid JSON of the wrong kind and counts as
        // having no programs.
        QTest::newRow("object") << QByteArray(jb("{'config':{'version':'4'},'name':'a'}"))
                                << int(ProgramListFile::NoPrograms);
        QTest::newRow("broken") << QByteArray(jb("['a'")) << int(ProgramListFile::NotJson);
        // An empty file is not valid JSON, so the outcome differs from that of an empty array.
        QTest::newRow("empty file") << QByteArray() << int(ProgramListFile::NotJson);
    }

    void listNotAnArray()
    {
        QFETCH(QByteArray, content);
        QFETCH(int, outcome);
        const QString path = m_dir.filePath(QStringLiteral("odd.dtl"));
        // Written as raw bytes, because writeProgramListFile() puts its texts in an array and
        // could not produce these contents.
        QVERIFY(put(path, content));
        QCOMPARE(int(readProgramListFile(path).outcome), outcome);
    }

private:
    // Shared by the tests and deleted with its contents when the test object is destroyed.
    QTemporaryDir m_dir;
};

QTEST_GUILESS_MAIN(TestProgramFiles)
#include "tst_programfiles.moc"
