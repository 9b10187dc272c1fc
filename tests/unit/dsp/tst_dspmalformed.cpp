/*
 * Feeds broken, odd, oversized and randomly damaged JSON to the reader, validator and writer of
 * CDeviceDspData, and checks that a refused text leaves the object as it was. The refused and
 * accepted tables hold one text per row, and each row runs on a new object that loadPrevious has
 * filled with known content, so that a half-done read shows in the text written afterwards.
 * Further tests start from the object instead, giving it counts that its lists do not match or
 * that pass the limits in DspLimits, and look at what the writer makes of them. The archive flag
 * is a global, so a test that needs it sets it in its own body and cleanup resets it.
 */
#include "dsp/model/aecnodedata.h"
#include "dsp/model/automixnodedata.h"
#include "dsp/model/cdevicedspdata.h"
#include "dsp/model/cinputchannel.h"
#include "dsp/model/dspglobals.h"
#include "dsp/model/dsplimits.h"
#include "dsp/model/jsondom.h"
#include "dsp/model/matrixnodedata.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QLoggingCategory>
#include <QRandomGenerator>
#include <QtTest>

#include <limits>

namespace {

// A file that cannot be opened gives a null string instead of an error. damagedTexts checks for
// that up front; elsewhere it shows up as a failed read, since an empty text is refused.
QString fixture(const char *name)
{
    QFile f(QStringLiteral(TL_TEST_DATA_DIR "/dsp/") + QLatin1String(name));
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(f.readAll());
}

// A two-input, two-output configuration with content, to see that a refused text keeps it.
void loadPrevious(CDeviceDspData &d)
{
    // The counts go in before buildDefaultChannels, which takes no arguments and builds from them.
    // The matrix access at the end needs the second output's row to exist.
    d.deviceInfo()->chNumIn = 2;
    d.deviceInfo()->chNumOut = 2;
    d.deviceInfo()->model = QStringLiteral("pyx4d");
    d.buildDefaultChannels();
    d.setCustomStr(QStringLiteral("previous"));
    // Switches on one crosspoint, output row 1 and input column 0, which refused() looks up again
    // at the same place.
    d.getMatrix()->rows()[1][0].setOn(true);
}

// Wraps matrix rows in a complete configuration: two inputs, the nodes in aec, the matrix, two
// outputs. The aec text is spliced in just before the matrix node and so must end with its own
// comma. Each node in it widens the matrix by one column: with one such node a full row has 2 + 1
// = 3 entries, with none it has 2.
QString matrixText(const QString &rows, const QString &aec = QString())
{
    return QStringLiteral(R"({"config":{"nodeArr":[{"type":"0","commArr":[{},{}]},)") + aec +
           QStringLiteral(R"({"type":"1","obj":{"portArr":[)") + rows +
           QStringLiteral(R"(]}},{"type":"0","commArr":[{},{}]}]}})");
}

// One input whose chain repeats block n times.
QString chainText(const QString &block, int n)
{
    // Every copy brings a comma and chop takes the last one off again, so n = 2 gives
    // "block,block". With n = 0 the chain is an empty list.
    QString blocks = (block + QLatin1Char(',')).repeated(n);
    blocks.chop(1);
    return QStringLiteral(R"({"config":{"nodeArr":[{"type":"0","commArr":[{}],)"
                          R"("obj":{"portArr":[{"procArr":[)") +
           blocks + QStringLiteral("]}]}}]}}");
}

} // namespace

// Qt Test runs the private slots. A slot ending in _data fills the table for the slot it is named
// after, which then runs once per row and picks up its values with QFETCH.
class TestDspMalformed : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // The refusals are logged; keep the test output to the results.
        QLoggingCategory::setFilterRules(QStringLiteral("tl.dsp.model.warning=false\ndefault.debug=false"));
    }

    // Runs after every test function and after every row of a table, even when a check has failed.
    // A flag set in a _data function would therefore be gone from the second row on.
    void cleanup()
    {
        g_archiveTransfer = false;
        g_curDevVersion.set(QString());
    }

    // Malformed texts: refused by the validator and the reader, the configuration kept.
    void refused_data()
    {
        QTest::addColumn<QString>("text");
        // A matrix row of the right width for two inputs and no extra nodes, so a case built from
        // it is refused for its other content.
        const QString row2 = QStringLiteral(R"({"muteArr":["0","1"]})");
        QTest::newRow("not JSON") << R"({"config":)";
        QTest::newRow("empty text") << "";
        QTest::newRow("JSON array") << R"([{"config":{}}])";
        QTest::newRow("JSON string") << R"("config")";
        QTest::newRow("no config") << R"({"id":"1","name":"x"})";
        QTest::newRow("config not an object") << R"({"config":[1]})";
        QTest::newRow("garbage after the object") << R"({"config":{}} x)";
        QTest::newRow("two objects") << R"({"config":{}}{"config":{}})";
        // Two of the four hex digits, followed at once by the closing quote. A reader that took
        // four characters unchecked would swallow the quote and run on past the end of the string.
        QTest::newRow("short unicode escape") << "{\"config\":{\"customStr\":\"\\u12\"}}";
        // The character after the backslash is two bytes long in UTF-8. A parser working on bytes
        // that took one byte as the escaped character would leave the second one stranded.
        QTest::newRow("escaped byte of a multi-byte character")
            << QString::fromUtf8("{\"config\":{\"customStr\":\"\\\xc3\xa9\"}}");
        // The largest double is about 1.8e308. The accepted table has the same number in quotes,
        // where it is a text and does not break the syntax.
        QTest::newRow("number overflowing a double") << R"({"config":{"version":1e400}})";
        QTest::newRow("number with leading zero") << R"({"config":{"version":01}})";
        QTest::newRow("missing member value") << R"({"config":{"version":}})";
        QTest::newRow("trailing comma") << R"({"config":{"nodeArr":[{},]}})";
        // The brackets balance, so the depth of 5000 is what gets this refused, not the syntax.
        QTest::newRow("nested too deeply") << QStringLiteral("{\"config\":{\"x\":") +
                                                  QString(5000, QLatin1Char('[')) +
                                                  QString(5000, QLatin1Char(']')) + QStringLiteral("}}");
        // Three rows, each of the right width, against the two outputs that matrixText declares.
        QTest::newRow("more matrix rows than outputs") << matrixText(row2 + "," + row2 + "," + row2);
        QTest::newRow("matrix row too long") << matrixText(R"({"muteArr":["0","1","1"]})");
        // The first row is correct, so the widths have to be checked on each row and not just on
        // the first.
        QTest::newRow("matrix row too short") << matrixText(row2 + R"(,{"muteArr":["0"]})");
        QTest::newRow("matrix row without muteArr") << matrixText(R"({"mode":"1"})");
        // 4095 nodes and 2 inputs ask for 4097 columns. The number of nodes alone would be refused
        // too, as the 65 in a later row shows.
        QTest::newRow("matrix wider than any device")
            << matrixText(QString(), QStringLiteral(R"({"type":"3"},)").repeated(4095));
        // The 65 is a literal, so this row holds only while DspLimits::kAecNodes stays below it.
        QTest::newRow("more echo-cancellation nodes than a device has")
            << matrixText(QString(), QStringLiteral(R"({"type":"2"},)").repeated(65));
        QTest::newRow("more automixer nodes than a device has")
            << matrixText(QString(), QStringLiteral(R"({"type":"3"},)").repeated(65));
        // 512 repeated channels and the closing one make 513 outputs in a single bank.
        QTest::newRow("output bank beyond the family")
            << QStringLiteral(
                   R"({"config":{"nodeArr":[{"type":"0","commArr":[{},{}]},{"type":"0","commArr":[)") +
                   QStringLiteral("{},").repeated(512) + QStringLiteral("{}]}]}}");
        // Two output banks of 299 + 1 = 300 channels each. The limit is on their sum of 600, so a
        // check of one bank at a time would let this through.
        QTest::newRow("output banks beyond the family together")
            << QStringLiteral(
                   R"({"config":{"nodeArr":[{"type":"0","commArr":[{}]},{"type":"0","commArr":[)") +
                   QStringLiteral("{},").repeated(299) + QStringLiteral(R"({}]},{"type":"0","commArr":[)") +
                   QStringLiteral("{},").repeated(299) + QStringLiteral("{}]}]}}");
        // Wrong kinds: a list or a record where a text belongs, a text where a list or record does.
        const auto inBank = [](const char *blocks) {
            // The argument becomes the chain of the first port in an input bank of two channels.
            // What surrounds it is well formed, so the refusal comes from the block.
            return QStringLiteral(R"({"config":{"nodeArr":[{"type":"0","commArr":[{},{}],)"
                                  R"("obj":{"portArr":[{"procArr":[%1]}]}}]}})")
                .arg(QLatin1String(blocks));
        };
        QTest::newRow("nodes that are numbers") << R"({"config":{"nodeArr":[1,2,3]}})";
        QTest::newRow("groups that are a text") << R"({"config":{"groupArr":"x","nodeArr":[]}})";
        QTest::newRow("sample rate that is a record") << R"({"config":{"sampleRate":{"a":1}}})";
        // Joins the faults of the three rows before it. Those rows stay useful because here one
        // fault that is caught would hide two that are not.
        QTest::newRow("the issue's configuration")
            << R"({"config":{"nodeArr":[1,2,3],"groupArr":"x","sampleRate":{"a":1}}})";
        QTest::newRow("block type that is a record")
            << inBank(R"({"type":{"a":1},"bypass":[],"obj":"oops"})");
        QTest::newRow("block parameters that are a text") << inBank(R"({"type":"6","obj":"oops"})");
        QTest::newRow("block bypass that is a list") << inBank(R"({"type":"6","bypass":[]})");
        QTest::newRow("block that is a number") << inBank("7");
        QTest::newRow("limit that is a list") << inBank(R"({"type":"6","obj":{"limitDb":["-3"]}})");
        QTest::newRow("EQ bands that are a record") << inBank(R"({"type":"0","obj":{"eqArr":{"a":1}}})");
        QTest::newRow("EQ band that is a text") << inBank(R"({"type":"0","obj":{"eqArr":["x"]}})");
        QTest::newRow("FIR coefficients that are a text")
            << inBank(R"({"type":"5","obj":{"firType":"3","arr":"x"}})");
        QTest::newRow("channel gain that is a list")
            << R"({"config":{"nodeArr":[{"type":"0","commArr":[{"gainDb":[1]},{}]}]}})";
        QTest::newRow("channel that is a number")
            << R"({"config":{"nodeArr":[{"type":"0","commArr":[3,{}]}]}})";
        QTest::newRow("chain that is a text")
            << R"({"config":{"nodeArr":[{"type":"0","commArr":[{}],"obj":{"portArr":[{"procArr":"x"}]}}]}})";
        QTest::newRow("matrix mode that is a record") << matrixText(R"({"mode":{},"muteArr":["0","1"]})");
        QTest::newRow("matrix gains that are a text") << matrixText(R"({"gainArr":"0","muteArr":["0","1"]})");
        // The extra node makes the matrix three columns wide, hence the third muteArr entry.
        // Without it the row would be refused for its width and the mask list would go untested.
        QTest::newRow("automixer masks that are a text")
            << matrixText(R"({"muteArr":["0","1","0"]})", R"({"type":"3","obj":{"maskArr":"1"}},)");
        QTest::newRow("echo-cancellation level that is a list")
            << matrixText(R"({"muteArr":["0","1","0"]})", R"({"type":"2","obj":{"aecLevel":[1]}},)");
        // Sizes no device has: they would freeze the diagram or exhaust memory in an editor.
        const QString noiseGate = QStringLiteral(R"({"type":"7","obj":{"trigDb":"-60"}})");
        // The "longest chain" row of the accepted table uses the same block exactly kChainBlocks
        // times. The two rows together pin the limit from both sides.
        QTest::newRow("chain one block too long") << chainText(noiseGate, DspLimits::kChainBlocks + 1);
        // 3000 blocks and a last one without a comma, placed in the second bank, so that the chain
        // limit is tested on outputs as well as inputs.
        QTest::newRow("output chain too long")
            << QStringLiteral(R"({"config":{"nodeArr":[{"type":"0","commArr":[{}]},)"
                              R"({"type":"0","commArr":[{}],"obj":{"portArr":[{"procArr":[%1]}]}}]}})")
                   .arg(QStringLiteral(R"({"type":"6"},)").repeated(3000) +
                        QStringLiteral(R"({"type":"6"})"));
        QTest::newRow("FIR of a million taps") << inBank(R"({"type":"5","obj":{"maxTaps":"1000000"}})");
        // 2000000000 still fits a 32-bit int, whose maximum is 2147483647, so a check for number
        // overflow does not catch it. At four bytes a tap it would ask for 8 GB.
        QTest::newRow("FIR of two thousand million taps")
            << inBank(R"({"type":"5","obj":{"firType":"0","maxTaps":"2000000000"}})");
        // One more than the 4096 that a FIR block in the accepted table uses.
        QTest::newRow("FIR one tap too many") << inBank(R"({"type":"5","obj":{"maxTaps":"4097"}})");
        QTest::newRow("FIR of negative taps") << inBank(R"({"type":"5","obj":{"maxTaps":"-1"}})");
        // The declared maxTaps is allowed, but the list has kFirTaps + 1 entries, so the length of
        // the list needs a check of its own. The pointer from qPrintable lasts until the end of
        // the full expression, by which time inBank has built its own string.
        QTest::newRow("FIR of more coefficients than a block holds")
            << inBank(qPrintable(
                   QStringLiteral(R"({"type":"5","obj":{"firType":"3","maxTaps":"4096","arr":[%1]}})")
                       .arg(QStringLiteral("0,").repeated(DspLimits::kFirTaps) + QStringLiteral("0"))));
        // The matrix row counts the node as a column and has three entries, while the near-end
        // list covers the two inputs only, which makes its third entry one too many.
        QTest::newRow("near-end list longer than the inputs")
            << matrixText(R"({"muteArr":["0","1","0"]})",
                          R"({"type":"2","obj":{"nearArr":["1","0","1"],"farArr":["0","0","0"]}},)");
    }

    // Validator and reader are asked separately, since both must refuse the text. Comparing the
    // written texts covers all that toJson writes; the checks after it read the object directly,
    // so a value missing from both texts cannot hide its loss.
    void refused()
    {
        QFETCH(QString, text);
        CDeviceDspData d;
        loadPrevious(d);
        const QString before = d.toJson();
        QVERIFY(!d.checkConfigJson(text));
        QVERIFY(!d.fromJson(text, QStringLiteral("3.1.3")));
        QCOMPARE(d.toJson(), before);
        QCOMPARE(d.deviceInfo()->model, QStringLiteral("pyx4d"));
        QCOMPARE(d.getCustomStr(), QStringLiteral("previous"));
        QVERIFY(d.getMatrix()->rows().at(1).at(0).isOn());
    }

    // Texts that are odd but within the format: read without reading past any list.
    void accepted_data()
    {
        QTest::addColumn<QString>("text");
        // Two channels with one port here, one channel with three ports in the next row. Neither
        // list may be indexed by the length of the other.
        QTest::newRow("ports shorter than channels")
            << R"({"config":{"nodeArr":[{"type":"0","commArr":[{},{}],"obj":{"portArr":[{"core":"3"}]}}]}})";
        QTest::newRow("channels shorter than ports")
            << R"({"config":{"nodeArr":[{"type":"0","commArr":[{}],"obj":{"portArr":[{},{},{}]}}]}})";
        // Only gainArr may be short. The muteArr lists keep the full width of two, because a short
        // one is refused.
        QTest::newRow("gains shorter than the row")
            << matrixText(R"({"gainArr":["5"],"muteArr":["0","0"]},{"gainArr":[],"muteArr":["1","0"]})");
        QTest::newRow("far-end list shorter") << matrixText(
            R"({"muteArr":["0","1","0"]})", R"({"type":"2","obj":{"nearArr":["1","1"],"farArr":[]}},)");
        // Numbers, booleans and null where a text belongs read as the empty text.
        QTest::newRow("scalars of every JSON kind")
            << R"({"config":{"version":4,"sampleRate":null,"groupArr":[{"gainDb":true,"mute":1}],)"
               R"("nodeArr":[{"type":0,"commArr":[{"gainDb":false,"mute":null}],"obj":{"portArr":[{"core":3,)"
               R"("procArr":[{"type":"6","bypass":1,"obj":{"limitDb":-3}},)"
               R"({"type":"0","obj":{"eqArr":[{"freq0":1}],"bypassArr":[true]}},)"
               R"({"type":"5","obj":{"firType":"3","maxTaps":"4096","arr":[1,"2",null]}}]}]}}]}})";
        QTest::newRow("longest chain")
            << chainText(QStringLiteral(R"({"type":"7","obj":{"trigDb":"-60"}})"), DspLimits::kChainBlocks);
        // Values just outside a 32-bit int, such as 2147483648 and -2147483649, and others far
        // outside it. They are quoted and so valid JSON; the test requires a stable round trip and
        // does not fix which value is read in their place.
        QTest::newRow("numbers out of range")
            << R"({"config":{"version":"99999999999","sampleRate":"-99999999999","nodeArr":[{"type":"0","commArr":)"
               R"([{"gainDb":"1e400","groupId":"2147483648"}],"obj":{"portArr":[{"procArr":[{"type":"10","obj":)"
               R"({"banMask":"0xffffffffff","farCh":"-2147483649"}},{"type":"2","obj":{"ratio":"nan","trigDb":"-inf"}}]}]}},)"
               R"({"type":"3","obj":{"maskArr":["0xffffffffffffffffffff","-1","0777"]}}]}})";
        QTest::newRow("escapes and unicode") << fixture("escapes.json");
        // Forms the JSON library takes, so they are JSON here too.
        QTest::newRow("lenient forms")
            << QStringLiteral("\xfeff{\"config\":{\"customStr\":\"a\x01z\\q\",\"version\":1.,"
                              "\"nodeArr\":[{\"type\":\"0\",\"commArr\":[{}],\"obj\":{\"portArr\":"
                              "[{\"procArr\":[{\"type\":\"5\",\"obj\":{\"firType\":\"3\","
                              "\"arr\":[1.,-.5,\"\\q\"]}}]}]}}]}}");
        // 4999 repeated bands and a closing one make 5000. Unlike a long chain, a long band list
        // is not refused.
        QTest::newRow("huge EQ")
            << R"({"config":{"nodeArr":[{"type":"0","commArr":[{}],"obj":{"portArr":[{"procArr":[)"
               R"({"type":"0","obj":{"eqArr":[)" +
                   QStringLiteral("{},").repeated(4999) + QStringLiteral("{}") + R"(]}}]}]}}]}})";
    }

    // Reads a text, writes it, and reads the result into a second object. Both objects start from
    // the same previous content, so whatever a text leaves untouched is equal in the two.
    void accepted()
    {
        QFETCH(QString, text);
        g_archiveTransfer = true;
        CDeviceDspData d;
        loadPrevious(d);
        QVERIFY(d.checkConfigJson(text));
        QVERIFY(d.fromJson(text, QString()));
        // Writing what was read never fails, and the written text reads back as itself.
        const QString written = d.toJson();
        // The second writing is compared with the first, not with the input, because the writer
        // has its own form: a coefficient given as "1." comes out as "1".
        CDeviceDspData again;
        loadPrevious(again);
        QVERIFY(again.fromJson(written, QStringLiteral("3.1.3")));
        QCOMPARE(again.toJson(), written);
    }

    void escapesRead()
    {
        // Lenient forms: an unknown escape is its character; a coefficient array is written back
        // in strict form.
        CDeviceDspData lenient;
        loadPrevious(lenient);
        QVERIFY(lenient.fromJson(
            QStringLiteral("{\"config\":{\"customStr\":\"a\\qb\",\"nodeArr\":[{\"type\":\"0\","
                           "\"commArr\":[{}],\"obj\":{\"portArr\":[{\"procArr\":[{\"type\":\"5\","
                           "\"obj\":{\"firType\":\"3\",\"arr\":[1.,-.5,2]}}]}]}}]}}"),
            QString()));
        QCOMPARE(lenient.getCustomStr(), QStringLiteral("aqb"));
        QVERIFY(lenient.toJson().contains(QLatin1String("\"arr\":[1,-0.5,2]")));

        CDeviceDspData d;
        loadPrevious(d);
        QVERIFY(d.fromJson(fixture("escapes.json"), QString()));
        // Expected are a two-byte character, a four-byte one that takes two UTF-16 units in a
        // QString, and then the characters that JSON's short escapes stand for.
        QCOMPARE(d.getCustomStr(), QString::fromUtf8("\xc3\xa9\xf0\x9f\x98\x80\"\\/\b\f\n\r\t"));
        // QString(QChar(0)) has length one and is not the empty string, so a reader that stopped
        // at the zero character would fail here.
        QCOMPARE(d.groups()->at(0).name, QString(QChar(0)));
        QCOMPARE(d.getInputChannels().size(), 1);
        QCOMPARE(d.getInputChannels().at(0)->getGainDb(), 2.0f);
    }

    // The writer never fails on a configuration that lacks what its counts say.
    void writerFillsGaps_data()
    {
        QTest::addColumn<int>("inputs");
        QTest::addColumn<int>("outputs");
        QTest::addColumn<int>("automixers");
        QTest::addColumn<int>("aecNodes");
        QTest::addColumn<bool>("build");
        QTest::newRow("new configuration") << 0 << 0 << 0 << 0 << false;
        QTest::newRow("counts without channels or matrix") << 2 << 3 << 0 << 0 << false;
        // The matrix must come out 2 + 2 + 1 = 5 columns wide although no node object was ever
        // added.
        QTest::newRow("node counts without nodes") << 2 << 1 << 2 << 1 << false;
        // Lists are built for one input and one output, then the counts are raised. The writer has
        // to fill a matrix of one column up to 2 + 1 + 1 = 4.
        QTest::newRow("matrix of fewer rows and columns") << 2 << 2 << 1 << 1 << true;
    }

    void writerFillsGaps()
    {
        QFETCH(int, inputs);
        QFETCH(int, outputs);
        QFETCH(int, automixers);
        QFETCH(int, aecNodes);
        QFETCH(bool, build);
        g_archiveTransfer = true;
        CDeviceDspData d;
        // The lists must be built before the real counts are set. The other way round they would
        // match the counts and leave no gap to fill.
        if (build) {
            d.deviceInfo()->chNumIn = 1;
            d.deviceInfo()->chNumOut = 1;
            d.buildDefaultChannels();
        }
        d.deviceInfo()->chNumIn = inputs;
        d.deviceInfo()->chNumOut = outputs;
        d.setAutoMixerChNum(automixers);
        d.setAecChNum(aecNodes);
        const QString text = d.toJson();
        // Parsed with Qt's own JSON reader, so a mistake shared by this model's writer and reader
        // would still be noticed.
        QVERIFY(QJsonDocument::fromJson(text.toUtf8()).isObject());
        CDeviceDspData back;
        back.deviceInfo()->chNumIn = inputs;
        back.deviceInfo()->chNumOut = outputs;
        QVERIFY(back.checkConfigJson(text));
        QVERIFY(back.fromJson(text, QStringLiteral("3.1.3")));
        QCOMPARE(back.getInputChannels().size(), inputs);
        QCOMPARE(back.getOutputChannels().size(), outputs);
        QCOMPARE(back.getAutoMixerChNum(), automixers);
        QCOMPARE(back.getAecChNum(), aecNodes);
        QCOMPARE(back.getMatrix()->getInNum(), inputs + automixers + aecNodes);
        QCOMPARE(back.toJson(), text);

        d.clear();
        QVERIFY(QJsonDocument::fromJson(d.toJson().toUtf8()).isObject());
    }

    // Counts past what the model's family holds, as a broken device report or file could give
    // them: the writer cuts them, the reader refuses them, never a crash.
    void absurdCounts_data()
    {
        // The column "written" is the input count expected in the text after cutting. An empty
        // model name gets the smaller limit, the same as the interface.
        QTest::addColumn<QString>("model");
        QTest::addColumn<int>("written");
        QTest::newRow("no model") << QString() << DspLimits::kChannels;
        QTest::newRow("interface") << "kvr208" << DspLimits::kChannels;
        QTest::newRow("large-matrix host") << "q1536c0d" << DspLimits::kLargeMatrixChannels;
    }

    void absurdCounts()
    {
        QFETCH(QString, model);
        QFETCH(int, written);
        CDeviceDspData d;
        d.deviceInfo()->model = model;
        // With the largest int, adding even one column would overflow, so the count has to be cut
        // before it enters any sum.
        d.deviceInfo()->chNumIn = std::numeric_limits<int>::max();
        d.deviceInfo()->chNumOut = 1;
        d.setAecChNum(1000);
        const QJsonDocument doc = QJsonDocument::fromJson(d.toJson().toUtf8());
        QVERIFY(doc.isObject());
        const QJsonArray nodes = doc.object().value("config").toObject().value("nodeArr").toArray();
        QCOMPARE(nodes.first().toObject().value("portNum").toString(), QString::number(written));
        // The three fixed nodes are the input bank, the matrix and the output bank. The 1000 nodes
        // asked for are cut to kAecNodes between them.
        QCOMPARE(nodes.size(), 3 + DspLimits::kAecNodes);
        // The object still carries its absurd counts here, and on it even the text with the cut
        // counts is refused.
        QVERIFY(!d.checkConfigJson(d.toJson()));
        QVERIFY(!d.fromJson(d.toJson(), QString()));
    }

    // A large-matrix host takes a bank its family holds, another model does not.
    void familyLimits()
    {
        // 1535 repeated channels and the closing one make 1536.
        const QString bank = QStringLiteral(R"({"config":{"nodeArr":[{"type":"0","commArr":[)") +
                             QStringLiteral("{},").repeated(1535) + QStringLiteral("{}]}]}}");
        CDeviceDspData host;
        host.deviceInfo()->model = QStringLiteral("q1536c0d");
        host.deviceInfo()->chNumIn = 1536;
        host.deviceInfo()->chNumOut = 1536;
        QVERIFY(host.fromJson(bank, QString()));
        QCOMPARE(host.getInputChannels().size(), 1536);
        CDeviceDspData other;
        other.deviceInfo()->model = QStringLiteral("kvr208");
        // The device claims as many inputs as the bank has, so the refusal must come from the
        // model's family. Afterwards the same bank is tried on a device with two inputs.
        other.deviceInfo()->chNumIn = 1536;
        other.deviceInfo()->chNumOut = 2;
        QVERIFY(!other.checkConfigJson(bank));
        other.deviceInfo()->chNumIn = 2;
        QVERIFY(!other.fromJson(bank, QString()));
        // No default channels were built on this object, so an empty list proves that the refused
        // reads created none.
        QVERIFY(other.getInputChannels().isEmpty());
    }

    // The blown-up texts of a hostile file: thousands of echo-cancellation nodes on a wide bank,
    // and a stored program doing the same through its first node. Refused before anything is
    // sized from them.
    void blownUpTexts()
    {
        // With 512 inputs, per-input lists for 30000 nodes would come to more than 15 million
        // entries each.
        const QString aecNodes = QStringLiteral(R"({"type":"2"},)").repeated(30000);
        CDeviceDspData d;
        d.deviceInfo()->model = QStringLiteral("kvr208");
        d.deviceInfo()->chNumIn = 512;
        d.deviceInfo()->chNumOut = 2;
        QVERIFY(!d.fromJson(QStringLiteral(R"({"config":{"nodeArr":[)") + aecNodes + QStringLiteral("{}]}}"),
                            QString()));
        QCOMPARE(d.aecNodes()->size(), 0);

        // %1 is the number of inputs and %2 the number of outputs. With 4096 inputs both the bank
        // and the nodes are too many; with 8 the bank is fine and the node count alone must lead
        // to the refusal.
        const QString program = QStringLiteral(R"({"nodeArr":[{"type":"0","portNum":"%1"},)") + aecNodes +
                                QStringLiteral(R"({"type":"1"},{"type":"0","portNum":"%2"}]})");
        CDeviceDspData wide;
        QVERIFY(!wide.fromProgramJson(program.arg(4096).arg(2)));
        QCOMPARE(wide.aecNodes()->size(), 0);
        CDeviceDspData many;
        QVERIFY(!many.fromProgramJson(program.arg(8).arg(2)));
        QCOMPARE(many.aecNodes()->size(), 0);
        // Within the bounds the same shape is read.
        CDeviceDspData fits;
        QVERIFY(fits.fromProgramJson(QStringLiteral(
            R"({"nodeArr":[{"type":"0","portNum":"8"},{"type":"2"},{"type":"1"},{"type":"0","portNum":"2"}]})")));
        QCOMPARE(fits.aecNodes()->size(), 1);
        // Eight inputs and one echo-cancellation node.
        QCOMPARE(fits.getMatrix()->getInNum(), 9);
        // Here the output count is the one that is too large, by a single channel, and no model is
        // set to allow more.
        CDeviceDspData square;
        QVERIFY(!square.fromProgramJson(
            QStringLiteral(
                R"({"nodeArr":[{"type":"0","portNum":"512"},{"type":"1"},{"type":"0","portNum":"%1"}]})")
                .arg(DspLimits::kChannels + 1)));
    }

    // copyTo fails when the text written by the source cannot be read back. The target must then
    // be untouched, including its device info and the I2S count, which are checked one by one
    // besides the written text.
    void copyToKeepsTargetOnFailure()
    {
        CDeviceDspData source;
        source.deviceInfo()->chNumIn = 2;
        source.deviceInfo()->chNumOut = 1;
        source.buildDefaultChannels();
        auto *aec = new AecNodeData;
        aec->initArrays(3); // one entry more than the inputs: the text cannot be read back
        source.aecNodes()->append(aec);
        source.setAecChNum(1);

        CDeviceDspData target;
        loadPrevious(target);
        // The source never sets this number, so a copy that carried it over before the read had
        // succeeded would lose the 5.
        target.setI2sChInNum(5);
        const QString before = target.toJson();
        QVERIFY(!source.copyTo(&target));
        QCOMPARE(target.toJson(), before);
        QCOMPARE(target.deviceInfo()->chNumIn, 2);
        // The source has one output and the target two, so an early copy of the counts shows here.
        // The input count is 2 on both sides and could not reveal it.
        QCOMPARE(target.deviceInfo()->chNumOut, 2);
        QCOMPARE(target.deviceInfo()->model, QStringLiteral("pyx4d"));
        QCOMPARE(target.getI2sChInNum(), 5);
    }

    // Random damage to a full configuration and to an old program: never a crash; a refused text
    // keeps the configuration; the own parser agrees with the JSON library on what is JSON.
    void damagedTexts()
    {
        const QString config = fixture("full_config.json");
        const QString oldProgram = fixture("program_v2.json");
        QVERIFY(!config.isEmpty() && !oldProgram.isEmpty());
        // Mostly characters that mean something in JSON, so that many edits give nearly valid text
        // instead of plain noise. The control character and the non-ASCII letter test the handling
        // of bytes.
        const QString alphabet = QStringLiteral("{}[]\",:0123456789-+.eE \\u\"xtrfnls\t\x01\u00e9");
        // The fixed seed gives the same edits on each run, so a failing round can be repeated.
        QRandomGenerator rng(20240611);
        CDeviceDspData d;
        d.deviceInfo()->chNumIn = 3;
        d.deviceInfo()->chNumOut = 2;
        QVERIFY(d.fromJson(config, QStringLiteral("3.1.3")));
        // Holds the written form of the last configuration that was accepted, which is what d must
        // still write after a refusal.
        QString last = d.toJson();
        for (int round = 0; round < 3000; ++round) {
            // Rounds 3, 7, 11 and so on damage the old program, 750 of the 3000; the others damage
            // the configuration. Each round starts from the undamaged text, so edits do not pile
            // up.
            QString text = (round % 4 == 3) ? oldProgram : config;
            const int edits = 1 + rng.bounded(3);
            // One to three edits. Truncating at position 0 or removing a short rest can empty the
            // text, and then there is no position left to draw.
            for (int e = 0; e < edits && !text.isEmpty(); ++e) {
                const int at = rng.bounded(text.size());
                switch (rng.bounded(4)) {
                case 0:
                    // May ask for more characters than are left; QString::remove then stops at the
                    // end.
                    text.remove(at, 1 + rng.bounded(8));
                    break;
                case 1:
                    text.insert(at, alphabet.at(rng.bounded(alphabet.size())));
                    break;
                case 2:
                    text[at] = alphabet.at(rng.bounded(alphabet.size()));
                    break;
                default:
                    text.truncate(at);
                    break;
                }
            }
            JsonDom dom;
            const bool ours = dom.parse(text.toUtf8());
            QJsonParseError err;
            (void)QJsonDocument::fromJson(text.toUtf8(), &err);
            // Compares syntax only. A text can be valid JSON here and still be refused as a
            // configuration below.
            QCOMPARE(ours, err.error == QJsonParseError::NoError);
            if (ours) {
                const QByteArray again = dom.root().compactText();
                // Both sides are compared as parsed documents, so spacing and the way a number is
                // written do not matter.
                QCOMPARE(QJsonDocument::fromJson(again), QJsonDocument::fromJson(text.toUtf8()));
            }

            if (round % 4 == 3) {
                CDeviceDspData fresh;
                // The result is ignored because the damage may or may not leave a readable
                // program. What counts is that reading, and then writing whatever state it left,
                // does not crash.
                fresh.fromProgramJson(text);
                fresh.toJson();
                continue;
            }
            // The validator runs first, on the same state that the reader will meet, and the two
            // must agree. An accepted text changes d, so later rounds start from that
            // configuration and not from the original one.
            const bool valid = d.checkConfigJson(text);
            const bool read = d.fromJson(text, QStringLiteral("3.1.3"));
            QCOMPARE(read, valid);
            if (!read)
                QCOMPARE(d.toJson(), last);
            else
                last = d.toJson();
        }
    }
};

// Supplies main() with a QCoreApplication, so the test runs without a display. The moc output is
// included after it because the Q_OBJECT class is defined in a source file and not in a header.
QTEST_GUILESS_MAIN(TestDspMalformed)
#include "tst_dspmalformed.moc"
