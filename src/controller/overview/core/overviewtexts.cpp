/*
 * Converts raw device values into the texts shown on the overview pages, and some of them back
 * into numbers. The functions keep no state, but some feed each other: sums of streamLoad go to
 * bandwidthText, and the rounded result of temperature suits checkTemperature and temperatureText.
 * Input that is empty or out of range mostly falls back to a fixed value or text.
 */
#include "overviewtexts.h"

#include "core/uptimetext.h"
#include "truncint.h"

#include <QtMath>

#include <algorithm>
#include <cmath>
#include <limits>

namespace OverviewTexts {

int streamLoad(int sampleRate, int framesPerPacket, int bytesPerSample, int channels)
{
    if (sampleRate <= 0 || framesPerPacket <= 0)
        return 0;
    // Formats from devices and project files may be anything: three ints multiplied need more
    // than 64 bits, so the product is formed in doubles (exact for every real stream) and held
    // to int's range.
    const double packets = double(sampleRate / framesPerPacket);
    // For 48000 Hz, 48 frames, 3 bytes and 2 channels: 1000 packets of 3 * 48 * 2 + 54 = 342 bytes
    // give a load of 342.
    const double packetBytes = double(bytesPerSample) * framesPerPacket * channels + 54;
    return truncToInt(packets * packetBytes / 1000);
}

QString bandwidthText(qint64 rxTotal, qint64 txTotal)
{
    // A total of 342 becomes 3.42 and is shown as 3.4.
    return QString::number(rxTotal / 1000.0 * 10.0, 'f', 1) + QLatin1Char('/') +
           QString::number(txTotal / 1000.0 * 10.0, 'f', 1) + QStringLiteral(" Mbps");
}

QString uptimeText(const QString &uptime)
{
    return UptimeText::text(uptime);
}

qint64 uptimeSeconds(const QString &cell)
{
    if (!cell.contains(QLatin1Char(':')))
        return -1;
    const QStringList parts = cell.split(QLatin1Char(':'));
    // The page writes no count of 2^53 seconds or more; each part is held to that, so the sum
    // cannot wrap.
    constexpr qint64 kMax = qint64(1) << 53;
    const auto part = [&parts](int i, qint64 most) {
        return qBound<qint64>(-most, parts.value(i).toLongLong(), most);
    };
    // "1:02:03" gives 3600 + 120 + 3 = 3723. A missing part counts as 0, and the limits keep each
    // product within 2^53.
    const qint64 total = part(0, kMax / 3600) * 3600 + part(1, kMax / 60) * 60 + part(2, kMax);
    return qMax<qint64>(0, total);
}

double temperature(const QString &temp)
{
    const QString text = temp.isEmpty() ? QStringLiteral("0") : temp;
    // 85123 becomes 85.123 and then 85.1 after rounding.
    const double t = QString::number(text.toInt() / 1000.0, 'g', 6).toDouble();
    return qRound(10 * t) / 10.0;
}

QString temperatureText(double degrees)
{
    return QString::number(degrees, 'g', 6) + QStringLiteral("℃");
}

TemperatureState checkTemperature(double degrees, const QString &devName, bool chinese)
{
    TemperatureState s;
    // Both limits are exclusive and see the rounded value: 85040 thousandths round to 85.0, which
    // is still only a warning.
    if (degrees > 85.0) {
        s = {2, 1, true,
             chinese ? QStringLiteral("%1 温度异常，请检查设备")
                     : QStringLiteral("%1 temperature is abnormal, please check the equipment")};
    } else if (degrees > 80.0) {
        s = {1, 0, true,
             chinese
                 ? QStringLiteral("%1 温度过高，请注意散热")
                 : QStringLiteral("%1 temperature is too high, please pay attention to heat dissipation")};
    } else {
        return s;
    }
    s.message = s.message.arg(devName);
    return s;
}

QString packetTimeText(int sampleRate, int framesPerPacket)
{
    // The whole-number division drops a fraction of a packet; 48000 / 12 = 4000 packets per second
    // gives 0.25 ms.
    const int packets = (sampleRate > 0 && framesPerPacket > 0) ? sampleRate / framesPerPacket : 0;
    const double ms = packets > 0 ? 1000.0 / packets : 0.0;
    return QString::number(ms, 'f', 2) + QStringLiteral("ms");
}

QString latencyText(int delayUs)
{
    return QString::number(delayUs / 1000) + QStringLiteral("ms");
}

QString levelText(const QStringList &values)
{
    QString text;
    const int n = values.size();
    for (int i = 0; i < n && i < 32; ++i) {
        if (i > 0 && i % 8 == 0)
            text += QLatin1Char('\n');
        QString value = values.at(i);
        // -90 lies below the -70 limit, so silence ends up as "-".
        value.replace(QLatin1String("-inf"), QLatin1String("-90"));
        // Cuts towards zero before the test, so -70.9 still shows as -70 while -71 shows as "-".
        const double v = std::trunc(value.toDouble());
        // The negated comparison also catches NaN, and the upper bound keeps the cast to int in
        // range.
        if (!(v >= -70.0) || v > double(std::numeric_limits<int>::max()))
            text += QLatin1Char('-');
        else
            text += QString::number(int(v));
        // No slash follows the eighth value of a line or the last value, so lines don't end in
        // one.
        if ((i + 1) % 8 != 0 && i < n - 1)
            text += QLatin1Char('/');
    }
    return text;
}

int levelFontSize(int count)
{
    if (count < 9)
        return 16;
    if (count < 17)
        return 15;
    if (count < 25)
        return 14;
    return 12;
}

bool priorityAccepted(const QString &text)
{
    // Other leading zeros pass, such as "007"; the limit of three characters keeps the number
    // small for the test below.
    if (text.isEmpty() || text.size() > 3 || text == QLatin1String("00") || text == QLatin1String("000"))
        return false;
    for (const QChar c : text) {
        if (!c.isDigit())
            return false;
    }
    return text.toInt() <= 255;
}

QStringList sortByUptime(const QList<QPair<qint64, QString>> &rows, int sortIndex)
{
    QList<QPair<qint64, QString>> sorted = rows;
    // An index other than 2 sorts ascending. The comparisons must stay strict, or equal uptimes
    // would lose their order.
    std::stable_sort(sorted.begin(), sorted.end(), [sortIndex](const auto &a, const auto &b) {
        return sortIndex == 2 ? a.first > b.first : a.first < b.first;
    });
    QStringList ids;
    for (const auto &row : sorted)
        ids << row.second;
    return ids;
}

} // namespace OverviewTexts
