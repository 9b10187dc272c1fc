// The bench's level checks and calibration sweep, fed with replies as a device sends them.

#include "tools/core/channeltestrules.h"

#include <QtTest>

using namespace ChannelTest;

// Calls the ChannelTest functions directly with fixed texts and level lists and compares what they
// return, so no device takes part. The tests cover the steps of a bench check: request texts,
// turning a reply into levels, judging those levels for one channel, reading a reboot reply and
// picking a delay from a sweep. Each data function fills the rows for the test of the same name.
// Sweep is the one object that gathers state over several calls, so its test builds a fresh one
// for each case.
class TestChannelTest : public QObject
{
    Q_OBJECT

private slots:
    // The whole text is compared, so key order and quoting count: delay 197 has to go out as the
    // text "197", not as a bare number.
    void requests()
    {
        QCOMPARE(levelRequest(LevelKind::NetIn),
                 QStringLiteral("{\"idStart\":\"0\",\"ops\":\"getAllVolumeDbRx\"}"));
        QCOMPARE(levelRequest(LevelKind::AnalogOut),
                 QStringLiteral("{\"idStart\":\"0\",\"ops\":\"getAllPhyVolumeDbTx\"}"));
        QCOMPARE(delayRequest(197),
                 QStringLiteral("{\"nodeId\":\"0\",\"obj\":{\"delayNum\":\"197\",\"maxNum\":\"4800\"},"
                                "\"ops\":\"setBorderProc\",\"portIndex\":\"4\",\"procIndex\":\"0\"}"));
    }

    // Levels may come as texts or as numbers; both end as doubles. The other rows expect an empty
    // list, so an error text and a reply without levels look the same to the caller.
    void parsing_data()
    {
        QTest::addColumn<QString>("reply");
        QTest::addColumn<QList<double>>("levels");
        QTest::newRow("texts") << "{\"arr\":[\"-20.1\",\"-60\"]}" << QList<double>{-20.1, -60};
        QTest::newRow("numbers") << "{\"arr\":[-20.1]}" << QList<double>{-20.1};
        QTest::newRow("error text") << "ERR:No Return With 2000ms" << QList<double>();
        QTest::newRow("no arr") << "{\"ops\":\"x\"}" << QList<double>();
        QTest::newRow("arr not a list") << "{\"arr\":\"-20\"}" << QList<double>();
        // The text breaks off after a readable -20, yet no partial list is returned.
        QTest::newRow("broken") << "{\"arr\":[\"-20\"" << QList<double>();
    }
    void parsing()
    {
        QFETCH(QString, reply);
        QTEST(parseLevelArray(reply), "levels");
    }

    // The range check passes -20 but neither -19.5 nor -20.5. The only-channel check includes both
    // its limits: {-60, -25} with channel 1 passes.
    void checks_data()
    {
        QTest::addColumn<QList<double>>("levels");
        QTest::addColumn<int>("ch");
        QTest::addColumn<bool>("range");
        QTest::addColumn<bool>("only"); // threshold -25, quiet level -60
        QTest::newRow("good") << QList<double>{-70, -20, -61} << 1 << true << true;
        QTest::newRow("edges fail the range, pass only-channel")
            << QList<double>{-60, -25} << 1 << false << true;
        QTest::newRow("upper edge") << QList<double>{-19.5} << 0 << false << true;
        QTest::newRow("lower edge") << QList<double>{-20.5} << 0 << false << true;
        // Channel 0 is in range, but channel 1 at -20 is above the quiet level, so only the second
        // check fails.
        QTest::newRow("signal on another channel") << QList<double>{-20, -20} << 0 << true << false;
        QTest::newRow("routed channel too quiet") << QList<double>{-30, -80} << 0 << false << false;
        QTest::newRow("channel missing") << QList<double>{-20} << 3 << false << false;
        // With no levels the only-channel check finds nothing against the channel and passes, so
        // its true does not prove that a reading came.
        QTest::newRow("empty list") << QList<double>() << 0 << false << true;
    }
    void checks()
    {
        QFETCH(QList<double>, levels);
        QFETCH(int, ch);
        QTEST(inGoodRange(levels, ch), "range");
        QTEST(onlyChannelHasSignal(ch, levels, kRoutedLeast, -60.0), "only");
    }

    // A second channel of -1 means there is none; otherwise it is half the count, and delay 2
    // belongs to that same channel.
    void channelsAndDelays_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("n");
        QTest::addColumn<int>("second");
        QTest::addColumn<QList<int>>("delays"); // channel:which, for channels with a delay
        QTest::newRow("8 channels") << 2 << 8 << -1 << QList<int>{0, 1};
        QTest::newRow("16 channels") << 3 << 16 << 8 << QList<int>{0, 1, 8, 2};
        QTest::newRow("32 channels") << 4 << 32 << 16 << QList<int>{0, 1, 16, 2};
        QTest::newRow("unknown type") << 7 << 2 << -1 << QList<int>{0, 1};
    }
    void channelsAndDelays()
    {
        QFETCH(int, type);
        QFETCH(int, n);
        QCOMPARE(channelCount(type), n);
        QTEST(secondSweepChannel(type), "second");
        QList<int> delays;
        // A result of 0 means no delay before that channel and is left out. For 16 channels the
        // flat pairs 0, 1, 8, 2 read: delay 1 at channel 0, delay 2 at channel 8.
        for (int ch = 0; ch < n; ++ch) {
            if (const int which = delayBeforeChannel(ch, n))
                delays << ch << which;
        }
        QTEST(delays, "delays");
    }

    void rebootReplies_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("devId"); // the device the reply names
        QTest::addColumn<int>("verdict");
        const int notOurs = int(RebootReply::NotOurs);
        QTest::newRow("succ") << "{\"devId\":\"D1\",\"ops\":\"reboot\",\"result\":\"succ\"}"
                              << "D1" << int(RebootReply::Succeeded);
        QTest::newRow("fail") << "{\"devId\":\"D1\",\"ops\":\"reboot\",\"result\":\"fail\"}"
                              << "D1" << int(RebootReply::Failed);
        // A reboot reply that names a device but carries no result counts as a failure, not as a
        // foreign message.
        QTest::newRow("no result") << "{\"devId\":\"D2\",\"ops\":\"reboot\"}"
                                   << "D2" << int(RebootReply::Failed);
        QTest::newRow("no device") << "{\"devId\":\"\",\"ops\":\"reboot\",\"result\":\"succ\"}"
                                   << "" << notOurs;
        QTest::newRow("other ops") << "{\"devId\":\"D1\",\"ops\":\"getIp\",\"result\":\"succ\"}"
                                   << "D1" << notOurs;
        QTest::newRow("not JSON") << "reboot D1 succ"
                                  << "" << notOurs;
    }
    void rebootReplies()
    {
        QFETCH(QString, message);
        // The preset shows that the id is overwritten even when the message is not JSON: "stale"
        // must become empty.
        QString devId = QStringLiteral("stale");
        QTEST(int(rebootReply(message, &devId)), "verdict");
        QTEST(devId, "devId");
    }

    void sweep()
    {
        // Readings above 0.0 never become the lowest, so best stays at 180 and lowest at 0.0
        // however many are added.
        Sweep none;
        for (int d = kSweepFirst; d <= kSweepLast; ++d)
            none.add(d, {0.5});
        QCOMPARE(none.best(), 180);
        QCOMPARE(none.lowest(), 0.0);

        Sweep s;
        s.add(180, {-10});
        s.add(181, {}); // no reading: skipped
        s.add(196, {-45});
        // The second level, 0, must not spoil this reading: were the highest or the mean taken,
        // 198 would win instead of 197.
        s.add(197, {-70, 0});
        s.add(198, {-70}); // tie keeps the smaller delay
        s.add(199, {-30});
        QCOMPARE(s.best(), 197);
        QCOMPARE(s.lowest(), -70.0);
    }
};

QTEST_GUILESS_MAIN(TestChannelTest)
#include "tst_channeltest.moc"
