/*
 * Feeds names, texts and JSON replies to the DiagramLive helpers and compares what they parse,
 * build or match. Qt Test runs each test method once for each row its _data partner adds, and
 * QFETCH reads the columns of the current row by name, so a column name and its fetch must change
 * together. The helpers are called as plain functions on literal input; the tests share no fixture
 * and can run in any order.
 */
#include "dsp/diagram/core/diagramlive.h"

#include <QJsonDocument>
#include <QtTest>

using namespace DiagramLive;

class TstDiagramLive : public QObject
{
    Q_OBJECT

private slots:
    void lock()
    {
        // Of these four values, the ones with the lowest bit set lock requests: 1 and 3 do, 0 and
        // 2 do not.
        QVERIFY(!requestsLocked(0));
        QVERIFY(requestsLocked(1));
        QVERIFY(!requestsLocked(2)); // details read-only: only the editors are locked
        QVERIFY(requestsLocked(3));
    }

    void fixButtons_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("inOrOut");
        QTest::addColumn<int>("wire");
        QTest::newRow("automixer mute") << "muteBt:AutoMixer:16" << int(FixButton::Mute) << 0 << 16;
        QTest::newRow("output gain") << "gainBt:Out:3" << int(FixButton::Gain) << 1 << 3;
        QTest::newRow("aec inverse") << "inverseBt:AEC:9" << int(FixButton::Inverse) << 0 << 9;
        // A rejected name gives kind None and wire -1, but its side is 0, the same as for an
        // accepted AutoMixer or AEC name. The side alone therefore cannot tell success from
        // failure.
        QTest::newRow("unknown side") << "muteBt:Matrix:1" << int(FixButton::None) << 0 << -1;
        QTest::newRow("negative") << "muteBt:In:-1" << int(FixButton::None) << 0 << -1;
        QTest::newRow("garbage") << "mute" << int(FixButton::None) << 0 << -1;
    }
    void fixButtons()
    {
        QFETCH(QString, name);
        const FixButton b = parseFixButton(name);
        QFETCH(int, kind);
        QCOMPARE(int(b.kind), kind);
        QFETCH(int, inOrOut);
        QCOMPARE(b.inOrOut, inOrOut);
        QFETCH(int, wire);
        QCOMPARE(b.wireIndex, wire);
    }

    void gainText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<double>("gain");
        QTest::addColumn<bool>("negZero");
        // 0.0 and -0.0 compare equal, so the parsed number cannot show the typed minus sign; the
        // separate flag carries it.
        QTest::newRow("negative zero") << "-0.0 dB" << true << 0.0 << true;
        QTest::newRow("plain") << "-6.5 dB" << true << -6.5 << false;
        QTest::newRow("no suffix") << "12.0" << true << 12.0 << false;
        QTest::newRow("garbage") << "abc dB" << false << 0.0 << false;
    }
    void gainText()
    {
        QFETCH(QString, text);
        QFETCH(bool, ok);
        QFETCH(double, gain);
        QFETCH(bool, negZero);
        // No row expects 99, so a parser that reports success without writing the gain fails the
        // comparison below.
        double parsed = 99;
        bool parsedNegZero = false;
        QCOMPARE(parseGainText(text, &parsed, &parsedNegZero), ok);
        if (ok)
            QCOMPARE(parsed, gain);
        // Checked for refused text too: "abc dB" must leave the flag false.
        QCOMPARE(parsedNegZero, negZero);
        int side = -1;
        int wire = -1;
        // Round trip: side 1 and wire 7 are built into a target name and must come back unchanged.
        // Both variables start at -1, so values left unwritten would show.
        QVERIFY(parseGainBoxTarget(gainBoxTarget(1, 7), &side, &wire));
        QCOMPARE(side, 1);
        QCOMPARE(wire, 7);
        // A name that has a side but no wire part is refused.
        QVERIFY(!parseGainBoxTarget(QStringLiteral("gainBox:1"), &side, &wire));
    }

    void names_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("request");
        QTest::newRow("analog in") << "input:1:name"
                                   << R"({"id":"1","name":"Lead","ops":"setPhyChNameRx","uiTag":"dspUiTag"})";
        // The test passes 4 and 2 as the last arguments. Input 4 is the first one past the 4
        // physical inputs, so its id starts again at 4 - 4 = 0 and the operation changes from
        // setPhyChNameRx to setChNameRx. Output 5 becomes 5 - 2 = 3 in the same way.
        QTest::newRow("first network in")
            << "input:4:name"
            << R"({"id":"0","name":"Lead","ops":"setChNameRx","uiTag":"dspUiTag"})";
        QTest::newRow("network out") << "output:5:name"
                                     << R"({"id":"3","name":"Lead","ops":"setChNameTx","uiTag":"dspUiTag"})";
        // Fields that are neither input nor output give an empty string, meaning there is no
        // request to send.
        QTest::newRow("usb") << "USB:0"
                             << "";
        QTest::newRow("default") << "Default:3"
                                 << "";
    }
    void names()
    {
        QFETCH(QString, field);
        QFETCH(QString, request);
        QCOMPARE(nameRequest(field, QStringLiteral("Lead"), 4, 2), request);
    }

    void pasteReplies_data()
    {
        QTest::addColumn<QString>("reply");
        QTest::addColumn<int>("match");
        QTest::newRow("succ")
            << R"({"ops":"setBorderProc","nodeId":"5","portIndex":"2","procIndex":"1","result":"succ"})"
            << int(Match::Succ);
        QTest::newRow("fail")
            << R"({"ops":"setBorderProc","nodeId":"5","portIndex":"2","procIndex":"1","result":"fail"})"
            << int(Match::Fail);
        QTest::newRow("other port")
            << R"({"ops":"setBorderProc","nodeId":"5","portIndex":"3","procIndex":"1","result":"succ"})"
            << int(Match::No);
        QTest::newRow("other ops")
            << R"({"ops":"setBorderProcBypass","nodeId":"5","portIndex":"2","procIndex":"1","result":"succ"})"
            << int(Match::No);
        // A reply without indices cannot be tied to a block, so it does not match even though its
        // result is "succ".
        QTest::newRow("no indices") << R"({"ops":"setBorderProc","result":"succ"})" << int(Match::No);
    }
    void pasteReplies()
    {
        QFETCH(QString, reply);
        BlockKey key;
        key.nodeId = 5;
        key.portIndex = 2;
        key.procIndex = 1;
        const QJsonObject o = QJsonDocument::fromJson(reply.toUtf8()).object();
        QFETCH(int, match);
        // The operation name has to match whole: setBorderProcBypass begins with setBorderProc and
        // must still give No.
        QCOMPARE(int(matchBlockReply(o, "setBorderProc", key)), match);
    }
};

QTEST_GUILESS_MAIN(TstDiagramLive)
#include "tst_diagramlive.moc"
