#pragma once

// The volume page builds its channel strips a batch at a time from the event loop once it is
// filled: tests that use strips wait for them.

#include "volume/channelvoice.h"
#include "volume/formchannelvoice.h"
#include "waitlimits.h"

#include <QtTest>

inline int builtStrips(const channelVoice &voice)
{
    return voice.findChildren<FormChannelVoice *>().size();
}

// True once every strip the page planned is built.
inline bool waitForStrips(const channelVoice &voice)
{
    return QTest::qWaitFor([&voice] { return voice.stripsBuilt(); }, WaitLimits::generousMs());
}
