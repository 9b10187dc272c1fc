// The automixer slot word and the node editor's rules: decoding and encoding round trips, the
// channel selection (kept words, slot limit, rows, paging), input names and reply reading.

#include "dsp/editors/core/automixrules.h"
#include "dsp/model/automixmask.h"
#include "dsp/model/automixnodedata.h"

#include <QJsonObject>
#include <QtTest>

#include <cmath>
#include <limits>

using namespace AutomixRules;

namespace {

// The integer fields take the value as the reader would leave it: NaN as 0, beyond int its ends.
int truncToIntForTest(double v)
{
    // NaN is tested first because comparing it with either limit gives false, so it would fall
    // through to the cast, which is undefined for NaN.
    if (std::isnan(v))
        return 0;
    // Both ends are caught before the cast, since converting a double outside int's range is
    // undefined. What passes is cut toward zero: 0.5 becomes 0 and -5.0 becomes -5.
    if (v >= double(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    if (v <= double(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    return int(v);
}

} // namespace

// Qt Test runs each private slot as a test and takes its rows from the slot of the same name with
// _data added, so the column names and types there must match the QFETCH lines. The tests build
// their objects locally and share no state, so their order does not matter.
class TestAutomixRules : public QObject
{
    Q_OBJECT

private slots:
    // The rows pin the layout of the word: priority in bits 0-3, gain in tenths of a dB as a
    // signed 12-bit number in bits 4-15, chPos in bit 16, the four flags in bits 17-20 and chId in
    // bits 21-36. Channel 3 is 3 << 21 = 6291456, plus 65536 for chPos, plus 10 for priority,
    // which makes 6357002.
    void maskRoundTrip_data()
    {
        QTest::addColumn<qint64>("word");
        QTest::addColumn<QList<int>>("fields"); // priority, gain, chPos, bypass, pre, post, always, chId
        QTest::addColumn<qint64>("encoded");
        QTest::newRow("channel 3") << qint64(6357002) << QList<int>{10, 0, 1, 0, 0, 0, 0, 3}
                                   << qint64(6357002);
        QTest::newRow("channel 20") << qint64(42008586) << QList<int>{10, 0, 1, 0, 0, 0, 0, 20}
                                    << qint64(42008586);
        // An empty slot is an ordinary word whose channel is 65535, with the same priority and
        // chPos as a default one: 65535 << 21 plus 65546.
        QTest::newRow("empty slot") << qint64(137436921866) << QList<int>{10, 0, 1, 0, 0, 0, 0, 65535}
                                    << qint64(137436921866);
        // -600 is 0xDA8 in bits 4-15: low 16 bits 0xDA8A.
        QTest::newRow("-60 dB") << qint64(0x600000 | 0x10000 | 0xDA8A)
                                << QList<int>{10, -600, 1, 0, 0, 0, 0, 3}
                                << qint64(0x600000 | 0x10000 | 0xDA8A);
        QTest::newRow("+12 dB") << qint64(0x600000 | 0x10000 | 0x78A) << QList<int>{10, 120, 1, 0, 0, 0, 0, 3}
                                << qint64(0x600000 | 0x10000 | 0x78A);
        // The low 16 bits 0xFF13 split into priority 3 and gain 0xFF1, which is 4081 - 4096 = -15.
        // The mask 0xF << 17 sets the four flags and leaves bit 16 clear, so chPos is 0.
        QTest::newRow("flags, before processing, -1.5 dB")
            << qint64((5LL << 21) | (0xFLL << 17) | 0xFF13) << QList<int>{3, -15, 0, 1, 1, 1, 1, 5}
            << qint64((5LL << 21) | (0xFLL << 17) | 0xFF13);
        // Bits 40 and 62 must not leak into the channel number, so here the encoded word differs
        // from the one decoded.
        QTest::newRow("bits 37 and up dropped") << qint64((1LL << 40) | (1LL << 62) | 6357002)
                                                << QList<int>{10, 0, 1, 0, 0, 0, 0, 3} << qint64(6357002);
        // A gain of twelve set bits has to read as -1, not 4095. Encoding gives back the 37 bits
        // in use, 2^37 - 1, and not the -1 that went in.
        QTest::newRow("all bits") << qint64(-1) << QList<int>{15, -1, 1, 1, 1, 1, 1, 65535}
                                  << qint64((1LL << 37) - 1);
    }

    void maskRoundTrip()
    {
        QFETCH(qint64, word);
        QFETCH(QList<int>, fields);
        QFETCH(qint64, encoded);
        const AutomixMask m = resolveMask(word);
        // The extra parentheses keep the commas of the braced list from being taken as separators
        // between the macro's arguments.
        QCOMPARE(
            (QList<int>{m.priority, m.gain, m.chPos, m.bypass, m.preMute, m.postMute, m.alwaysOn, m.chId}),
            fields);
        QCOMPARE(updateMask(m), encoded);
        // A negative gain has to survive being cut to 12 bits and extended again: -600 is stored
        // as 0xDA8 and must come back as -600, not 3496.
        QCOMPARE(resolveMask(updateMask(m)).gain, m.gain);
    }

    void defaultAndEmptyWords()
    {
        QCOMPARE(automixDefaultMask(3), qint64(6357002));
        QCOMPARE(AutomixNodeData::defaultMask(20), qint64(42008586));
        // Only priority and chPos are set here, so the match with the empty-slot word also depends
        // on the defaults of the struct: no gain, no flags, and a chId that encodes as 65535.
        AutomixMask never; // a strip that never got a word
        never.priority = 10;
        never.chPos = 1;
        QCOMPARE(updateMask(never), kAutomixEmptySlotMask);
        AutomixNodeData node;
        // Slot n starts with the default word of channel n, which is what the list is compared
        // with after the two ignored writes.
        node.initMaskList(2);
        node.setMaskAt(5, 1); // outside: ignored
        node.setMaskAt(-1, 1);
        QCOMPARE(node.getMaskList(), (QList<qint64>{automixDefaultMask(0), automixDefaultMask(1)}));
        // Reading outside the list gives 0, which is not the empty-slot word: decoded, 0 names
        // channel 0. A caller must therefore check the index and not the result.
        QCOMPARE(node.maskAt(7), qint64(0));
    }

    // The selection holds channel numbers in the order chosen and also remembers the word each
    // channel was loaded with. That memory outlasts dropping a channel, which is why 7 can come
    // back with its tuning, and it is replaced by the next load.
    void selectionKeepsWordsAndFillsSlots()
    {
        Selection s;
        s.setLimits(4, 40);
        // Priority 3, -10 dB and bypass make this word differ from the default for channel 7, so
        // the later comparisons can tell a kept word from a rebuilt one.
        const qint64 tuned = updateMask({3, -100, 0, 1, 0, 0, 0, 7});
        // Channel 7 twice and an empty slot: the first word counts, the empty slot is skipped.
        s.load({tuned, kAutomixEmptySlotMask, automixDefaultMask(7) | 5, automixDefaultMask(1)});
        QCOMPARE(s.selected(), (QList<int>{7, 1}));
        // Choosing 20, then 3, then dropping and re-choosing 7 keeps 7's word.
        QVERIFY(s.toggle(20, true));
        QVERIFY(s.toggle(3, true));
        QVERIFY(s.toggle(7, false));
        QVERIFY(s.toggle(7, true));
        // The order is now 1, 20, 3, 7, which fills the four slots. A refused toggle returns false
        // and leaves the selection as it is.
        QVERIFY(s.isFull());
        QVERIFY(!s.toggle(9, true)); // fifth channel on four slots
        QVERIFY(!s.isSelected(9));
        s.sort();
        QCOMPARE(s.selected(), (QList<int>{1, 3, 7, 20}));
        // The argument is the number of words wanted, not the slot limit: four channels give four
        // words and the fifth is filled with the empty-slot word. Channels without a loaded word
        // get their default.
        QCOMPARE(s.apply(5), (QList<qint64>{automixDefaultMask(1), automixDefaultMask(3), tuned,
                                            automixDefaultMask(20), kAutomixEmptySlotMask}));
        QVERIFY(s.toggle(1, false));
        QVERIFY(s.toggle(20, false));
        // Dropping 1 and 20 closes the gaps, so the remaining words move to the front and the
        // empty one comes last.
        QCOMPARE(s.apply(3), (QList<qint64>{automixDefaultMask(3), tuned, kAutomixEmptySlotMask}));
        // A reload forgets what was not applied.
        s.load({automixDefaultMask(3), kAutomixEmptySlotMask});
        QCOMPARE(s.selected(), (QList<int>{3}));
    }

    // A row button looks at the last channel of its half-open range. If that one is chosen the row
    // is cleared, otherwise the missing channels are added in ascending order while slots remain.
    // The result is false when not all of them fitted.
    void rowButtons()
    {
        Selection s;
        s.setLimits(8, 130);
        s.load({automixDefaultMask(2), automixDefaultMask(15)});
        // Channel 15 is the last of 0-15, so channel 2 goes as well although the rest of the row
        // was never chosen.
        QVERIFY(s.toggleRow(0, 16)); // last channel chosen: the whole row clears
        QVERIFY(s.selected().isEmpty());
        QVERIFY(s.toggle(5, true));
        // Channel 5 already holds one slot and keeps its place at the front. The seven left go to
        // 0, 1, 2, 3, 4, 6 and 7, and 8 is the first that finds none.
        QVERIFY(!s.toggleRow(0, 16)); // fills in order until the eight slots run out
        QCOMPARE(s.selected(), (QList<int>{5, 0, 1, 2, 3, 4, 6, 7}));
        QVERIFY(!s.toggleRow(16, 32)); // slots full: nothing added
        QCOMPARE(s.selected().size(), 8);
        s.load({});
        // Page 1 begins at channel 128, and with 130 channels its first row is cut to 128 and 129.
        // Without that cut, toggleRow would be asked for channels that do not exist.
        QVERIFY(s.toggleRow(s.rowFirst(1, 0), s.rowEnd(1, 0)));
        QCOMPARE(s.selected(), (QList<int>{128, 129}));
    }

    // A page holds 128 channels in rows of 16, so rows 0-7 fill it. Channel numbers count from 0
    // while the page text counts from 1.
    void paging()
    {
        Selection s;
        s.setLimits(8, 130);
        QCOMPARE(s.pageCount(), 2);
        QCOMPARE(s.pageText(0), QStringLiteral("1-128"));
        QCOMPARE(s.pageText(1), QStringLiteral("129-130"));
        QCOMPARE(s.channelAt(1, 1), 129);
        // Position 2 on page 1 would be channel 130, one past the last, and gives -1.
        QCOMPARE(s.channelAt(1, 2), -1);
        QVERIFY(s.rowVisible(1, 0));
        // The second row of page 1 would start at 128 + 16 = 144, beyond the 130 channels.
        QVERIFY(!s.rowVisible(1, 1));
        // Exactly 128 channels must not produce a second, empty page.
        s.setLimits(8, 128);
        QCOMPARE(s.pageCount(), 1);
        QCOMPARE(s.pageText(0), QStringLiteral("1-128"));
        QVERIFY(s.rowVisible(0, 7));
    }

    // The rows walk through the input groups in channel order: analog 0-2, network 3-4, USB at 5,
    // then the automixers. Fallback names count from 1 within their own group, so channel 4, the
    // second network input, is NET-2. Past the last group the number is the overall one, 9 giving
    // CH-10.
    void channelNames_data()
    {
        QTest::addColumn<int>("ch");
        QTest::addColumn<QString>("name");
        QTest::newRow("analog") << 1 << "Mic B";
        QTest::newRow("analog without a name") << 2 << "IN-3";
        QTest::newRow("network") << 3 << "Dante 1";
        QTest::newRow("network without a name") << 4 << "NET-2";
        QTest::newRow("usb") << 5 << "USB-1";
        QTest::newRow("earlier automixer") << 7 << "AutoMixer-2";
        QTest::newRow("beyond every input") << 9 << "CH-10";
        QTest::newRow("negative") << -1 << "";
    }

    void channelNames()
    {
        QFETCH(int, ch);
        QFETCH(QString, name);
        InputCounts c{3, 2, 6, 2};
        QCOMPARE(c.total(), 8);
        // Both name lists are one entry shorter than their group, so channels 2 and 4 have to use
        // the fallback and must not read past the end of a list.
        QCOMPARE(channelName(ch, c, {"Mic A", "Mic B"}, {"Dante 1"}), name);
    }

    // Sliders work in tenths of a dB from the bottom of their range: trigger and duck start at
    // -100 dB, decay at -70 dB. Duck -30 dB is therefore (-30 + 100) * 10 = 700.
    void sliderMappings()
    {
        QCOMPARE(sliderToTrigDb(0), -100.0f);
        QCOMPARE(sliderToTrigDb(500), -50.0f);
        QCOMPARE(sliderToDecayDb(700), 0.0f);
        QCOMPARE(duckDbToSlider(-30.0f), 700);
        QCOMPARE(decayDbToSlider(-70.0f), 0);
        // Position 123 is -87.7 dB, which a float cannot hold exactly, yet the way back has to
        // land on 123.
        QCOMPARE(trigDbToSlider(sliderToTrigDb(123)), 123);
        // Mode 1 is refused from 91 on, so 90 itself still passes. Mode 0 passes even at 99.
        QVERIFY(refuseMode(1, 91));
        QVERIFY(!refuseMode(1, 90));
        QVERIFY(!refuseMode(0, 99));
    }

    void replies_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QStringList>("values");
        QTest::newRow("levels")
            << R"({"arr":["-12.5","-60"],"blockFlag":"automixer_index_1","ops":"getAutomixVolumeDbPost","result":"succ"})"
            << int(Reply::Level) << QStringList{"-12.5", "-60"};
        QTest::newRow("gates")
            << R"({"arr":["0","2"],"blockFlag":"automixer_index_1","ops":"getAutomixActive","result":"succ"})"
            << int(Reply::Active) << QStringList{"0", "2"};
        // The flag is checked before the result, so another automixer's failure is not reported as
        // this one's.
        QTest::newRow("other automixer, failed")
            << R"({"blockFlag":"automixer_index_0","ops":"setNodeData","result":"fail"})"
            << int(Reply::NotMine) << QStringList();
        QTest::newRow("no flag") << R"({"ops":"getAutomixActive","result":"succ","arr":["1"]})"
                                 << int(Reply::NotMine) << QStringList();
        QTest::newRow("failed poll")
            << R"({"blockFlag":"automixer_index_1","ops":"getAutomixActive","result":"fail"})"
            << int(Reply::Failed) << QStringList();
        // A reply that is for this automixer and succeeded, but carries neither levels nor gate
        // states, is Other and has no values.
        QTest::newRow("set confirmed")
            << R"({"blockFlag":"automixer_index_1","ops":"setNodeData","result":"succ"})" << int(Reply::Other)
            << QStringList();
        QTest::newRow("not JSON") << "IEr13" << int(Reply::NotMine) << QStringList();
    }

    void replies()
    {
        QFETCH(QString, text);
        QFETCH(int, kind);
        QFETCH(QStringList, values);
        const Reply r = readReply(text, QStringLiteral("automixer_index_1"));
        QCOMPARE(int(r.kind), kind);
        QCOMPARE(r.values, values);
    }

    // The request object holds its values as strings, including the slot words, which can need up
    // to 37 bits. duckDb and nomAttenuate are not set here, so -30 and 1 are the defaults of the
    // node.
    void nodeObjectCarriesEveryParameter()
    {
        AutomixNodeData node;
        node.setMaskList({automixDefaultMask(3), kAutomixEmptySlotMask});
        node.setMode(1);
        node.setSlope(0.25f);
        const QJsonObject o = nodeObject(node);
        QCOMPARE(o.size(), 14);
        QCOMPARE(o.value("maskArr").toArray(), (QJsonArray{"6357002", "137436921866"}));
        QCOMPARE(o.value("mode").toString(), QStringLiteral("1"));
        QCOMPARE(o.value("slope").toString(), QStringLiteral("0.25"));
        QCOMPARE(o.value("duckDb").toString(), QStringLiteral("-30"));
        QCOMPARE(o.value("nomAttenuate").toString(), QStringLiteral("1"));
    }
    // Values a device may send for the dB rows: the slider positions stay defined (the
    // sanitizer build checks the conversions) and sit at the ends.
    void sliderMappingsOfHostileValues_data()
    {
        QTest::addColumn<float>("db");
        QTest::addColumn<int>("trig");
        QTest::addColumn<int>("decay");
        const int top = std::numeric_limits<int>::max();
        const int bottom = std::numeric_limits<int>::min();
        QTest::newRow("1e9") << 1e9f << top << top;
        QTest::newRow("-1e9") << -1e9f << bottom << bottom;
        QTest::newRow("inf") << std::numeric_limits<float>::infinity() << top << top;
        QTest::newRow("-inf") << -std::numeric_limits<float>::infinity() << bottom << bottom;
        QTest::newRow("nan") << std::numeric_limits<float>::quiet_NaN() << 0 << 0;
        // The two columns differ by the start of the range: (-5 + 100) * 10 = 950 and (-5 + 70) *
        // 10 = 650. In the next row 99999 gives 1000990, so positions are limited by int and not
        // by the length of a slider.
        QTest::newRow("-5") << -5.0f << 950 << 650;
        QTest::newRow("99999") << 99999.0f << 1000990 << 1000690;
    }

    void sliderMappingsOfHostileValues()
    {
        QFETCH(float, db);
        QFETCH(int, trig);
        QFETCH(int, decay);
        QCOMPARE(trigDbToSlider(db), trig);
        QCOMPARE(duckDbToSlider(db), trig);
        QCOMPARE(decayDbToSlider(db), decay);
    }

    // Whatever the device sent, the node ends inside what the editor's controls show; NaN and
    // infinity give the field's default.
    // Values no control can show stay in the node: its request object carries them as the device
    // holds them.
    void hostileNodeValuesAreSentAsHeld_data()
    {
        QTest::addColumn<double>("value");
        QTest::newRow("1e9") << 1e9;
        QTest::newRow("-1e9") << -1e9;
        QTest::newRow("-5") << -5.0;
        QTest::newRow("99999") << 99999.0;
        QTest::newRow("in range") << 0.5;
    }

    void hostileNodeValuesAreSentAsHeld()
    {
        QFETCH(double, value);
        AutomixNodeData n;
        // The value is narrowed to float once and the expected text is made from that float, so
        // both sides carry the same rounding.
        const float f = float(value);
        const int i = truncToIntForTest(value);
        n.setMode(i);
        n.setSlope(f);
        n.setChNumLimit(i);
        n.setDuckDb(f);
        n.setDuckAttackMs(i);
        n.setDuckReleaseMs(i);
        n.setDecayDb(f);
        n.setTrigDb(f);
        n.setHoldMs(i);
        n.setAttackMs(i);
        n.setReleaseMs(i);
        const QJsonObject o = nodeObject(n);
        for (const char *key : {"mode", "chNumLimit", "duckAttackMs", "duckReleaseMs", "holdMs", "attackMs", "releaseMs"})
            QCOMPARE(o.value(QLatin1String(key)).toString(), QString::number(i));
        // Six significant digits in the general format are part of what is compared: 1e9 is
        // expected as 1e+09 here, while the integer fields above give 1000000000.
        for (const char *key : {"slope", "duckDb", "decayDb", "trigDb"})
            QCOMPARE(o.value(QLatin1String(key)).toString(), QString::number(double(f), 'g', 6));
    }

    // Fader positions of levels far outside the faders stay defined: NaN at 0, the rest at the
    // ends of int.
    void faderPositionsOfHostileLevels_data()
    {
        QTest::addColumn<float>("db");
        QTest::addColumn<int>("position");
        const int top = std::numeric_limits<int>::max();
        const int bottom = std::numeric_limits<int>::min();
        QTest::newRow("nan") << std::numeric_limits<float>::quiet_NaN() << 0;
        QTest::newRow("inf") << std::numeric_limits<float>::infinity() << top;
        QTest::newRow("-inf") << -std::numeric_limits<float>::infinity() << bottom;
        QTest::newRow("1e9") << 1e9f << top;
        QTest::newRow("-1e9") << -1e9f << bottom;
    }

    void faderPositionsOfHostileLevels()
    {
        QFETCH(float, db);
        QFETCH(int, position);
        // At these sizes the 100 or 70 dB offset no longer matters, so one expected position
        // serves the three conversions.
        QCOMPARE(duckDbToSlider(db), position);
        QCOMPARE(decayDbToSlider(db), position);
        QCOMPARE(trigDbToSlider(db), position);
    }

    // Slots naming a channel the device does not have are not shown as strips.
    void slotsBeyondTheInputsAreDropped()
    {
        Selection s;
        s.setLimits(4, 8);
        // With eight channels the valid numbers are 0-7, so 7 is kept and 8 is the first to be
        // dropped. The dropped ones take up none of the four slots, and apply fills their places
        // with empty words.
        s.load({automixDefaultMask(2), automixDefaultMask(2048), automixDefaultMask(39044), automixDefaultMask(7),
                automixDefaultMask(8), kAutomixEmptySlotMask});
        QCOMPARE(s.selected(), (QList<int>{2, 7}));
        QCOMPARE(s.apply(4), (QList<qint64>{automixDefaultMask(2), automixDefaultMask(7), kAutomixEmptySlotMask,
                                            kAutomixEmptySlotMask}));
    }
};

// No application object is created, so tests here cannot rely on an event loop or widgets. The moc
// include below is needed because the Q_OBJECT class is defined in a .cpp file.
QTEST_APPLESS_MAIN(TestAutomixRules)
#include "tst_automixrules.moc"
