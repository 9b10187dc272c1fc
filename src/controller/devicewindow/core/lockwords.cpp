/*
 * Translates between the device's lock words and the small codes kept in its record. The readers
 * parse the text with wordOf and test single bits; the writers build words that the readers turn
 * back into the same codes.
 */
#include "lockwords.h"

#include "core/deviceports.h"

namespace {

quint32 wordOf(const QString &value)
{
    bool ok = false;
    const QString t = value.trimmed();
    const int n = value.contains(QLatin1String("0x")) ? t.toInt(&ok, 16) : t.toInt(&ok, 10);
    return ok ? quint32(n) : 0u;
}

bool bit(quint32 word, int k)
{
    return (word >> k) & 1u;
}

QString hexWord(quint32 word)
{
    return QStringLiteral("0x") + QString::number(word, 16);
}

} // namespace

QString lockValueToBits(const QString &value)
{
    return QString::number(wordOf(value), 2).rightJustified(32, QLatin1Char('0'));
}

namespace LockWords {

DevCodes readDevWord(const QString &val)
{
    const quint32 w = wordOf(val);
    DevCodes codes;
    codes.routeLock = bit(w, 0) ? 1 : 0;
    // Bit 16 is tested first because the hidden word carries bit 1 as well.
    codes.devLock = bit(w, 16) ? 2 : (bit(w, 1) ? 1 : 0);
    return codes;
}

int readDspWord(const QString &val, DspSource source, int current)
{
    // An explicit zero clears the lock even in a "setLock" reply, where other words without bit 0
    // keep current.
    if (val == QLatin1String("0x0") || val == QLatin1String("0"))
        return 0;
    const quint32 w = wordOf(val);
    if (!bit(w, 0))
        return source == DspSource::GetLockReply ? 0 : current;
    // The order matters: 0x1001f has bits 0, 1 and 16 and must give 3, while 0x1f gives 1 and 0x1
    // gives 2.
    if (bit(w, 16))
        return 3;
    return bit(w, 1) ? 1 : 2;
}

QString devWord(int routeLock, int devLock)
{
    // The two locks share one word: routeLock 1 with devLock 2 gives 0x1 | 0x10002 = "0x10003".
    quint32 w = routeLock == 1 ? 0x1u : 0u;
    if (devLock == 1)
        w |= 0x2u;
    else if (devLock == 2)
        w |= 0x10002u;
    return hexWord(w);
}

QString dspWord(int dspLock)
{
    switch (dspLock) {
    case 1:
        return hexWord(0x1fu);
    case 2:
        return hexWord(0x1u);
    case 3:
        return hexWord(0x1001fu);
    default:
        return hexWord(0u);
    }
}

uint16_t dspSetLockPort(const QString &model)
{
    if (model == QLatin1String("4917") || model == QLatin1String("kPan"))
        return DevicePorts::kLock;
    return DevicePorts::kDsp;
}

} // namespace LockWords
