#pragma once

#include "dsp/model/jsondom.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QString>

// Value forms of the DSP texts: every scalar travels as a JSON string.
namespace DspJson {

// Single-precision value widened to double, general notation with 6 significant digits.
QString floatText(float v);
inline QString intText(qint64 v)
{
    return QString::number(v);
}
inline QString boolText(bool v)
{
    return v ? QStringLiteral("1") : QStringLiteral("0");
}

// A JSON string gives its characters; any other value, and a missing one, the empty text.
inline QString text(const QJsonValue &v)
{
    return v.isString() ? v.toString() : QString();
}
// Decimal integer; 0 when the text does not convert.
int toInt(const QJsonValue &v);
// Integer whose base comes from its prefix ("0x" hexadecimal, leading "0" octal, else decimal).
int toIntAutoBase(const QJsonValue &v);
qint64 toInt64AutoBase(const QJsonValue &v);
// Decimal float; 0 when the text does not convert. A NaN or infinite value ("nan", "inf") is
// refused with a log line and gives fallback.
float toFloat(const QJsonValue &v, float fallback = 0.0f);
// True when the text converts to the integer 1 ("1", "01").
inline bool boolNum(const QJsonValue &v)
{
    return toInt(v) == 1;
}
// True only for the text "1".
inline bool boolExact(const QJsonValue &v)
{
    return v.isString() && v.toString() == QLatin1String("1");
}

// The same readings of a value of a JsonDom.
QString text(const JsonRef &v);
int toInt(const JsonRef &v);
int toIntAutoBase(const JsonRef &v);
qint64 toInt64AutoBase(const JsonRef &v);
float toFloat(const JsonRef &v, float fallback = 0.0f);
inline bool boolNum(const JsonRef &v)
{
    return toInt(v) == 1;
}
bool boolExact(const JsonRef &v);

// Compact text with the keys of every object in ascending order.
QString compact(const QJsonObject &obj);

} // namespace DspJson
