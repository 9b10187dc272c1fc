#pragma once

#include <QtGlobal>

// One automixer slot packed into a 64-bit word (the node's "maskArr" holds one per slot):
// bits 0-3 priority, 4-15 gain in 0.1 dB (signed 12 bits), 16 tap point (1 = after processing),
// 17 bypass, 18 pre-mute, 19 post-mute, 20 always-on, 21-36 input channel number (65535: empty
// slot). Bits 37 and up are 0.
struct AutomixMask
{
    int priority = 0;
    int gain = 0; // 0.1 dB steps
    int chPos = 0;
    int bypass = 0;
    int preMute = 0;
    int postMute = 0;
    int alwaysOn = 0;
    int chId = -1;
};

constexpr int kAutomixEmptyChannel = 0xFFFF;
constexpr qint64 kAutomixEmptySlotMask = 0x1FFFE1000ALL;

// Priority 10, 0 dB, after processing, every flag off, on input channel ch.
qint64 automixDefaultMask(int ch);
// The input channel number a word names (65535 for an empty slot).
int automixMaskChannel(qint64 mask);

AutomixMask resolveMask(qint64 mask);
// Priority goes in unmasked (the strip only offers 0..10); chId contributes its low 16 bits, so a
// slot that never had a channel (-1) comes out as an empty one.
qint64 updateMask(const AutomixMask &fields);
