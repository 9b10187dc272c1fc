/*
 * Holds the rules behind editing a custom signal diagram, apart from any widget: the processor
 * load estimate, adding blocks and nodes, and copying or pasting chains. estimate() fills a
 * DspCpuUsage from the configuration, and additionAllowed() tests it before blocks or nodes are
 * added or a chain is pasted. Refusals are returned as untranslated source texts in the
 * DspDiagramForm context, with null meaning no objection, so the caller does the translating. The
 * force flag skips the load test but not the limits on chain length, delay time or number of
 * nodes.
 */
#include "dsp/diagram/core/diagramcustom.h"

#include "dsp/diagram/core/diagramlayout.h"
#include "dsp/model/aecnodedata.h"
#include "dsp/model/automixnodedata.h"
#include "dsp/model/cbasechannel.h"
#include "dsp/model/ccompressitem.h"
#include "dsp/model/cdelayitem.h"
#include "dsp/model/cdevicedspdata.h"
#include "dsp/model/cduckeritem.h"
#include "dsp/model/ceqblockitem.h"
#include "dsp/model/cexpanditem.h"
#include "dsp/model/cfbeitem.h"
#include "dsp/model/cfiritem.h"
#include "dsp/model/chlpfitem.h"
#include "dsp/model/cinputchannel.h"
#include "dsp/model/climititem.h"
#include "dsp/model/cnoisegateitme.h"
#include "dsp/model/coutputchannel.h"
#include "dsp/model/csignalgen.h"
#include "dsp/model/dspglobals.h"
#include "dsp/model/dsplimits.h"
#include "dsp/window/core/dspcpuusage.h"
#include "truncint.h"

#include <QCoreApplication>
#include <QtGlobal>

#include <memory>

namespace DiagramLoad {

// Gives the load of one block in the units that estimate() sums up. Null and unlisted types cost
// nothing.
double blockCost(const CBaseItem *item)
{
    if (!item)
        return 0.0;
    switch (item->getType()) {
    case CBaseItem::NoiseGate:
        return 0.17;
    case CBaseItem::Eq:
        return 0.23 * item->paramInt1();
    case CBaseItem::Hlpf:
        return 0.85;
    case CBaseItem::Delay:
        return 0.22;
    case CBaseItem::Fbe:
        return 2.27;
    case CBaseItem::Compress:
        return 0.22;
    case CBaseItem::Limit:
        return 0.56;
    case CBaseItem::Fir:
        // The two constants multiply to 1/32 unit per step of paramInt5(), so a block with 1024
        // there costs 32 units.
        return item->paramInt5() * 0.001953125 * 16;
    case CBaseItem::SignalGen:
        return 0.34;
    case CBaseItem::Expand:
        return 0.75;
    case CBaseItem::ChAec:
        return 0.3;
    case CBaseItem::Ducker:
        return 0.25;
    default:
        return 0.0;
    }
}

void estimate(const CDeviceDspData *data, DspCpuUsage *usage)
{
    if (!data || !usage)
        return;
    const QList<CInputChannel *> ins = data->getInputChannels();
    const QList<COutputChannel *> outs = data->getOutputChannels();
    // Each crosspoint costs 0.09375 units, used or not: 16 inputs by 16 outputs give 256 * 0.09375
    // = 24.
    double used = int(ins.size() * outs.size()) * 0.015625 * 6; // the matrix
    double factor = data->deviceInfo()->model == QLatin1String("pyx4d") ? 0.4 : 1.0;
    const int rate = data->getSampleRate();
    // The bounds are strict and tested from the top down: 48000 keeps the full factor, 96000 gets
    // 0.5 and 192000 gets 0.125. This multiplies with the model's factor, so 0.4 at 96000 becomes
    // 0.2.
    if (rate > 144000)
        factor *= 0.125;
    else if (rate > 96000)
        factor *= 0.25;
    else if (rate > 48000)
        factor *= 0.5;
    for (const CInputChannel *c : ins)
        for (const CBaseItem *item : c->getItems())
            used += blockCost(item);
    for (const COutputChannel *c : outs)
        for (const CBaseItem *item : c->getItems())
            used += blockCost(item);
    const DiagramIndex ix = DiagramIndex::of(data);
    // The charge is made once if there is at least one automixer, whatever their number. The
    // echo-cancellation charge below works the same way.
    if (ix.automixers > 0)
        used += kAutomixUnits;
    if (ix.aecs > 0)
        used += kAecUnits;
    usage->factor = factor;
    usage->cores = 2;
    usage->reserve = 30;
    usage->used = used;
}

QString cpuText(const DspCpuUsage &usage)
{
    return QStringLiteral("CPU:%1%").arg(usage.estimatePercent());
}

// shareUnits is the load the addition would bring; 0 tests just the present estimate. The sum has
// to stay below 99 percent.
bool additionAllowed(const DspCpuUsage &usage, double shareUnits, bool force)
{
    if (force)
        return true;
    // With 2 cores, a reserve of 30 and a factor of 0.5 the capacity is (200 - 30) * 0.5 = 85
    // units.
    const double capacity = (usage.cores * 100.0 - usage.reserve) * usage.factor;
    int share = 0;
    // An addition of 10 units to a capacity of 85 counts as 11 percent, so it passes at an
    // estimate of 87 and is refused at 88. Without capacity the share is set to 99, which also
    // avoids dividing by zero.
    if (shareUnits > 0)
        share = capacity > 0 ? truncToInt(shareUnits / capacity * 100.0) : 99;
    return usage.estimatePercent() + share < 99;
}

} // namespace DiagramLoad

namespace DiagramAdd {

// Reads texts such as "addButton:In:2:5", here channel 2 and position 5 on the input side. valid
// means the form was right, known that the side was In or Out. The numbers are not checked against
// a configuration; addBlock() does that.
AddPos parseAddPos(const QString &text)
{
    AddPos pos;
    const QStringList parts = text.split(QLatin1Char(':'));
    if (parts.size() != 4 || parts.at(0) != QLatin1String("addButton"))
        return pos;
    bool okCh = false;
    bool okPos = false;
    pos.channel = parts.at(2).toInt(&okCh);
    pos.position = parts.at(3).toInt(&okPos);
    if (!okCh || !okPos)
        return AddPos();
    pos.valid = true;
    pos.known = parts.at(1) == QLatin1String("In") || parts.at(1) == QLatin1String("Out");
    pos.isInput = parts.at(1) == QLatin1String("In");
    return pos;
}

// Output positions count from the end of the chain: with 5 blocks, position 0 is index 5 and
// position 5 is index 0. The result can lie outside the chain, so callers must check it.
int chainIndex(bool isInput, int position, int count)
{
    return isInput ? position : count - position;
}

// The caller owns the new block. Types that need a parameter from the entry, such as filters and
// delays, are made in createForEntry() instead.
CBaseItem *createBlockByName(const QString &name)
{
    if (name == QLatin1String("Compress"))
        return new CCompressItem;
    if (name == QLatin1String("NoiseGate"))
        return new CNoisegateItme;
    if (name == QLatin1String("Fbe"))
        return new CFbeItem;
    if (name == QLatin1String("Limit"))
        return new CLimitItem;
    if (name == QLatin1String("Expand"))
        return new CExpandItem;
    if (name == QLatin1String("SignalGen"))
        return new CSignalGen;
    if (name == QLatin1String("Ducker"))
        return new CDuckerItem;
    return nullptr;
}

const char *chainRefusal(int count, int adding)
{
    // The limit is written out in the translated text, so changing the constant has to stop the
    // build until the text is changed too.
    static_assert(DspLimits::kChainBlocks == 1000, "the refusal text names the chain limit");
    // Subtracting on the limit's side avoids overflow in count + adding. One more block is
    // accepted at 999 and refused at 1000.
    if (adding <= 0 || count <= DspLimits::kChainBlocks - adding)
        return nullptr;
    return QT_TRANSLATE_NOOP("DspDiagramForm", "每个通道最多1000个模块");
}

// A result of 0 doubles as the sign that the entry is not a delay, which createForEntry() relies
// on.
double delaySeconds(const QString &entry)
{
    if (entry == QLatin1String("bt_01"))
        return 0.1;
    if (entry == QLatin1String("bt_05"))
        return 0.5;
    if (entry == QLatin1String("bt_1"))
        return 1.0;
    if (entry == QLatin1String("bt_2"))
        return 2.0;
    return 0.0;
}

// Turns the name of a menu entry into a new block owned by the caller, or null if the entry is
// unknown or its number is out of range. sampleRate matters for delays alone, as they are stored
// in samples.
CBaseItem *createForEntry(const QString &entry, int sampleRate)
{
    static const QList<QPair<QLatin1String, const char *>> direct = {
        {QLatin1String("compress_bt"), "Compress"},   {QLatin1String("fbe_bt"), "Fbe"},
        {QLatin1String("limit_bt"), "Limit"},         {QLatin1String("expand_bt"), "Expand"},
        {QLatin1String("noisegate_bt"), "NoiseGate"}, {QLatin1String("signalgen_bt"), "SignalGen"},
        {QLatin1String("ducker_bt"), "Ducker"}};
    for (const auto &d : direct)
        if (entry == d.first)
            return createBlockByName(QLatin1String(d.second));
    if (entry == QLatin1String("hpf_bt") || entry == QLatin1String("lpf_bt")) {
        auto *f = new CHlpfItem;
        const bool hpf = entry == QLatin1String("hpf_bt");
        // Both filters are the same class, and this flag is what tells them apart, also in
        // hasSameKindBlock().
        f->setParamByte1(hpf);
        f->setParamFloat4(hpf ? 20.0f : 20000.0f);
        return f;
    }
    // The number after the first underscore, so "eq_8" gives 8. Text that is not a number gives 0,
    // which neither the eq nor the fir branch accepts.
    const int n = entry.section(QLatin1Char('_'), 1).toInt();
    if (entry.startsWith(QLatin1String("eq_")) && n >= 1 && n <= 16)
        return new CEqBlockItem(n);
    if (entry.startsWith(QLatin1String("fir_"))) {
        static const QList<int> taps = {127, 255, 511, 1023, 2047, 4095};
        if (!taps.contains(n))
            return nullptr;
        auto *f = new CFirItem;
        // The stored length is one more than the number in the entry: "fir_1023" sets 1024, which
        // blockCost() then rates at 32 units.
        f->setParamInt5(n + 1);
        return f;
    }
    const double seconds = delaySeconds(entry);
    if (seconds > 0) {
        auto *d = new CDelayItem;
        // Seconds become samples: "bt_05" at 48000 gives 24000.
        d->setParamInt2(truncToInt(double(float(sampleRate) * float(seconds))));
        return d;
    }
    return nullptr;
}

// Answers for the types that may stand once in a chain. A high-pass and a low-pass count as
// different kinds, so one of each can be present; types other than Hlpf, Eq and Ducker may repeat
// freely.
bool hasSameKindBlock(const CBaseChannel *channel, const CBaseItem *block)
{
    if (!channel || !block)
        return false;
    for (const CBaseItem *item : channel->getItems()) {
        if (item->getType() != block->getType())
            continue;
        if (item->getType() == CBaseItem::Hlpf && item->paramByte1() == block->paramByte1())
            return true;
        if (item->getType() == CBaseItem::Eq || item->getType() == CBaseItem::Ducker)
            return true;
    }
    return false;
}

const char *limitRefusal(const CBaseChannel *channel, const CBaseItem *block)
{
    if (!block || !hasSameKindBlock(channel, block))
        return nullptr;
    switch (block->getType()) {
    case CBaseItem::Hlpf:
        return block->paramByte1() ? QT_TRANSLATE_NOOP("DspDiagramForm", "只允许添加一个HPF")
                                   : QT_TRANSLATE_NOOP("DspDiagramForm", "只允许添加一个LPF");
    case CBaseItem::Eq:
        return QT_TRANSLATE_NOOP("DspDiagramForm", "只允许添加一个EQ");
    case CBaseItem::Ducker:
        return QT_TRANSLATE_NOOP("DspDiagramForm", "只允许添加一个闪避");
    default:
        return nullptr;
    }
}

// Runs the checks in order and inserts the block only if they pass. A result without a toast and
// without added means the request did not fit the configuration, for example a bad position text
// or an unknown channel or entry.
Result addBlock(CDeviceDspData *work, const CDeviceDspData *shown, const DspCpuUsage &usage, bool force,
                const QString &addPos, const QString &entry, int sampleRate)
{
    Result r;
    if (!work)
        return r;
    const AddPos pos = parseAddPos(addPos);
    if (!pos.valid || !pos.known)
        return r;
    CBaseChannel *channel = nullptr;
    if (pos.isInput) {
        const QList<CInputChannel *> chans = work->getInputChannels();
        if (pos.channel >= 0 && pos.channel < chans.size())
            channel = chans.at(pos.channel);
    } else {
        const QList<COutputChannel *> chans = work->getOutputChannels();
        if (pos.channel >= 0 && pos.channel < chans.size())
            channel = chans.at(pos.channel);
    }
    if (!channel)
        return r;
    // Before the load rule: forcing cannot help a full chain.
    if (const char *refusal = chainRefusal(channel->itemCount())) {
        r.toast = refusal;
        return r;
    }
    if (!DiagramLoad::additionAllowed(usage, 0, force)) {
        r.toast = QT_TRANSLATE_NOOP("DspDiagramForm", "CPU资源不足");
        return r;
    }
    // The unique_ptr owns the block until it is inserted, so the refusals below can simply return.
    std::unique_ptr<CBaseItem> block(createForEntry(entry, sampleRate));
    if (!block)
        return r;
    if (const char *refusal = limitRefusal(channel, block.get())) {
        r.toast = refusal;
        return r;
    }
    if (block->getType() == CBaseItem::Delay) {
        const int ms = truncToInt(delaySeconds(entry) * 1000);
        // The free time is asked of shown with work as the argument. Without shown it is 0 and any
        // delay is refused; a delay that uses up the free time exactly is accepted.
        const int free = shown ? shown->freeDelayMs(work) : 0;
        if (free - ms < 0) {
            r.toast = QT_TRANSLATE_NOOP("DspDiagramForm", "延时时长超过限制,不能添加");
            return r;
        }
    }
    const int count = channel->itemCount();
    const int index = chainIndex(pos.isInput, pos.position, count);
    (pos.isInput ? r.redrawInput : r.redrawOutput) = true;
    if (index < 0 || index > count)
        return r; // outside the chain: the block goes with the unique_ptr
    // An index equal to count appends. release() comes only after the range check, because from
    // here on the chain holds the block.
    channel->insertItem(block.release(), index);
    r.added = true;
    return r;
}

} // namespace DiagramAdd

namespace DiagramNodes {

// The limit counts automixer channels over all automixers together, and automixUsed() adds them up
// from the mask lists.
int automixLimit(int inputs)
{
    return 2 * inputs;
}

int automixUsed(const QList<AutomixNodeData *> *nodes)
{
    int used = 0;
    if (nodes)
        for (const AutomixNodeData *n : *nodes)
            used += n->getMaskList().size();
    return used;
}

// Offers the powers of two from 4 up to the channels still free. With a limit of 32 and 12 used,
// 20 are free, the loop halves them to 10, 5, 2 and 1, so k is 4 and the choices are 4, 8 and 16.
// Fewer than 4 free channels give an empty list.
QStringList automixChoices(int used, int limit)
{
    QStringList list;
    int free = limit - used;
    int k = 0;
    while (free / 2 >= 1 && free > 1) {
        free /= 2;
        ++k;
    }
    // The bound of 31 keeps the shift within a signed int.
    for (int j = 2; j <= k && j < 31; ++j)
        list << QString::number(1 << j);
    return list;
}

// The load is tested with the node's own share added. force skips that test, but the limit of one
// node still holds.
const char *aecRefusal(const CDeviceDspData *work, const DspCpuUsage &usage, bool force)
{
    if (!DiagramLoad::additionAllowed(usage, DiagramLoad::kAecUnits, force))
        return QT_TRANSLATE_NOOP("DspDiagramForm", "CPU资源不足");
    if (work && work->getAecChNum() >= 1)
        return QT_TRANSLATE_NOOP("DspDiagramForm", "只能添加一个AEC");
    return nullptr;
}

const char *automixRefusal(const CDeviceDspData *work, const DspCpuUsage &usage, bool force)
{
    if (!DiagramLoad::additionAllowed(usage, DiagramLoad::kAutomixUnits, force))
        return QT_TRANSLATE_NOOP("DspDiagramForm", "CPU资源不足");
    if (work && automixUsed(work->automixNodes()) >= automixLimit(work->getInputChannels().size()))
        return QT_TRANSLATE_NOOP("DspDiagramForm", "AutoMixer通道数已达上限");
    return nullptr;
}

void addAec(CDeviceDspData *work)
{
    if (!work)
        return;
    auto *node = new AecNodeData;
    // The arrays are sized for the inputs work has at this moment, so the inputs have to be in
    // place before the node is added.
    node->initArrays(work->getInputChannels().size());
    node->setMute(false);
    node->setInverse(false);
    work->addAecNode(node);
}

void addAutomix(CDeviceDspData *work, int channels)
{
    if (!work)
        return;
    auto *node = new AutomixNodeData;
    // A negative channel count is treated as 0.
    node->initMaskList(qMax(0, channels));
    node->setMute(false);
    node->setInverse(false);
    work->addAutomixNode(node);
}

bool removeAec(CDeviceDspData *work, int k)
{
    return work && work->removeAecNode(k);
}

bool removeAutomix(CDeviceDspData *work, int k)
{
    return work && work->removeAutomixNode(k);
}

} // namespace DiagramNodes

namespace DiagramCustom {

// The largest matrix accepted is 32 by 32.
bool supportsCustom(int inputs, int outputs)
{
    return inputs < 33 && outputs < 33;
}

bool copyConfig(const CDeviceDspData *from, CDeviceDspData *to, bool offline)
{
    if (!from || !to)
        return false;
    if (offline) {
        // The scope object lasts to the end of this block, so the crosspoint gains stay included
        // during the offline copy. That is why copyTo() is called separately in each branch.
        MatrixGainScope keepGains;
        return from->copyTo(to);
    }
    return from->copyTo(to);
}

// Returns the first entry that matches both name and sample rate, or -1. Null entries are skipped.
int findCurConfig(const QList<CDeviceDspData *> &list, int sampleRate)
{
    for (int i = 0; i < list.size(); ++i)
        if (list.at(i) && list.at(i)->getConfigName() == QLatin1String("curConfig") &&
            list.at(i)->getSampleRate() == sampleRate)
            return i;
    return -1;
}

namespace {

// The group and core are set on the clone explicitly, so that a chain put back after a failed
// paste keeps both. The caller owns the clones until they are given to a channel.
QList<CBaseItem *> cloneChain(const QList<CBaseItem *> &items)
{
    QList<CBaseItem *> out;
    for (const CBaseItem *item : items) {
        CBaseItem *c = item->clone();
        c->setGroupId(item->getGroupId());
        c->setCore(item->getCore());
        out.append(c);
    }
    return out;
}

} // namespace

// Replaces target's chain with clones of source's. The load can be judged only with the new chain
// in place, so it is pasted first, estimated, and taken back if it exceeds the budget. target must
// be a channel of work, since estimate() goes through work's channels, and usage ends up
// describing the chain that stays.
PasteResult pasteChain(CDeviceDspData *work, const CDeviceDspData *shown, DspCpuUsage *usage, bool force,
                       const CBaseChannel *source, CBaseChannel *target, int sampleRate)
{
    PasteResult r;
    if (!work || !usage || !source || !target)
        return r;
    const int free = shown ? shown->freeDelayMs(work) : 0;
    // Blocks other than delays fit without a test. A delay is converted from samples to
    // milliseconds, so 24000 at 48000 is 500 ms. The 64-bit product keeps long delays from
    // overflowing, and a sample rate of 0 or less leaves delays out instead of dividing by it.
    const auto fits = [free, sampleRate](const CBaseItem *item) {
        if (item->getType() != CBaseItem::Delay)
            return true;
        const qint64 ms = sampleRate > 0 ? qint64(item->paramInt2()) * 1000 / sampleRate : 0;
        return sampleRate > 0 && ms <= free;
    };
    int pasted = 0;
    for (const CBaseItem *item : source->getItems())
        pasted += fits(item) ? 1 : 0;
    // The pasted chain replaces the target's, so its own length is what counts.
    if (const char *refusal = DiagramAdd::chainRefusal(0, pasted)) {
        r.toast = refusal;
        return r;
    }
    if (!DiagramLoad::additionAllowed(*usage, 0, force)) {
        r.toast = QT_TRANSLATE_NOOP("DspDiagramForm", "CPU资源不足");
        return r;
    }
    bool leftOut = false;
    QList<CBaseItem *> chain;
    for (const CBaseItem *item : source->getItems()) {
        if (!fits(item)) {
            leftOut = true;
            continue;
        }
        // The clones are made before the target is changed, so source and target may be the same
        // channel.
        CBaseItem *c = item->clone();
        c->setGroupId(item->getGroupId());
        chain.append(c);
    }
    // Kept so that a paste over the budget gives the target its own chain back.
    const QList<CBaseItem *> previous = cloneChain(target->getItems());
    target->setItems(chain);
    DiagramLoad::estimate(work, usage);
    r.changed = true;
    if (force || usage->estimatePercent() < 99) {
        // The kept chain is not needed after a successful paste, and nothing else owns it.
        qDeleteAll(previous);
        // When a delay was left out, the rest is still pasted: changed is true while succ is
        // false, and the toast says why.
        r.succ = !leftOut;
        r.toast = leftOut ? QT_TRANSLATE_NOOP("DspDiagramForm", "延时时长超过限制,不能粘贴延时")
                          : QT_TRANSLATE_NOOP("DspDiagramForm", "粘贴成功");
        return r;
    }
    // Hands the kept clones to the target, so they must not be deleted here. The second estimate
    // brings usage back in line with the restored chain.
    target->setItems(previous);
    DiagramLoad::estimate(work, usage);
    r.changed = false;
    r.toast = QT_TRANSLATE_NOOP("DspDiagramForm", "CPU资源不足");
    return r;
}

} // namespace DiagramCustom
