#pragma once

#include "dsp/model/cbasechannel.h"

// A DSP output channel with its chain of blocks.
class COutputChannel : public CBaseChannel
{
public:
    COutputChannel(bool mute, float gainDb, bool inverse);
    ~COutputChannel() override;

    bool isInput() const override { return false; }
};
