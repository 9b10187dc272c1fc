/*
 * Passes the strip settings on to CBaseChannel and adds none.
 */
#include "dsp/model/coutputchannel.h"

COutputChannel::COutputChannel(bool mute, float gainDb, bool inverse)
    : CBaseChannel(mute, gainDb, inverse)
{}

COutputChannel::~COutputChannel() = default;
