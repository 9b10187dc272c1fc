#pragma once

#include <QString>

// Packet time, network delay and sample width as the settings page shows and sends them.
// Packet time travels as a packet rate (the divider, 1000 / ms: "4000" for 0.25 ms), the
// network delay in microseconds; the device needs a delay of at least 4 packet times.
class PacketTiming
{
public:
    // A number with up to 6 significant digits ("0.25", "1000").
    static QString number6(double value);
    // "0.25ms".
    static QString msText(double ms);
    // The number before "ms" ("0.25ms" gives 0.25); ok false (and 0) when there is none.
    static double numberBeforeMs(const QString &text, bool *ok = nullptr);

    // The divider text of a packet time; empty for a packet time that is not positive.
    static QString dividerFromMs(double ms);
    // "0.25ms" for "4000"; empty for a divider that is not a positive number.
    static QString msTextFromDivider(const QString &divider);
    // The packet time of a stream of that rate and frames per packet (packets per second by
    // integer division). Empty when it cannot be known: no frames per packet, or fewer packets
    // than one a second.
    static QString currentPacketTimeText(int sampleRate, int pFrameNum);

    // Whether a network delay covers 4 packet times. A packet time that is not known (0) sets
    // no limit.
    static bool delayCoversPacketTime(double delayMs, double packetMs);

    // "5ms" for 5000 us.
    static QString delayTextFromUs(int delayUs);
    // The microseconds of a delay text ("5ms" gives "5000"), truncated.
    static QString delayUsFromText(const QString &text);

    // Sample width: "16 Bits" 2 bytes, "32 Bits" 4, anything else 3.
    static int bytesFromWidthText(const QString &text);
    // The entry of "16 Bits", "24 Bits", "32 Bits" for a byte count; -1 for any other count.
    static int widthIndexFromBytes(int bytes);
};
