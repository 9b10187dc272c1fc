/*
 * Converts between numbers and the strings that carry them in the DSP JSON. The number readers
 * report no error to the caller: a value that is not a string or does not convert reads as 0. For
 * JsonRef, toInt, toFloat and boolExact first work on the raw characters from plainString() and
 * build a QString only when those do not settle the value. Both routes have to agree, or the same
 * text would read differently depending on its form.
 */
#include "dsp/model/dspjsonvalues.h"

#include "dsp/model/dspglobals.h"

#include <QJsonDocument>

#include <charconv>
#include <cmath>

namespace DspJson {

QString floatText(float v)
{
    // Six digits hide the noise of widening: 0.1f becomes 0.10000000149 as a double but is written
    // "0.1". Larger values lose digits, so 1234567 gives "1.23457e+06".
    return QString::number(static_cast<double>(v), 'g', 6);
}

int toInt(const QJsonValue &v)
{
    if (!v.isString())
        return 0;
    bool ok = false;
    const int n = v.toString().toInt(&ok, 10);
    return ok ? n : 0;
}

int toIntAutoBase(const QJsonValue &v)
{
    if (!v.isString())
        return 0;
    bool ok = false;
    // Base 0 lets the prefix decide: "0x10" gives 16 and "010" gives 8, where toInt() reads 0 and
    // 10.
    const int n = v.toString().toInt(&ok, 0);
    return ok ? n : 0;
}

qint64 toInt64AutoBase(const QJsonValue &v)
{
    if (!v.isString())
        return 0;
    bool ok = false;
    const qint64 n = v.toString().toLongLong(&ok, 0);
    return ok ? n : 0;
}

namespace {

// "nan", "inf" and the like convert, but no control can show them and no device takes them.
float finiteOr(float f, float fallback, const QString &text)
{
    if (std::isfinite(f))
        return f;
    qCWarning(lcDspModel) << "DSP value refused: not a finite number," << text.left(40);
    return fallback;
}

} // namespace

float toFloat(const QJsonValue &v, float fallback)
{
    if (!v.isString())
        return 0.0f;
    bool ok = false;
    const QString t = v.toString();
    const float f = t.toFloat(&ok);
    // The fallback replaces only NaN and infinity; text that does not convert gives 0 even when
    // the caller passed another fallback.
    return ok ? finiteOr(f, fallback, t) : 0.0f;
}

QString text(const JsonRef &v)
{
    return v.toString();
}

int toInt(const JsonRef &v)
{
    const char *p = nullptr;
    int n = 0;
    if (v.plainString(&p, &n)) {
        // Plain decimal texts of up to 9 digits cannot overflow and read the same as below.
        const bool neg = n > 0 && p[0] == '-';
        const int digits = n - (neg ? 1 : 0);
        if (digits >= 1 && digits <= 9) {
            int value = 0;
            int i = neg ? 1 : 0;
            for (; i < n && p[i] >= '0' && p[i] <= '9'; ++i)
                value = value * 10 + (p[i] - '0');
            // A stray character stops the loop early, so texts like "+5" drop through to the
            // QString conversion instead of returning a partial number.
            if (i == n)
                return neg ? -value : value;
        }
    }
    if (!v.isString())
        return 0;
    bool ok = false;
    const int value = v.toString().toInt(&ok, 10);
    return ok ? value : 0;
}

int toIntAutoBase(const JsonRef &v)
{
    if (!v.isString())
        return 0;
    bool ok = false;
    const int value = v.toString().toInt(&ok, 0);
    return ok ? value : 0;
}

qint64 toInt64AutoBase(const JsonRef &v)
{
    if (!v.isString())
        return 0;
    bool ok = false;
    const qint64 value = v.toString().toLongLong(&ok, 0);
    return ok ? value : 0;
}

float toFloat(const JsonRef &v, float fallback)
{
    const char *p = nullptr;
    int n = 0;
    if (v.plainString(&p, &n) && n > 0 && n <= 20) {
        // Plain decimals ("-12.5") convert exactly as the text conversion below does (correctly
        // rounded to double, then to float) and stay far inside the float range.
        int i = p[0] == '-' ? 1 : 0;
        const int intStart = i;
        while (i < n && p[i] >= '0' && p[i] <= '9')
            ++i;
        // Digits are required before the point and, if there is one, after it; ".5" and "5." are
        // left to the text conversion.
        bool plain = i > intStart;
        if (plain && i < n && p[i] == '.') {
            const int fracStart = ++i;
            while (i < n && p[i] >= '0' && p[i] <= '9')
                ++i;
            plain = i > fracStart;
        }
        // An exponent leaves i short of n, so "1e3" also takes the slower route, where the finite
        // check applies.
        if (plain && i == n) {
            double d = 0;
            if (std::from_chars(p, p + n, d).ec == std::errc())
                return static_cast<float>(d);
        }
    }
    if (!v.isString())
        return 0.0f;
    bool ok = false;
    const QString t = v.toString();
    const float f = t.toFloat(&ok);
    return ok ? finiteOr(f, fallback, t) : 0.0f;
}

bool boolExact(const JsonRef &v)
{
    const char *p = nullptr;
    int n = 0;
    // The raw characters settle it alone: "01" is false here although boolNum() accepts it.
    if (v.plainString(&p, &n))
        return n == 1 && p[0] == '1';
    return v.isString() && v.toString() == QLatin1String("1");
}

QString compact(const QJsonObject &obj)
{
    return QString::fromUtf8(QJsonDocument(obj).toJson(QJsonDocument::Compact));
}

} // namespace DspJson
