#include "valueboxrule.h"

#include <QRegularExpression>

#include <cmath>

namespace ValueBoxRule {

Outcome check(const QString &typed, double minimum, double maximum, int decimals)
{
    const QString text = typed.trimmed();
    static const QRegularExpression number(QStringLiteral("^([+-]?)(\\d*)(?:([.,])(\\d*))?$"));
    const QRegularExpressionMatch m = number.match(text);
    if (!m.hasMatch())
        return Outcome::NotANumber;
    const QString whole = m.captured(2);
    const QString places = m.captured(4);
    const bool pointed = !m.captured(3).isEmpty();
    if (pointed && decimals <= 0)
        return Outcome::NotANumber;
    if (places.size() > decimals)
        return Outcome::TooManyDecimals;
    const bool negative = m.captured(1) == QLatin1String("-");
    if (negative && minimum >= 0)
        return Outcome::OutOfRange;
    if (whole.isEmpty() && places.isEmpty())
        return Outcome::Partial;
    // Digits beyond what a double holds exactly are out of any box's range.
    if (whole.size() > 15)
        return Outcome::OutOfRange;
    const double magnitude = (whole.isEmpty() ? 0.0 : whole.toDouble()) +
                             (places.isEmpty() ? 0.0 : (QStringLiteral("0.") + places).toDouble());
    const double value = negative ? -magnitude : magnitude;
    if (value >= minimum && value <= maximum)
        return pointed && places.isEmpty() ? Outcome::Partial : Outcome::Fits;
    // What typing on can still make of it: more whole digits make the number larger, more
    // places (while the box shows them) keep it within the next step of its last place.
    double reachLow = magnitude;
    double reachHigh = magnitude;
    if (!pointed)
        reachHigh = HUGE_VAL;
    else if (places.size() < decimals)
        reachHigh = magnitude + std::pow(10.0, -places.size());
    const double low = negative ? -reachHigh : reachLow;
    const double high = negative ? -reachLow : reachHigh;
    return high >= minimum && low <= maximum ? Outcome::Partial : Outcome::OutOfRange;
}

QString rangeText(double minimum, double maximum, int decimals)
{
    const int places = qMax(0, decimals);
    return QString::number(minimum, 'f', places) + QLatin1Char('~') + QString::number(maximum, 'f', places);
}

} // namespace ValueBoxRule
