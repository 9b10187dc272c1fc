#pragma once

#include <QJsonObject>
#include <QString>
#include <QStringList>

class AecNodeData;
class CDeviceDspData;

// Rules of the channel echo-cancellation, ducker and echo-cancellation node editors, without
// widgets: level lists, reference lists, channel names, fader scales and the node's requests.
namespace AecEditorRules {

// A function with levels as one list: index 0 is off, index k >= 1 is on at level k - 1.
struct LevelChoice
{
    bool on = false;
    int level = 0;
};
LevelChoice levelOfIndex(int index);
int indexOfLevel(bool on, int level);

// Entries of the lists: echo cancellation 11 levels, noise suppression 4, AGC on/off.
constexpr int kAecLevels = 11;
constexpr int kAnsLevels = 4;

// The far-end reference of a channel block, from a list of "None", the inputs, then the outputs.
struct FarRef
{
    bool fromOut = false;
    int ch = -1;
};
// sel is the list index - 1: -1 "None", 0 .. inputs - 1 an input, then the outputs.
FarRef refOfSelection(int sel, int inputs);
// The list index of a stored reference; 0 ("None") for none or a channel the list lacks.
int refIndex(int farCh, bool farInput, int inputs, int outputs);

// One name per channel: analog names, network names, then "USB-In-n" / "USB-Out-n". A name missing
// from a short list shows the diagram's default ("In-n" / "Out-n").
QStringList channelNames(const CDeviceDspData *data, bool isInput, const QStringList &analog,
                         const QStringList &network);

// Ducker faders: the trigger fader covers -80 .. -50 dB, the depth fader -60 .. 0 dB, ten steps
// per dB; positions are cut toward zero.
double trigDbOfSlider(int position);
int trigSliderOfDb(double db);
double duckDbOfSlider(int position);
int duckSliderOfDb(double db);
// A spin box's milliseconds as the block stores them (cut toward zero).
int msOfSpin(double value);

// The echo-cancellation node editor's identity: node after the inputs node and the automixers.
int aecNodeId(int autoMixerChNum, int aecIndex);
QString aecBlockFlag(int aecIndex, int funcIndex);
QString aecEditorId(int aecIndex, int funcIndex);
// The node an editor edits, or null when the configuration has no such node.
AecNodeData *aecNodeAt(const CDeviceDspData *data, int aecIndex);
// "aec_near_ch_3" / "aec_far_ch_3": the row and the input; false for any other name.
QString checkBoxName(bool isNear, int input);
bool parseCheckBoxName(const QString &name, bool *isNear, int *input);
// The whole node as "setNodeData" carries it.
QJsonObject nodeObject(const AecNodeData &node);
QString setNodeDataMsg(const AecNodeData &node, int autoMixerChNum, int aecIndex, int funcIndex);

} // namespace AecEditorRules
