// Rules of the channel echo-cancellation, ducker and echo-cancellation node editors: level and
// reference lists, channel names, fader scales and the node's request.

#include "dsp/editors/core/aeceditorrules.h"
#include "dsp/model/aecnodedata.h"
#include "dsp/model/cdevicedspdata.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QtTest>

using namespace AecEditorRules;

// Many of these rules come in pairs, one from the control to the stored value and one back, so the
// tests run a value both ways and expect to land where they began.
class TestAecEditorRules : public QObject
{
    Q_OBJECT

private slots:
    void levelLists_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<bool>("on");
        QTest::addColumn<int>("level");
        QTest::newRow("off") << 0 << false << 0;
        // Entry 0 is off and entry n stands for level n - 1, because the labels count from 1 and
        // the stored levels from 0. Entry 11 therefore carries level 10.
        QTest::newRow("1级") << 1 << true << 0;
        QTest::newRow("2级") << 2 << true << 1;
        QTest::newRow("11级") << 11 << true << 10;
    }
    void levelLists()
    {
        QFETCH(int, index);
        QFETCH(bool, on);
        QFETCH(int, level);
        const LevelChoice c = levelOfIndex(index);
        QCOMPARE(c.on, on);
        QCOMPARE(c.level, level);
        // The way back needs the switch as well as the level, since level 0 belongs both to off
        // and to entry 1.
        QCOMPARE(indexOfLevel(on, level), index);
        // Off shows "关闭" whatever level the block keeps.
        QCOMPARE(indexOfLevel(false, 7), 0);
    }

    void referenceList_data()
    {
        // The selection is the list entry minus one: -1 is "None", 0 to 7 are the inputs and 8 to
        // 11 the outputs. Selection 9 is thus output 9 - 8 = 1.
        QTest::addColumn<int>("sel");
        QTest::addColumn<bool>("fromOut");
        QTest::addColumn<int>("ch");
        // 8 inputs, 4 outputs: 13 entries.
        QTest::newRow("None") << -1 << false << -1;
        QTest::newRow("input 0") << 0 << false << 0;
        QTest::newRow("input 7") << 7 << false << 7;
        QTest::newRow("entry 10 = output 1") << 9 << true << 1;
        QTest::newRow("output 3") << 11 << true << 3;
    }
    void referenceList()
    {
        QFETCH(int, sel);
        QFETCH(bool, fromOut);
        QFETCH(int, ch);
        const FarRef r = refOfSelection(sel, 8);
        QCOMPARE(r.fromOut, fromOut);
        QCOMPARE(r.ch, ch);
        // refIndex takes an "is input" flag where FarRef holds "from output", hence the negation.
        // "None" comes back as channel -1 and gives entry 0.
        QCOMPARE(refIndex(r.ch, !r.fromOut, 8, 4), sel + 1);
    }

    void referenceIndexOfStoredBlocks()
    {
        QCOMPARE(refIndex(2, false, 8, 4), 8 + 3); // "farFromOut" "1", "farCh" "2"
        QCOMPARE(refIndex(-2, true, 8, 4), 0);
        // A channel the list lacks shows "None" rather than another channel.
        QCOMPARE(refIndex(8, true, 8, 4), 0);
        // By plain arithmetic input 8 would land on entry 9, which is output 0, and output 4 on
        // entry 13, one past the end.
        QCOMPARE(refIndex(4, false, 8, 4), 0);
    }

    void channelNamesFillShortListsWithDefaults()
    {
        CDeviceDspData d;
        d.deviceInfo()->chNumIn = 7;
        d.deviceInfo()->chNumOut = 3;
        d.buildDefaultChannels();
        // Two analog and two network channels leave three of the seven inputs for USB. The
        // outputs, two and one, leave none.
        d.setI2sChInNum(2);
        d.setNetChInNum(2);
        d.setI2sChOutNum(2);
        d.setNetChOutNum(1);
        // The second network name is missing, so input 3 falls back to "In-4", numbered by its
        // place among all inputs and not among the network ones.
        QCOMPARE(channelNames(&d, true, {"Mic L", "Mic R"}, {"Dante 1"}),
                 QStringList({"Mic L", "Mic R", "Dante 1", "In-4", "USB-In-1", "USB-In-2", "USB-In-3"}));
        QCOMPARE(channelNames(&d, false, {}, {"Net"}), QStringList({"Out-1", "Out-2", "Net"}));
        QCOMPARE(channelNames(nullptr, true, {}, {}), QStringList());
    }

    void duckerFaders_data()
    {
        QTest::addColumn<int>("position");
        QTest::addColumn<double>("trig");
        QTest::addColumn<double>("duck");
        // Both faders move in tenths of a decibel from different floors: trigger is position / 10
        // - 80 and duck is position / 10 - 60. Position 200 gives -60 and -40.
        QTest::newRow("new block") << 200 << -60.0 << -40.0;
        QTest::newRow("ends") << 0 << -80.0 << -60.0;
        QTest::newRow("one step back") << 299 << -50.1 << -30.1;
        QTest::newRow("355") << 355 << -44.5 << -24.5;
    }
    void duckerFaders()
    {
        QFETCH(int, position);
        QFETCH(double, trig);
        QFETCH(double, duck);
        QVERIFY(qFuzzyCompare(trigDbOfSlider(position), trig));
        QVERIFY(qFuzzyCompare(duckDbOfSlider(position), duck));
        // The block stores floats: the fader finds its position back from them.
        QCOMPARE(trigSliderOfDb(double(float(trig))), position);
        // The float nearest to -30.1 lies slightly below it, so (db + 60) * 10 comes out just
        // under 299. A bare cut to an integer would lose a step.
        QCOMPARE(duckSliderOfDb(double(float(duck))), position);
    }

    void duckerFaderEdges()
    {
        // (-20 + 80) * 10 = 600. The function does not limit its result; that is left to the
        // slider.
        QCOMPARE(trigSliderOfDb(-20.0), 600); // the fader clamps it to its end, 300
        QCOMPARE(trigSliderOfDb(double(-60.7f)), 193);
        // (-12.35 + 60) * 10 = 476.5 loses its half and is not rounded up.
        QCOMPARE(duckSliderOfDb(-12.35), 476); // cut toward zero
        QCOMPARE(msOfSpin(1999.9), 1999);
    }

    void nodeIdentity()
    {
        // Node ids count from 1 and follow the automixer channels: 2 channels + index 0 + 1 = 3.
        QCOMPARE(aecNodeId(2, 0), 3);
        QCOMPARE(aecNodeId(0, 0), 1);
        // The flag and the editor id are both built from the node index and the function index, in
        // that order.
        QCOMPARE(aecBlockFlag(0, 1), QStringLiteral("aec_index_0_1"));
        QCOMPARE(aecEditorId(0, 1), QStringLiteral("AEC_0_1"));
        CDeviceDspData d;
        QVERIFY(!aecNodeAt(&d, 0)); // an empty node list
        d.aecNodes()->append(new AecNodeData);
        QVERIFY(aecNodeAt(&d, 0));
        QVERIFY(!aecNodeAt(&d, 1));
        QVERIFY(!aecNodeAt(&d, -1));
        QVERIFY(!aecNodeAt(nullptr, 0));
        qDeleteAll(*d.aecNodes());
        // Cleared right after the delete, so that d is not destroyed with pointers to freed nodes
        // in its list.
        d.aecNodes()->clear();
    }

    void checkBoxNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<bool>("isNear");
        QTest::addColumn<int>("input");
        QTest::newRow("near 3") << "aec_near_ch_3" << true << true << 3;
        QTest::newRow("far 12") << "aec_far_ch_12" << true << false << 12;
        QTest::newRow("no number") << "aec_far_ch_" << false << false << -1;
        QTest::newRow("negative") << "aec_near_ch_-1" << false << false << -1;
        QTest::newRow("text") << "aec_near_ch_x" << false << false << -1;
        QTest::newRow("other") << "pushButton" << false << false << -1;
    }
    void checkBoxNames()
    {
        QFETCH(QString, name);
        QFETCH(bool, ok);
        QFETCH(bool, isNear);
        QFETCH(int, input);
        bool n = false;
        int i = -1;
        QCOMPARE(parseCheckBoxName(name, &n, &i), ok);
        // For a refused name only the return value counts; the two outputs are not compared.
        if (ok) {
            QCOMPARE(n, isNear);
            QCOMPARE(i, input);
            // The name is built again from the parsed parts, so parser and builder must agree on
            // its form.
            QCOMPARE(checkBoxName(n, i), name);
        }
    }

    void setNodeDataCarriesTheWholeNode()
    {
        AecNodeData node;
        node.initArrays(6);
        node.setFarAt(5, 1);
        node.setNearAt(0, 1);
        node.setHasAec(true);
        node.setAecLevel(3);
        node.setAnsLevel(2);
        // The text is compared exactly, which works because QJsonObject writes its keys in sorted
        // order. The ANS level is sent although ANS is off, and the arrays have the six entries
        // given to initArrays.
        QCOMPARE(setNodeDataMsg(node, 2, 0, 0),
                 QStringLiteral(
                     "{\"blockFlag\":\"aec_index_0_0\",\"nodeId\":\"3\",\"obj\":{\"aecLevel\":\"3\","
                     "\"ansLevel\":\"2\",\"farArr\":[\"0\",\"0\",\"0\",\"0\",\"0\",\"1\"],\"hasAec\":"
                     "\"1\",\"hasAgc\":\"0\",\"hasAns\":\"0\",\"nearArr\":[\"1\",\"0\",\"0\",\"0\",\"0\","
                     "\"0\"]},\"ops\":\"setNodeData\",\"uiTag\":\"dspUiTag\"}"));
        // Once AGC is switched on in the node, the editor's request is the node's own AGC switch.
        const QString flip = node.makeSetNodeDataMsg(1, 2, 0);
        node.setHasAgc(true);
        QCOMPARE(setNodeDataMsg(node, 2, 0, 1), flip);
    }
};

QTEST_GUILESS_MAIN(TestAecEditorRules)
#include "tst_aeceditorrules.moc"
