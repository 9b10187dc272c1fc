/*
 * Checks the step-by-step exchange that reads a device's GPIO lines and writes them back, one
 * request and one reply per line. Replies are built as JSON and handed to the chain directly, so
 * no device or network takes part; each returns a step, and nextIndex() names the line to ask for
 * next. A first read ends in Loaded, a read begun with startCheck() in Checked, and a write begun
 * with startSave() in Saved or Failed, while a reply that does not fit is Ignored. What would be
 * sent is checked by parsing the text of setRequest(). The last tests cover the ranges of the
 * values and the choice of route for a request.
 */
#include "offline/gpioinfojson.h"
#include "tools/core/gpiochain.h"

#include <QJsonDocument>
#include <QtTest>

namespace {

// Index, num and gain go in as text. The fixed fields (type 2, enabled, command "c") give a test
// known values to find again, and another result than "succ" makes the reply a refusal.
QJsonObject getReply(int index, int num, int gain = 0, const char *result = "succ")
{
    QJsonObject info{
        {"type", "2"}, {"enable", "1"}, {"gainStepIndex", QString::number(gain)}, {"customCmd", "c"}};
    return QJsonObject{{"ops", "getGpioInfo"},
                       {"result", result},
                       {"index", QString::number(index)},
                       {"num", QString::number(num)},
                       {"gpioInfo", info}};
}

// Carries no line count: while saving, the chain knows from its own lines which reply is the last.
QJsonObject setReply(int index, const char *result = "succ")
{
    return QJsonObject{{"ops", "setGpioInfo"}, {"result", result}, {"index", QString::number(index)}};
}

// Text that is no JSON object gives an empty one, so the caller's check of a value fails.
QJsonObject parse(const QString &text)
{
    return QJsonDocument::fromJson(text.toUtf8()).object();
}

} // namespace

// The tests share no state: each makes its own chain and brings it to the step it needs.
class TestGpioChain : public QObject
{
    Q_OBJECT

private slots:
    void readsLineAfterLine()
    {
        GpioChain chain;
        QCOMPARE(chain.onGetReply(getReply(0, 3, -35)), GpioChain::Step::Next);
        QCOMPARE(chain.nextIndex(), 1);
        QCOMPARE(chain.onGetReply(getReply(1, 3)), GpioChain::Step::Next);
        QCOMPARE(chain.nextIndex(), 2);
        QCOMPARE(chain.onGetReply(getReply(2, 3, 120)), GpioChain::Step::Loaded);
        QCOMPARE(chain.lines().size(), 3);
        // Indices in requests and replies count from 0, the selection from 1: after loading, the
        // first line is selected.
        QCOMPARE(chain.current(), 1);
        QCOMPARE(chain.lines().at(0).gainStepIndex, -35);
        QCOMPARE(chain.lines().at(2).gainStepIndex, 120);
        QCOMPARE(chain.lines().at(0).type, 2);
    }

    // A save reads the lines again: the fields the user changed go onto what the device holds
    // now, the others keep another controller's change.
    void saveKeepsTheDevicesOtherChanges()
    {
        GpioChain chain;
        chain.onGetReply(getReply(0, 2, -35));
        chain.onGetReply(getReply(1, 2, 0));
        QVERIFY(chain.select(2));
        // A plain assignment through the pointer, which tells the chain nothing: it has to find
        // out by itself which field differs from what was loaded.
        chain.currentLine()->customCmd = QStringLiteral("mine");
        QVERIFY(chain.startCheck());
        QCOMPARE(chain.nextIndex(), 0);
        QCOMPARE(chain.onGetReply(getReply(0, 2, 50)), GpioChain::Step::Next);
        // Checked instead of Loaded: the lines now hold the device's values with the user's edits
        // on top.
        QCOMPARE(chain.onGetReply(getReply(1, 2, -10)), GpioChain::Step::Checked);
        QCOMPARE(chain.current(), 2);
        QCOMPARE(chain.lines().at(0).gainStepIndex, 50);
        QCOMPARE(chain.lines().at(1).gainStepIndex, -10);
        QCOMPARE(chain.lines().at(1).customCmd, QStringLiteral("mine"));
        QVERIFY(chain.startSave());
        QCOMPARE(chain.onSetReply(setReply(0)), GpioChain::Step::Next);
        QCOMPARE(chain.onSetReply(setReply(1)), GpioChain::Step::Saved);
        // Saved, the edit is the device's: a later save takes another change of that field.
        QVERIFY(chain.startCheck());
        chain.onGetReply(getReply(0, 2, 50));
        QCOMPARE(chain.onGetReply(getReply(1, 2, -10)), GpioChain::Step::Checked);
        // The same reply as in the first check now wins with "c", since "mine" stopped being a
        // pending edit when the save ended.
        QCOMPARE(chain.lines().at(1).customCmd, QStringLiteral("c"));
    }

    // Replies that do not fit the chain are dropped and leave the loaded list alone.
    void dropsWhatDoesNotFit_data()
    {
        QTest::addColumn<QJsonObject>("reply");
        QTest::newRow("no GPIO") << getReply(0, 0);
        QTest::newRow("num above 64") << getReply(0, 65);
        QTest::newRow("skips a line") << getReply(2, 3);
        QTest::newRow("repeats line 0's successor wrongly") << getReply(5, 3);
        // Has the expected index, but the first reply promised 3 lines, not 4.
        QTest::newRow("num changed") << getReply(1, 4);
        QTest::newRow("refused") << getReply(1, 3, 0, "fail");
        // A missing index must not be read as some line number.
        QTest::newRow("no index") << QJsonObject{{"ops", "getGpioInfo"}, {"result", "succ"}, {"num", "3"}};
        // Numbers beyond int, as JSON numbers and as texts.
        const auto with = [](const char *key, const QJsonValue &v) {
            // Starts from the reply that would fit, index 1 of 3, and replaces one value, so that
            // this value alone causes the refusal.
            QJsonObject r = getReply(1, 3);
            r.insert(QLatin1String(key), v);
            return r;
        };
        QTest::newRow("index 1e30") << with("index", 1e30);
        QTest::newRow("index -1e30") << with("index", -1e30);
        // Cut to an int this would be 1, exactly the line the chain waits for, so a fraction has
        // to be refused before any conversion.
        QTest::newRow("index 1.5") << with("index", 1.5);
        QTest::newRow("num 1e30") << with("num", 1e30);
        // Fits an int, but adding 1 to it would overflow.
        QTest::newRow("index INT_MAX") << with("index", "2147483647");
        QTest::newRow("index INT_MIN") << with("index", "-2147483648");
        QTest::newRow("index ten digits") << with("index", "9999999999");
        QTest::newRow("num INT_MAX") << with("num", "2147483647");
    }

    void dropsWhatDoesNotFit()
    {
        QFETCH(QJsonObject, reply);
        GpioChain chain;
        // Two lines are loaded beforehand while the read under test is for three, so a size still
        // 2 at the end shows that an unfinished read does not touch the list.
        chain.setLines({GpioInfo(), GpioInfo()});
        QCOMPARE(chain.onGetReply(getReply(0, 3)), GpioChain::Step::Next);
        QCOMPARE(chain.onGetReply(reply), GpioChain::Step::Ignored);
        QCOMPARE(chain.lines().size(), 2);
    }

    void savesInOrderWithGainStepIndex()
    {
        GpioChain chain;
        // Without lines there is nothing to save, and the chain does not start.
        QVERIFY(!chain.startSave());
        GpioInfo a, b, c;
        a.gainStepIndex = -35;
        b.gainStepIndex = 7;
        c.customCmd = QStringLiteral("go");
        chain.setLines({a, b, c});
        QVERIFY(chain.startSave());
        // Takes the 0-based index of the line to write. Numbers travel as text, and the gain goes
        // under "gainStepIndex"; a key "gainStep" must not be there.
        const QJsonObject first = parse(chain.setRequest(QStringLiteral("D1"), 0));
        QCOMPARE(first.value("index").toString(), QStringLiteral("0"));
        QCOMPARE(first.value("gpioInfo").toObject().value("gainStepIndex").toString(), QStringLiteral("-35"));
        QVERIFY(!first.value("gpioInfo").toObject().contains("gainStep"));
        // A reply for another line is dropped; the chain waits for line 0.
        QCOMPARE(chain.onSetReply(setReply(1)), GpioChain::Step::Ignored);
        QCOMPARE(chain.onSetReply(setReply(0)), GpioChain::Step::Next);
        QCOMPARE(chain.nextIndex(), 1);
        QCOMPARE(chain.onSetReply(setReply(1)), GpioChain::Step::Next);
        QCOMPARE(chain.onSetReply(setReply(2)), GpioChain::Step::Saved);
        // The last reply ends the save, so the same reply coming once more is dropped.
        QVERIFY(!chain.saving());
        QCOMPARE(chain.onSetReply(setReply(2)), GpioChain::Step::Ignored);
    }

    // The first refused line ends the whole save: the reply for the next line finds no chain
    // waiting for it.
    void saveFailureEndsChain()
    {
        GpioChain chain;
        chain.setLines({GpioInfo(), GpioInfo()});
        QVERIFY(chain.startSave());
        QCOMPARE(chain.onSetReply(setReply(0, "fail")), GpioChain::Step::Failed);
        QCOMPARE(chain.onSetReply(setReply(1)), GpioChain::Step::Ignored);
    }

    // The same out-of-range numbers as for reading, now as the index of a reply to a save.
    void saveDropsIndicesBeyondInt_data()
    {
        QTest::addColumn<QJsonValue>("index");
        QTest::newRow("1e30") << QJsonValue(1e30);
        QTest::newRow("-1e30") << QJsonValue(-1e30);
        QTest::newRow("INT_MAX") << QJsonValue("2147483647");
        QTest::newRow("INT_MIN") << QJsonValue("-2147483648");
        QTest::newRow("ten digits") << QJsonValue("9999999999");
    }
    void saveDropsIndicesBeyondInt()
    {
        QFETCH(QJsonValue, index);
        GpioChain chain;
        chain.setLines({GpioInfo(), GpioInfo()});
        QVERIFY(chain.startSave());
        QJsonObject r = setReply(0);
        r.insert(QLatin1String("index"), index);
        QCOMPARE(chain.onSetReply(r), GpioChain::Step::Ignored);
        QVERIFY(chain.saving());
        QCOMPARE(chain.onSetReply(setReply(0)), GpioChain::Step::Next);
    }

    // Valid selections run from 1 to the number of lines. Before any line exists select() refuses
    // and currentLine() is null.
    void selection()
    {
        GpioChain chain;
        QVERIFY(!chain.select(1));
        QVERIFY(!chain.currentLine());
        chain.setLines({GpioInfo(), GpioInfo()});
        QVERIFY(chain.select(2));
        // The pointer leads into the chain's own list, so the edit shows up in lines() at index 1
        // and nowhere else.
        chain.currentLine()->programId = 5;
        QCOMPARE(chain.lines().at(1).programId, 5);
        QCOMPARE(chain.lines().at(0).programId, 0);
        QVERIFY(!chain.select(3));
        // A refused selection leaves the former one in place.
        QCOMPARE(chain.current(), 2);
    }

    // Each field gets a value other than 0 within its range, so one that is lost on the way back
    // would show.
    void jsonRoundTrip()
    {
        GpioInfo g;
        g.direction = 1;
        g.type = 4;
        g.enable = 1;
        g.triggerType = 1;
        g.channelDirection = 1;
        g.channelId = 3;
        g.programId = 19;
        g.inputChId = 2;
        g.outputChId = 6;
        g.gainStepIndex = -600;
        g.customCmd = QStringLiteral("<b>cmd</b>");
        const GpioInfo back = gpioInfoFromJson(gpioInfoToJson(g));
        // Compared in their JSON form, which takes in all the written fields at once.
        QCOMPARE(gpioInfoToJson(back), gpioInfoToJson(g));
        // A gain step given as a number with a fraction is truncated.
        QCOMPARE(gpioInfoFromJson(parse(R"({"gainStepIndex":-35.9})")).gainStepIndex, -35);
        // A text that is no number counts as 0.
        QCOMPARE(gpioInfoFromJson(parse(R"({"gainStepIndex":"x"})")).gainStepIndex, 0);
    }

    // What a device reports is read into each field's range before the panel or a save sees it.
    void readsValuesIntoTheirRanges_data()
    {
        // The limits follow from the rows: direction, enable, triggerType and channelDirection 0
        // to 1, type 0 to 4, programId 0 to 19, gainStepIndex -600 to 120. Channel ids count from
        // 0, so with the 10 inputs and 6 outputs set in the test the highest are 9 and 5: "400"
        // becomes 9 and output "6" becomes 5.
        QTest::addColumn<QString>("key");
        QTest::addColumn<QJsonValue>("value");
        QTest::addColumn<int>("expected");
        QTest::newRow("direction 99") << "direction" << QJsonValue("99") << 1;
        QTest::newRow("direction -1") << "direction" << QJsonValue("-1") << 0;
        QTest::newRow("type -5") << "type" << QJsonValue("-5") << 0;
        QTest::newRow("type 7") << "type" << QJsonValue("7") << 4;
        QTest::newRow("type 4") << "type" << QJsonValue("4") << 4;
        QTest::newRow("enable 2") << "enable" << QJsonValue("2") << 1;
        QTest::newRow("trigger 9") << "triggerType" << QJsonValue("9") << 1;
        QTest::newRow("channel direction -3") << "channelDirection" << QJsonValue("-3") << 0;
        QTest::newRow("program 50") << "programId" << QJsonValue("50") << 19;
        QTest::newRow("program 19") << "programId" << QJsonValue("19") << 19;
        QTest::newRow("channel 400 of 10") << "channelId" << QJsonValue("400") << 9;
        QTest::newRow("input -2") << "inputChId" << QJsonValue("-2") << 0;
        QTest::newRow("output 6 of 6") << "outputChId" << QJsonValue("6") << 5;
        // Far beyond int, so the limits have to be applied before the value is turned into one.
        QTest::newRow("gain 1e12") << "gainStepIndex" << QJsonValue("1e12") << 120;
        QTest::newRow("gain -1e12") << "gainStepIndex" << QJsonValue("-1e12") << -600;
        QTest::newRow("gain as a huge number") << "gainStepIndex" << QJsonValue(1e300) << 120;
        QTest::newRow("gain inf") << "gainStepIndex" << QJsonValue("inf") << 120;
        // NaN is neither below nor above a limit, so clamping alone would let it through; it is
        // read as 0.
        QTest::newRow("gain nan") << "gainStepIndex" << QJsonValue("nan") << 0;
        QTest::newRow("gain -35") << "gainStepIndex" << QJsonValue("-35") << -35;
        QTest::newRow("program 1e10") << "programId" << QJsonValue("1e10") << 19;
    }

    // Puts one value into an otherwise good reply. With num 1 that reply already completes the
    // load, and the result is read from the request a save would send, not from the line itself.
    void readsValuesIntoTheirRanges()
    {
        QFETCH(QString, key);
        QFETCH(QJsonValue, value);
        QFETCH(int, expected);
        QJsonObject reply = getReply(0, 1);
        QJsonObject info = reply.value("gpioInfo").toObject();
        info.insert(key, value);
        reply.insert("gpioInfo", info);
        GpioChain chain;
        // Has to come before the reply, because the ids are fitted to the counts as the reply is
        // read.
        chain.setChannelCounts(10, 6);
        QCOMPARE(chain.onGetReply(reply), GpioChain::Step::Loaded);
        const QJsonObject sent = parse(chain.setRequest(QStringLiteral("D1"), 0)).value("gpioInfo").toObject();
        QCOMPARE(sent.value(key).toString(), QString::number(expected));
    }

    void commandsAndUnknownChannelCounts()
    {
        QJsonObject reply = getReply(0, 1);
        QJsonObject info = reply.value("gpioInfo").toObject();
        info.insert("customCmd", QString(900, QLatin1Char('c')));
        info.insert("channelId", "400");
        info.insert("inputChId", "-4");
        // info is a copy, so each change to it reaches the reply only when it is inserted again.
        reply.insert("gpioInfo", info);
        GpioChain chain; // channel counts not known: ids only kept from going negative
        QCOMPARE(chain.onGetReply(reply), GpioChain::Step::Loaded);
        // The 900 characters are cut to the limit, keeping the beginning.
        QCOMPARE(chain.lines().at(0).customCmd, QString(GpioChain::kMaxCommand, QLatin1Char('c')));
        QCOMPARE(chain.lines().at(0).channelId, 400);
        QCOMPARE(chain.lines().at(0).inputChId, 0);
        // A device without channels: every channel id is 0.
        chain.setChannelCounts(0, 0);
        QCOMPARE(chain.onGetReply(reply), GpioChain::Step::Loaded);
        QCOMPARE(chain.lines().at(0).channelId, 0);
        // A command of exactly 128 characters is kept whole.
        info.insert("customCmd", QString(128, QLatin1Char('d')));
        reply.insert("gpioInfo", info);
        QCOMPARE(chain.onGetReply(reply), GpioChain::Step::Loaded);
        QCOMPARE(chain.lines().at(0).customCmd.size(), 128);
    }

    // A gain or mute line's channel id counts the channels of the side the line names; a save
    // of another line must send it back unchanged.
    void channelIdFitsTheSideItNames_data()
    {
        // Side 1 names an output, side 0 an input. Id 10 with 4 inputs and 16 outputs stays 10 as
        // an output, but measured against the inputs it would shrink to 3, the highest id of four
        // channels.
        QTest::addColumn<int>("rx");
        QTest::addColumn<int>("tx");
        QTest::addColumn<int>("side");
        QTest::addColumn<int>("id");
        QTest::addColumn<int>("expected");
        QTest::newRow("output 11 of 16, 4 inputs") << 4 << 16 << 1 << 10 << 10;
        QTest::newRow("input 11 of 16, 4 outputs") << 16 << 4 << 0 << 10 << 10;
        QTest::newRow("output 11, only 4 outputs") << 16 << 4 << 1 << 10 << 3;
        QTest::newRow("input 11, only 4 inputs") << 4 << 16 << 0 << 10 << 3;
    }

    void channelIdFitsTheSideItNames()
    {
        QFETCH(int, rx);
        QFETCH(int, tx);
        QFETCH(int, side);
        QFETCH(int, id);
        QFETCH(int, expected);
        GpioChain chain;
        chain.setChannelCounts(rx, tx);
        // Three lines, so that the line with the channel id and the one the user edits are
        // different ones.
        QJsonObject first = getReply(0, 3);
        QJsonObject info = first.value("gpioInfo").toObject();
        info.insert("type", "3");
        info.insert("channelDirection", QString::number(side));
        info.insert("channelId", QString::number(id));
        first.insert("gpioInfo", info);
        QCOMPARE(chain.onGetReply(first), GpioChain::Step::Next);
        QCOMPARE(chain.onGetReply(getReply(1, 3)), GpioChain::Step::Next);
        QCOMPARE(chain.onGetReply(getReply(2, 3)), GpioChain::Step::Loaded);
        // line() counts from 1 like the selection, so this is lines().at(2).
        chain.line(3)->gainStepIndex = -35; // the user changes only GPIO 3
        QVERIFY(chain.startSave());
        // The request for index 0, the line nobody touched: a save sends it too, so an id spoilt
        // while reading would be written to the device.
        const QJsonObject sent =
            parse(chain.setRequest(QStringLiteral("D1"), 0)).value("gpioInfo").toObject();
        QCOMPARE(sent.value("channelDirection").toString(), QString::number(side));
        QCOMPARE(sent.value("channelId").toString(), QString::number(expected));
        // Fitting a line that already fits changes nothing.
        QCOMPARE(GpioChain::fitLine(chain.lines().at(0), rx, tx).channelId, expected);
    }

    void routes_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("devId");
        QTest::addColumn<QString>("model");
        QTest::addColumn<QString>("announced");
        QTest::addColumn<uint>("unitIp");
        QTest::addColumn<uint>("secondIp");
        QTest::addColumn<int>("via");
        QTest::addColumn<uint>("ip");
        QTest::addColumn<int>("port");
        // Three different addresses, so the address in the result tells which of them was chosen.
        const uint own = 0xC000020A, unit = 0xC000020B, second = 0xC000020C;
        // Kept as int so that the table's columns and QFETCH need no registered enum types.
        const int get = int(GpioRequestKind::Get), set = int(GpioRequestKind::Set),
                  test = int(GpioRequestKind::Test);
        QTest::newRow("plain device") << get << "D-1"
                                      << "kvr208"
                                      << "kvr208" << 0u << 0u << int(GpioTarget::ChangeData) << 0u << 0;
        // Reading and testing go over UDP to the device's own address, while saving the same model
        // (two rows down) takes the ChangeData route.
        QTest::newRow("kvr0808 read") << get << "D-1"
                                      << "kvr0808"
                                      << "kvr0808" << 0u << 0u << int(GpioTarget::Udp) << own << 12002;
        QTest::newRow("kvr0808 test") << test << "D-1"
                                      << "kvr0808"
                                      << "kvr0808" << 0u << 0u << int(GpioTarget::Udp) << own << 12002;
        QTest::newRow("kvr0808 save") << set << "D-1"
                                      << "kvr0808"
                                      << "kvr0808" << 0u << 0u << int(GpioTarget::ChangeData) << 0u << 0;
        // This model is reached at its second address. Without one, the next row expects Nowhere,
        // not a fallback to the device's own address.
        QTest::newRow("p model") << set << "D-1"
                                 << "kvr0808p"
                                 << "kvr0808p" << 0u << second << int(GpioTarget::Udp) << second << 12002;
        QTest::newRow("p model, no second address")
            << get << "D-1"
            << "kvr0808p"
            << "kvr0808p" << 0u << 0u << int(GpioTarget::Nowhere) << 0u << 0;
        // The model "x" decides nothing here: the start of the device id does. The request goes to
        // the unit's address, on port 12000 instead of 12002.
        QTest::newRow("large matrix with unit") << get << "Q1024C32D-0001"
                                                << "x"
                                                << "x" << unit << 0u << int(GpioTarget::Udp) << unit << 12000;
        QTest::newRow("large matrix without unit") << set << "Q1024C32D-0001"
                                                   << "x"
                                                   << "x" << 0u << 0u << int(GpioTarget::Nowhere) << 0u << 0;
        // A unit address is given, but for a test request this id does not lead to it.
        QTest::newRow("test, Q512 not a test prefix")
            << test << "Q512C32D-0001"
            << "x"
            << "x" << unit << 0u << int(GpioTarget::ChangeData) << 0u << 0;
    }

    void routes()
    {
        QFETCH(int, kind);
        QFETCH(QString, devId);
        QFETCH(QString, model);
        QFETCH(QString, announced);
        QFETCH(uint, unitIp);
        QFETCH(uint, secondIp);
        QFETCH(int, via);
        QFETCH(uint, ip);
        QFETCH(int, port);
        GpioRouteInput in;
        in.devId = devId;
        in.model = model;
        in.announcedModel = announced;
        // The same in all rows, so the rows that expect Nowhere or ChangeData show that a known
        // own address is not used by itself.
        in.ownIp = 0xC000020A;
        in.unitIp = unitIp;
        in.secondIp = secondIp;
        const GpioTarget t = gpioRoute(GpioRequestKind(kind), in);
        QCOMPARE(int(t.via), via);
        QCOMPARE(uint(t.ip), ip);
        QCOMPARE(int(t.port), port);
        // The board it names, so that the address is looked up again as the request leaves.
        const DeviceBoard board = ip == 0xC000020B   ? DeviceBoard::HostUnit
                                  : ip == 0xC000020C ? DeviceBoard::Companion
                                                     : DeviceBoard::Own;
        // The expected board is worked out from the expected address; rows with address 0, which
        // name no host, expect Own.
        QCOMPARE(int(t.board), int(board));
    }
};

// Only JSON and plain logic are tested, so a QCoreApplication without a display is enough.
QTEST_GUILESS_MAIN(TestGpioChain)
#include "tst_gpiochain.moc"
