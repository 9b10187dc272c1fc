#pragma once

#include <QJsonObject>
#include <QString>
#include <QStringList>

class CBaseItem;
class CDeviceDspData;

// Who a block editor edits: the node and channel the requests name, the flag its replies echo
// and the id the diagram and the frame close it by.
struct BlockEditorIdentity
{
    int nodeId = 0;
    int chIndex = -1;
    int procIndex = -1;
    bool isInput = true;
    QString blockFlag;
    QString objectName;

    static BlockEditorIdentity of(const CDeviceDspData *data, int chIndex, int procIndex, bool isInput);
};

namespace BlockEditorRules {

// Node of the outputs: after the inputs node, one per automixer and AEC channel and the matrix.
int outputsNodeId(const CDeviceDspData *data);
int nodeIdFor(const CDeviceDspData *data, bool isInput);
// "bf_in_ch_3_1" / "bf_out_ch_3_1".
QString blockFlag(int chIndex, int procIndex, bool isInput);
// "3_1_1" for input 3 block 1, "3_1_0" for the output.
QString editorId(int chIndex, int procIndex, bool isInput);
// The shared EQ and crossover editor's id: channel, EQ, high-pass and low-pass positions, side.
QString eqEditorId(int chIndex, int eq, int hpf, int lpf, bool isInput);

// The block an editor works on, looked up afresh each time (null when it is gone).
CBaseItem *blockAt(const CDeviceDspData *data, bool isInput, int chIndex, int procIndex);

// Switching a block or function on is refused while the reported load average is above 90.
bool enableRefused(bool enabling, int loadAverage);

// What an editor does with one reply.
struct ReplyAction
{
    enum Kind {
        None,
        SyncLink,      // "setBorderProc" succ
        SetFailed,     // "setBorderProc" refused: tip "Set Failed!"
        BypassApplied, // "setBorderProcBypass" succ: bypass = value
        BypassFailed,  // refused: the button goes back to the block's flag, tip
        Level,         // a level report naming this channel: meter = value
        GainReduction, // "getBorderProcStatus" of this block: meter = value
    };
    Kind kind = None;
    int value = 0;
};

ReplyAction decide(const QJsonObject &reply, const BlockEditorIdentity &id);
ReplyAction decide(const QString &replyText, const BlockEditorIdentity &id);

// The level meter's value for a level text: "-inf" reads as -90, rounded half away from zero.
int levelMeterValue(const QString &text);
// The gain reduction meter's value for a linear gain: 20 log10 with the devices' rounding steps,
// cut toward zero; a gain of 0 or less (or a value below -60) gives -60.
int gainReductionValue(double gain);

} // namespace BlockEditorRules

class CBaseChannel;
class QStringList;

namespace BlockEditorRules {

// Chain positions of a channel's EQ, high-pass and low-pass blocks (-1 each when absent; the
// last of a kind wins).
void eqPositions(const CBaseChannel *channel, int *eq, int *hpf, int *lpf);
// Whether a kind shares the EQ and crossover editor.
bool isEqKind(int type);
// The frame title's suffix of a block kind ("-NoiseGate" ...), a source text of the diagram.
const char *kindSuffix(int type);
// The channel's name at the head of an editor's title: analog names, then network names, then
// "USBIn" n / "USBOut" n counted among the USB channels. A name list shorter than its count
// gives an empty name rather than reading past it.
QString channelTitleName(const CDeviceDspData *data, bool isInput, int chIndex, const QStringList &analog,
                         const QStringList &network);

} // namespace BlockEditorRules
