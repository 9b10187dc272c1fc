// The custom editor's rules: load estimate, additions with their limits and positions, node limits
// and the custom-mode channel paste.
#include "dsp/diagram/core/diagramcustom.h"
#include "dsp/model/aecnodedata.h"
#include "dsp/model/automixnodedata.h"
#include "dsp/model/ccompressitem.h"
#include "dsp/model/cdelayitem.h"
#include "dsp/model/cdevicedspdata.h"
#include "dsp/model/ceqblockitem.h"
#include "dsp/model/cfiritem.h"
#include "dsp/model/cinputchannel.h"
#include "dsp/model/coutputchannel.h"
#include "dsp/model/dspglobals.h"
#include "dsp/model/matrixnodedata.h"
#include "dsp/window/core/dspcpuusage.h"

#include <QtTest>

#include <memory>

namespace {

// Builds a device of the given size with default channels. The counts are set before
// buildDefaultChannels; the rate and the model are what the load tests vary to get different
// factors.
std::unique_ptr<CDeviceDspData> config(int in, int out, int rate = 48000, const QString &model = QString())
{
    auto d = std::make_unique<CDeviceDspData>();
    d->deviceInfo()->chNumIn = in;
    d->deviceInfo()->chNumOut = out;
    d->deviceInfo()->model = model;
    d->buildDefaultChannels();
    d->setSampleRate(rate);
    return d;
}

// used units on a capacity of 170 (cores 2, reserve 30, factor 1).
DspCpuUsage usageAt(double used)
{
    // Capacity is (cores * 100 - reserve) * factor, here (200 - 30) * 1 = 170. Setting used by
    // hand lets a test pick a load without building chains that add up to it.
    DspCpuUsage u;
    u.cores = 2;
    u.reserve = 30;
    u.factor = 1.0;
    u.used = used;
    return u;
}

// Lists the block types in chain order as numbers. In the expected lists below 4 is the fbe_bt
// block, 5 a compressor, 6 a limiter and 7 an FIR filter.
QStringList kinds(const CBaseChannel *c)
{
    QStringList out;
    for (const CBaseItem *item : c->getItems())
        out << QString::number(item->getType());
    return out;
}

// Appends n compressors.
void fill(CBaseChannel *c, int n)
{
    // Compressors have no limit per channel, so they can fill a chain to a chosen length.
    // Inserting at itemCount() puts each one at the end.
    for (int i = 0; i < n; ++i)
        c->insertItem(new CCompressItem, c->itemCount());
}

// Shared by the add and the paste tests, which must refuse an overlong chain with the same
// message.
const QString kChainFull = QStringLiteral("每个通道最多1000个模块");

} // namespace

// The tests build their own configuration and either estimate its load or take an invented one
// from usageAt. The one state they share is the global g_curDevVersion, which
// offlineCopyKeepsGains sets and clears again.
class TestDiagramCustom : public QObject
{
    Q_OBJECT

private slots:
    // 8 x 8, each input with an 8-band EQ and a compressor.
    void workedExample_data()
    {
        QTest::addColumn<int>("rate");
        QTest::addColumn<QString>("model");
        QTest::addColumn<double>("factor");
        QTest::addColumn<QString>("shown");
        // The estimate is 22.48 units in all four rows and only the capacity changes. 22.48 / 170
        // is 13.2 %, and at factor 0.5 it is 22.48 / 85 = 26.4 %; the decimals are dropped.
        QTest::newRow("48 kHz") << 48000 << "kvr208" << 1.0 << "CPU:13%";
        QTest::newRow("96 kHz") << 96000 << "kvr208" << 0.5 << "CPU:26%";
        QTest::newRow("pyx4d 48 kHz") << 48000 << "pyx4d" << 0.4 << "CPU:33%";
        // The capacity shrinks to 170 * 0.05 = 8.5 units, so the load is about 264 %. The text
        // stops at 99 %.
        QTest::newRow("pyx4d 192 kHz") << 192000 << "pyx4d" << 0.05 << "CPU:99%";
    }

    void workedExample()
    {
        QFETCH(int, rate);
        QFETCH(QString, model);
        QFETCH(double, factor);
        QFETCH(QString, shown);
        auto d = config(8, 8, rate, model);
        for (CInputChannel *c : d->getInputChannels()) {
            c->insertItem(new CEqBlockItem(8), 0);
            c->insertItem(new CCompressItem, 1);
        }
        DspCpuUsage u;
        DiagramLoad::estimate(d.get(), &u);
        // The 8 x 8 matrix costs 64 * 0.09375 = 6 units, and the EQ with the compressor adds 2.06
        // for each of the 8 inputs: 6 + 16.48 = 22.48.
        QCOMPARE(u.used, 22.48);
        QCOMPARE(u.cores, 2);
        QCOMPARE(u.reserve, 30);
        QVERIFY(qFuzzyCompare(u.factor, factor));
        QCOMPARE(DiagramLoad::cpuText(u), shown);
    }

    void estimateTerms()
    {
        DspCpuUsage u;
        auto empty = config(4, 0);
        DiagramLoad::estimate(empty.get(), &u);
        QCOMPARE(u.used, 0.0); // no outputs: no matrix term
        // 16 crosspoints at 0.09375 make 1.5 units. On a capacity of 8.5 that is 17.6 %, shown as
        // 17, so the text cuts off and does not round.
        auto d = config(4, 4, 192000, QStringLiteral("pyx4d"));
        DiagramLoad::estimate(d.get(), &u);
        QCOMPARE(u.used, 1.5);
        QCOMPARE(DiagramLoad::cpuText(u), QStringLiteral("CPU:17%"));
        auto f = config(1, 1);
        auto *fir = new CFirItem;
        // This parameter sets the filter's cost: 4096 gives 128 units. The 0.09375 in the check is
        // the single crosspoint of a 1 x 1 matrix.
        fir->setParamInt5(4096);
        fir->setBypass(true); // bypassed blocks cost the same
        f->getInputChannels().at(0)->insertItem(fir, 0);
        DiagramLoad::estimate(f.get(), &u);
        QCOMPARE(u.used, 0.09375 + 128.0);
        // Nodes count once each, whatever their number.
        auto n = config(2, 2);
        // Two automixers and one AEC node are expected to cost 10 + 30 and not 20 + 30. The 0.375
        // is the 2 x 2 matrix.
        DiagramNodes::addAutomix(n.get(), 4);
        DiagramNodes::addAutomix(n.get(), 4);
        DiagramNodes::addAec(n.get());
        DiagramLoad::estimate(n.get(), &u);
        QCOMPARE(u.used, 0.375 + 10 + 30);
        QCOMPARE(n->aecNodes()->first()->getNearArr().size(), 2);
    }

    void additionRule_data()
    {
        // The share is what the new node would add, in the same units as used; a plain block is
        // tested with 0.
        QTest::addColumn<double>("used");
        QTest::addColumn<double>("share");
        QTest::addColumn<bool>("force");
        QTest::addColumn<bool>("allowed");
        // 90 % of 170 is 153 units.
        QTest::newRow("echo cancellation at 90 %") << 153.0 << 30.0 << false << false;
        // 153 + 10 = 163 units is 95.9 % and passes, while the 153 + 30 = 183 of the row above
        // exceeds the capacity.
        QTest::newRow("automixer at 90 %") << 153.0 << 10.0 << false << true;
        // The two rows stand on either side of the 99 % limit: 167 / 170 is 98.2 %, 168.5 / 170 is
        // 99.1 %.
        QTest::newRow("block at 98 %") << 167.0 << 0.0 << false << true;
        QTest::newRow("block at 99 %") << 168.5 << 0.0 << false << false;
        QTest::newRow("block at 150 %") << 255.0 << 0.0 << false << false;
        QTest::newRow("forced at 150 %") << 255.0 << 30.0 << true << true;
    }

    void additionRule()
    {
        QFETCH(double, used);
        QFETCH(double, share);
        QFETCH(bool, force);
        QFETCH(bool, allowed);
        QCOMPARE(DiagramLoad::additionAllowed(usageAt(used), share, force), allowed);
    }

    // Input "+" p is chain index p; output "+" p is count - p (0 next to the strip appends).
    void positions()
    {
        auto d = config(2, 2);
        // With no load in use, position and address alone decide the results below.
        const DspCpuUsage u = usageAt(0);
        CInputChannel *in = d->getInputChannels().at(0);
        COutputChannel *out = d->getOutputChannels().at(1);
        // The button name carries the side, the channel and the position of the "+", separated by
        // colons.
        QVERIFY(
            DiagramAdd::addBlock(d.get(), d.get(), u, false, "addButton:In:0:0", "compress_bt", 48000).added);
        QVERIFY(
            DiagramAdd::addBlock(d.get(), d.get(), u, false, "addButton:In:0:0", "limit_bt", 48000).added);
        QVERIFY(DiagramAdd::addBlock(d.get(), d.get(), u, false, "addButton:In:0:2", "fbe_bt", 48000).added);
        // The compressor goes in first, the limiter at 0 pushes it back, and the third block goes
        // to index 2, the end: 5, then 6 5, then 6 5 4.
        QCOMPARE(kinds(in), (QStringList{"6", "5", "4"}));
        QVERIFY(DiagramAdd::addBlock(d.get(), d.get(), u, false, "addButton:Out:1:0", "compress_bt", 48000)
                    .added);
        QVERIFY(
            DiagramAdd::addBlock(d.get(), d.get(), u, false, "addButton:Out:1:0", "limit_bt", 48000).added);
        QVERIFY(DiagramAdd::addBlock(d.get(), d.get(), u, false, "addButton:Out:1:2", "fbe_bt", 48000).added);
        // The same three positions give the reverse order. The limiter goes to 1 - 0 = 1, behind
        // the compressor, and the last block to 2 - 2 = 0, the front.
        QCOMPARE(kinds(out), (QStringList{"4", "5", "6"}));
        // Outside the chain or the channel list: nothing inserted, nothing leaked (sanitizer run).
        const DiagramAdd::Result r =
            DiagramAdd::addBlock(d.get(), d.get(), u, false, "addButton:In:0:9", "compress_bt", 48000);
        // An address outside the chain is refused without a message, but the input column is still
        // redrawn.
        QVERIFY(!r.added && !r.toast && r.redrawInput);
        QVERIFY(!DiagramAdd::addBlock(d.get(), d.get(), u, false, "addButton:In:7:0", "fbe_bt", 48000).added);
        // A side that is neither In nor Out is refused as well.
        QVERIFY(!DiagramAdd::addBlock(d.get(), d.get(), u, false, "addButton:Up:0:0", "fbe_bt", 48000).added);
        QCOMPARE(in->itemCount(), 3);
    }

    void limits_data()
    {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::addColumn<QString>("refusal");
        QTest::newRow("two high-pass") << "hpf_bt"
                                       << "hpf_bt"
                                       << "只允许添加一个HPF";
        QTest::newRow("two low-pass") << "lpf_bt"
                                      << "lpf_bt"
                                      << "只允许添加一个LPF";
        // High-pass and low-pass are counted separately, so one of each may share a channel. An
        // empty refusal means that the second block is accepted.
        QTest::newRow("high-pass after low-pass") << "lpf_bt"
                                                  << "hpf_bt"
                                                  << "";
        // The band count does not matter: an EQ with 4 bands blocks one with 16.
        QTest::newRow("two EQ") << "eq_4"
                                << "eq_16"
                                << "只允许添加一个EQ";
        QTest::newRow("two duckers") << "ducker_bt"
                                     << "ducker_bt"
                                     << "只允许添加一个闪避";
        // FIR filters, like compressors, may be added more than once.
        QTest::newRow("two FIR") << "fir_511"
                                 << "fir_4095"
                                 << "";
        QTest::newRow("two compressors") << "compress_bt"
                                         << "compress_bt"
                                         << "";
    }

    void limits()
    {
        QFETCH(QString, first);
        QFETCH(QString, second);
        QFETCH(QString, refusal);
        auto d = config(1, 1);
        const DspCpuUsage u = usageAt(0);
        QVERIFY(DiagramAdd::addBlock(d.get(), d.get(), u, false, "addButton:In:0:0", first, 48000).added);
        // Position 1 puts the second block behind the first, which is a valid place, so a refusal
        // can only come from the limit.
        const DiagramAdd::Result r =
            DiagramAdd::addBlock(d.get(), d.get(), u, false, "addButton:In:0:1", second, 48000);
        QCOMPARE(r.added, refusal.isEmpty());
        QCOMPARE(QString::fromUtf8(r.toast ? r.toast : ""), refusal);
        QCOMPARE(d->getInputChannels().at(0)->itemCount(), refusal.isEmpty() ? 2 : 1);
    }

    void loadAndForce()
    {
        auto d = config(1, 1);
        // 255 of 170 units is 150 %, past the limit for an unforced addition.
        const DiagramAdd::Result r =
            DiagramAdd::addBlock(d.get(), d.get(), usageAt(255), false, "addButton:In:0:0", "lpf_bt", 48000);
        QVERIFY(!r.added);
        QCOMPARE(QString::fromUtf8(r.toast), QStringLiteral("CPU资源不足"));
        // The refused attempt left the chain empty, so this is the first low-pass filter. The same
        // forced call below then fails on the limit of one.
        QVERIFY(
            DiagramAdd::addBlock(d.get(), d.get(), usageAt(255), true, "addButton:In:0:0", "lpf_bt", 48000)
                .added);
        // Force does not lift the per-channel limits.
        QVERIFY(
            !DiagramAdd::addBlock(d.get(), d.get(), usageAt(255), true, "addButton:In:0:0", "lpf_bt", 48000)
                 .added);
    }

    // The configuration reader refuses a chain past 1000 blocks, so the editor never makes one;
    // forcing skips only the load rule.
    void chainLimit_data()
    {
        QTest::addColumn<bool>("isInput");
        QTest::addColumn<int>("blocks");
        QTest::addColumn<bool>("force");
        QTest::addColumn<double>("used");
        QTest::addColumn<bool>("added");
        QTest::newRow("999 + 1") << true << 999 << false << 0.0 << true;
        QTest::newRow("1000 + 1") << true << 1000 << false << 0.0 << false;
        QTest::newRow("1000 + 1 forced") << true << 1000 << true << 255.0 << false;
        // Both rules are broken here. The chain message is expected, so the chain rule has to be
        // checked before the load rule.
        QTest::newRow("1000 + 1 over the load") << true << 1000 << false << 255.0 << false;
        QTest::newRow("999 + 1 forced over the load") << true << 999 << true << 255.0 << true;
        QTest::newRow("output 1000 + 1 forced") << false << 1000 << true << 0.0 << false;
    }
    void chainLimit()
    {
        QFETCH(bool, isInput);
        QFETCH(int, blocks);
        QFETCH(bool, force);
        QFETCH(double, used);
        QFETCH(bool, added);
        auto d = config(2, 2);
        CBaseChannel *c =
            isInput ? static_cast<CBaseChannel *>(d->getInputChannels().at(1)) : d->getOutputChannels().at(1);
        fill(c, blocks);
        // Holds the block pointers themselves. Comparing them later shows that a refusal kept the
        // same blocks in the same order, not copies of them.
        const QList<CBaseItem *> before = c->getItems();
        // The channel number in the name must match the channel 1 that was filled above.
        const QString plus =
            isInput ? QStringLiteral("addButton:In:1:0") : QStringLiteral("addButton:Out:1:0");
        const DiagramAdd::Result r =
            DiagramAdd::addBlock(d.get(), d.get(), usageAt(used), force, plus, "lpf_bt", 48000);
        QCOMPARE(r.added, added);
        if (added) {
            QCOMPARE(c->itemCount(), blocks + 1);
            QVERIFY(!r.toast);
            return;
        }
        // Refused for the chain whatever the load: forcing would not help.
        QCOMPARE(QString::fromUtf8(r.toast), kChainFull);
        QCOMPARE(c->getItems(), before);
    }

    // A custom paste replaces the target's chain: the pasted chain's own length counts, after the
    // delays that do not fit are left out.
    void pasteChainLimit_data()
    {
        QTest::addColumn<int>("blocks");
        QTest::addColumn<bool>("delay");
        QTest::addColumn<bool>("force");
        QTest::addColumn<bool>("changed");
        QTest::addColumn<QString>("toast");
        QTest::newRow("1000") << 1000 << false << true << true << "粘贴成功";
        QTest::newRow("1001 forced") << 1001 << false << true << false << kChainFull;
        // Unforced, the load could be the reason as well, yet the chain message is expected.
        QTest::newRow("1001") << 1001 << false << false << false << kChainFull;
        // The source holds 1001 blocks. Leaving the delay out brings it down to 1000, so the paste
        // goes through and the message is about the delay.
        QTest::newRow("1000 and a delay left out")
            << 1000 << true << true << true << "延时时长超过限制,不能粘贴延时";
    }
    void pasteChainLimit()
    {
        QFETCH(int, blocks);
        QFETCH(bool, delay);
        QFETCH(bool, force);
        QFETCH(bool, changed);
        QFETCH(QString, toast);
        auto d = config(2, 2);
        CInputChannel *src = d->getInputChannels().at(0);
        fill(src, blocks);
        if (delay) {
            // The whole delay memory (64 s) is taken by output 1.
            for (int i = 0; i < 32; ++i) {
                auto *held = new CDelayItem;
                held->setParamInt2(96000);
                d->getOutputChannels().at(1)->insertItem(held, 0);
            }
            auto *extra = new CDelayItem;
            // 48000 samples are 1 s at 48 kHz, which no longer fits once the memory is full.
            extra->setParamInt2(48000);
            src->insertItem(extra, 0);
        }
        CInputChannel *target = d->getInputChannels().at(1);
        // The target starts with blocks of other kinds, so finding a compressor at position 0
        // shows that the chain was replaced.
        target->insertItem(new CFirItem, 0);
        target->insertItem(new CEqBlockItem(4), 1);
        const QList<CBaseItem *> before = target->getItems();
        DspCpuUsage u;
        // The load has to be estimated after both chains are built and before the paste, which
        // works on it through the pointer.
        DiagramLoad::estimate(d.get(), &u);
        const DiagramCustom::PasteResult r =
            DiagramCustom::pasteChain(d.get(), d.get(), &u, force, src, target, 48000);
        QCOMPARE(r.changed, changed);
        QCOMPARE(QString::fromUtf8(r.toast), toast);
        if (changed) {
            QCOMPARE(target->itemCount(), 1000);
            QCOMPARE(target->getItem(0)->getType(), CBaseItem::Compress);
        } else {
            QCOMPARE(target->getItems(), before);
            // A refused paste must leave the source alone too.
            QCOMPARE(src->itemCount(), blocks);
        }
    }

    // The normal model's memory holds 64 s at 48 kHz: 32 delays of 2 s, not a 33rd.
    void delayBudget()
    {
        auto d = config(1, 1);
        const DspCpuUsage u = usageAt(0);
        // Forced, so the load plays no part; the delay memory is a separate limit that forcing
        // does not lift.
        for (int i = 0; i < 32; ++i)
            QVERIFY(DiagramAdd::addBlock(d.get(), d.get(), u, true, "addButton:In:0:0", "bt_2", 48000).added);
        // bt_2 stands for 2 s, stored as samples: 2 * 48000 = 96000.
        QCOMPARE(d->getInputChannels().at(0)->getItem(0)->paramInt2(), 96000);
        const DiagramAdd::Result r =
            DiagramAdd::addBlock(d.get(), d.get(), u, true, "addButton:In:0:0", "bt_01", 48000);
        QVERIFY(!r.added);
        QCOMPARE(QString::fromUtf8(r.toast), QStringLiteral("延时时长超过限制,不能添加"));
        // A leading 0 in the name is the whole part, so 05 reads as 0.5 s.
        QCOMPARE(DiagramAdd::delaySeconds("bt_05"), 0.5);
    }

    void automixChoices_data()
    {
        QTest::addColumn<int>("used");
        QTest::addColumn<int>("limit");
        QTest::addColumn<QStringList>("choices");
        // The limit is twice the input count. The choices are the sizes that fit into what is
        // left: 16 - 0 leaves room for 4, 8 and 16.
        QTest::newRow("8 inputs, none used") << 0 << 16 << QStringList{"4", "8", "16"};
        QTest::newRow("6 inputs, 8 used") << 8 << 12 << QStringList{"4"};
        // 6 - 4 leaves 2 channels, fewer than the smallest automixer needs, so the list is empty.
        QTest::newRow("3 inputs, 4 used") << 4 << 6 << QStringList{};
        QTest::newRow("full") << 16 << 16 << QStringList{};
    }

    void automixChoices()
    {
        QFETCH(int, used);
        QFETCH(int, limit);
        QFETCH(QStringList, choices);
        QCOMPARE(DiagramNodes::automixChoices(used, limit), choices);
    }

    void nodeLimits()
    {
        auto d = config(8, 2);
        const DspCpuUsage u = usageAt(0);
        // A null return means that the node may be added; otherwise the result is the message to
        // show.
        QVERIFY(!DiagramNodes::aecRefusal(d.get(), u, false));
        DiagramNodes::addAec(d.get());
        QCOMPARE(QString::fromUtf8(DiagramNodes::aecRefusal(d.get(), u, false)),
                 QStringLiteral("只能添加一个AEC"));
        QVERIFY(!DiagramNodes::automixRefusal(d.get(), u, false));
        // 8 inputs allow 2 * 8 = 16 automixer channels, so this one node uses them all.
        DiagramNodes::addAutomix(d.get(), 16);
        QCOMPARE(QString::fromUtf8(DiagramNodes::automixRefusal(d.get(), u, false)),
                 QStringLiteral("AutoMixer通道数已达上限"));
        // Both the channel limit and the load are exceeded now, and the load message wins. Without
        // the node 160 units are 94 %; its 10 more make 170, which is 100 %.
        QCOMPARE(QString::fromUtf8(DiagramNodes::automixRefusal(d.get(), usageAt(160), false)),
                 QStringLiteral("CPU资源不足"));
        // Only node 0 exists. An index outside the list returns false and removes nothing.
        QVERIFY(!DiagramNodes::removeAutomix(d.get(), 1));
        QVERIFY(DiagramNodes::removeAutomix(d.get(), 0));
        // The stored count must follow the node list, otherwise the 16 channels would stay taken.
        QCOMPARE(d->getAutoMixerChNum(), 0);
        QVERIFY(DiagramNodes::removeAec(d.get(), 0));
        QCOMPARE(d->getAecChNum(), 0);
        QVERIFY(d->aecNodes()->isEmpty());
    }

    // A paste that would reach 99 % gives the target its own chain back.
    void pasteOverBudgetKeepsTarget()
    {
        auto d = config(2, 2);
        auto *fir = new CFirItem;
        fir->setParamInt5(4096); // 128 units of 170
        d->getInputChannels().at(0)->insertItem(fir, 0);
        auto *fir2 = new CFirItem;
        fir2->setParamInt5(1024);
        d->getInputChannels().at(1)->insertItem(fir2, 0);
        d->getInputChannels().at(1)->insertItem(new CCompressItem, 1);
        // The link number is set so that the check below can tell a restored block from a freshly
        // made one.
        d->getInputChannels().at(1)->getItem(1)->setGroupId(101);
        DspCpuUsage u;
        DiagramLoad::estimate(d.get(), &u);
        // Two filters of 128 units need 256 of the 170, so the paste is refused.
        const DiagramCustom::PasteResult r = DiagramCustom::pasteChain(
            d.get(), d.get(), &u, false, d->getInputChannels().at(0), d->getInputChannels().at(1), 48000);
        QVERIFY(!r.changed && !r.succ);
        QCOMPARE(QString::fromUtf8(r.toast), QStringLiteral("CPU资源不足"));
        CInputChannel *target = d->getInputChannels().at(1);
        QCOMPARE(kinds(target), (QStringList{"7", "5"}));
        QCOMPARE(target->getItem(0)->paramInt5(), 1024);
        QCOMPARE(target->getItem(1)->getGroupId(), 101);
        // The load in u must describe the restored chain again, because the caller goes on using
        // it.
        QCOMPARE(DiagramLoad::cpuText(u), QStringLiteral("CPU:94%"));
        // Forced, it goes through.
        QVERIFY(
            DiagramCustom::pasteChain(d.get(), d.get(), &u, true, d->getInputChannels().at(0), target, 48000)
                .succ);
        QCOMPARE(target->getItem(0)->paramInt5(), 4096);
    }

    void pasteLeavesOutDelaysThatDoNotFit()
    {
        auto d = config(2, 2);
        CInputChannel *src = d->getInputChannels().at(0);
        // 31 delays of 2 s take 62 of the 64 s.
        for (int i = 0; i < 31; ++i) {
            auto *delay = new CDelayItem;
            delay->setParamInt2(96000);
            src->insertItem(delay, 0);
        }
        src->insertItem(new CCompressItem, 0);
        DspCpuUsage u;
        DiagramLoad::estimate(d.get(), &u);
        // 2 s left: each 2 s delay fits on its own, tested against the memory before the paste.
        DiagramCustom::PasteResult r =
            DiagramCustom::pasteChain(d.get(), d.get(), &u, false, src, d->getInputChannels().at(1), 48000);
        QVERIFY(r.succ);
        // The whole source arrives, 31 delays and the compressor, although the delays together are
        // longer than the 2 s that were left.
        QCOMPARE(d->getInputChannels().at(1)->itemCount(), 32);
        // Now nothing is left: the delays stay out, the compressor goes in.
        r = DiagramCustom::pasteChain(d.get(), d.get(), &u, false, src, d->getOutputChannels().at(0), 48000);
        // Changed without succ marks a partial paste: the target has a new chain, but something
        // was left out and the message says what.
        QVERIFY(r.changed && !r.succ);
        QCOMPARE(QString::fromUtf8(r.toast), QStringLiteral("延时时长超过限制,不能粘贴延时"));
        QCOMPARE(kinds(d->getOutputChannels().at(0)), QStringList{"5"});
    }

    // Offline copies keep the crosspoint gains whatever device was handled last.
    void offlineCopyKeepsGains()
    {
        // A global that other code reads as the current device's version. It is cleared at the end
        // so that later tests do not run with it.
        g_curDevVersion.set(QStringLiteral("2.0.0")); // a device without crosspoint gains
        auto from = config(2, 2);
        from->getMatrix()->rows()[1][0].setGainDb(-12.5f);
        CDeviceDspData offline;
        QVERIFY(DiagramCustom::copyConfig(from.get(), &offline, true));
        QCOMPARE(offline.getMatrix()->rows().at(1).at(0).getGainDb(), -12.5f);
        CDeviceDspData online;
        // The same source and version with the last argument false: the gain arrives as 0, so the
        // flag alone makes the difference.
        QVERIFY(DiagramCustom::copyConfig(from.get(), &online, false));
        QCOMPARE(online.getMatrix()->rows().at(1).at(0).getGainDb(), 0.0f);
        g_curDevVersion.set(QString());
    }

    void curConfigAndGate()
    {
        CDeviceDspData a, b;
        QList<CDeviceDspData *> list{&a, &b};
        // Neither configuration carries the name curConfig yet, so there is no match; an empty
        // list gives -1 too.
        QCOMPARE(DiagramCustom::findCurConfig(list, 48000), -1);
        QCOMPARE(DiagramCustom::findCurConfig({}, 48000), -1);
        a.setConfigName(QStringLiteral("curConfig"));
        a.setSampleRate(96000);
        b.setConfigName(QStringLiteral("curConfig"));
        // Name and rate must both match. The rate of b is never set here, so a new configuration
        // is expected to count as 48000.
        QCOMPARE(DiagramCustom::findCurConfig(list, 48000), 1);
        QCOMPARE(DiagramCustom::findCurConfig(list, 96000), 0);
        QVERIFY(DiagramCustom::supportsCustom(32, 32));
        // 40 inputs are too many even with 8 outputs. The sum of 48 is below the 64 accepted
        // above, so the sides are not simply added up.
        QVERIFY(!DiagramCustom::supportsCustom(40, 8));
    }
};

QTEST_GUILESS_MAIN(TestDiagramCustom)
#include "tst_diagramcustom.moc"
