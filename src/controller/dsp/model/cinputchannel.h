#pragma once

#include "dsp/model/cbasechannel.h"

// A DSP input channel with its chain of blocks.
class CInputChannel : public CBaseChannel
{
public:
    CInputChannel(bool mute, float gainDb, bool inverse);
    ~CInputChannel() override;

    bool isInput() const override { return true; }
};
