/*
 * Plays the device's side of two transfers, the export of all programs and the import of a list,
 * and checks how a run moves from one program to the next. A test starts a run with a list and a
 * time, takes the current request, turns it into a reply and feeds that to takeReply, whose result
 * tells whether to go on, stop or pass the reply over. The run stays on its current program until
 * a matching reply arrives. Times are plain numbers passed in, so a stalled run is tested without
 * waiting.
 */
#include "dsp/programs/core/programtransfers.h"

#include <QJsonDocument>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// JSON written with single quotes, which moc reads more safely than raw strings.
QByteArray jb(const char *text)
{
    // Every single quote is replaced, so the text itself cannot hold an apostrophe.
    return QByteArray(text).replace('\'', '"');
}

QJsonObject parsed(const QString &text)
{
    return QJsonDocument::fromJson(text.toUtf8()).object();
}

QString field(const QString &request, const char *key)
{
    // A missing key and a value that is not a string both read as empty.
    return parsed(request).value(QLatin1String(key)).toString();
}

QJsonObject config(const char *tag)
{
    return {{QStringLiteral("version"), QStringLiteral("4")},
            {QStringLiteral("customStr"), QString::fromLatin1(tag)}};
}

// The reply a device gives to a request of the runs.
QJsonObject reply(const QString &request, const char *result = "succ")
{
    // Starting from the request sends name and subTag back unchanged; tests alter or remove them
    // to build replies that do not fit the run.
    QJsonObject o = parsed(request);
    o.insert(QStringLiteral("result"), QString::fromLatin1(result));
    // The config is tagged with the program's name, so a config paired with the wrong name is
    // noticed. The qPrintable buffer lives until this statement ends, and config copies it before
    // that.
    if (o.value(QLatin1String("ops")).toString() == QLatin1String("getConfigByName"))
        o.insert(QStringLiteral("config"), config(qPrintable(o.value(QLatin1String("name")).toString())));
    return o;
}

QString text(const QJsonObject &o)
{
    return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact));
}

const QStringList kThree{QStringLiteral("01_a"), QStringLiteral("07_b"), QStringLiteral("12_c")};

} // namespace

class TestProgramTransfers : public QObject
{
    Q_OBJECT

private slots:
    // One request at a time, each after the reply before; the file written from the replies reads
    // back as the same programs.
    void exportAllThree()
    {
        ProgramExportAll run;
        QCOMPARE(int(run.start(kThree, 0)), int(ProgramExportAll::Start::Started));
        QStringList asked;
        ProgramExportAll::Step step = ProgramExportAll::Step::Next;
        qint64 now = 0;
        // Anything but Next leaves the loop, so an unexpected Failed or Ignored reaches the check
        // below and cannot loop forever.
        while (step == ProgramExportAll::Step::Next) {
            const QString request = run.request();
            QCOMPARE(field(request, "subTag"), QStringLiteral("exportAll"));
            asked.append(field(request, "name"));
            step = run.takeReply(reply(request), text(reply(request)), now += 100);
        }
        QCOMPARE(int(step), int(ProgramExportAll::Step::Done));
        QCOMPARE(asked, kThree);
        QCOMPARE(run.replies().size(), 3);
        QVERIFY(run.request().isEmpty());
        QVERIFY(!run.isRunning(now));

        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("all.dtl"));
        QVERIFY(writeProgramListFile(path, run.replies()));
        const ProgramListFile list = readProgramListFile(path);
        QCOMPARE(int(list.outcome), int(ProgramListFile::Ok));
        QStringList names;
        for (const ProgramListEntry &e : list.entries)
            names.append(e.name);
        QCOMPARE(names, kThree);
        QCOMPARE(list.entries.at(1).config, config("07_b"));
    }

    // A second press while a run waits would mix the two runs' replies.
    void exportAllBusy()
    {
        ProgramExportAll run;
        QCOMPARE(int(run.start(kThree, 1000)), int(ProgramExportAll::Start::Started));
        const QString first = run.request();
        // The refused start must not touch the run: its request stays, and its stall time still
        // counts from 1000 and not from 2000, as the start accepted below shows.
        QCOMPARE(int(run.start(kThree, 2000)), int(ProgramExportAll::Start::Busy));
        QCOMPARE(run.request(), first);
        // A lost reply does not block the button for good.
        const qint64 later = 1000 + ProgramExportAll::kStallMs;
        QCOMPARE(int(run.start({QStringLiteral("03_x")}, later)), int(ProgramExportAll::Start::Started));
        // The lost reply arriving now belongs to the old run.
        QCOMPARE(int(run.takeReply(reply(first), text(reply(first)), later + 1)),
                 int(ProgramExportAll::Step::Ignored));
        // The late reply names 01_a while the new run waits for 03_x, so it must be neither kept
        // nor counted as progress.
        QVERIFY(run.replies().isEmpty());
        QCOMPARE(field(run.request(), "name"), QStringLiteral("03_x"));
    }

    void exportAllEnds_data()
    {
        QTest::addColumn<QString>("result");
        QTest::addColumn<bool>("withName");
        QTest::addColumn<int>("step");
        using S = ProgramExportAll::Step;
        // A failure ends the run with or without a name, but a success without one cannot be tied
        // to the program asked for.
        QTest::newRow("failure") << "fail" << true << int(S::Failed);
        QTest::newRow("failure without the name") << "fail" << false << int(S::Failed);
        QTest::newRow("success without the name") << "succ" << false << int(S::Ignored);
    }

    void exportAllEnds()
    {
        QFETCH(QString, result);
        QFETCH(bool, withName);
        QFETCH(int, step);
        ProgramExportAll run;
        run.start(kThree, 0);
        QJsonObject r = reply(run.request(), qPrintable(result));
        if (!withName)
            r.remove(QStringLiteral("name"));
        QCOMPARE(int(run.takeReply(r, text(r), 10)), step);
        QCOMPARE(run.isRunning(10), step == int(ProgramExportAll::Step::Ignored));
    }

    void exportAllIgnoresOthers()
    {
        ProgramExportAll run;
        // An empty list must not leave the run busy, or the real start at the same time 0 would be
        // refused.
        QCOMPARE(int(run.start({}, 0)), int(ProgramExportAll::Start::NothingToExport));
        QVERIFY(!run.isRunning(0));
        run.start(kThree, 0);
        // This reply names 01_a, the very program the run waits for, so only the subTag tells the
        // two kinds of export apart.
        QJsonObject single = reply(run.request());
        single.remove(QStringLiteral("subTag")); // a single export's reply
        QCOMPARE(int(run.takeReply(single, text(single), 1)), int(ProgramExportAll::Step::Ignored));
        QVERIFY(run.replies().isEmpty());
    }

    // The program already in a slot is deleted (isUser "0") before the file's program is stored.
    void importAll()
    {
        const QList<ProgramListEntry> entries{{QStringLiteral("03_a"), config("a")},
                                              {QStringLiteral("11_b"), config("b")}};
        ProgramImportAll run;
        QVERIFY(run.start(entries, 0));

        // The names on the device are passed in for each program, since every save changes them.
        // 03_x holds slot 3, where 03_a is to go.
        ProgramImportAll::Requests r = run.headRequests({QStringLiteral("13_y"), QStringLiteral("03_x")});
        QCOMPARE(field(r.deleteFirst, "ops"), QStringLiteral("deleteFile"));
        QCOMPARE(field(r.deleteFirst, "name"), QStringLiteral("03_x"));
        QCOMPARE(field(r.deleteFirst, "isUser"), QStringLiteral("0"));
        // Compares raw text because parsing loses the order: config has to close the request.
        // customStr comes before version because QJsonObject keeps its keys sorted.
        QVERIFY(r.save.endsWith(QString::fromLatin1(jb("'config':{'customStr':'a','version':'4'}}"))));
        QCOMPARE(field(r.save, "name"), QStringLiteral("03_a"));
        QCOMPARE(field(r.save, "subTag"), QStringLiteral("importAll"));
        // The reply to the save is enough to move the run on; no reply to the deletion is fed in.
        QCOMPARE(int(run.takeReply(reply(r.save), 1)), int(ProgramImportAll::Step::Next));

        // Slot 11 is free; slot 1 of "13_y" is not slot 11.
        r = run.headRequests({QStringLiteral("13_y"), QStringLiteral("03_a")});
        QVERIFY(r.deleteFirst.isEmpty());
        QCOMPARE(field(r.save, "name"), QStringLiteral("11_b"));
        QJsonObject other = reply(r.save);
        other.insert(QStringLiteral("subTag"), QStringLiteral("x"));
        // An ignored reply leaves 11_b current, so the real reply to the same request can still
        // finish the run.
        QCOMPARE(int(run.takeReply(other, 2)), int(ProgramImportAll::Step::Ignored));
        QCOMPARE(int(run.takeReply(reply(r.save), 3)), int(ProgramImportAll::Step::Done));
        QCOMPARE(run.remaining(), 0);
        QVERIFY(!run.isRunning(3));
    }

    void importAllStopsOnFailure()
    {
        ProgramImportAll run;
        QVERIFY(!run.start({}, 0));
        QVERIFY(run.start({{QStringLiteral("03_a"), config("a")}, {QStringLiteral("11_b"), config("b")}}, 0));
        const ProgramImportAll::Requests r = run.headRequests({});
        // The first of two entries fails, so 11_b is still unsent and the checks below can show
        // that the run does not go on to it.
        QCOMPARE(int(run.takeReply(reply(r.save, "fail"), 1)), int(ProgramImportAll::Step::Failed));
        QVERIFY(!run.isRunning(1));
        QVERIFY(run.headRequests({}).save.isEmpty()); // the rest is not sent
    }
};

QTEST_GUILESS_MAIN(TestProgramTransfers)
#include "tst_programtransfers.moc"
