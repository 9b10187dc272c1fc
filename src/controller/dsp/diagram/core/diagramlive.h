#pragma once

#include <QJsonObject>
#include <QString>

// Rules of the diagram's live control of a running device: lock, strip buttons, gain box,
// names and pasted blocks waiting for the device.
namespace DiagramLive {

// Stored DSP lock codes 1 (read-only) and 3 (hidden) refuse every request of the diagram that
// changes the device; 2 locks only the editors.
bool requestsLocked(int storedLockCode);

// A strip button "muteBt:In:3", "inverseBt:AEC:17", "gainBt:Out:0".
struct FixButton
{
    enum Kind { None, Mute, Inverse, Gain };
    Kind kind = None;
    QString side; // "In", "Out", "AutoMixer", "AEC"
    int wireIndex = -1;
    int inOrOut = 0;
};
FixButton parseFixButton(const QString &objectName);

// The gain box's text ("-6.5 dB"): the number before "dB"; "-0.0" reads as 0 and asks the box
// to show 0. False when the text holds no number.
bool parseGainText(const QString &text, double *gainDb, bool *negativeZero);
// "gainBox:<inOrOut>:<wire index>".
QString gainBoxTarget(int inOrOut, int wireIndex);
bool parseGainBoxTarget(const QString &target, int *inOrOut, int *wireIndex);

// The request that stores a typed channel name: physical names below the analog count, network
// names after it (id counted among them). Empty for a field that is not a channel's name.
QString nameRequest(const QString &fieldName, const QString &text, int analogIn, int analogOut);

// A block request waiting for the device, matched by the echoed node, port and proc indices.
struct BlockKey
{
    int nodeId = -1;
    int portIndex = -1;
    int procIndex = -1;
};
enum class Match { No, Succ, Fail };
Match matchBlockReply(const QJsonObject &reply, const char *ops, const BlockKey &key);

} // namespace DiagramLive
