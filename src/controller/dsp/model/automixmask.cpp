/*
 * Packs an automixer slot into one 64-bit word and unpacks it again. resolveMask and updateMask
 * must agree on every bit position, and automixDefaultMask builds the same layout directly. Shifts
 * are done on unsigned values so that negative fields do not disturb them.
 */
#include "dsp/model/automixmask.h"

// Channel 3 gives 0x600000 | 0x1000A = 0x61000A.
qint64 automixDefaultMask(int ch)
{
    return static_cast<qint64>((static_cast<quint64>(static_cast<quint32>(ch)) << 21) | 0x1000AULL);
}

int automixMaskChannel(qint64 mask)
{
    return static_cast<int>((static_cast<quint64>(mask) >> 21) & 0xFFFF);
}

AutomixMask resolveMask(qint64 mask)
{
    const quint64 w = static_cast<quint64>(mask);
    AutomixMask f;
    f.priority = static_cast<int>(w & 15);
    // The low 16 bits as a signed number, shifted arithmetically: sign-extends the 12-bit gain.
    f.gain = static_cast<qint16>(static_cast<quint16>(w & 0xFFFF)) >> 4;
    f.chPos = static_cast<int>((w >> 16) & 1);
    f.bypass = static_cast<int>((w >> 17) & 1);
    f.preMute = static_cast<int>((w >> 18) & 1);
    f.postMute = static_cast<int>((w >> 19) & 1);
    f.alwaysOn = static_cast<int>((w >> 20) & 1);
    f.chId = automixMaskChannel(mask);
    return f;
}

// Priority must lie in 0..15, since 16 would set the lowest gain bit.
qint64 updateMask(const AutomixMask &f)
{
    quint64 w = 0;
    w |= static_cast<quint64>(f.alwaysOn & 1) << 20;
    w |= static_cast<quint64>(f.postMute & 1) << 19;
    w |= static_cast<quint64>(f.preMute & 1) << 18;
    w |= static_cast<quint64>(f.bypass & 1) << 17;
    w |= static_cast<quint64>(f.chPos & 1) << 16;
    // Gain -10 (-1.0 dB) is stored as 0xFF6, and resolveMask's sign extension restores -10.
    w |= static_cast<quint64>(static_cast<quint32>(f.gain) & 0xFFF) << 4;
    w |= static_cast<quint64>(static_cast<quint32>(f.chId) & 0xFFFF) << 21;
    w |= static_cast<quint64>(static_cast<quint32>(f.priority));
    return static_cast<qint64>(w);
}
