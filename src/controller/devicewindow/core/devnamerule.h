#pragma once

#include <QString>

// The rule for names a user types for a device: trimmed, not empty, at most 30 characters,
// letters and digits of any script, blanks, '-' and '_' only.
class DevNameRule
{
public:
    static constexpr int MaxLength = 30;

    enum Verdict {
        Accepted,
        Unchanged, // the trimmed text is the current name
        Empty,
        BadCharacter, // checked before the length
        TooLong,
    };

    // What the live tip under the field says while the user types (text not trimmed).
    enum Tip {
        NoTip,
        TipEmpty,
        TipBadCharacter,
        TipTooLong, // wins over a bad character
    };

    static bool isAllowed(uint codePoint);
    // Characters as the user sees them: code points, not UTF-16 units.
    static int length(const QString &text);
    static Verdict check(const QString &text, const QString &current);
    static Tip liveTip(const QString &text);
};
