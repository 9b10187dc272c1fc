#pragma once

#include <QString>

// One DSP group of a configuration.
struct DspGroupData
{
    float gainDb = 0.0f;
    bool mute = false;
    QString name;
};
