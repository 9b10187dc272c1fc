#pragma once

#include <array>

// The 31 frequencies (Hz) from which the EQ block takes its default band frequencies.
inline constexpr std::array<double, 31> EqBandFrequencies = {
    20,  25.2, 31.7, 40,   50.4, 63.5, 80,   101,  127,  160,  202,  254,   320,   403,   508,  640,
    806, 1000, 1280, 1600, 2000, 2560, 3200, 4000, 5100, 6450, 8100, 10200, 12900, 16200, 20000};

// Default frequency of band i (1 to bandCount) of an EQ block with bandCount bands.
inline double eqDefaultBandFrequency(int band, int bandCount)
{
    const int index = bandCount >= 0 ? band * 31 / (bandCount + 1) : 0;
    return EqBandFrequencies[index >= 0 && index < 31 ? index : (index < 0 ? 0 : 30)];
}
