// Which answers the program page takes: one per request of ours, however late and in whatever
// order they come, and none that answers no request; which of them are the device's state.

#include "dsp/programs/core/programwaits.h"

#include <QJsonDocument>
#include <QtTest>

namespace {

QJsonObject msg(const char *json)
{
    return QJsonDocument::fromJson(QByteArray(json)).object();
}

const char *const kList = R"({"ops":"getConfigNameArr","uiTag":"dspUiTag"})";

} // namespace

Q_DECLARE_METATYPE(ProgramWaits::Answer::Is)

class TestProgramWaits : public QObject
{
    Q_OBJECT

private slots:
    void kinds_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("kind");
        QTest::newRow("list") << R"({"ops":"getConfigNameArr","uiTag":"dspUiTag"})"
                              << "getConfigNameArr";
        QTest::newRow("user's deletion") << R"({"isUser":"1","name":"02_a","ops":"deleteFile"})"
                                         << "deleteFile:1";
        QTest::newRow("follow-up deletion") << R"({"isUser":"0","name":"02_a","ops":"deleteFile"})"
                                            << "deleteFile:0";
        QTest::newRow("single import") << R"({"name":"02_a","ops":"saveConfigToFile"})"
                                       << "saveConfigToFile";
        QTest::newRow("import of all: its own run")
            << R"({"name":"02_a","ops":"saveConfigToFile","subTag":"importAll"})"
            << "";
        QTest::newRow("export: not waited for") << R"({"name":"02_a","ops":"getConfigByName"})"
                                                << "";
        QTest::newRow("the window's") << R"({"ops":"setConfig"})"
                                      << "";
    }

    void kinds()
    {
        QFETCH(QString, message);
        QFETCH(QString, kind);
        QCOMPARE(ProgramWaits::kindOf(msg(message.toUtf8().constData())), kind);
    }

    // List reads sent while others still wait, and their answers in some order ("s" a read sent,
    // "a" an answer): which answer is the device's state, which is taken but not shown, and when
    // the page must read again because the answers in flight cannot be told apart.
    void readingsInFlight_data()
    {
        QTest::addColumn<QString>("steps");
        // Per answer: O ours, U unplaced, R unplaced and read again, N not ours.
        QTest::addColumn<QString>("expected");

        QTest::newRow("one read") << "sa"
                                  << "O";
        QTest::newRow("reads one after another") << "sasasa"
                                                 << "OOO";
        QTest::newRow("two in flight") << "ssaa"
                                       << "UR";
        QTest::newRow("two in flight, then the read again") << "ssaasa"
                                                            << "URO";
        QTest::newRow("a second sent before the first is answered") << "ssasaa"
                                                                    << "UUR";
        QTest::newRow("20 in flight") << "ssssssssssssssssssssaaaaaaaaaaaaaaaaaaaasa"
                                      << "UUUUUUUUUUUUUUUUUUURO";
        QTest::newRow("an answer nobody asked for") << "a"
                                                    << "N";
        QTest::newRow("one answer more than asked") << "saa"
                                                    << "ON";
    }

    void readingsInFlight()
    {
        QFETCH(QString, steps);
        QFETCH(QString, expected);
        ProgramWaits w;
        QString got;
        for (const QChar c : steps) {
            if (c == QLatin1Char('s')) {
                w.sent(msg(kList));
                continue;
            }
            const ProgramWaits::Answer a = w.take(msg(kList));
            switch (a.is) {
            case ProgramWaits::Answer::NotOurs:
                got += a.readAgain ? QStringLiteral("?") : QStringLiteral("N");
                break;
            case ProgramWaits::Answer::Ours:
                got += a.readAgain ? QStringLiteral("?") : QStringLiteral("O");
                break;
            case ProgramWaits::Answer::Unplaced:
                got += a.readAgain ? QStringLiteral("R") : QStringLiteral("U");
                break;
            }
        }
        QCOMPARE(got, expected);
    }

    // List reads with their times ("s T" a read sent at T ms; "a T X" an answer at T taken as X,
    // as above; "g T K" the kinds given up at T, to be read again: "list" or "-"; "m T M" the
    // ms until the next is given up). A lost answer is given up once it is owed longer than the
    // device has taken to answer (with a margin, and never before kMinGiveUpMs), and a given-up
    // answer that comes after all has the page read again.
    void lostReadingsAreGivenUp_data()
    {
        QTest::addColumn<QStringList>("steps");
        QTest::newRow("one of two overlapping reads lost") << QStringList{
            "s 0", "s 100", "m 100 2900", "a 150 U", "g 2999 -", "g 3000 list", "s 3000", "a 3050 O"};
        QStringList firstLost{"s 0"};
        for (int t = 400; t <= 2800; t += 400)
            firstLost << QStringLiteral("s %1").arg(t) << QStringLiteral("a %1 U").arg(t + 50);
        firstLost << "g 2999 -"
                  << "g 3000 list"
                  << "s 3000"
                  << "a 3050 O";
        QTest::newRow("the first read lost, every later one answered") << firstLost;
        QTest::newRow("a read in flight when the lost one is given up")
            << QStringList{"s 0", "s 500", "a 550 U", "s 2990", "g 3000 -", "a 3040 R", "s 3040", "a 3090 O"};
        QTest::newRow("given up, then answered after all")
            << QStringList{"s 0", "g 3000 list", "s 3000", "a 3050 O", "a 3100 R", "s 3100", "a 3150 O",
                           // 3050 ms shown: waited for 4550 ms now
                           "s 5000", "m 5000 4550", "g 9549 -", "g 9550 list"};
        QTest::newRow("a slow device is waited for as long as it has taken")
            << QStringList{"s 0", "a 2500 O", "s 3000", "g 6749 -", "g 6750 list"};
        QTest::newRow("no longer than the longest delay counted, with its margin")
            << QStringList{"s 0", "a 60000 O", "s 70000", "g 86499 -", "g 86500 list"};
        QTest::newRow("delays shown count for a minute or two")
            << QStringList{"s 0",           "a 10000 O", "s 100000",   "g 111499 -",
                           "g 111500 list", "s 200000",  "g 202999 -", "g 203000 list"};
        QTest::newRow("given-up reads two minutes old are lost, not late")
            << QStringList{"s 0", "g 3000 list", "a 123000 N"};
        QTest::newRow("nothing owed") << QStringList{"m 0 -1", "g 5000 -", "a 5000 N"};
    }

    void lostReadingsAreGivenUp()
    {
        QFETCH(QStringList, steps);
        ProgramWaits w;
        for (const QString &step : steps) {
            const QStringList part = step.split(QLatin1Char(' '));
            const qint64 t = part.value(1).toLongLong();
            if (part.at(0) == QLatin1String("s")) {
                w.sent(msg(kList), t);
            } else if (part.at(0) == QLatin1String("a")) {
                const ProgramWaits::Answer a = w.take(msg(kList), t);
                QString got;
                switch (a.is) {
                case ProgramWaits::Answer::NotOurs:
                    got = a.readAgain ? QStringLiteral("?") : QStringLiteral("N");
                    break;
                case ProgramWaits::Answer::Ours:
                    got = a.readAgain ? QStringLiteral("?") : QStringLiteral("O");
                    break;
                case ProgramWaits::Answer::Unplaced:
                    got = a.readAgain ? QStringLiteral("R") : QStringLiteral("U");
                    break;
                }
                QVERIFY2(got == part.value(2), qPrintable(step + QStringLiteral(": ") + got));
            } else if (part.at(0) == QLatin1String("g")) {
                const QString got = w.giveUpOverdue(t).join(QLatin1Char(','));
                QVERIFY2(got == (part.value(2) == QLatin1String("-") ? QString()
                                                                     : QStringLiteral("getConfigNameArr")),
                         qPrintable(step + QStringLiteral(": ") + got));
            } else if (part.at(0) == QLatin1String("m")) {
                QVERIFY2(w.msUntilGiveUp(t) == part.value(2).toLongLong(),
                         qPrintable(step + QStringLiteral(": ") + QString::number(w.msUntilGiveUp(t))));
            }
        }
    }

    // Results other than loads are never given up: a device may confirm one minutes late.
    void resultsAreNotGivenUp()
    {
        ProgramWaits w;
        w.sent(msg(R"({"isUser":"1","name":"02_a","ops":"deleteFile"})"), 0);
        QCOMPARE(w.msUntilGiveUp(0), qint64(-1));
        QVERIFY(w.giveUpOverdue(600000).isEmpty());
        QCOMPARE(w.take(msg(R"({"isUser":"1","ops":"deleteFile","result":"succ"})"), 600000).is,
                 ProgramWaits::Answer::Ours);
    }

    // Label reads around a load ("s T" a label read sent at T ms, "l T" a load sent, "L T X" a
    // load's answer taken as X, "a T X" a label answer taken as X (O ours, U unplaced, R unplaced
    // and read again, N not ours), "g T K" what is given up at T: "label", "load" or "-"). A label
    // answer is the device's state only when no read from before a load, nor the load, may still
    // be answered; a load owed past kLoadGiveUpMs is given up and its late answer still taken.
    void labelAroundALoad_data()
    {
        QTest::addColumn<QStringList>("steps");
        QTest::newRow("the read before the load answered after the one after it")
            << QStringList{"s 0", "l 300", "L 350 O", "s 350", "a 400 U", "a 5000 R", "s 5000", "a 5050 O"};
        QTest::newRow("both given up, the older answered while the read again is owed")
            << QStringList{"s 0",    "l 300",    "L 350 O",  "s 350",  "g 3000 -", "g 3350 label",
                           "s 3350", "a 5000 U", "a 6350 R", "s 6350", "a 8350 O"};
        QTest::newRow("a read sent while the load is owed")
            << QStringList{"s 0", "a 50 O", "l 100", "s 200", "a 250 U", "L 300 O", "s 300", "a 350 O"};
        QTest::newRow("its answer after the load's")
            << QStringList{"s 0", "a 50 O", "l 100", "s 200", "L 300 O", "s 300", "a 350 U", "a 400 R",
                           "s 400", "a 450 O"};
        QTest::newRow("the newer read answered first")
            << QStringList{"s 0", "l 100", "L 150 O", "s 150", "a 200 U", "a 4000 R", "s 4000", "a 4050 O"};
        QTest::newRow("labels given up while the load is owed are read after it")
            << QStringList{"s 0", "l 100", "g 3000 -", "L 4000 O", "s 4000", "a 4050 U", "a 4100 R", "s 4100",
                           "a 4150 O"};
        QTest::newRow("a lost load is given up and the label read")
            << QStringList{"s 0", "a 50 O", "l 100", "g 65099 -", "g 65100 load", "s 65100", "a 65150 O",
                           "L 70000 O", "L 70001 N"};
        QTest::newRow("a given-up load answered after all: the read before tells nothing")
            << QStringList{"l 0", "g 65000 load", "s 65000", "L 65100 O", "a 65200 R", "s 65200", "a 65250 O"};
        QTest::newRow("no load of ours") << QStringList{"L 0 N"};
    }

    void labelAroundALoad()
    {
        QFETCH(QStringList, steps);
        ProgramWaits w;
        const auto letter = [](const ProgramWaits::Answer &a) {
            switch (a.is) {
            case ProgramWaits::Answer::NotOurs:
                return a.readAgain ? QStringLiteral("?") : QStringLiteral("N");
            case ProgramWaits::Answer::Ours:
                return a.readAgain ? QStringLiteral("?") : QStringLiteral("O");
            case ProgramWaits::Answer::Unplaced:
                break;
            }
            return a.readAgain ? QStringLiteral("R") : QStringLiteral("U");
        };
        for (const QString &step : steps) {
            const QStringList part = step.split(QLatin1Char(' '));
            const qint64 t = part.value(1).toLongLong();
            const QString op = part.at(0);
            QString got;
            if (op == QLatin1String("s")) {
                w.sent(msg(R"({"ops":"getDefaultFile","uiTag":"dspUiTag"})"), t);
                continue;
            }
            if (op == QLatin1String("l")) {
                w.sent(msg(R"({"name":"03_hall","ops":"loadFromFile","uiTag":"dspUiTag"})"), t);
                continue;
            }
            if (op == QLatin1String("L")) {
                got = letter(w.take(msg(R"({"ops":"loadFromFile","result":"succ","uiTag":"dspUiTag"})"), t));
            } else if (op == QLatin1String("a")) {
                got = letter(w.take(msg(R"({"name":"02_band","ops":"getDefaultFile","result":"succ"})"), t));
            } else {
                QStringList kinds = w.giveUpOverdue(t);
                kinds.replaceInStrings(QStringLiteral("getDefaultFile"), QStringLiteral("label"));
                kinds.replaceInStrings(QStringLiteral("loadFromFile"), QStringLiteral("load"));
                got = kinds.isEmpty() ? QStringLiteral("-") : kinds.join(QLatin1Char(','));
            }
            QVERIFY2(got == part.value(2), qPrintable(step + QStringLiteral(": ") + got));
        }
    }

    // The label is read the same way as the list, apart from it.
    void readingsOfEachKindApart()
    {
        ProgramWaits w;
        const QJsonObject label = msg(R"({"ops":"getDefaultFile"})");
        w.sent(msg(kList));
        w.sent(label);
        w.sent(msg(kList));
        QCOMPARE(w.take(label).is, ProgramWaits::Answer::Ours);
        QCOMPARE(w.take(msg(kList)).is, ProgramWaits::Answer::Unplaced);
    }

    // Every answer of a request of ours is taken, however many are in flight; the answer of a
    // request that does not show a reading is acted on whatever its order.
    void everyAnswerOwedIsTaken_data()
    {
        QTest::addColumn<QString>("request");
        QTest::addColumn<QString>("answer");
        QTest::newRow("user's deletions") << R"({"isUser":"1","name":"02_a","ops":"deleteFile"})"
                                          << R"({"isUser":"1","ops":"deleteFile","result":"succ"})";
        QTest::newRow("loads") << R"({"name":"02_a","ops":"loadFromFile"})"
                               << R"({"ops":"loadFromFile","result":"succ"})";
        QTest::newRow("factory loads") << R"({"ops":"loadFromFactory"})"
                                       << R"({"ops":"loadFromFactory","result":"fail"})";
        QTest::newRow("saves") << R"({"name":"02_b","oldName":"02_a","ops":"saveToFile"})"
                               << R"({"name":"02_b","oldName":"02_a","ops":"saveToFile","result":"succ"})";
    }

    void everyAnswerOwedIsTaken()
    {
        QFETCH(QString, request);
        QFETCH(QString, answer);
        ProgramWaits w;
        const int inFlight = 100;
        for (int i = 0; i < inFlight; ++i)
            w.sent(msg(request.toUtf8().constData()));
        for (int i = 0; i < inFlight; ++i) {
            const ProgramWaits::Answer a = w.take(msg(answer.toUtf8().constData()));
            QCOMPARE(a.is, ProgramWaits::Answer::Ours);
            QVERIFY(!a.readAgain);
        }
        QCOMPARE(w.take(msg(answer.toUtf8().constData())).is, ProgramWaits::Answer::NotOurs);
    }

    void deletionsByWhoAsked()
    {
        ProgramWaits w;
        w.sent(QStringLiteral("deleteFile:0"));
        // The user asked for no deletion: a "succ" with "isUser" "1" is not ours.
        QCOMPARE(w.take(msg(R"({"isUser":"1","ops":"deleteFile","result":"succ"})")).is,
                 ProgramWaits::Answer::NotOurs);
        QCOMPARE(w.take(msg(R"({"isUser":"0","ops":"deleteFile","result":"succ"})")).is,
                 ProgramWaits::Answer::Ours);
        // A failure without the repeated field ends the user's deletion first.
        w.sent(QStringLiteral("deleteFile:0"));
        w.sent(QStringLiteral("deleteFile:1"));
        QCOMPARE(w.take(msg(R"({"ops":"deleteFile","result":"fail"})")).is, ProgramWaits::Answer::Ours);
        QVERIFY(!w.isWaiting(QStringLiteral("deleteFile:1")));
        QVERIFY(w.isWaiting(QStringLiteral("deleteFile:0")));
    }

    // A save's answer repeats both names: it is the answer of the save that sent them. One that
    // names a waiting save's new name but another old name answers none of ours (nothing may be
    // deleted on its word), and the list is worth reading again.
    void savesByTheirNames_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<ProgramWaits::Answer::Is>("is");
        QTest::addColumn<bool>("readAgain");
        QTest::addColumn<bool>("stillWaits");
        QTest::newRow("both names")
            << R"({"name":"03_hall","oldName":"03_old","ops":"saveToFile","result":"succ"})"
            << ProgramWaits::Answer::Ours << false << false;
        QTest::newRow("a failure with both names")
            << R"({"name":"03_hall","oldName":"03_old","ops":"saveToFile","result":"fail"})"
            << ProgramWaits::Answer::Ours << false << false;
        QTest::newRow("another old name")
            << R"({"name":"03_hall","oldName":"01_speech","ops":"saveToFile","result":"succ"})"
            << ProgramWaits::Answer::NotOurs << true << true;
        QTest::newRow("no old name") << R"({"name":"03_hall","ops":"saveToFile","result":"succ"})"
                                     << ProgramWaits::Answer::NotOurs << true << true;
        QTest::newRow("another new name")
            << R"({"name":"05_x","oldName":"03_old","ops":"saveToFile","result":"succ"})"
            << ProgramWaits::Answer::NotOurs << false << true;
        QTest::newRow("no names: some save of ours, which one cannot be told")
            << R"({"ops":"saveToFile","result":"fail"})" << ProgramWaits::Answer::Unplaced << true << false;
    }

    void savesByTheirNames()
    {
        QFETCH(QString, answer);
        QFETCH(ProgramWaits::Answer::Is, is);
        QFETCH(bool, readAgain);
        QFETCH(bool, stillWaits);
        ProgramWaits w;
        w.sent(msg(R"({"name":"03_hall","oldName":"03_old","ops":"saveToFile"})"));
        const ProgramWaits::Answer a = w.take(msg(answer.toUtf8().constData()));
        QCOMPARE(a.is, is);
        QCOMPARE(a.readAgain, readAgain);
        QCOMPARE(w.isWaiting(QStringLiteral("saveToFile")), stillWaits);
    }

    // Saves whose answers were lost do not pile up: past the bound some are forgotten, and the
    // rest are still each taken once.
    void savesAreBounded()
    {
        ProgramWaits w;
        const int saves = ProgramWaits::kMaxSaves + 10;
        const auto save = [](int i, bool answer) {
            QJsonObject o{{"ops", "saveToFile"},
                          {"name", QStringLiteral("03_n%1").arg(i)},
                          {"oldName", QStringLiteral("03_o%1").arg(i)}};
            if (answer)
                o.insert(QStringLiteral("result"), QStringLiteral("succ"));
            return o;
        };
        for (int i = 0; i < saves; ++i)
            w.sent(save(i, false));
        int taken = 0;
        for (int i = 0; i < saves; ++i) {
            if (w.take(save(i, true)).is == ProgramWaits::Answer::Ours)
                ++taken;
        }
        QCOMPARE(taken, ProgramWaits::kMaxSaves);
        QVERIFY(!w.isWaiting(QStringLiteral("saveToFile")));
        QCOMPARE(w.take(msg(R"({"ops":"saveToFile","result":"fail"})")).is, ProgramWaits::Answer::NotOurs);
    }

    void unsentEndsOneWait()
    {
        ProgramWaits w;
        w.sent(QStringLiteral("setFactoryConfig"));
        w.unsent(QStringLiteral("setFactoryConfig"));
        QCOMPARE(w.take(msg(R"({"ops":"setFactoryConfig","result":"succ"})")).is,
                 ProgramWaits::Answer::NotOurs);
    }

    // The device went: nothing it sent before counts, and what is read next is its state.
    void clearEndsEveryWait()
    {
        ProgramWaits w;
        w.sent(msg(kList));
        w.sent(msg(kList));
        w.sent(msg(R"({"name":"03_hall","oldName":"03_old","ops":"saveToFile"})"));
        w.clear();
        QCOMPARE(w.take(msg(kList)).is, ProgramWaits::Answer::NotOurs);
        QVERIFY(!w.isWaiting(QStringLiteral("saveToFile")));
        w.sent(msg(kList));
        QCOMPARE(w.take(msg(kList)).is, ProgramWaits::Answer::Ours);
    }
};

QTEST_GUILESS_MAIN(TestProgramWaits)
#include "tst_programwaits.moc"
