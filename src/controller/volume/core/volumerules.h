#pragma once

#include <QHash>
#include <QPair>
#include <QString>

// The channel volume page's rules on levels, gains, row kinds and jumps.
namespace VolumeRules {

// What a meter shows for one level text of a reply.
struct Level
{
    int meter = -60;  // dBFS, whole, limited to the meter's range
    double value = 0; // the reported level ("-inf" as -120)
};

// Firmware below 3.0.6 reports levels 3 dB low. analogInput widens the range to -90.
Level levelOf(const QString &text, const QString &version, bool analogInput);
// The same with the offset already known (LevelOffsets).
Level levelWith(const QString &text, bool offset, bool analogInput);
bool levelNeedsOffset(const QString &version);

// Whether a device's levels need the offset, worked out once per device and version: a page
// shows many levels a second and the version comparison is the dear part.
class LevelOffsets
{
public:
    static constexpr int kMaxDevices = 64;
    bool needsOffset(const QString &devId, const QString &version);
    int size() const { return m_byDevice.size(); }

private:
    struct Known
    {
        QString version;
        bool offset = false;
    };
    QHash<QString, Known> m_byDevice;
};

// A gain text of a reply in dB: "-inf" is -60, the rest limited to -60 .. 12.
float gainOf(const QString &text);
double clampDb(double db);
// Up to 6 significant digits, as the page writes gains.
QString dbText(double db);

// Row kinds: 0 analog input with preamp gain and phantom power, 1 analog channel with fader
// and mute, 2 network channel.
enum RowKind { PreampRow = 0, FaderRow = 1, NetRow = 2 };

// Analog input and output counts of the models with fixed preamp channels; 0, 0 for the rest.
QPair<int, int> modelChannelCounts(const QString &model);
// Kind of analog input i: pageModel and model are the model texts (the same online),
// announcedModel the announced one.
int analogInputKind(const QString &pageModel, const QString &announcedModel, const QString &model, int i);
// The models whose page fetches preamp gains and phantom power (their strips lay out as gain rows).
bool isGainModel(const QString &pageModel, const QString &announcedModel, const QString &model,
                 const QString &oemCode);
// Preamp and phantom power only (the fader is served elsewhere).
bool preampOnly(const QString &announcedModel, const QString &model);
bool isPowerGainOem(const QString &pageModel, const QString &oemCode);

// The preamp step shown for a "setGain" value; empty for an unknown one.
QString preampStepText(int val);

// Scroll value for a jump edit's text n (1-based) within count channels that follow offset
// channels of the tab; -1 when the text is not a number in 1 .. count.
int jumpTarget(const QString &text, int count, int offset);

// A strip's fixed caption from its key ("In:0", "netIn:3", "out:1", "netOut:7"): the channel kind
// in the shown language and the 1-based number; empty for a key of no kind.
QString fixedName(const QString &key, bool chinese);

} // namespace VolumeRules
