/*
 * Passes the strip settings on to CBaseChannel and adds none.
 */
#include "dsp/model/cinputchannel.h"

CInputChannel::CInputChannel(bool mute, float gainDb, bool inverse)
    : CBaseChannel(mute, gainDb, inverse)
{}

CInputChannel::~CInputChannel() = default;
