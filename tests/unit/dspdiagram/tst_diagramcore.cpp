// The diagram's rules without the page: index spaces, paging, names, lock, request texts and
// what each reply does to the configuration.

#include "dsp/diagram/core/diagramlayout.h"
#include "dsp/diagram/core/diagramreplies.h"
#include "dsp/diagram/core/diagramrequests.h"
#include "dsp/model/aecnodedata.h"
#include "dsp/model/automixnodedata.h"
#include "dsp/model/cdelayitem.h"
#include "dsp/model/cdevicedspdata.h"
#include "dsp/model/ceqblockitem.h"
#include "dsp/model/cinputchannel.h"
#include "dsp/model/coutputchannel.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QtTest>

#include <memory>

namespace {

// 3 inputs, 2 outputs, one automixer node while the stored count says 2, one AEC node. Input 0
// holds an EQ and a delay; output 1 holds a delay.
std::unique_ptr<CDeviceDspData> fixture()
{
    auto d = std::make_unique<CDeviceDspData>();
    d->deviceInfo()->chNumIn = 3;
    d->deviceInfo()->chNumOut = 2;
    // The channel counts have to be in place before this call. The lines below index input 0 and
    // output 1, so both must exist once it returns.
    d->buildDefaultChannels();
    // The second argument is the position in the chain. The EQ becomes in0.block0 and the delay
    // in0.block1 in the reply probes, so changing this order breaks the bypass and link rows.
    d->getInputChannels().at(0)->insertItem(new CEqBlockItem(5), 0);
    d->getInputChannels().at(0)->insertItem(new CDelayItem, 1);
    d->getOutputChannels().at(1)->insertItem(new CDelayItem, 0);
    d->automixNodes()->append(new AutomixNodeData);
    // The count is deliberately larger than the node list. Rows 0 to 2 are channels, row 3 is the
    // automixer and row 4 the AEC node; code that believed the count would take row 4 for a second
    // automixer.
    d->setAutoMixerChNum(2);
    d->aecNodes()->append(new AecNodeData);
    d->setAecChNum(1);
    return d;
}

// Compact form has no whitespace, and QJsonObject writes its keys in sorted order, so the order in
// an initializer list does not show in the text.
QString json(const QJsonObject &o)
{
    return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact));
}

// Builds the one-element array that inArr and outArr carry. Both numbers are passed as strings,
// which lets the reply rows send values such as "nan" or "1e30" that are no valid int.
QJsonArray entry(const char *index, const char *val)
{
    return {QJsonObject{{"index", index}, {"val", val}}};
}

} // namespace

// Table-driven tests: Qt Test runs a slot once for each row its _data partner adds and hands over
// the columns by name. The configuration tests build their own fixture, so no row depends on what
// an earlier one changed.
class TestDiagramCore : public QObject
{
    Q_OBJECT

private slots:
    // The request text is produced while the table is built and later compared character by
    // character. Key order, quoting of numbers and the lack of spaces are therefore all part of
    // what is tested.
    void requests_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        // Sorted order would put config first, yet it is expected after uiTag. Inside config the
        // keys are sorted: version is given first but sampleRate comes out first.
        QTest::newRow("setConfig keeps config last")
            << DiagramRequests::makeSetConfigRequest(QJsonObject{{"version", "4"}, {"sampleRate", "48000"}})
            << "{\"ops\":\"setConfig\",\"uiTag\":\"dspUiTag\",\"config\":{\"sampleRate\":\"48000\","
               "\"version\":\"4\"}}";
        // The first argument selects the array name, 0 for inArr and 1 for outArr in the next row.
        // The channel and the group follow as strings, and a group of -1 is sent as it is.
        QTest::newRow("group input side")
            << DiagramRequests::makeSetGroupIdRequest(0, 3, -1)
            << "{\"inArr\":[{\"index\":\"3\",\"val\":\"-1\"}],\"ops\":\"setGroupId\",\"uiTag\":\"dspUiTag\"}";
        QTest::newRow("group output side") << DiagramRequests::makeSetGroupIdRequest(1, 12, 15)
                                           << "{\"ops\":\"setGroupId\",\"outArr\":[{\"index\":\"12\",\"val\":"
                                              "\"15\"}],\"uiTag\":\"dspUiTag\"}";
        QTest::newRow("name escaped")
            << DiagramRequests::makeSetChNameRxRequest(2, QStringLiteral("a\"b\\c 麦"))
            << QStringLiteral("{\"id\":\"2\",\"name\":\"a\\\"b\\\\c "
                              "麦\",\"ops\":\"setChNameRx\",\"uiTag\":\"dspUiTag\"}");
        QTest::newRow("tx name")
            << DiagramRequests::makeSetChNameTxRequest(0, QStringLiteral("Out"))
            << "{\"id\":\"0\",\"name\":\"Out\",\"ops\":\"setChNameTx\",\"uiTag\":\"dspUiTag\"}";
        QTest::newRow("phy rx name")
            << DiagramRequests::makeSetPhyChNameRxRequest(1, QStringLiteral("Mic"))
            << "{\"id\":\"1\",\"name\":\"Mic\",\"ops\":\"setPhyChNameRx\",\"uiTag\":\"dspUiTag\"}";
        QTest::newRow("phy tx name")
            << DiagramRequests::makeSetPhyChNameTxRequest(7, QStringLiteral("L"))
            << "{\"id\":\"7\",\"name\":\"L\",\"ops\":\"setPhyChNameTx\",\"uiTag\":\"dspUiTag\"}";
        // An empty batch still carries its arr key with an empty array.
        QTest::newRow("batch empty")
            << DiagramRequests::makeSetBorderProcGroupIdBatchRequest(QJsonArray())
            << "{\"arr\":[],\"ops\":\"setBorderProcGroupIdBatch\",\"uiTag\":\"dspUiTag\"}";
        // The arguments of linkEntry land in nodeId, portIndex, procIndex and val in that order,
        // so 0, 4, 1, -1 can be read off the expected text.
        QTest::newRow("batch entry")
            << DiagramRequests::makeSetBorderProcGroupIdBatchRequest(
                   {DiagramRequests::linkEntry(0, 4, 1, -1)})
            << "{\"arr\":[{\"nodeId\":\"0\",\"portIndex\":\"4\",\"procIndex\":\"1\",\"val\":\"-1\"}],\"ops\":"
               "\"setBorderProcGroupIdBatch\",\"uiTag\":\"dspUiTag\"}";
        QTest::newRow("getVersion") << DiagramRequests::makeGetVersionRequest()
                                    << "{\"cookie\":\"0\",\"ops\":\"getVersion\",\"uiTag\":\"dspUiTag\"}";
    }

    void requests()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(text, expected);
    }

    // A stored node count past its node list never reaches past the list.
    void indexSpaceBoundedByNodes()
    {
        auto d = fixture();
        const DiagramIndex ix = DiagramIndex::of(d.get());
        // Three channels, one automixer and one AEC node make 5 rows. Adding the stored automixer
        // count of 2 instead would give 6.
        QCOMPARE(ix.inputRows(), 3 + 1 + 1);
        // Receives the position inside the row's own list. Rows 3 and 4 both give 0, because each
        // is the first node of its kind.
        int local = -1;
        QCOMPARE(ix.inputKind(2, &local), DiagramIndex::Channel);
        QCOMPARE(ix.inputKind(3, &local), DiagramIndex::AutoMixer);
        QCOMPARE(local, 0);
        QCOMPARE(ix.inputKind(4, &local), DiagramIndex::Aec);
        QCOMPARE(local, 0);
        // Row 5 is the first one past the end. It would be a real row if the stored count were
        // believed.
        QCOMPARE(ix.inputKind(5, &local), DiagramIndex::None);
        QCOMPARE(ix.inputKind(-1, &local), DiagramIndex::None);
        // A null configuration is accepted and counts as having no rows.
        QCOMPARE(DiagramIndex::of(nullptr).inputRows(), 0);
    }

    void paging_data()
    {
        QTest::addColumn<int>("inRows");
        QTest::addColumn<int>("outRows");
        QTest::addColumn<bool>("bar");
        QTest::addColumn<int>("maximum");
        QTest::addColumn<double>("handle"); // for a bar 700 px high
        QTest::addColumn<int>("fit");       // rows that fit the page
        // The longer side sets the range: 16 rows less the 14 on a page leave 2 steps. The handle
        // is 14/16 of the 700 px plus 50, which is 662.5.
        QTest::newRow("16 input rows") << 16 << 14 << true << 2 << 14.0 / 16 * 700 + 50 << 14;
        QTest::newRow("fits") << 14 << 14 << false << 0 << 750.0 << 14;
        // The range and the handle use different numbers here. The range is 40 - 14 = 26, but the
        // handle takes the 8 rows of the shorter side: 8/40 * 700 + 50 = 190.
        QTest::newRow("8 in 40 out") << 8 << 40 << true << 26 << 8.0 / 40 * 700 + 50 << 14;
        // With no rows the ratio would be 0/0, so the handle is expected to fall back to its fixed
        // 50.
        QTest::newRow("no rows") << 0 << 0 << false << 0 << 50.0 << 14;
        // A short screen where 12 rows fit: the last two rows of a page are reached by paging.
        QTest::newRow("16 rows, 12 fit") << 16 << 16 << true << 4 << 12.0 / 16 * 700 + 50 << 12;
        QTest::newRow("14 rows, 12 fit") << 14 << 14 << true << 2 << 12.0 / 14 * 700 + 50 << 12;
        // Room for 20 rows does not enlarge the page. It stays at 14, so the range is 16 - 14 = 2
        // and not 0.
        QTest::newRow("room for 20") << 16 << 16 << true << 2 << 14.0 / 16 * 700 + 50 << 20;
        // A page holds at least one row even when nothing fits: 3 - 1 = 2 steps, and the handle
        // takes 1/3 of the bar.
        QTest::newRow("no room") << 3 << 3 << true << 2 << 1.0 / 3 * 700 + 50 << 0;
    }

    void paging()
    {
        QFETCH(int, inRows);
        QFETCH(int, outRows);
        DiagramPaging p;
        p.inRows = inRows;
        p.outRows = outRows;
        QFETCH(int, fit);
        p.fitRows = fit;
        // QTEST reads the expected value from the column named in its second argument, so renaming
        // a column in paging_data means renaming it here.
        QTEST(p.needsBar(), "bar");
        QTEST(p.maximum(), "maximum");
        QFETCH(double, handle);
        QCOMPARE(p.handleLength(700), handle);
    }

    void wheelAndJump()
    {
        int next = -1;
        // A negative delta moves one step towards the maximum. The return value tells whether the
        // wheel was usable: at either end it is false, and next is still written with the
        // unchanged position.
        QVERIFY(DiagramPaging::wheel(3, 10, -120, &next));
        QCOMPARE(next, 4);
        QVERIFY(!DiagramPaging::wheel(10, 10, -120, &next));
        QCOMPARE(next, 10);
        QVERIFY(!DiagramPaging::wheel(0, 10, 120, &next));
        QCOMPARE(next, 0);
        // A delta of 0 moves nothing but returns true, so false is kept for being stopped at an
        // end.
        QVERIFY(DiagramPaging::wheel(5, 10, 0, &next));
        QCOMPARE(next, 5);
        // The user types a number counted from 1 and the result counts from 0, so "30" gives 29.
        // Anything outside 1 to 40, or not a number, gives -1.
        QCOMPARE(DiagramPaging::jumpTarget(QStringLiteral("30"), 40), 29);
        QCOMPARE(DiagramPaging::jumpTarget(QStringLiteral("41"), 40), -1);
        QCOMPARE(DiagramPaging::jumpTarget(QStringLiteral("0"), 40), -1);
        QCOMPARE(DiagramPaging::jumpTarget(QStringLiteral("x"), 40), -1);
        QCOMPARE(DiagramPaging::jumpPlaceholder(64), QStringLiteral("1-64"));
    }

    void channelNames_data()
    {
        QTest::addColumn<bool>("isInput");
        QTest::addColumn<int>("ch");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("objectName");
        QTest::addColumn<bool>("editable");
        // 2 analog, 2 network; the lists hold 2 and 1 names.
        QTest::newRow("analog") << true << 1 << "A2"
                                << "input:1:name" << true;
        QTest::newRow("network") << true << 2 << "N1"
                                 << "input:2:name" << true;
        // Channel 3 is the second network channel, but the list holds one name. The fallback text
        // counts from 1 (In-4), the object name counts from 0 (Default:3), and the name cannot be
        // edited.
        QTest::newRow("missing network name") << true << 3 << "In-4"
                                              << "Default:3" << false;
        // USB channels follow the 2 analog and 2 network ones, so channel 5 is USB number 5 - 4 =
        // 1, shown as 2.
        QTest::newRow("usb in") << true << 5 << "USB-In-2"
                                << "USB:1" << false;
        QTest::newRow("usb out") << false << 4 << "USB-Out-1"
                                 << "USB:0" << false;
        QTest::newRow("output analog") << false << 0 << "A1"
                                       << "output:0:name" << true;
    }

    void channelNames()
    {
        QFETCH(bool, isInput);
        QFETCH(int, ch);
        // With these counts channels 0 and 1 are analog, 2 and 3 network, and 4 upwards USB. The
        // network list is indexed from its own start, so channel 2 reads its entry 0.
        const StripName n = DiagramNames::channelName(
            isInput, ch, 2, 2, {QStringLiteral("A1"), QStringLiteral("A2")}, {QStringLiteral("N1")});
        QTEST(n.text, "text");
        QTEST(n.objectName, "objectName");
        QTEST(n.editable, "editable");
    }

    void blockLook()
    {
        // The delay is samples divided by rate, without trailing zeros: 4800 / 48000 gives "0.1".
        // A rate of 0 gives "0" and no division.
        QCOMPARE(DiagramNames::delaySeconds(96000, 96000), QStringLiteral("1"));
        QCOMPARE(DiagramNames::delaySeconds(4800, 48000), QStringLiteral("0.1"));
        QCOMPARE(DiagramNames::delaySeconds(100, 0), QStringLiteral("0"));
        // True as second argument replaces the EQ's own colours with grey ones. The whole style
        // text is compared, including the space after "padding-right:".
        QCOMPARE(DiagramNames::blockStyle(QStringLiteral("EQ"), true, 1.0),
                 QStringLiteral(
                     "QPushButton{background-color:rgb(71,71,81);color:rgb(130,130,130);border:1px solid "
                     "#555555;padding-left:5px;padding-right: 5px;}"));
        QCOMPARE(DiagramNames::blockStyle(QStringLiteral("EQ"), false, 1.0),
                 QStringLiteral("QPushButton{background-color:rgb(169,35,124);color:white;border:1px solid "
                                "#555555;padding-left:5px;padding-right: 5px;}"));
        // With false the buttons run against the chain, so block 0 of 3 sits on button 3 - 1 - 0 =
        // 2. With true, block and button numbers are the same.
        QCOMPARE(DiagramNames::buttonForBlock(false, 3, 0), 2);
        QCOMPARE(DiagramNames::buttonForBlock(true, 3, 0), 0);
        // Fields are split at the colons and counted from 0. Text that is no number, such as
        // "Name", and a field past the end both give -1.
        QCOMPARE(DiagramNames::field(QStringLiteral("EQ:In:12:3"), 2), 12);
        QCOMPARE(DiagramNames::field(QStringLiteral("AEC:Name:0:4"), 1), -1);
        QCOMPARE(DiagramNames::field(QStringLiteral("EQ:In"), 3), -1);
    }

    void lock_data()
    {
        QTest::addColumn<int>("stored");
        QTest::addColumn<bool>("translucent");
        QTest::addColumn<bool>("transparent");
        QTest::addColumn<bool>("locked");
        QTest::newRow("0") << 0 << false << false << false;
        QTest::newRow("1 read-only") << 1 << true << false << true;
        // Value 2 locks without changing the look, so code that asks whether editing is allowed
        // has to read locked and not the two visual flags.
        QTest::newRow("2 editors only") << 2 << false << false << true;
        QTest::newRow("3 hidden") << 3 << false << true << true;
        // An unknown value leaves the diagram unlocked.
        QTest::newRow("out of range") << 7 << false << false << false;
    }

    void lock()
    {
        QFETCH(int, stored);
        const DiagramLock l = DiagramLock::of(stored);
        QTEST(l.translucent, "translucent");
        QTEST(l.transparent, "transparent");
        QTEST(l.locked, "locked");
    }

    // Each row: a reply, then a probe of the configuration ("in0.mute" and so on) and its value.
    void replies_data()
    {
        QTest::addColumn<QString>("reply");
        QTest::addColumn<QString>("probe");
        QTest::addColumn<QString>("value");
        // Held as int, so the table needs no metatype for the enum.
        QTest::addColumn<int>("redraw");
        QTest::addColumn<bool>("passOn");
        QTest::addColumn<QString>("toast");

        const auto r = [](QJsonObject o) { return json(o); };
        // The probe looks at output 1, whose gain is 0 in the fixture, so -6.5 can only come from
        // the outArr entry.
        QTest::newRow("gain uses outArr when both")
            << r({{"ops", "setGainDb"},
                  {"result", "succ"},
                  {"inArr", entry("0", "-3")},
                  {"outArr", entry("1", "-6.5")}})
            << "out1.gain"
            << "-6.5" << int(DiagramReplyOutcome::FixButtons) << true << "";
        // replies() mutes input 0 beforehand, so a 0 here proves that the reply was applied.
        QTest::newRow("mute 0 unmutes")
            << r({{"ops", "setMute"}, {"result", "succ"}, {"inArr", entry("0", "0")}}) << "in0.mute"
            << "0" << int(DiagramReplyOutcome::FixButtons) << true << "";
        // Index 3 is the first row after the three inputs, which is automixer node 0. Any value
        // but 0 mutes, so "7" reads back as 1.
        QTest::newRow("mute on automixer row")
            << r({{"ops", "setMute"}, {"result", "succ"}, {"inArr", entry("3", "7")}}) << "mix0.mute"
            << "1" << int(DiagramReplyOutcome::FixButtons) << true << "";
        // The fixture ends at row 4. Index 5 changes nothing and asks for no redraw, but the reply
        // is still passed on.
        QTest::newRow("automixer past node list ignored")
            << r({{"ops", "setMute"}, {"result", "succ"}, {"inArr", entry("5", "1")}}) << "mix0.mute"
            << "0" << int(DiagramReplyOutcome::NoRedraw) << true << "";
        // Index 4 less 3 channels and 1 real automixer is AEC node 0.
        QTest::newRow("inverse on aec row")
            << r({{"ops", "setInverse"}, {"result", "succ"}, {"inArr", entry("4", "1")}}) << "aec0.inverse"
            << "1" << int(DiagramReplyOutcome::FixButtons) << true << "";
        QTest::newRow("mute failed")
            << r({{"ops", "setMute"}, {"result", "fail"}, {"inArr", entry("1", "1")}}) << "in1.mute"
            << "0" << int(DiagramReplyOutcome::NoRedraw) << true << "设置静音失败";
        QTest::newRow("group on automixer")
            << r({{"ops", "setGroupId"}, {"result", "succ"}, {"inArr", entry("3", "2")}}) << "mix0.group"
            << "2" << int(DiagramReplyOutcome::InputColumn) << true << "设置成功";
        // Group numbers are 0..15 or -1: any other is no group and changes nothing.
        for (const char *bad : {"99999", "16", "-2", "1e9", "nan"})
            QTest::newRow(qPrintable(QStringLiteral("group value %1 refused").arg(QLatin1String(bad))))
                << r({{"ops", "setGroupId"}, {"result", "succ"}, {"inArr", entry("0", bad)}}) << "in0.group"
                << "-1" << int(DiagramReplyOutcome::NoRedraw) << true << "";
        // The highest group number that is accepted; 16 is refused in the rows above.
        QTest::newRow("group value 15")
            << r({{"ops", "setGroupId"}, {"result", "succ"}, {"inArr", entry("0", "15")}}) << "in0.group"
            << "15" << int(DiagramReplyOutcome::InputColumn) << true << "设置成功";
        // The entry matches no output, so nothing is redrawn, but the success message still
        // appears. A refused group value, in contrast, gives no message.
        QTest::newRow("group index outside")
            << r({{"ops", "setGroupId"}, {"result", "succ"}, {"outArr", entry("9", "2")}}) << "out1.group"
            << "-1" << int(DiagramReplyOutcome::NoRedraw) << true << "设置成功";
        // Channel, node and block numbers no channel has, at int's ends and past them.
        for (const char *bad : {"-2147483648", "2147483647", "-1", "9999999999", "1e30"}) {
            const QString b = QLatin1String(bad);
            // Input 0 starts muted and the reply says unmute. A number that failed to parse and
            // was taken as 0 would therefore show up as a changed input 0.
            QTest::newRow(qPrintable("mute of input " + b))
                << r({{"ops", "setMute"}, {"result", "succ"}, {"inArr", entry(bad, "0")}}) << "in0.mute"
                << "1" << int(DiagramReplyOutcome::NoRedraw) << true << "";
            QTest::newRow(qPrintable("gain of output " + b))
                << r({{"ops", "setGainDb"}, {"result", "succ"}, {"outArr", entry(bad, "-6")}}) << "out1.gain"
                << "0" << int(DiagramReplyOutcome::NoRedraw) << true << "";
            // One coordinate is spoiled at a time while the other keeps its good value, so each
            // check is exercised by itself.
            for (const char *key : {"portIndex", "procIndex"}) {
                QJsonObject bypass{{"ops", "setBorderProcBypass"},
                                   {"result", "succ"},
                                   {"nodeId", "0"},
                                   {"portIndex", "0"},
                                   {"procIndex", "1"},
                                   {"val", "0"}};
                // The key exists already, so insert replaces its value.
                bypass.insert(QLatin1String(key), b);
                QTest::newRow(qPrintable(QStringLiteral("bypass %1 %2").arg(QLatin1String(key), b)))
                    << r(bypass) << "in0.block1.bypass"
                    << "1" << int(DiagramReplyOutcome::NoRedraw) << true << "设置成功";
            }
        }
        // In these rows nodeId 5 addresses the output chains and nodeId 0 the input chains. Block
        // 0 of output 1 is its delay.
        QTest::newRow("bypass on output node")
            << r({{"ops", "setBorderProcBypass"},
                  {"result", "succ"},
                  {"nodeId", "5"},
                  {"portIndex", "1"},
                  {"procIndex", "0"},
                  {"val", "1"}})
            << "out1.block0.bypass"
            << "1" << int(DiagramReplyOutcome::OutputColumn) << true << "设置成功";
        // replies() sets the bypass of this block first, so reading 0 shows the change.
        QTest::newRow("bypass off on input")
            << r({{"ops", "setBorderProcBypass"},
                  {"result", "succ"},
                  {"nodeId", "0"},
                  {"portIndex", "0"},
                  {"procIndex", "1"},
                  {"val", "0"}})
            << "in0.block1.bypass"
            << "0" << int(DiagramReplyOutcome::InputColumn) << true << "设置成功";
        // The chain has blocks 0 and 1. A reply for block 9 leaves block 1 bypassed and redraws
        // nothing.
        QTest::newRow("bypass of a block that is gone")
            << r({{"ops", "setBorderProcBypass"},
                  {"result", "succ"},
                  {"nodeId", "0"},
                  {"portIndex", "0"},
                  {"procIndex", "9"},
                  {"val", "0"}})
            << "in0.block1.bypass"
            << "1" << int(DiagramReplyOutcome::NoRedraw) << true << "设置成功";
        // Block 7 and input 9 do not exist. Their entries are skipped without stopping the batch,
        // so the third entry still sets 102.
        QTest::newRow("link batch only for blocks that exist")
            << r({{"ops", "setBorderProcGroupIdBatch"},
                  {"result", "succ"},
                  {"arr",
                   QJsonArray{
                       QJsonObject{{"nodeId", "0"}, {"portIndex", "0"}, {"procIndex", "7"}, {"val", "101"}},
                       QJsonObject{{"nodeId", "0"}, {"portIndex", "9"}, {"procIndex", "0"}, {"val", "101"}},
                       QJsonObject{
                           {"nodeId", "0"}, {"portIndex", "0"}, {"procIndex", "0"}, {"val", "102"}}}}})
            << "in0.block0.link"
            << "102" << int(DiagramReplyOutcome::BothColumns) << true << "";
        // The one kind of reply in this table that is not passed on.
        QTest::newRow("get replies stop here") << r({{"ops", "getMute"}, {"result", "succ"}}) << "in0.mute"
                                               << "1" << int(DiagramReplyOutcome::NoRedraw) << false << "";
        // A result that is neither succ nor fail shows no message and changes nothing.
        QTest::newRow("name reply neither succ nor fail")
            << r({{"ops", "setChNameRx"}, {"result", "busy"}}) << "in0.mute"
            << "1" << int(DiagramReplyOutcome::NoRedraw) << true << "";
        QTest::newRow("not json") << "{broken"
                                  << "in0.mute"
                                  << "1" << int(DiagramReplyOutcome::NoRedraw) << true << "";
        QTest::newRow("save failed rebuilds")
            << r({{"ops", "setConfig"}, {"result", "fail"}}) << "in0.mute"
            << "1" << int(DiagramReplyOutcome::Rebuild) << true << "保存配置失败";
    }

    void replies()
    {
        QFETCH(QString, reply);
        QFETCH(QString, probe);
        auto d = fixture();
        // Mute and bypass start set. Rows that expect 1 then catch an unwanted change, and rows
        // that expect 0 catch a reply that had no effect.
        d->getInputChannels().at(0)->setMute(true);
        d->getInputChannels().at(0)->getItem(1)->setBypass(true);
        const DiagramReplyOutcome out = DiagramReplies::handle(d.get(), reply);
        QTEST(int(out.redraw), "redraw");
        QTEST(out.passOn, "passOn");
        // The message may be null, which counts as empty so that it can be compared with the "" of
        // the table.
        QTEST(QString::fromUtf8(out.toast ? out.toast : ""), "toast");

        const QStringList p = probe.split(QLatin1Char('.'));
        const QString who = p.at(0);
        // One digit is read, so a probe can name numbers 0 to 9.
        const int n = who.right(1).toInt();
        // The casts give both branches one common type. For mix and aec probes the pointer stays
        // null.
        CBaseChannel *ch =
            who.startsWith(QLatin1String("in"))    ? static_cast<CBaseChannel *>(d->getInputChannels().at(n))
            : who.startsWith(QLatin1String("out")) ? static_cast<CBaseChannel *>(d->getOutputChannels().at(n))
                                                   : nullptr;
        QString got;
        // Three parts mean a block probe such as in0.block1.bypass. It uses ch unchecked, so it
        // must begin with in or out. Cutting the first 5 letters of "block1" leaves the block
        // number.
        if (p.size() == 3) {
            CBaseItem *item = ch->getItem(p.at(1).mid(5).toInt());
            got = p.at(2) == QLatin1String("bypass") ? QString::number(item->isBypass())
                                                     : QString::number(item->getGroupId());
        } else if (ch) {
            const QString f = p.at(1);
            // A field other than mute, gain or group reads the inverse flag, so a misspelt probe
            // is not reported as such.
            got = f == QLatin1String("mute")    ? QString::number(ch->isMute())
                  : f == QLatin1String("gain")  ? QString::number(double(ch->getGainDb()))
                  : f == QLatin1String("group") ? QString::number(ch->getGroupId())
                                                : QString::number(ch->isInverse());
        } else if (who.startsWith(QLatin1String("mix"))) {
            AutomixNodeData *node = d->automixNodes()->at(0);
            got = p.at(1) == QLatin1String("mute") ? QString::number(node->isMute())
                                                   : QString::number(node->getGroupId());
        } else {
            // Reached by a probe that begins with neither in, out nor mix. It reads the inverse
            // flag whatever the field is called.
            got = QString::number(d->aecNodes()->at(0)->isInverse());
        }
        QTEST(got, "value");
    }

    void savedConfigAsksForTheVersion()
    {
        // A successful save needs no configuration: with null the outcome still carries the
        // follow-up version request and the success mark.
        const DiagramReplyOutcome out =
            DiagramReplies::handle(nullptr, json({{"ops", "setConfig"}, {"result", "succ"}}));
        QCOMPARE(out.sendRequest, DiagramRequests::makeGetVersionRequest());
        QVERIFY(out.toastSucc);
    }
};

// Runs on a QCoreApplication, so no display is needed. The moc include below is required because
// the Q_OBJECT class lives in a .cpp file.
QTEST_GUILESS_MAIN(TestDiagramCore)
#include "tst_diagramcore.moc"
