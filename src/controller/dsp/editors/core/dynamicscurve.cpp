/*
 * Converts between stored dynamics settings and what the editor shows: slider index, fader
 * position, curve points and meter value. The functions keep no state, and both curves take their
 * ratio through drawnRatio, so neither divides by zero nor multiplies by infinity.
 */
#include "dsp/editors/core/dynamicscurve.h"

#include "dsp/editors/core/blockeditorrules.h"

#include <QJsonValue>
#include <QVariant>

#include <cmath>
#include <limits>

namespace {

const double kRatios[DynamicsCurve::kRatioCount] = {1.2, 1.5, 2, 3, 4, 6, 10, 20, 40, 128};

} // namespace

namespace DynamicsCurve {

double indexToRatio(int index)
{
    return kRatios[qBound(0, index, kRatioCount - 1)];
}

int ratioToIndex(double ratio)
{
    // The tolerance lets a ratio widened from float match: 1.2f is about 5e-8 off 1.2. An unlisted
    // 2.5 gives 0, the same answer as 1.2.
    for (int i = 0; i < kRatioCount; ++i)
        if (std::abs(kRatios[i] - ratio) < 1e-6)
            return i;
    return 0;
}

QString ratioLabel(double ratio)
{
    return QString::number(ratio, 'g', 6) + QStringLiteral(":1");
}

int levelPosition(float db)
{
    return levelPosition(double(db));
}

int levelPosition(double db)
{
    // -20.05 dB gives 799.5, cut to 799. NaN fails v > 0 below and so gives the lowest int.
    const double v = std::trunc(db * 10.0 + 1000.0);
    // A foreign configuration may hold anything; the cast must stay defined.
    if (!std::isfinite(v))
        return v > 0 ? std::numeric_limits<int>::max() : std::numeric_limits<int>::min();
    return int(qBound(double(std::numeric_limits<int>::min()), v, double(std::numeric_limits<int>::max())));
}

double levelDb(int position)
{
    return (position - 1000) / 10.0;
}

double drawnRatio(double ratio)
{
    return ratio > 0.0 && std::isfinite(ratio) ? ratio : 1.0;
}

QVector<QPointF> compressorCurve(double trigDb, double ratio)
{
    const double r = drawnRatio(ratio);
    // Threshold -20 and ratio 4 end the curve at -20 + 20 / 4 = -15 dB.
    return {QPointF(-100.0, -100.0), QPointF(trigDb, trigDb), QPointF(0.0, trigDb + (0.0 - trigDb) / r)};
}

QVector<QPointF> expanderCurve(double trigDb, double ratio)
{
    const double r = drawnRatio(ratio);
    // Threshold -40 and ratio 2 start it at -40 - 60 * 2 = -160 dB, below the input range and not
    // clipped here.
    return {QPointF(-100.0, trigDb - (trigDb + 100.0) * r), QPointF(trigDb, trigDb), QPointF(0.0, 0.0)};
}

int reductionMeterValue(const QJsonObject &reply)
{
    const QJsonValue v = reply.value(QLatin1String("obj")).toObject().value(QLatin1String("gain"));
    // Devices send it as a text; a number reads the same.
    return reductionMeterValue(v.isDouble() ? QString::number(v.toDouble(), 'g', 17) : v.toString());
}

int reductionMeterValue(const QString &gainText)
{
    bool ok = false;
    const double gain = gainText.trimmed().toDouble(&ok);
    if (!ok)
        return -60;
    return qBound(-60, BlockEditorRules::gainReductionValue(gain), 0);
}

} // namespace DynamicsCurve
