// The export's rules without sockets: parameter rows, level values, paging, and the records built
// from what the controller knows of online devices.

#include "core/devmodellists.h"
#include "dsp/model/cdevicedspdata.h"
#include "offline/export/exportrules.h"
#include "offline/export/onlinerecords.h"
#include "offline/offlinedata.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QtTest>

#include <cstring>
#include <memory>

using namespace ExportRules;

namespace {

// A device description with no streams or channel counts of its own: a test sets the counts and
// table entries it needs. The 12 frames at 48000 Hz make a packet of 0.25 ms, which the record
// test relies on.
std::unique_ptr<s_lib_dev> newLibDev()
{
    auto lib = std::make_unique<s_lib_dev>();
    // Zero is a valid table index, so an unrouted channel has to be marked with -1; left at 0 it
    // would point at the first source entry.
    for (int &ch : lib->rxChMap)
        ch = -1;
    // With the counts at the table size, the low entries that the tests fill lie within them.
    for (auto &v : lib->validEntries)
        v = LIB_TABLE_SIZE;
    std::strcpy(lib->devId, "DEV-1");
    std::strcpy(lib->name, "dev one");
    lib->sampleRate = 48000;
    lib->sampleByteNum = 3;
    lib->pFrameNum = 12;
    lib->dscp = 34;
    return lib;
}

// A device's reply to a level request. idNext is the channel after the last value, so the first
// value belongs to idNext minus the number of values: two values with idNext 2 are channels 0 and
// 1. It is passed separately from the values so that a test can make the two disagree.
QJsonObject page(const QStringList &values, int idNext)
{
    return QJsonObject{
        {"result", "succ"}, {"arr", QJsonArray::fromStringList(values)}, {"idNext", QString::number(idNext)}};
}

} // namespace

// The rules are driven with plain values: PagedLevels gets its replies by hand, and OnlineRecords
// gets a filled-in device description and a lookup function in place of a live network. Expected
// results are written out as numbers, except in the export and import test, which compares the
// project with its own copy.
class TestExportRules : public QObject
{
    Q_OBJECT

private slots:
    // Checks the table in both directions: a row's title and content pair must lead back to the
    // row's flag, and pairs outside the table must give -1.
    void rowsMapToTheThirteenFlags()
    {
        QCOMPARE(paramRows().size(), 13);
        QSet<int> flags;
        for (const ParamRow &row : paramRows()) {
            QCOMPARE(paramFlag(row.titleType, row.contentType), row.flag);
            flags.insert(row.flag);
        }
        // Flags 0 to 12 each once; the microphone gain and phantom power flags have no row.
        QCOMPARE(flags.size(), 13);
        // Thirteen rows with thirteen distinct flags rule out duplicates; finding 0 to 12 among
        // them then rules out gaps and strays.
        for (int f = 0; f <= 12; ++f)
            QVERIFY(flags.contains(f));
        QCOMPARE(paramFlag(0, 3), -1);
        QCOMPARE(paramFlag(5, 0), -1);
        QCOMPARE(paramFlag(-1, 0), -1);
        QCOMPARE(paramFlag(4, 0), int(SelectedParams::Dsp));
        QCOMPARE(paramFlag(1, 6), int(SelectedParams::StreamDscp));
    }

    // Levels are held to -60 to 12 dB. Minus infinity and text that is no number both end at the
    // bottom, so an unreadable level becomes silence and not a loud output.
    void levelValues_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<float>("value");
        QTest::newRow("-inf") << "-inf" << -60.0f;
        QTest::newRow("above 12") << "20" << 12.0f;
        QTest::newRow("below -60") << "-75" << -60.0f;
        QTest::newRow("inside") << "-3.5" << -3.5f;
        QTest::newRow("not a number") << "loud" << -60.0f;
        // Qt parses "nan" as a number, and comparisons with NaN are false, so a plain range check
        // would let it through.
        QTest::newRow("nan") << "nan" << -60.0f;
    }

    void levelValues()
    {
        QFETCH(QString, text);
        QFETCH(float, value);
        QCOMPARE(clampLevel(text), value);
    }

    // Three inputs and two outputs: the receive side is read to its end first, then the transmit
    // side starts again from channel 0.
    void pagesFillBothSides()
    {
        PagedLevels pages(false, 3, 2);
        QList<float> rx{0, 0, 0}, tx{0, 0};
        QVERIFY(pages.request().contains("\"getAllPhyGainDbRx\""));
        QVERIFY(pages.request().contains("\"idStart\":\"0\""));
        // The page ends at 2 of 3 inputs, so the next request must continue from channel 2.
        QCOMPARE(pages.takeReply(page({"-inf", "20"}, 2), &rx, &tx, nullptr, nullptr),
                 PagedLevels::Step::Request);
        QVERIFY(pages.request().contains("\"idStart\":\"2\""));
        // idNext 3 reaches the input count. The step is still Request because the outputs have yet
        // to be read.
        QCOMPARE(pages.takeReply(page({"-75"}, 3), &rx, &tx, nullptr, nullptr), PagedLevels::Step::Request);
        QVERIFY(pages.request().contains("\"getAllPhyGainDbTx\""));
        QVERIFY(pages.request().contains("\"idStart\":\"0\""));
        QCOMPARE(pages.takeReply(page({"1", "2"}, 2), &rx, &tx, nullptr, nullptr), PagedLevels::Step::Done);
        QCOMPARE(rx, (QList<float>{-60, 12, -60}));
        QCOMPARE(tx, (QList<float>{1, 2}));
    }

    // Even with no inputs the first request is for the receive side; an empty reply with idNext 0
    // already meets the count of 0 and moves on to the outputs. In mute mode the values go to the
    // int lists, so the float lists may be null.
    void zeroInputsEndTheReceiveSideAtOnce()
    {
        PagedLevels pages(true, 0, 1);
        QList<int> rx, tx{0};
        QVERIFY(pages.request().contains("\"getAllPhyMuteRx\""));
        QCOMPARE(pages.takeReply(page({}, 0), nullptr, nullptr, &rx, &tx), PagedLevels::Step::Request);
        QVERIFY(pages.request().contains("\"getAllPhyMuteTx\""));
        // A mute value is cut to a whole number: "1.7" is stored as 1.
        QCOMPARE(pages.takeReply(page({"1.7"}, 1), nullptr, nullptr, &rx, &tx), PagedLevels::Step::Done);
        QCOMPARE(tx, QList<int>{1});
    }

    void valuesNeverIndexPastTheLists()
    {
        // The record holds fewer channels than the device reports: the extra values are dropped.
        PagedLevels pages(false, 4, 0);
        QList<float> rx{5, 5};
        QList<float> tx;
        // The page starts at 4 - 4 = 0, so "1" and "2" fit the two-entry list and the other two
        // are counted as dropped. Dropping is no failure: paging goes on to the transmit side.
        QCOMPARE(pages.takeReply(page({"1", "2", "3", "4"}, 4), &rx, &tx, nullptr, nullptr),
                 PagedLevels::Step::Request);
        QCOMPARE(rx, (QList<float>{1, 2}));
        QCOMPARE(pages.droppedValues(), 2);
        // More values than the page's end allows would start before channel 0.
        PagedLevels tooMany(false, 4, 0);
        // Three values ending at 2 would start at 2 - 3 = -1, so the reply is refused before it
        // can be used as an index.
        QCOMPARE(tooMany.takeReply(page({"1", "2", "3"}, 2), &rx, &tx, nullptr, nullptr),
                 PagedLevels::Step::Failed);
    }

    // In each row the first page is valid and the second must fail. A position that stays put or
    // goes back would have the controller asking for ever; one beyond the four channels, here 9,
    // cannot be a page of this device.
    void pagingThatNeverReachesTheCountFails_data()
    {
        QTest::addColumn<QJsonObject>("first");
        QTest::addColumn<QJsonObject>("second");
        QTest::newRow("stuck") << page({"1"}, 1) << page({"1"}, 1);
        QTest::newRow("back") << page({"1", "1"}, 2) << page({"1"}, 1);
        QTest::newRow("past count") << page({"1"}, 1) << page({"1"}, 9);
        QTest::newRow("not a number") << page({"1"}, 1) << QJsonObject{{"result", "succ"}, {"idNext", "x"}};
        QTest::newRow("refused") << page({"1"}, 1) << QJsonObject{{"result", "fail"}};
        // Two values per page, so that the start, idNext - 2, would overflow an int at INT_MIN.
        // Taking a JSON value lets a row send idNext as a number and not as text.
        const auto next = [](const QJsonValue &v) {
            return QJsonObject{{"result", "succ"}, {"arr", QJsonArray{"1", "1"}}, {"idNext", v}};
        };
        QTest::newRow("INT_MIN") << page({"1"}, 1) << next("-2147483648");
        QTest::newRow("INT_MAX") << page({"1"}, 1) << next("2147483647");
        // Larger than a 32-bit int can hold, so it must not be cut down to some plausible channel
        // number.
        QTest::newRow("ten digits") << page({"1"}, 1) << next("9999999999");
        QTest::newRow("1e30") << page({"1"}, 1) << next("1e30");
        // Converting a double this large to int is undefined in C++, so the range has to be
        // checked before the conversion.
        QTest::newRow("JSON number 1e30") << page({"1"}, 1) << next(1e30);
        QTest::newRow("JSON number -1e30") << page({"1"}, 1) << next(-1e30);
    }

    void pagingThatNeverReachesTheCountFails()
    {
        QFETCH(QJsonObject, first);
        QFETCH(QJsonObject, second);
        PagedLevels pages(false, 4, 4);
        QList<float> rx{0, 0, 0, 0}, tx{0, 0, 0, 0};
        QCOMPARE(pages.takeReply(first, &rx, &tx, nullptr, nullptr), PagedLevels::Step::Request);
        QCOMPARE(pages.takeReply(second, &rx, &tx, nullptr, nullptr), PagedLevels::Step::Failed);
        QVERIFY(!pages.failReason().isEmpty());
    }

    // The packet time is frames * 1000 / rate: 12 * 1000 / 48000 = 0.25 ms. The large matrix model
    // gives 0.5 ms for the same 12 frames, so the model has to be passed in too; zero frames give
    // 0.
    void packetTimes_data()
    {
        QTest::addColumn<QString>("model");
        QTest::addColumn<int>("rate");
        QTest::addColumn<int>("frames");
        QTest::addColumn<float>("ms");
        QTest::newRow("12 frames") << "kvr208" << 48000 << 12 << 0.25f;
        QTest::newRow("48 frames") << "kvr208" << 48000 << 48 << 1.0f;
        QTest::newRow("large matrix") << "Q512C0D" << 48000 << 12 << 0.5f;
        QTest::newRow("no frames") << "kvr208" << 48000 << 0 << 0.0f;
    }

    void packetTimes()
    {
        QFETCH(QString, model);
        QFETCH(int, rate);
        QFETCH(int, frames);
        QFETCH(float, ms);
        QCOMPARE(OnlineRecords::packetTimeMs(model, rate, frames), ms);
    }

    // Two sources meet in the record: the detail gives names, levels and supported formats, the
    // library tables give counts and routing. Stream names and ports come from the lookup by group
    // address.
    void recordFromWhatIsKnown()
    {
        auto lib = newLibDev();
        lib->chNumRx = 4;
        lib->chNumTx = 2;
        // No analog inputs, although the detail below still lists one with a gain; the count
        // decides.
        lib->phyChNumRx = 0;
        lib->phyChNumTx = 2;
        // Just under 2 ms: the delay is cut to whole milliseconds, not rounded, so the record
        // holds 1.
        lib->delayUs = 1999;
        s_dev_detail d;
        d.devId = QStringLiteral("DEV-1");
        d.name = QStringLiteral("dev one");
        d.model = DevModelLists::list(9).value(0);
        d.version = QStringLiteral("3.2.0");
        // These are packets per second: 1000 / 4000 = 0.25 ms and 1000 / 1000 = 1 ms in the
        // record's list.
        d.packetTimeDivArr = QStringList{"4000", "1000"};
        d.sampleRateArr = QStringList{"48000", "96000"};
        d.phyRxChNameList = QStringList{"in1"};
        d.rxPhyGainList = QList<float>{3};
        d.phyTxChNameList = QStringList{"o1", "o2"};
        d.txPhyGainList = QList<float>{1, 2};
        d.rxChNameList = QStringList{"r1", "r2", "r3", "r4"};
        d.txChNameList = QStringList{"t1", "t2"};

        // Channel 0 from a unicast source, channels 1 and 2 from one stream whose two slots carry
        // rtp channel 1 (two routes for channel 1), channel 3 belongs to a unit.
        lib->rxChMap[0] = 0;
        std::strcpy(lib->rtpChTable[0].srcDevId, "SRC-9");
        lib->rtpChTable[0].srcChId = 5;
        // rxChMap leads from a receive channel to its entry in rtpChTable. Entry 1 has no source
        // device, and its channel 7 becomes the source channel of both stream routes.
        lib->rxChMap[1] = 1;
        lib->rtpChTable[1].srcChId = 7;
        // The same entry as channel 0, so if this channel were not left out, a second unicast
        // route from SRC-9 would appear below.
        lib->rxChMap[3] = 0;
        lib->mcastNumRx = 1;
        lib->mcastRxTable[0].sdp.dstIp = 0xEF010203;
        lib->mcastRxTable[0].sdp.chNum = 2;
        // Cleared to -1 because 0 is a channel number: zeroed slots would each claim channel 0.
        for (int &slot : lib->mcastRxTable[0].rtpChIdArr)
            slot = -1;
        lib->mcastRxTable[0].rtpChIdArr[0] = 1;
        lib->mcastRxTable[0].rtpChIdArr[3] = 1;
        // Two own streams: one announced, one no longer.
        lib->mcastNumTx = 2;
        for (auto &tx : lib->mcastTxTable)
            for (int &slot : tx.srcChIdArr)
                slot = -1;
        lib->mcastTxTable[0].sdp.dstIp = 0xEF000001;
        // The gaps between used slots vanish: slots 2 and 5 carry channels 0 and 1, and the
        // stream's channel list becomes {0, 1}.
        lib->mcastTxTable[0].srcChIdArr[2] = 0;
        lib->mcastTxTable[0].srcChIdArr[5] = 1;
        lib->mcastTxTable[1].sdp.dstIp = 0xEF000002;

        // For an address it does not know, the lookup returns an untouched stream, which stands
        // for one no longer announced. The spaces around "mine" check that the name is trimmed.
        const OnlineRecords::StreamLookup lookup = [](uint32_t ip) {
            s_mcast_stream s;
            if (ip == 0xEF000001 || ip == 0xEF010203) {
                s.name = ip == 0xEF000001 ? QStringLiteral(" mine ") : QStringLiteral("theirs");
                s.dstIp = ip;
                s.port = 5004;
                s.chNum = 2;
            }
            return s;
        };
        QList<OfflineMcast> streams;
        // The caller owns the returned record. The last argument collects the device's own streams
        // for the project's list, beside the copies kept in the record.
        std::unique_ptr<Device_t> dev(OnlineRecords::buildRecord(d, *lib, lookup, 1, &streams));
        QCOMPARE(dev->packetTime, 0.25f);
        QCOMPARE(dev->delayMs, 1);
        QCOMPARE(dev->devListInfo.packetTimeList, (QList<float>{0.25f, 1.0f}));
        QCOMPARE(dev->devListInfo.sampleRateList, (QList<int>{48000, 96000}));
        // Empty OEM model text.
        QCOMPARE(dev->oemModel, d.model);
        QVERIFY(dev->devModel.isEmpty());
        // No analog inputs: the cached lists are not taken.
        QVERIFY(dev->phyRxChNameList.isEmpty());
        QVERIFY(dev->rxPhyGainList.isEmpty());
        QCOMPARE(dev->txPhyGainList, (QList<float>{1, 2}));

        QCOMPARE(dev->ucastRouteList.size(), 1);
        QCOMPARE(dev->ucastRouteList.at(0)->srcDevId, QStringLiteral("SRC-9"));
        QCOMPARE(dev->ucastRouteList.at(0)->srcChId, 5);
        QCOMPARE(dev->mcastRouteList.size(), 2);
        for (const OfflineMcastRoute *r : dev->mcastRouteList) {
            QCOMPARE(r->dstChId, 1);
            QCOMPARE(r->srcChId, 7);
            QCOMPARE(r->mcastName, QStringLiteral("theirs"));
            // A received stream is tied to its group address, not to a device id: 0xEF010203 is
            // 239.1.2.3.
            QCOMPARE(r->srcDevId, QStringLiteral("239.1.2.3"));
        }

        // The second stream had no answer from the lookup, so it appears neither in the collected
        // list nor in the record.
        QCOMPARE(streams.size(), 1);
        QCOMPARE(dev->mcastList.size(), 1);
        QCOMPARE(streams.at(0).mcastName, QStringLiteral("mine"));
        QCOMPARE(streams.at(0).ip, QStringLiteral("239.0.0.1"));
        QCOMPARE(streams.at(0).srcChIdArr, (QList<int>{0, 1}));
        QCOMPARE(streams.at(0).srcDevId, QStringLiteral("DEV-1"));

        QCOMPARE(dev->dspConfigList.size(), 1);
        QCOMPARE(dev->dspConfigList.at(0)->getConfigName(), QStringLiteral("curConfig"));
        // The configuration takes its input count from the library's receive channels, not from
        // the analog inputs, which are 0 here.
        QCOMPARE(dev->dspConfigList.at(0)->deviceInfo()->chNumIn, 4);
    }

    // What the export writes of a device, the import reads back whole: a transmit channel may go
    // out in several streams, so a device can send more streams than it has channels; and a
    // receive channel may take its source from more than one slot of a stream.
    void exportImportsBackWhole_data()
    {
        QTest::addColumn<int>("txChannels");
        QTest::addColumn<int>("streams");
        QTest::addColumn<int>("slotCount"); // of the stream received that carry receive channel 0
        QTest::newRow("one channel in two streams") << 1 << 2 << 1;
        QTest::newRow("two channels in five streams") << 2 << 5 << 0;
        QTest::newRow("one stream per channel") << 3 << 3 << 1;
        QTest::newRow("no channels, one stream") << 0 << 1 << 0;
        QTest::newRow("receive channel in two slots") << 1 << 1 << 2;
    }
    // Builds a record, exports it, imports the text into a second project and exports again.
    // Comparing the two texts catches a field or an order that the counts would miss.
    void exportImportsBackWhole()
    {
        QFETCH(int, txChannels);
        QFETCH(int, streams);
        QFETCH(int, slotCount);
        auto lib = newLibDev();
        lib->chNumTx = txChannels;
        lib->mcastNumTx = streams;
        for (auto &tx : lib->mcastTxTable)
            for (int &slot : tx.srcChIdArr)
                slot = -1;
        for (int i = 0; i < streams; ++i) {
            lib->mcastTxTable[i].sdp.dstIp = 0xEF000001 + uint32_t(i);
            // Channels are dealt out in turn: five streams over two channels carry 0, 1, 0, 1, 0.
            // The test for zero keeps the remainder from dividing by zero in the row without
            // channels.
            lib->mcastTxTable[i].srcChIdArr[0] = txChannels > 0 ? i % txChannels : 0;
        }
        // One receive channel, from a stream of another device.
        lib->chNumRx = 1;
        lib->rxChMap[0] = 0;
        lib->rtpChTable[0].srcChId = 3;
        lib->mcastNumRx = 1;
        lib->mcastRxTable[0].sdp.dstIp = 0xEF0A0001;
        lib->mcastRxTable[0].sdp.chNum = 2;
        for (int &slot : lib->mcastRxTable[0].rtpChIdArr)
            slot = -1;
        // Each filled slot names receive channel 0 and must become a route of its own; with a
        // count of 0 the stream gives no route.
        for (int i = 0; i < slotCount; ++i)
            lib->mcastRxTable[0].rtpChIdArr[i] = 0;
        const OnlineRecords::StreamLookup lookup = [](uint32_t ip) {
            s_mcast_stream s;
            s.name = QStringLiteral("s%1").arg(ip & 0xFF);
            s.dstIp = ip;
            s.port = 5004;
            s.chNum = 1;
            return s;
        };
        s_dev_detail d;
        d.devId = QStringLiteral("DEV-1");
        d.name = QStringLiteral("dev one");
        d.model = QStringLiteral("pyx2");
        d.rxChNameList = QStringList{"r0"};
        for (int i = 0; i < txChannels; ++i)
            d.txChNameList << QStringLiteral("t%1").arg(i);
        OfflineData exported;
        exported.insertDevice(OnlineRecords::buildRecord(d, *lib, lookup, 0, nullptr), 0);
        QCOMPARE(exported.deviceList()->first()->mcastList.size(), streams);
        QCOMPARE(exported.deviceList()->first()->mcastRouteList.size(), slotCount);
        SelectedParams all;
        // With the thirteen flags set, no parameter is left out of the text, so a difference after
        // the import is a loss and not a choice.
        for (int flag = 0; flag <= 12; ++flag)
            all.setFlag(flag, true);
        const QString text = exported.exportDevices({d.devId}, all);

        OfflineData imported;
        imported.loadDevArray(text);
        QCOMPARE(imported.deviceCount(), 1);
        // An empty list means that the import cut nothing from the device, even where it sends
        // more streams than it has channels.
        QCOMPARE(imported.cutDevices(), QStringList());
        QCOMPARE(imported.deviceList()->first()->mcastList.size(), streams);
        QCOMPARE(imported.deviceList()->first()->mcastRouteList.size(), slotCount);
        QCOMPARE(imported.mcastCount(), streams);
        QCOMPARE(imported.exportDevices({d.devId}, all), text);
    }

    // The host is entered as a unit under its own id: its 8 receive channels go to qhbUnits and
    // its 6 transmit channels to qhuUnits. With no streams set, the lookup may be null. value()
    // gives a default entry for a missing id, so a missing unit shows as a wrong count.
    void largeMatrixHostGetsUnitEntries()
    {
        auto lib = newLibDev();
        lib->chNumRx = 8;
        lib->chNumTx = 6;
        s_dev_detail d;
        d.devId = QStringLiteral("q512c32d-0001");
        d.model = QStringLiteral("Q512C0D");
        std::unique_ptr<Device_t> dev(OnlineRecords::buildRecord(d, *lib, nullptr, 0, nullptr));
        QCOMPARE(dev->packetTime, 0.5f);
        QCOMPARE(dev->qhbUnits.value(d.devId).chNumRx, 8u);
        QCOMPARE(dev->qhuUnits.value(d.devId).chNumTx, 6u);
    }
};

// Nothing here needs a window, so the test runs without a GUI application.
QTEST_GUILESS_MAIN(TestExportRules)
#include "tst_exportrules.moc"
