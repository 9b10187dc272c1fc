#pragma once

class QWidget;

// Value boxes that refuse what they cannot hold, for the whole program: a key typed into a spin
// box, or into a field for a number (an integer or decimal validator) or of a set length, that
// would make a value the box cannot take (out of its range, more places than it shows, longer than
// it holds) is refused with a word shown at the box, instead of being dropped so that the box holds
// a cut value. Until the user edits the box again, Enter or Return on it sends nothing (the word is
// shown again), and leaving it puts back what it held before the edit. install() does it for the
// application (DialogKeys::install calls it).
namespace ValueBoxes {

void install();
// Whether box refused what was typed and waits for it to be edited again.
bool refused(const QWidget *box);

} // namespace ValueBoxes
