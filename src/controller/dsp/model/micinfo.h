#pragma once

#include <array>

// Parameters of the microphone processor behind the device's serial bridge, read in one chain of
// commands; valid once that chain has completed for this configuration.
struct MicInfo
{
    bool valid = false;
    int aecLev = 0; // echo cancellation: 0 off, 1-3
    int afcLev = 0; // adaptive feedback suppression: 0 off, 1 on
    int ancLev = 0; // noise reduction: 0 off, 1-12
    int agcLev = 0; // automatic gain: 0 off, 1 on
    // Microphone, local reference, remote reference, live interpretation input (dB / 0-1).
    std::array<int, 4> inChGain{};
    std::array<int, 4> inChMute{};
    // Echo-cancellation output, feedback-suppression output, live interpretation output.
    std::array<int, 3> outChGain{};
    std::array<int, 3> outChMute{};
    int earphoneSrc = 0; // 0 far-end signal, 1 local monitoring
};
