#pragma once

#include <QString>

// What a number typed into a value box (a spin box or a field for a number) would be: the box
// takes minimum..maximum with decimals places. A value it cannot take is refused with a word,
// never cut or bounded to another value.
namespace ValueBoxRule {

enum class Outcome {
    Fits,            // a number the box takes
    Partial,         // on the way to one ("", "-", "1.")
    OutOfRange,      // a number outside minimum..maximum, however it goes on
    TooManyDecimals, // more places than the box shows
    NotANumber,      // not a number at all (a letter): nothing to tell
};

Outcome check(const QString &text, double minimum, double maximum, int decimals);

// The range as the word shows it, "0~63" or "-20.0~20.0".
QString rangeText(double minimum, double maximum, int decimals);

} // namespace ValueBoxRule
