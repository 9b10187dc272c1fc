#pragma once

#include <QJsonObject>
#include <QPointF>
#include <QString>
#include <QVector>

// Rules of the compressor, expander and limiter editors without widgets: the ratio slider's
// table, the threshold fader, the static curves and the gain reduction meter.
namespace DynamicsCurve {

// The ratio slider's ten positions (n of n:1).
constexpr int kRatioCount = 10;
double indexToRatio(int index);
// First position whose ratio differs by less than 1e-6; 0 when none does.
int ratioToIndex(double ratio);
// "2:1", "1.2:1", "2.5:1": the ratio with up to 6 significant digits.
QString ratioLabel(double ratio);

// Threshold and limit faders, ten steps per dB: -100 dB is 0, 0 dB is 1000. The position is
// computed in double precision from the stored float and cut toward zero.
int levelPosition(float db);
int levelPosition(double db);
double levelDb(int position);

// Ratio the curves are drawn with: one of 0 or less (or not a number) draws as 1:1.
double drawnRatio(double ratio);
// Hard-knee curves over inputs from -100 to 0 dBFS, three points each.
// Compressor: unity gain up to the threshold, slope 1/R above it.
QVector<QPointF> compressorCurve(double trigDb, double ratio);
// Downward expander: slope R below the threshold, unity gain above it.
QVector<QPointF> expanderCurve(double trigDb, double ratio);

// The gain reduction meter's value for a "getBorderProcStatus" reply: its "obj" "gain" (a linear
// factor written as text), in dB with the meters' rounding; a gain that is 0, negative or no
// number shows -60.
int reductionMeterValue(const QJsonObject &reply);
int reductionMeterValue(const QString &gainText);

} // namespace DynamicsCurve
