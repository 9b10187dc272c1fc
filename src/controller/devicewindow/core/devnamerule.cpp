/*
 * Judges a device name, by check for the trimmed text and by liveTip for the text as typed. Both
 * test each code point with isAllowed and count code points, but rank two faults in opposite
 * order.
 */
#include "devnamerule.h"

#include <QChar>
#include <QVector>

bool DevNameRule::isAllowed(uint codePoint)
{
    if (codePoint == ' ' || codePoint == '-' || codePoint == '_')
        return true;
    return QChar::isLetterOrNumber(codePoint) && QChar::isPrint(codePoint);
}

int DevNameRule::length(const QString &text)
{
    return text.toUcs4().size();
}

DevNameRule::Verdict DevNameRule::check(const QString &text, const QString &current)
{
    const QString name = text.trimmed();
    // Tested first, so a current name that breaks the rules still comes back as Unchanged.
    if (name == current)
        return Unchanged;
    if (name.isEmpty())
        return Empty;
    const QVector<uint> codePoints = name.toUcs4();
    for (uint c : codePoints) {
        if (!isAllowed(c))
            return BadCharacter;
    }
    if (codePoints.size() > MaxLength)
        return TooLong;
    return Accepted;
}

DevNameRule::Tip DevNameRule::liveTip(const QString &text)
{
    // Blanks alone are not empty here and get no TipEmpty.
    if (text.isEmpty())
        return TipEmpty;
    const QVector<uint> codePoints = text.toUcs4();
    Tip tip = NoTip;
    for (uint c : codePoints) {
        if (!isAllowed(c)) {
            tip = TipBadCharacter;
            break;
        }
    }
    if (codePoints.size() > MaxLength)
        tip = TipTooLong;
    return tip;
}
