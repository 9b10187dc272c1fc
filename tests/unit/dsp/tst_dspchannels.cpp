/*
 * Tests the DSP model classes one at a time: channels and their block chains, the automixer and
 * AEC nodes, and the crosspoint matrix. Small factory functions build blocks, and channels take
 * them over, so the chain tests are also tests of ownership. The structure test is table driven:
 * each row carries two functions that build chains, the result code expected for them and whether
 * the two channels count as the same. The node tests compare whole JSON texts, which pins key
 * order and number format as well as the values.
 */
#include "dsp/model/aecnodedata.h"
#include "dsp/model/automixnodedata.h"
#include "dsp/model/ccompressitem.h"
#include "dsp/model/cdelayitem.h"
#include "dsp/model/ceqblockitem.h"
#include "dsp/model/cfiritem.h"
#include "dsp/model/chlpfitem.h"
#include "dsp/model/cinputchannel.h"
#include "dsp/model/climititem.h"
#include "dsp/model/coutputchannel.h"
#include "dsp/model/matrixnodedata.h"
#include "dsp/model/nodemessages.h"

#include <QJsonDocument>
#include <QtTest>

#include <functional>

namespace {

using ChainBuilder = std::function<QList<CBaseItem *>()>;

CBaseItem *eq(int bands)
{
    return new CEqBlockItem(bands);
}
// Integer parameter 2 is the longest delay the block reserves, in samples; chains with different
// values here differ in structure with code 3.
CBaseItem *delay(int maxNum)
{
    auto *d = new CDelayItem;
    d->setParamInt2(maxNum);
    return d;
}
CBaseItem *fir(int maxTaps)
{
    // Integer parameter 5 holds the largest tap count and is what separates two FIR blocks by
    // structure; the taps in use are another parameter.
    auto *f = new CFirItem;
    f->setParamInt5(maxTaps);
    return f;
}
CBaseItem *pass(bool high)
{
    auto *p = new CHlpfItem;
    p->setParamByte1(high);
    return p;
}
// Returns its argument so that a block can be created and put in a group inside a list literal.
CBaseItem *linked(CBaseItem *item, int group)
{
    item->setGroupId(group);
    return item;
}

} // namespace

// Lets QTest carry a builder through addColumn and QFETCH. It specialises a Qt template, so it has
// to stand at global scope, outside the unnamed namespace above.
Q_DECLARE_METATYPE(ChainBuilder)

class TestDspChannels : public QObject
{
    Q_OBJECT

private slots:
    void newChannel()
    {
        // The arguments are mute, gain in dB and inversion, in that order. A new channel has no
        // name, no group (-1) and no core yet (-1).
        CInputChannel in(true, -3.5f, true);
        QVERIFY(in.isInput());
        QVERIFY(in.getName().isEmpty());
        QCOMPARE(in.getGroupId(), -1);
        QCOMPARE(in.getCore(), -1);
        QVERIFY(in.isMute());
        QCOMPARE(in.getGainDb(), -3.5f);
        QVERIFY(in.isInverse());
        QVERIFY(in.getItems().isEmpty());
        COutputChannel out(false, 0, false);
        QVERIFY(!out.isInput());
    }

    void chainEdits()
    {
        COutputChannel ch(false, 0, false);
        auto *a = new CCompressItem;
        auto *b = new CLimitItem;
        ch.insertItem(a, 0);
        ch.insertItem(b, 1); // index = count appends
        QCOMPARE(ch.getItems(), (QList<CBaseItem *>{a, b}));
        // Outside 0..count the block stays the caller's.
        CDelayItem outside;
        // The chain holds two blocks, so 2 would still append and 3 is the first index refused.
        // The block lives on the stack: if the chain took it, the later setItems would delete
        // memory that was never allocated with new.
        ch.insertItem(&outside, 3);
        ch.insertItem(&outside, -1);
        QCOMPARE(ch.itemCount(), 2);
        QVERIFY(!ch.getItem(2));
        QVERIFY(!ch.getItem(-1));
        ch.removeItem(5);
        ch.removeItem(-1);
        QCOMPARE(ch.itemCount(), 2);
        ch.removeItem(0);
        QCOMPARE(ch.getItems(), (QList<CBaseItem *>{b}));

        // setItems deletes what the chain held and keeps exactly the new blocks, in order.
        CInputChannel other(false, 0, false);
        other.setItems({eq(2), delay(48000)});
        QList<CBaseItem *> clones;
        // A block belongs to one chain, so the blocks of the other channel are cloned first;
        // sharing the pointers would have two chains delete them.
        for (CBaseItem *item : other.getItems())
            clones.append(item->clone());
        ch.setItems(clones);
        QCOMPARE(ch.getItems(), clones);
        // Clones carry the band count and delay length over, hence code 0. Being an input or an
        // output channel plays no part in the comparison.
        QCOMPARE(ch.compareStructure(&other), 0);
        // Handing back the chain's own blocks keeps them alive.
        ch.setItems({clones.at(1), clones.at(0)});
        // Reads through a pointer that was in the chain before the call: deleting the old chain
        // without looking at the new list would leave it dangling.
        QCOMPARE(ch.getItem(0)->getType(), int(CBaseItem::Delay));
        ch.clearItems();
        QCOMPARE(ch.itemCount(), 0);
    }

    void structure_data()
    {
        // The columns hold functions, not blocks: the channels delete what they are given, so
        // blocks are made only when the row runs.
        QTest::addColumn<ChainBuilder>("a");
        QTest::addColumn<ChainBuilder>("b");
        QTest::addColumn<int>("code");
        QTest::addColumn<bool>("same");
        // Codes: 0 equal, 1 another kind or length, 2 EQ bands, 3 delay length, 4 FIR size, 5
        // high-pass against low-pass.
        QTest::newRow("EQ band counts")
            << ChainBuilder([] { return QList<CBaseItem *>{eq(10)}; })
            << ChainBuilder([] { return QList<CBaseItem *>{eq(5)}; }) << 2 << false;
        QTest::newRow("delay lengths")
            << ChainBuilder([] { return QList<CBaseItem *>{delay(48000)}; })
            << ChainBuilder([] { return QList<CBaseItem *>{delay(96000)}; }) << 3 << false;
        QTest::newRow("FIR sizes") << ChainBuilder([] { return QList<CBaseItem *>{fir(512)}; })
                                   << ChainBuilder([] { return QList<CBaseItem *>{fir(256)}; }) << 4 << false;
        QTest::newRow("HPF and LPF") << ChainBuilder([] { return QList<CBaseItem *>{pass(true)}; })
                                     << ChainBuilder([] { return QList<CBaseItem *>{pass(false)}; }) << 5
                                     << false;
        QTest::newRow("compressor and limiter")
            << ChainBuilder([] { return QList<CBaseItem *>{new CCompressItem}; })
            << ChainBuilder([] { return QList<CBaseItem *>{new CLimitItem}; }) << 1 << false;
        QTest::newRow("lengths differ, common part equal") << ChainBuilder([] {
            return QList<CBaseItem *>{eq(3), delay(100)};
        }) << ChainBuilder([] { return QList<CBaseItem *>{eq(3)}; })
                                                           << 1 << false;
        // Both positions differ here; the delay at position 0 gives 3 before the EQ, which would
        // give 2, is reached.
        QTest::newRow("first difference wins") << ChainBuilder([] {
            return QList<CBaseItem *>{delay(1), eq(3)};
        }) << ChainBuilder([] {
            return QList<CBaseItem *>{delay(2), eq(4)};
        }) << 3 << false;
        QTest::newRow("equal, unlinked") << ChainBuilder([] {
            return QList<CBaseItem *>{eq(3), new CCompressItem};
        }) << ChainBuilder([] {
            return QList<CBaseItem *>{eq(3), new CCompressItem};
        }) << 0 << false;
        QTest::newRow("equal, linked pairwise") << ChainBuilder([] {
            return QList<CBaseItem *>{linked(eq(3), 1), linked(new CCompressItem, 2)};
        }) << ChainBuilder([] {
            return QList<CBaseItem *>{linked(eq(3), 1), linked(new CCompressItem, 2)};
        }) << 0 << true;
        // sameStructure asks for more than code 0: the blocks must also be linked, each pair
        // through the same group. Groups 1/1 and 2/3 fail because of the second pair.
        QTest::newRow("equal, one pair in other groups") << ChainBuilder([] {
            return QList<CBaseItem *>{linked(eq(3), 1), linked(new CCompressItem, 2)};
        }) << ChainBuilder([] {
            return QList<CBaseItem *>{linked(eq(3), 1), linked(new CCompressItem, 3)};
        }) << 0 << false;
        QTest::newRow("parameters do not count") << ChainBuilder([] {
            auto *c = new CCompressItem;
            c->setParamFloat1(-5);
            return QList<CBaseItem *>{linked(c, 4)};
        }) << ChainBuilder([] { return QList<CBaseItem *>{linked(new CCompressItem, 4)}; })
                                                 << 0 << true;
        // Two empty chains compare as equal, yet with no linked pair they do not count as the
        // same.
        QTest::newRow("both empty") << ChainBuilder([] { return QList<CBaseItem *>{}; })
                                    << ChainBuilder([] { return QList<CBaseItem *>{}; }) << 0 << false;
    }

    void structure()
    {
        QFETCH(ChainBuilder, a);
        QFETCH(ChainBuilder, b);
        QFETCH(int, code);
        QFETCH(bool, same);
        CInputChannel ca(false, 0, false);
        COutputChannel cb(false, 0, false);
        ca.setItems(a());
        cb.setItems(b());
        QCOMPARE(ca.compareStructure(&cb), code);
        QCOMPARE(CBaseChannel::sameStructure(&ca, &cb), same);
        // A missing partner gives the general code 1, and sameStructure accepts null on either
        // side.
        QCOMPARE(ca.compareStructure(nullptr), 1);
        QVERIFY(!CBaseChannel::sameStructure(&ca, nullptr));
        QVERIFY(!CBaseChannel::sameStructure(nullptr, &cb));
    }

    void automixDefaults()
    {
        AutomixNodeData n;
        n.initMaskList(3);
        // Entry i is 65546 + i * 2097152, that is, the position shifted left by 21 bits: 65546,
        // 2162698, 4259850.
        QCOMPARE(n.getMaskList(), (QList<qint64>{65546, 65546 + 2097152, 65546 + 2 * 2097152}));
        n.initMaskList(0);
        QVERIFY(n.getMaskList().isEmpty());
        QCOMPARE(n.maskAt(0), qint64(0));
        n.setMaskAt(0, 5); // no entry: ignored
        QVERIFY(n.getMaskList().isEmpty());
        QCOMPARE(n.getGroupId(), -1);
        QCOMPARE(n.getChNumLimit(), 2);
        // Each value is written as text, and the float 0.9 keeps its short form. The group id is
        // not among the keys: it belongs to the common data that a full configuration keeps
        // outside obj.
        QCOMPARE(
            QString(n.toJson()),
            QStringLiteral(R"({"obj":{"attackMs":"1","chNumLimit":"2","decayDb":"-70","duckAttackMs":"1",)"
                           R"("duckDb":"-30","duckReleaseMs":"1000","holdMs":"2000","leaveLastOn":"1",)"
                           R"("maskArr":[],"mode":"0","nomAttenuate":"1","releaseMs":"1000","slope":"0.9",)"
                           R"("trigDb":"-50"}})"));
        // The shared lead works on either kind of node.
        setNodeMute(&n, true);
        setNodeGainDb(&n, -6);
        QVERIFY(nodeMute(&n));
        QCOMPARE(nodeGainDb(&n), -6.0f);
        QVERIFY(n.isMute());
    }

    void aecNode()
    {
        AecNodeData n;
        QVERIFY(!n.hasAec());
        QCOMPARE(n.getAecLevel(), 0);
        QCOMPARE(n.getGroupId(), -1);
        n.initArrays(4);
        QCOMPARE(n.getNearArr(), (QList<int>{0, 0, 0, 0}));
        QCOMPARE(n.getFarArr(), (QList<int>{0, 0, 0, 0}));
        n.setNearAt(1, 1);
        n.setFarAt(3, 1);
        n.setNearAt(4, 1); // past the list: ignored
        QCOMPARE(n.getNearArr(), (QList<int>{0, 1, 0, 0}));
        QCOMPARE(n.nearAt(9), 0);
        n.setHasAns(true);
        n.setAecLevel(2);
        // Levels are kept apart from their switches: aecLevel is written as 2 although hasAec is
        // 0.
        QCOMPARE(n.toJson(),
                 QStringLiteral(R"({"obj":{"aecLevel":"2","ansLevel":"0","farArr":["0","0","0","1"],)"
                                R"("hasAec":"0","hasAgc":"0","hasAns":"1","nearArr":["0","1","0","0"]}})"));
        // Switches noise suppression over in the request only.
        QCOMPARE(n.makeSetNodeDataMsg(2, 3, 1),
                 QStringLiteral(
                     R"({"blockFlag":"aec_index_1_2","nodeId":"5","obj":{"aecLevel":"2","ansLevel":"0",)"
                     R"("farArr":["0","0","0","1"],"hasAec":"0","hasAgc":"0","hasAns":"0",)"
                     R"("nearArr":["0","1","0","0"]},"ops":"setNodeData","uiTag":"dspUiTag"})"));
        QVERIFY(n.hasAns());
        // The first argument picks the switch to flip: 2 turned hasAns from 1 to 0, 1 turns hasAgc
        // from 0 to 1. That hasAns is 1 again here shows that the earlier request left the node as
        // it was.
        const QJsonObject agc =
            QJsonDocument::fromJson(n.makeSetNodeDataMsg(1, 0, 0).toUtf8()).object().value("obj").toObject();
        QCOMPARE(agc.value("hasAgc").toString(), QStringLiteral("1"));
        QCOMPARE(agc.value("hasAns").toString(), QStringLiteral("1"));
        n.initArrays(0);
        QVERIFY(n.getNearArr().isEmpty() && n.getFarArr().isEmpty());
        // The free function wraps any object in the same envelope: node id, object, block flag.
        QCOMPARE(
            makeSetNodeDataMsg(2, QJsonObject{{"mode", "1"}}, QStringLiteral("am")),
            QStringLiteral(
                R"({"blockFlag":"am","nodeId":"2","obj":{"mode":"1"},"ops":"setNodeData","uiTag":"dspUiTag"})"));
    }

    void matrix()
    {
        // A negative input count is taken as 0, but each output still gets its row and its mode
        // entry.
        MatrixNodeData m(-2, 3);
        QCOMPARE(m.getInNum(), 0);
        QCOMPARE(m.getOutNum(), 3);
        QCOMPARE(m.rows().size(), 3);
        QVERIFY(m.rows().at(2).isEmpty());
        QCOMPARE(m.getModeList(), (QVector<bool>{false, false, false}));
        MatrixNodeData full(4, 2);
        // Rows are outputs and columns are inputs: 4 inputs and 2 outputs give two rows of four
        // crosspoints, each off at 0 dB.
        QCOMPARE(full.rows().at(1).size(), 4);
        QVERIFY(!full.rows().at(1).at(3).isOn());
        QCOMPARE(full.rows().at(1).at(3).getGainDb(), 0.0f);
        full.setModeAt(1, true);
        full.setModeAt(7, true); // past the outputs: ignored
        QVERIFY(full.modeAt(1));
        QVERIFY(!full.modeAt(7));
    }
};

// The moc include below supplies the meta-object code that Q_OBJECT needs for a class declared in
// a source file.
QTEST_GUILESS_MAIN(TestDspChannels)
#include "tst_dspchannels.moc"
