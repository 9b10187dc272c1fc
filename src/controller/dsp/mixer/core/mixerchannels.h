#pragma once

#include <QString>

class CDeviceDspData;

// The flat channel index of the mixer pages. Inputs: analog, network, remaining (USB) inputs,
// then the automixer channels, then the echo-cancellation channels; outputs: analog, network,
// remaining (USB) outputs.
namespace MixerChannels {

enum class Kind { None, Analog, Network, Usb, AutoMixer, Aec };

struct Slot
{
    Kind kind = Kind::None;
    int local = -1; // index within its kind
};

struct Values
{
    float gainDb = 0.0f;
    bool mute = false;
    bool inverse = false;
};

// One side (inOrOut 0 inputs, 1 outputs) of a configuration.
class Side
{
public:
    Side(CDeviceDspData *data, int inOrOut);

    // Channels on this side (T); 0 without a configuration.
    int total() const;
    Slot slot(int index) const;
    // The kind word of widget names: "In"/"Out", "AutoMixer", "AEC".
    QString kindWord(int index) const;
    // False (values untouched) when index is not a channel of this side.
    bool read(int index, Values *values) const;
    bool setGainDb(int index, float gainDb);
    bool setMute(int index, bool mute);
    bool setInverse(int index, bool inverse);

private:
    template<class F> bool apply(int index, F f);

    CDeviceDspData *m_data;
    int m_inOrOut;
};

// Paging of a row of strips over T channels.
constexpr int kStripCount = 16;
// Highest scroll value (first index shown): 0 when everything fits.
int scrollMaximum(int total);
// The jump field: n from 1 to total gives scroll value n - 1 held to the maximum; -1 otherwise.
int jumpTarget(const QString &text, int total);

} // namespace MixerChannels
