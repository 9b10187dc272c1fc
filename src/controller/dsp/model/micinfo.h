#pragma once

#include <array>

// Microphone levels, gains and mutes read over the device's serial bridge; valid once a full
// read has completed. Only the microphone control interprets the values.
struct MicInfo
{
    bool valid = false;
    std::array<int, 19> values{};
};
