/*
 * Converts packet time, network delay and sample width between display text and the values sent.
 * Numbers are written through number6, and times in ms are read back through numberBeforeMs. Input
 * without a usable number gives an empty text or 0, depending on the method.
 */
#include "packettiming.h"

#include <cmath>

QString PacketTiming::number6(double value)
{
    return QString::number(value, 'g', 6);
}

QString PacketTiming::msText(double ms)
{
    return number6(ms) + QStringLiteral("ms");
}

double PacketTiming::numberBeforeMs(const QString &text, bool *ok)
{
    const int at = text.indexOf(QLatin1String("ms"));
    bool valid = false;
    double value = (at < 0 ? text : text.left(at)).trimmed().toDouble(&valid);
    if (!valid || !std::isfinite(value))
        value = 0;
    if (ok)
        *ok = valid && std::isfinite(value);
    return value;
}

QString PacketTiming::dividerFromMs(double ms)
{
    // Written as a negated comparison so that NaN, which fails every comparison, is refused as
    // well.
    if (!(ms > 0) || !std::isfinite(ms))
        return QString();
    return number6(1000.0 / ms);
}

QString PacketTiming::msTextFromDivider(const QString &divider)
{
    bool ok = false;
    const double d = divider.trimmed().toDouble(&ok);
    if (!ok || !(d > 0) || !std::isfinite(d))
        return QString();
    return msText(1000.0 / d);
}

QString PacketTiming::currentPacketTimeText(int sampleRate, int pFrameNum)
{
    if (pFrameNum <= 0)
        return QString();
    // Integer division drops the fraction: 44100 / 48 gives 918 packets, so "1.08932ms". A result
    // of 0 must be caught before it divides.
    const int packetsPerSecond = sampleRate / pFrameNum;
    if (packetsPerSecond <= 0)
        return QString();
    return msText(1000.0 / packetsPerSecond);
}

bool PacketTiming::delayCoversPacketTime(double delayMs, double packetMs)
{
    // Equality is enough: a delay of 1 ms covers packets of 0.25 ms.
    return !(delayMs < packetMs * 4);
}

QString PacketTiming::delayTextFromUs(int delayUs)
{
    // Whole milliseconds only: 5500 gives "5ms".
    return QString::number(delayUs / 1000) + QStringLiteral("ms");
}

QString PacketTiming::delayUsFromText(const QString &text)
{
    const double us = numberBeforeMs(text) * 1000;
    // Keeps the cast below in range, and the result within a 32-bit int.
    if (!(std::fabs(us) < 2e9))
        return QStringLiteral("0");
    return QString::number(static_cast<long long>(us));
}

int PacketTiming::bytesFromWidthText(const QString &text)
{
    if (text.contains(QLatin1String("16")))
        return 2;
    if (text.contains(QLatin1String("32")))
        return 4;
    return 3;
}

int PacketTiming::widthIndexFromBytes(int bytes)
{
    return bytes >= 2 && bytes <= 4 ? bytes - 2 : -1;
}
