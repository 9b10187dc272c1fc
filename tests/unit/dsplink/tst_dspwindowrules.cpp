// The DSP window's rules without the window: the devId splice of link requests, the load record,
// the reply filter, the silence clock, the locally built configuration, and which replies count
// only as answers with one read of the configuration at a time.

#include "dsp/model/cdevicedspdata.h"
#include "dsp/model/matrixnodedata.h"
#include "dsp/window/core/dspanswerread.h"
#include "dsp/window/core/dspcpuusage.h"
#include "dsp/window/core/dspwindowreplies.h"
#include "dsp/window/core/dspwindowrules.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QtConcurrent>
#include <QtTest>

namespace {

// Gives n copies of one name. countsAgainstTheRecord needs lists of a given length, so the equal
// entries do no harm there.
QStringList names(int n, const QString &name)
{
    QStringList list;
    for (int i = 0; i < n; ++i)
        list << name;
    return list;
}

// Text that is not JSON, or whose top level is an array, gives an empty object here and no error.
// A typo in a test text therefore shows up as missing keys in the checks that follow.
QJsonObject parse(const QString &text)
{
    return QJsonDocument::fromJson(text.toUtf8()).object();
}

} // namespace

// Each slot builds its own objects and the class has no fields, so the tests can run in any order
// or alone. A slot ending in _data fills the table for the slot of the same name, which then runs
// once per row.
class TestDspWindowRules : public QObject
{
    Q_OBJECT

private slots:
    void splicesDevId_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("expected");
        // The texts are compared character by character, so the blank after the spliced devId's
        // comma is part of the expected result.
        QTest::newRow("getConfig") << QStringLiteral("{\"ops\":\"getConfig\",\"uiTag\":\"dspUiTag\"}")
                                   << QStringLiteral(
                                          "{\"devId\":\"D\", \"ops\":\"getConfig\",\"uiTag\":\"dspUiTag\"}");
        // With no member to follow, the splice must leave out the comma, or the result would not
        // be JSON.
        QTest::newRow("empty object") << QStringLiteral("{}") << QStringLiteral("{\"devId\":\"D\"}");
        // An empty expected text stands for a refusal: a message that is not a JSON object gets no
        // devId.
        QTest::newRow("not an object") << QStringLiteral("getConfig") << QString();
        QTest::newRow("array") << QStringLiteral("[1]") << QString();
    }

    void splicesDevId()
    {
        QFETCH(QString, message);
        QFETCH(QString, expected);
        QCOMPARE(DspRequests::withDevId(QStringLiteral("D"), message), expected);
        // The splice works on text, so the result is also parsed. A broken splice would parse to
        // an empty object and its devId would read back as an empty string, not D. Refused
        // messages have nothing to parse.
        if (!expected.isEmpty())
            QCOMPARE(parse(expected).value(QLatin1String("devId")).toString(), QStringLiteral("D"));
    }

    void requestTexts()
    {
        // Key order and the quoted cookie are part of the comparison, which is made on the text
        // and not on parsed objects.
        QCOMPARE(DspRequests::getVersion(),
                 QStringLiteral("{\"cookie\":\"0\",\"ops\":\"getVersion\",\"uiTag\":\"dspUiTag\"}"));
        // The start index goes out as a JSON string, "16", not as a number.
        QCOMPARE(
            DspRequests::getVolumeDbBatchOut(16),
            QStringLiteral("{\"idStart\":\"16\",\"ops\":\"getVolumeDbBatchOut\",\"uiTag\":\"dspUiTag\"}"));
    }

    void loadReport_data()
    {
        QTest::addColumn<QJsonArray>("arr");
        QTest::addColumn<QString>("label");
        QTest::addColumn<int>("avg");
        QTest::addColumn<int>("min");
        QTest::addColumn<int>("max");
        QTest::addColumn<bool>("overLimit");
        QTest::newRow("two cores") << QJsonArray{"35", "41"} << "CPU:35-41(%)" << 38 << 35 << 41 << false;
        // An even load of 90 is still within the limit, and 91 in the next row is the first whole
        // value above it.
        QTest::newRow("at the limit") << QJsonArray{"90", "90"} << "CPU:90-90(%)" << 90 << 90 << 90 << false;
        QTest::newRow("above") << QJsonArray{"91", "91"} << "CPU:91-91(%)" << 91 << 91 << 91 << true;
        // (90 + 93) / 2 is 91.5 and is cut to 91, not rounded to 92.
        QTest::newRow("truncated average")
            << QJsonArray{"90", "93"} << "CPU:90-93(%)" << 91 << 90 << 93 << true;
    }

    void loadReport()
    {
        QFETCH(QJsonArray, arr);
        QFETCH(QString, label);
        QFETCH(int, avg);
        DspCpuUsage usage;
        // The return value says whether the report was taken; loadWithoutReport covers the reports
        // that are not.
        QVERIFY(usage.applyReport(arr));
        // The label is made straight from the reported array, so it does not depend on what the
        // usage record holds.
        QCOMPARE(DspCpuUsage::labelText(arr), label);
        QCOMPARE(usage.avg, avg);
        // QTEST looks up the column by its name, so min, max and overLimit need no QFETCH above.
        QTEST(usage.min, "min");
        QTEST(usage.max, "max");
        QTEST(usage.overLimit(), "overLimit");
    }

    // An empty or unreadable report keeps the last one; without any report the window's own
    // estimate decides (offline).
    void loadWithoutReport()
    {
        DspCpuUsage usage;
        // This sets the record that must survive the two refused reports: average (95 + 97) / 2 =
        // 96, minimum 95.
        QVERIFY(usage.applyReport(QJsonArray{"95", "97"}));
        QVERIFY(!usage.applyReport(QJsonArray()));
        // One unreadable entry refuses the whole report. Had the 12 been stored before the x was
        // met, the minimum checked below would be 12 and not 95.
        QVERIFY(!usage.applyReport(QJsonArray{"12", "x"}));
        QCOMPARE(usage.avg, 96);
        QCOMPARE(usage.min, 95);

        // A fresh record has neither a report nor any used load, so it must not be over the limit.
        DspCpuUsage offline;
        QVERIFY(!offline.overLimit());
        // 180 of 190 is 94.7 percent, cut to 94, which is above the limit of 90.
        offline.used = 180; // of (2 x 100 - 10) x 1.0
        QCOMPARE(offline.estimatePercent(), 94);
        QVERIFY(offline.overLimit());
        // Without cores the same formula gives 0 x 100 - 10, which is no usable capacity. The
        // estimate must then be 99, not a negative share.
        offline.cores = 0;
        QCOMPARE(offline.estimatePercent(), 99);
    }

    void replyFilter_data()
    {
        QTest::addColumn<QString>("reply");
        QTest::addColumn<bool>("taken");
        QTest::newRow("tagged") << "{\"devId\":\"D\",\"ops\":\"getCpuUsage\",\"uiTag\":\"dspUiTag\"}" << true;
        QTest::newRow("matrix tag") << "{\"devId\":\"D\",\"ops\":\"x\",\"uiTag\":\"superMatrixUiTag\"}"
                                    << true;
        // This reply has no uiTag and is taken for its ops alone; the last row, equally untagged
        // but with another ops, is dropped.
        QTest::newRow("serial bridge") << "{\"devId\":\"D\",\"ops\":\"sendUdpToUart\"}" << true;
        // The right tag does not make up for another device's devId.
        QTest::newRow("other device")
            << "{\"devId\":\"E\",\"ops\":\"getCpuUsage\",\"uiTag\":\"dspUiTag\"}" << false;
        QTest::newRow("no devId") << "{\"ops\":\"getCpuUsage\",\"uiTag\":\"dspUiTag\"}" << false;
        QTest::newRow("untagged") << "{\"devId\":\"D\",\"ops\":\"getPtp\"}" << false;
    }

    void replyFilter()
    {
        QFETCH(QString, reply);
        QTEST(DspReplies::isForWindow(parse(reply), QStringLiteral("D")), "taken");
    }

    void silence()
    {
        DspSilenceClock clock;
        QVERIFY(!clock.isSilentAt(10'000'000)); // never heard: never silent
        clock.markSeenAt(1000);
        // The limit lies between these two checks: 30000 after the last mark is not yet silent,
        // 31000 is.
        QVERIFY(!clock.isSilentAt(1000 + 30000));
        QVERIFY(clock.isSilentAt(1000 + 31000));
        // A new mark restarts the count. 41000 is 1000 after this one, but 40000 after the first,
        // which would count as silent.
        clock.markSeenAt(40000);
        QVERIFY(!clock.isSilentAt(41000));
    }

    // The version reply's counts are bounded: a reply cannot size the model beyond any device.
    void versionCountsBounded()
    {
        DspDeviceInfo info;
        DspReplies::applyVersion(
            parse(
                QStringLiteral("{\"chNumIn\":\"2000000000\",\"chNumOut\":\"-3\",\"funcList\":\"rtc,,fir\"}")),
            &info);
        // The check fixes a ceiling and not the exact value, so the reader may cut lower than
        // 4096. The negative count below must become 0.
        QVERIFY(info.chNumIn <= 4096);
        QCOMPARE(info.chNumOut, 0);
        // The empty entry between two commas is kept, so the list has three entries and the
        // positions of the others do not shift.
        QCOMPARE(info.funcList, QStringList({QStringLiteral("rtc"), QString(), QStringLiteral("fir")}));
    }

    // The models without a link get a configuration the reader takes: every crosspoint off.
    void localConfigIsReadable()
    {
        // The device counts are set to the same 6 inputs and 4 outputs that the reply is built
        // for.
        CDeviceDspData data;
        data.deviceInfo()->chNumIn = 6;
        data.deviceInfo()->chNumOut = 4;
        const QString reply = DspRequests::localConfigReply(96000, 6, 4);
        QVERIFY(data.fromJson(reply, QStringLiteral("3.1.10")));
        QCOMPARE(data.getInputChannels().size(), 6);
        QCOMPARE(data.getOutputChannels().size(), 4);
        QCOMPARE(data.getSampleRate(), 96000);
        QVERIFY(data.getMatrix());
        // Three nodes are the least a configuration may have: answerRead_data takes one away and
        // expects TooFewNodes.
        QCOMPARE(DspReplies::nodeCount(parse(reply)), 3);
        // The matrix is the middle node, at index 1. A missing key or index on this path gives an
        // empty value, so a changed layout shows up as 0 rows below and not as a crash.
        const QJsonArray rows = parse(reply)
                                    .value(QLatin1String("config"))
                                    .toObject()
                                    .value(QLatin1String("nodeArr"))
                                    .toArray()
                                    .at(1)
                                    .toObject()
                                    .value(QLatin1String("obj"))
                                    .toObject()
                                    .value(QLatin1String("portArr"))
                                    .toArray();
        // There is one row per output, and each row's muteArr has one entry per input: 4 rows of
        // 6. A "1" mutes the crosspoint.
        QCOMPARE(rows.size(), 4);
        QCOMPARE(rows.at(3).toObject().value(QLatin1String("muteArr")).toArray(),
                 QJsonArray({"1", "1", "1", "1", "1", "1"}));
    }

    // What one link message is to the window, read as the pool reads long ones.
    void answerRead_data()
    {
        QTest::addColumn<QString>("msg");
        QTest::addColumn<int>("outcome");
        const QString good = DspRequests::localConfigReply(48000, 6, 4);
        // The damaged configurations below are copies of this good answer with one thing changed,
        // so each row can fail for one reason.
        QJsonObject answer = QJsonDocument::fromJson(good.toUtf8()).object();
        const auto text = [](const QJsonObject &o) {
            return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact));
        };
        // Qt's JSON containers are values, so a nested object taken out is a copy. Every change
        // has to be inserted back level by level, from the node array to the config to the answer,
        // or it would be lost.
        QJsonObject config = answer.value(QLatin1String("config")).toObject();
        QJsonArray nodes = config.value(QLatin1String("nodeArr")).toArray();
        QJsonObject twoNodes = answer;
        QJsonObject twoConfig = config;
        QJsonArray two = nodes;
        // Leaves two of the three nodes.
        two.removeLast();
        twoConfig.insert(QStringLiteral("nodeArr"), two);
        twoNodes.insert(QStringLiteral("config"), twoConfig);
        QJsonObject moreIn = answer;
        QJsonObject moreConfig = config;
        QJsonArray more = nodes;
        QJsonObject in = more.at(0).toObject();
        QJsonArray comm = in.value(QLatin1String("commArr")).toArray();
        // Repeats the first input channel, which makes 7 inputs where the device information in
        // answerRead says 6.
        comm.append(comm.first());
        in.insert(QStringLiteral("commArr"), comm);
        more.replace(0, in);
        moreConfig.insert(QStringLiteral("nodeArr"), more);
        moreIn.insert(QStringLiteral("config"), moreConfig);
        QJsonObject badGroups = answer;
        QJsonObject badConfig = config;
        // A string stands where an array belongs. Nodes and channels stay right, so the answer
        // gets past those counts and is refused for its groups.
        badConfig.insert(QStringLiteral("groupArr"), QStringLiteral("x"));
        badGroups.insert(QStringLiteral("config"), badConfig);

        QTest::newRow("configuration") << good << int(DspAnswerRead::Read);
        QTest::newRow("another reply") << QStringLiteral(R"({"ops":"getCpuUsage","arr":["1","2"]})")
                                       << int(DspAnswerRead::NotConfig);
        QTest::newRow("not JSON") << QStringLiteral("{\"ops\":") << int(DspAnswerRead::Unreadable);
        // Valid JSON is not enough: the top level has to be an object, and so does config in the
        // next row.
        QTest::newRow("an array") << QStringLiteral("[1,2]") << int(DspAnswerRead::Unreadable);
        QTest::newRow("config an array") << QStringLiteral(R"({"ops":"getConfig","config":[1,2]})")
                                         << int(DspAnswerRead::Unreadable);
        QTest::newRow("two nodes") << text(twoNodes) << int(DspAnswerRead::TooFewNodes);
        QTest::newRow("an input too many") << text(moreIn) << int(DspAnswerRead::WrongBanks);
        QTest::newRow("groups of the wrong kind") << text(badGroups) << int(DspAnswerRead::Refused);
    }

    void answerRead()
    {
        QFETCH(QString, msg);
        QFETCH(int, outcome);
        DspDeviceInfo info;
        info.chNumIn = 6;
        info.chNumOut = 4;
        info.model = QStringLiteral("kvr208");
        // The lambda holds references to this function's locals. That is sound because result()
        // blocks until the pool thread has finished, so keep the wait if this is changed.
        const DspAnswerRead read =
            QtConcurrent::run([&] { return DspAnswerRead::read(msg, info, QStringLiteral("3.1.10")); }).result();
        QCOMPARE(int(read.outcome), outcome);
        // Data comes with the outcome Read and with no other, so a caller can test the pointer.
        QCOMPARE(bool(read.data), outcome == DspAnswerRead::Read);
        if (read.data) {
            QCOMPARE(read.data->getInputChannels().size(), 6);
            QCOMPARE(read.data->getOutputChannels().size(), 4);
            // The model name is not among the arguments the reply was built from; it has to come
            // over from the device information.
            QCOMPARE(read.data->deviceInfo()->model, info.model);
            QCOMPARE(read.data->getSampleRate(), 48000);
        }
    }

    void countsAgainstTheRecord()
    {
        // The record has 8 + 2 = 10 names each way, while the device reports 12 inputs and 10
        // outputs.
        s_dev_detail record;
        record.rxChNameList = names(8, QStringLiteral("n"));
        record.phyRxChNameList = names(2, QStringLiteral("a"));
        record.txChNameList = names(8, QStringLiteral("n"));
        record.phyTxChNameList = names(2, QStringLiteral("a"));
        DspDeviceInfo info;
        info.chNumIn = 12;
        info.chNumOut = 10;
        // The last two arguments make up the difference: 10 + 2 = 12 inputs and 10 + 0 = 10
        // outputs. With 0 and 0, the inputs stay at 10 against 12 and the match fails.
        QVERIFY(DspReplies::countsMatch(record, info, 2, 0));
        QVERIFY(!DspReplies::countsMatch(record, info, 0, 0));
    }

    // The "ops" of a request, also of one that carries a whole configuration after its head.
    void requestOps_data()
    {
        QTest::addColumn<QString>("request");
        QTest::addColumn<QString>("ops");
        QTest::newRow("short") << DspRequests::getVersion() << "getVersion";
        QTest::newRow("devId spliced") << DspRequests::withDevId(QStringLiteral("D"), DspRequests::getConfig())
                                       << "getConfig";
        // A filler of 8000 digits makes the request long; what it contains does not matter to
        // these rows.
        const QString config = QStringLiteral("{\"nodeArr\":[%1]}").arg(QString(8000, QLatin1Char('1')));
        QTest::newRow("configuration last")
            << QStringLiteral("{\"devId\":\"D\", \"ops\":\"setConfig\",\"uiTag\":\"dspUiTag\",\"config\":%1}").arg(config)
            << "setConfig";
        // A long request without ops must give an empty text, not something picked out of the
        // configuration.
        QTest::newRow("long without ops") << QStringLiteral("{\"config\":%1}").arg(config) << "";
        QTest::newRow("not JSON") << QStringLiteral("getVersion") << "";
    }

    void requestOps()
    {
        QFETCH(QString, request);
        QFETCH(QString, ops);
        QCOMPARE(DspWindowReplies::opsOf(request), ops);
    }

    // While the device runs another channel layout only reads leave: every change, and a text that
    // names no request (a serial bridge command), stays.
    void layoutHoldLetsReadsOnly_data()
    {
        QTest::addColumn<QString>("request");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("meter poll") << DspRequests::getVolumeDb() << true;
        QTest::newRow("configuration") << DspRequests::getConfig() << true;
        QTest::newRow("editor poll") << QStringLiteral(R"({"ops":"getBorderProcStatus","uiTag":"dspUiTag"})") << true;
        // The ops stands last here, so it has to be found behind other members too.
        QTest::newRow("strip mute") << QStringLiteral(R"({"inArr":[{"index":"2","val":"1"}],"ops":"setMute"})")
                                    << false;
        QTest::newRow("block") << QStringLiteral(R"({"ops":"setBorderProc","uiTag":"dspUiTag"})") << false;
        QTest::newRow("whole configuration") << QStringLiteral(R"({"config":{},"ops":"setConfig"})") << false;
        // This is not JSON, so opsOf gives an empty text, and an empty ops has to be held back
        // like a change.
        QTest::newRow("serial bridge") << QStringLiteral("AT+MUTE=1") << false;
    }

    void layoutHoldLetsReadsOnly()
    {
        QFETCH(QString, request);
        QFETCH(bool, allowed);
        QCOMPARE(DspLayoutHold::allowed(DspWindowReplies::opsOf(request)), allowed);
    }

    // A version answer counts only for a request of the window: the newest of each kind waits
    // for one answer, however late it comes (no clock is involved), until it is answered or did
    // not go out. Other replies always count.
    void answersOnlyToRequests()
    {
        DspWindowReplies r;
        // Nothing has been sent yet, so answers of these two kinds are turned away, while the two
        // replies after them count without a request.
        QVERIFY(!r.take(QStringLiteral("getVersion")));
        QVERIFY(!r.take(QStringLiteral("setConfig")));
        QVERIFY(r.take(QStringLiteral("setMute")));
        QVERIFY(r.take(QStringLiteral("getCpuUsage")));
        r.sent(QStringLiteral("getVersion"));
        r.sent(QStringLiteral("getVersion")); // a reconnection asks again: one read follows
        r.sent(QStringLiteral("getCustomStr"));
        QVERIFY(r.take(QStringLiteral("getVersion")));
        QVERIFY(!r.take(QStringLiteral("getVersion")));
        // The kinds wait separately: the answer to getVersion has not used up the wait for
        // getCustomStr.
        QVERIFY(r.take(QStringLiteral("getCustomStr")));
        r.sent(QStringLiteral("setConfig"));
        // A request that did not go out takes back its wait, so a later setConfig answer is not
        // mistaken for its own.
        r.unsent(QStringLiteral("setConfig"));
        QVERIFY(!r.take(QStringLiteral("setConfig")));
        QVERIFY(DspWindowReplies::isPoll(QStringLiteral("getVolumeDbBatchIn")));
        QVERIFY(!DspWindowReplies::isPoll(QStringLiteral("setMute")));
    }

    // One read in flight; what is asked for meanwhile is one more read once it ends.
    void oneReadInFlight()
    {
        DspWindowReplies r;
        // True tells the caller to start the read. The two further calls get false and are
        // remembered as a single repeat, not as two.
        QVERIFY(r.askConfig());
        QVERIFY(!r.askConfig());
        QVERIFY(!r.askConfig());
        QVERIFY(r.readInFlight());
        // True means that one more read is owed. It is not started here: the flag is already
        // clear, and the caller has to call askConfig again.
        QVERIFY(r.endRead());
        QVERIFY(!r.readInFlight());
        QVERIFY(r.askConfig());
        // Nothing was asked for during the second read, so no repeat is owed. Ending once more
        // with no read running gives false as well.
        QVERIFY(!r.endRead());
        QVERIFY(!r.endRead());
    }
};

// The guiless main creates a QCoreApplication, so the test needs no display. The moc file is
// included below because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestDspWindowRules)
#include "tst_dspwindowrules.moc"
