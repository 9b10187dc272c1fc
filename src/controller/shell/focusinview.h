#pragma once

class QWidget;

// The focus is where the user can see it: a widget that takes the focus by the keyboard (Tab,
// Backtab, a panel opening) inside a scrolled list or scroll area is scrolled into view, through
// every scrolling ancestor, innermost first. A click gives the focus to what is shown already and
// scrolls nothing. install() does it for the whole application (DialogKeys::install calls it).
namespace FocusInView {

void install();
// w scrolled into view in each list or scroll area that holds it.
void bringIntoView(QWidget *w);

} // namespace FocusInView
