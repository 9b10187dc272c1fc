#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

// Texts and small rules of the overview pages (clock, network information, levels).
namespace OverviewTexts {

// Thousands of bytes per second of one stream: packets per second times the bytes of a packet
// (54 bytes of headers each); 0 when the rate or the frames per packet is not positive.
int streamLoad(int sampleRate, int framesPerPacket, int bytesPerSample, int channels);
// "rx/tx Mbps" with one decimal each; the totals are sums of stream loads (x 10 / 1000).
QString bandwidthText(qint64 rxTotal, qint64 txTotal);

// A device's "uptime" (seconds, a fraction allowed) as hours:minutes:seconds without leading
// zeros, or "——" when it is no count of seconds; as the maintenance page shows it.
QString uptimeText(const QString &uptime);
// The uptime cell back in seconds; -1 when it holds no time ("——", "NA").
qint64 uptimeSeconds(const QString &cell);
// A device's "temp" (thousandths of a degree) in degrees, rounded to one decimal; empty reads 0.
double temperature(const QString &temp);
// The temperature as the cell shows it ("85.1℃").
QString temperatureText(double degrees);

// Warning state of a reply's temperature: 0 fine, 1 above 80 (warning), 2 above 85 (error).
struct TemperatureState
{
    int state = 0;
    int tipType = 0; // 1 error, 0 warning
    bool show = false;
    QString message;
};
TemperatureState checkTemperature(double degrees, const QString &devName, bool chinese);

// Packet time of a stream as "0.25ms"; "0.00ms" when the rate or the frames per packet is 0.
QString packetTimeText(int sampleRate, int framesPerPacket);
// Network latency "5ms" from microseconds (truncated).
QString latencyText(int delayUs);

// Up to 32 level values (dBFS texts) as "a/b/.../h" lines of eight; "-inf" and values below -70
// show as "-", what is not a number as 0.
QString levelText(const QStringList &values);
// Pixel size (before scaling) of a level label holding that many values.
int levelFontSize(int count);

// Whether the priority field's text may be sent: digits, 0 to 255; empty, "00" and "000" are refused.
bool priorityAccepted(const QString &text);

// Device ids ordered by uptime: index 1 ascending, 2 descending; equal keys keep their order.
QStringList sortByUptime(const QList<QPair<qint64, QString>> &rows, int sortIndex);

} // namespace OverviewTexts
