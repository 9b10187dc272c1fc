#pragma once

#include <QString>

#include <cstdint>

// The lock word as text of '0' and '1', most significant bit first, left-padded with '0' to 32
// characters: hexadecimal when the text contains "0x", else decimal. Text that is not a signed
// 32-bit number reads as 0; a negative number gives its 32-bit two's complement.
QString lockValueToBits(const QString &value);

// A device's two lock words ("val" of "getLock" and "setLock") and the codes kept in its record:
// routeLock 0 normal / 1 read-only; devLock 0 normal / 1 read-only / 2 hidden; dspLock 0 normal /
// 1 read-only / 2 details read-only / 3 hidden.
namespace LockWords {

struct DevCodes
{
    int routeLock = 0;
    int devLock = 0;
};

// Device word: bit 0 routes read-only, bit 1 detail read-only, bit 16 detail hidden.
DevCodes readDevWord(const QString &val);
// DSP word. A word without bit 0 means normal in a "getLock" reply, while a "setLock" reply
// leaves the code as it was (current).
enum class DspSource { GetLockReply, SetLockReply };
int readDspWord(const QString &val, DspSource source, int current);

// The words sent with "setLock": "0x" and lower-case hexadecimal without leading zeros.
QString devWord(int routeLock, int devLock);
QString dspWord(int dspLock);

// The DSP "setLock" goes to the lock port for the models that serve their DSP there, else to the
// DSP service.
uint16_t dspSetLockPort(const QString &model);

} // namespace LockWords
