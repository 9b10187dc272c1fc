// Which answers the program page takes: one per request of ours, however late, and none that
// answers no request.

#include "dsp/programs/core/programwaits.h"

#include <QJsonDocument>
#include <QtTest>

namespace {

QJsonObject msg(const char *json)
{
    return QJsonDocument::fromJson(QByteArray(json)).object();
}

} // namespace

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

    // Each request of ours gets one answer, in whatever order the kinds come; the answers of
    // replaced requests of a kind are taken too, so the last one, the newest's, is not lost.
    void oneAnswerPerRequest()
    {
        ProgramWaits w;
        const QJsonObject list = msg(R"({"ops":"getConfigNameArr"})");
        QVERIFY(!w.take(list));
        w.sent(ProgramWaits::kindOf(list));
        w.sent(ProgramWaits::kindOf(list));
        w.sent(QStringLiteral("loadFromFactory"));
        QVERIFY(w.take(msg(R"({"ops":"loadFromFactory","result":"fail"})")));
        QVERIFY(w.take(list));
        QVERIFY(w.isWaiting(QStringLiteral("getConfigNameArr")));
        QVERIFY(w.take(list));
        QVERIFY(!w.take(list));
        QVERIFY(!w.take(msg(R"({"ops":"loadFromFactory","result":"succ"})")));
    }

    void deletionsByWhoAsked()
    {
        ProgramWaits w;
        w.sent(QStringLiteral("deleteFile:0"));
        // The user asked for no deletion: a "succ" with "isUser" "1" is not ours.
        QVERIFY(!w.take(msg(R"({"isUser":"1","ops":"deleteFile","result":"succ"})")));
        QVERIFY(w.take(msg(R"({"isUser":"0","ops":"deleteFile","result":"succ"})")));
        // A failure without the repeated field ends the user's deletion first.
        w.sent(QStringLiteral("deleteFile:0"));
        w.sent(QStringLiteral("deleteFile:1"));
        QVERIFY(w.take(msg(R"({"ops":"deleteFile","result":"fail"})")));
        QVERIFY(!w.isWaiting(QStringLiteral("deleteFile:1")));
        QVERIFY(w.isWaiting(QStringLiteral("deleteFile:0")));
    }

    void unsentEndsOneWait()
    {
        ProgramWaits w;
        w.sent(QStringLiteral("setFactoryConfig"));
        w.unsent(QStringLiteral("setFactoryConfig"));
        QVERIFY(!w.take(msg(R"({"ops":"setFactoryConfig","result":"succ"})")));
    }

    // Lost answers do not pile up: no more are owed than can be in flight.
    void owedAnswersAreBounded()
    {
        ProgramWaits w;
        const QJsonObject label = msg(R"({"ops":"getDefaultFile"})");
        for (int i = 0; i < 100; ++i)
            w.sent(QStringLiteral("getDefaultFile"));
        int taken = 0;
        while (w.take(label))
            ++taken;
        QCOMPARE(taken, ProgramWaits::kMaxOwed);
    }
};

QTEST_GUILESS_MAIN(TestProgramWaits)
#include "tst_programwaits.moc"
