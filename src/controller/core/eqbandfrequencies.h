#pragma once

#include <array>

// The 31 EQ band frequencies in Hz (20 Hz to 20 kHz); a new EQ block spreads its bands over them.
inline constexpr std::array<double, 31> EqBandFrequencies = {
    20,  25.2, 31.7, 40,   50.4, 63.5, 80,   101,  127,  160,  202,  254,   320,   403,   508,  640,
    806, 1000, 1280, 1600, 2000, 2560, 3200, 4000, 5100, 6450, 8100, 10200, 12900, 16200, 20000};
