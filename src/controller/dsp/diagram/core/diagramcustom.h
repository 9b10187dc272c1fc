#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class AutomixNodeData;
class CBaseChannel;
class CBaseItem;
class CDeviceDspData;
class DspCpuUsage;

// The custom editor's rules: the DSP load estimate of a working copy, what may be added where,
// node limits, pasting whole chains, and the working copy's own copies. No widgets here; the
// diagram page shows what these decide.
namespace DiagramLoad {

// Load units kept for the echo-cancellation node and for the automixers (once each).
constexpr double kAecUnits = 30.0;
constexpr double kAutomixUnits = 10.0;

// Cost of one block in load units (bypassed blocks cost the same).
double blockCost(const CBaseItem *item);
// Writes factor, cores, used and reserve of usage from the configuration. Null data: nothing.
void estimate(const CDeviceDspData *data, DspCpuUsage *usage);
// The estimate as the toolbar shows it: "CPU:13%".
QString cpuText(const DspCpuUsage &usage);
// Whether an addition that brings shareUnits of its own may go ahead on the current estimate.
bool additionAllowed(const DspCpuUsage &usage, double shareUnits, bool force);

} // namespace DiagramLoad

namespace DiagramAdd {

// "addButton:In:3:1": side, absolute channel and "+" position. valid is false for any other
// text; a side other than "In"/"Out" keeps valid true with known false.
struct AddPos
{
    bool valid = false;
    bool known = false;
    bool isInput = true;
    int channel = -1;
    int position = -1;
};
AddPos parseAddPos(const QString &text);
// Chain index of a "+" position: inputs count from the strip, outputs are drawn right to left.
int chainIndex(bool isInput, int position, int count);

// A new block for "Compress", "NoiseGate", "Fbe", "Limit", "Expand", "SignalGen", "Ducker"; null
// for any other name. The caller owns it.
CBaseItem *createBlockByName(const QString &name);
// The new block of an add-menu entry ("compress_bt", "hpf_bt", "eq_8", "fir_511", "bt_05", ...),
// null for an unknown entry. Delays get sampleRate x seconds samples.
CBaseItem *createForEntry(const QString &entry, int sampleRate);
// True when the chain already holds a block that rules the new one out (a second high-pass, a
// second low-pass, a second EQ, a second ducker).
bool hasSameKindBlock(const CBaseChannel *channel, const CBaseItem *block);
// The refusal toast (translation context "DspDiagramForm") of the per-channel limit, or null.
const char *limitRefusal(const CBaseChannel *channel, const CBaseItem *block);
// The refusal toast (translation context "DspDiagramForm") when a chain of count blocks may not
// take adding more (the configuration reader refuses chains past DspLimits::kChainBlocks), or null.
const char *chainRefusal(int count, int adding = 1);
// Seconds of a delay entry: "bt_01" 0.1, "bt_05" 0.5, "bt_1" 1, "bt_2" 2; 0 for anything else.
double delaySeconds(const QString &entry);

// What one add did.
struct Result
{
    bool added = false;
    const char *toast = nullptr; // refusal text, translation context "DspDiagramForm"
    bool redrawInput = false;
    bool redrawOutput = false;
};

// Adds the entry's block at the "+" position addPos in the working copy work, after the load
// rule (usage, force; the chain length limit holds even forced), the per-channel limits and, for delays, the
// delay memory that shown leaves for work. A block that is not inserted is deleted here.
Result addBlock(CDeviceDspData *work, const CDeviceDspData *shown, const DspCpuUsage &usage, bool force,
                const QString &addPos, const QString &entry, int sampleRate);

} // namespace DiagramAdd

namespace DiagramNodes {

// Automixer channels may not exceed twice the input channels.
int automixLimit(int inputs);
int automixUsed(const QList<AutomixNodeData *> *nodes);
// The channel counts offered for a new automixer: 4, 8, 16, ... up to what is free.
QStringList automixChoices(int used, int limit);

// The refusal toast of a new echo-cancellation node, or null when it may be added.
const char *aecRefusal(const CDeviceDspData *work, const DspCpuUsage &usage, bool force);
// The same for an automixer before its channel count is asked.
const char *automixRefusal(const CDeviceDspData *work, const DspCpuUsage &usage, bool force);
// Appends the node and raises the count.
void addAec(CDeviceDspData *work);
void addAutomix(CDeviceDspData *work, int channels);
// Removes and deletes node k and lowers the count; false when there is no node k.
bool removeAec(CDeviceDspData *work, int k);
bool removeAutomix(CDeviceDspData *work, int k);

} // namespace DiagramNodes

namespace DiagramCustom {

// Whether a device of these totals may take the custom editor (at most 32 each way).
bool supportsCustom(int inputs, int outputs);

// Copies a configuration through its JSON; offline conversions keep the crosspoint gains.
// The target is untouched when the copy fails.
bool copyConfig(const CDeviceDspData *from, CDeviceDspData *to, bool offline);

// Index in list of the first configuration named "curConfig" at that sample rate, or -1.
int findCurConfig(const QList<CDeviceDspData *> &list, int sampleRate);

// A custom-mode paste of the source chain onto the target: whole chain replaced, delays only
// when they fit into the memory shown leaves for work, refused when the pasted chain is longer
// than a chain may be (forced too) or at 99 % (unless forced) before, the target's own chain
// back when it reaches 99 % after. The estimate in usage is kept current.
struct PasteResult
{
    bool changed = false;
    const char *toast = nullptr;
    bool succ = false;
};
PasteResult pasteChain(CDeviceDspData *work, const CDeviceDspData *shown, DspCpuUsage *usage, bool force,
                       const CBaseChannel *source, CBaseChannel *target, int sampleRate);

} // namespace DiagramCustom
