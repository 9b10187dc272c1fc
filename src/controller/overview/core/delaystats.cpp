/*
 * Parses a delay reply into twelve texts, derives the late counts and bar values from them, and
 * scales the bars logarithmically. The texts are read by position, so fromReply, lateText and bars
 * depend on one key order. The scale works when grow has seen the values before percent is asked
 * for them. Two further functions write and read the text that names a stream.
 */
#include "delaystats.h"

#include <QtMath>

#include <cmath>

namespace {

// lateText and bars use positions 7, 10 and 11 as the late counts and 1 to 6 as the buckets, so a
// reordered key would change their results.
const char *const kKeys[12] = {"total", "in125",  "in250", "in500", "in1ms",       "in2ms",
                               "in4ms", "out4ms", "avgUs", "maxUs", "notContinue", "exceedDelay"};

QString dotted(quint32 ip)
{
    return QStringLiteral("%1.%2.%3.%4")
        .arg(ip >> 24)
        .arg((ip >> 16) & 0xFF)
        .arg((ip >> 8) & 0xFF)
        .arg(ip & 0xFF);
}

} // namespace

DelayStats DelayStats::fromReply(const QJsonObject &reply)
{
    DelayStats s;
    for (int i = 0; i < 12; ++i) {
        bool ok = false;
        const int v = reply.value(QLatin1String(kKeys[i])).toString().toInt(&ok);
        s.texts[size_t(i)] = QString::number(ok ? v : 0);
    }
    return s;
}

QString DelayStats::lateText(int workMode) const
{
    if (workMode == 1)
        return texts[7] + QLatin1Char('/') + texts[10] + QLatin1Char('/') + texts[11];
    return QString::number(texts[7].toLongLong() + texts[10].toLongLong() + texts[11].toLongLong());
}

std::array<qint64, 7> DelayStats::bars() const
{
    std::array<qint64, 7> b{};
    for (size_t i = 0; i < 6; ++i)
        b[i] = texts[i + 1].toLongLong();
    b[6] = texts[7].toLongLong() + texts[10].toLongLong() + texts[11].toLongLong();
    return b;
}

bool DelayHistogram::grow(const std::array<qint64, 7> &values)
{
    // The base is kept between calls and only grows here. With base 4, a value of 5000 reaches 4^6
    // = 4096, so the base becomes 8, whose sixth power is 262144.
    bool changed = false;
    for (qint64 v : values) {
        // Past 2^30 a doubling would overflow; 2^180 covers every 64-bit count anyway.
        while (m_base < (1 << 30) && double(v) >= std::pow(double(m_base), 6.0)) {
            m_base *= 2;
            changed = true;
        }
    }
    return changed;
}

int DelayHistogram::percent(qint64 value) const
{
    if (value <= 0)
        return 0;
    // This is the logarithm to the current base as a share of 6: with base 4, a value of 100 gives
    // 55. A value of 1 gives 0, the same as no packets.
    const double p = 100.0 * std::log(double(value)) / (6.0 * std::log(double(m_base)));
    return qBound(0, int(std::trunc(p)), 100);
}

QString DelayHistogram::label(int k) const
{
    return QString::number(qint64(std::llround(std::pow(double(m_base), double(k)))));
}

QString delayStreamEntry(bool ucast, int slot, quint32 srcIp, quint32 dstIp)
{
    return QStringLiteral("%1:%2 %3->%4")
        .arg(ucast ? QStringLiteral("ucast") : QStringLiteral("mcast"))
        .arg(slot)
        .arg(dotted(srcIp), dotted(dstIp));
}

QString delayStreamSdpId(const QString &entry, bool *ucast)
{
    for (const bool u : {true, false}) {
        const QString prefix = u ? QStringLiteral("ucast:") : QStringLiteral("mcast:");
        const int at = entry.indexOf(prefix);
        if (at < 0)
            continue;
        const QString rest = entry.mid(at + prefix.size());
        if (ucast)
            *ucast = u;
        return rest.left(rest.indexOf(QLatin1Char(' ')) < 0 ? rest.size() : rest.indexOf(QLatin1Char(' ')));
    }
    return QString();
}
