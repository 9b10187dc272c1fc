/*
 * Converts between the fader pages' texts and their numbers: gain fields, fader positions, level
 * readings, lock codes, group names and widget names. The functions keep no state and can be
 * called in any order. Gains pass through one clamp to the kMinDb to kMaxDb range, and both level
 * readers share one parser that turns unreadable text into minus infinity.
 */
#include "dsp/mixer/core/mixertext.h"

#include <QStringList>

#include <cmath>
#include <limits>

namespace MixerText {

namespace {

double clampDb(double v)
{
    return qBound(kMinDb, v, kMaxDb);
}

bool allowedNameChar(QChar c)
{
    return (c.isLetterOrNumber() && c.isPrint()) || c == QLatin1Char(' ') || c == QLatin1Char('-') ||
           c == QLatin1Char('_');
}

// A level text as a number; "-inf" and other text that is no number read as minus infinity.
double levelValue(const QString &text)
{
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    if (!ok || std::isnan(v))
        return -std::numeric_limits<double>::infinity();
    return v;
}

} // namespace

double gainFromField(const QString &text)
{
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    // Unreadable or infinite text counts as 0 dB.
    return clampDb(ok && std::isfinite(v) ? v : 0.0);
}

double stepField(const QString &text, double delta)
{
    bool ok = false;
    double v = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(v))
        v = 0.0;
    // Tenths kept exact, so 11.95 + 0.1 is 12 and 0.1 + 0.2 shows 0.3.
    return clampDb(std::round((v + delta) * 1000.0) / 1000.0);
}

QString shortText(double v)
{
    // Negative zero compares equal to 0.0, so this assignment drops its sign.
    if (v == 0.0)
        v = 0.0; // no "-0"
    return QString::number(v, 'g', 6);
}

double roundTenth(double gainDb)
{
    return std::round(gainDb * 10.0) / 10.0;
}

int faderPos(double gainDb)
{
    // The nudge away from zero keeps a product just short of a whole tenth, such as 6.9999999999,
    // from being cut to 6. A gain of -3.27 gives -32.
    const double t = std::trunc(gainDb * 10.0 + (gainDb < 0 ? -1e-9 : 1e-9));
    return int(qBound(-600.0, t, 120.0));
}

QString groupFillText(double gainDb)
{
    // The fader's range: a gain beyond it shows the end the fader shows; the group keeps its gain.
    QString t = QString::number(clampDb(gainDb), 'f', 1);
    if (t.endsWith(QLatin1String(".0")))
        t.chop(2);
    // A small negative gain can get here as "-0".
    if (t.toDouble() == 0.0)
        t = QStringLiteral("0");
    return t;
}

// Unlike groupFillText this keeps the decimal, so 3 shows as "3.0"; only "0.0" is shortened.
QString groupValueText(double gainDb)
{
    const QString t = QString::number(clampDb(gainDb), 'f', 1);
    return t == QLatin1String("0.0") ? QStringLiteral("0") : t;
}

Level plainLevel(const QString &text)
{
    const double m = qMax(levelValue(text), kMinDb);
    // A level above kMaxDb keeps its value but shows no signal.
    return {m, m > kMinDb && m <= kMaxDb};
}

Level truncatedLevel(const QString &text)
{
    const double v = levelValue(text);
    if (v < kMinDb)
        return {kMinDb, false};
    const double m = std::trunc(v);
    // Tested after truncation, so -59.5 becomes -59 and meets the lower limit.
    return {m, m >= -59.0 && m <= kMaxDb};
}

int levelBarValue(double db)
{
    // Bounded before the cast, because converting an infinite or huge double to int is undefined.
    return int(std::round(qBound(-1000.0, db, 1000.0)));
}

int mapLock(int rawCode)
{
    switch (rawCode) {
    case 1:
        return 1;
    case 2:
        return 3;
    case 3:
        return 2;
    default:
        return 0;
    }
}

// Expects the raw code, not mapLock's result, where 2 and 3 trade places.
bool changeRefused(int rawCode)
{
    return rawCode == 1 || rawCode == 3;
}

NameCheck checkGroupName(const QString &trimmedName)
{
    if (trimmedName.isEmpty())
        return NameCheck::Empty;
    for (const QChar c : trimmedName) {
        if (!allowedNameChar(c))
            return NameCheck::SpecialCharacter;
    }
    // Checked last, so a long name with a forbidden character reports the character.
    if (trimmedName.size() > kMaxGroupName)
        return NameCheck::TooLong;
    return NameCheck::Ok;
}

NameIndicator groupNameIndicator(const QString &text)
{
    NameIndicator result = NameIndicator::Unchanged;
    if (text.isEmpty())
        result = NameIndicator::Error;
    for (const QChar c : text) {
        if (c.isLetterOrNumber() && c.isPrint()) {
            result = NameIndicator::Edit;
        } else if (c != QLatin1Char(' ') && c != QLatin1Char('-') && c != QLatin1Char('_')) {
            result = NameIndicator::Error;
            // Stops here so that a later letter cannot turn Error back into Edit.
            break;
        }
    }
    if (text.size() > kMaxGroupName)
        result = NameIndicator::Error;
    return result;
}

// Part 2 of "bt:inIndex:3:outIndex:7" is 3; part 1 gives 0 with ok false, so only ok tells a real
// 0 from a failure. part must not be negative, as only the upper end is checked.
int namePart(const QString &objectName, int part, bool *ok)
{
    const QStringList parts = objectName.split(QLatin1Char(':'));
    bool good = false;
    const int v = part < parts.size() ? parts.at(part).toInt(&good) : 0;
    if (ok)
        *ok = good;
    return good ? v : 0;
}

} // namespace MixerText
