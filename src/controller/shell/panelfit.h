#pragma once

class QScrollArea;
class QWidget;

// A panel drawn inside its window (over a page that may be scrolled or larger than the window)
// stays inside the part of the window that shows it: when shown it is centred there, as large as
// designed (its size now) or as the room allows; when the window is resized, maximised, restored
// or its page scrolled, it shrinks, grows back and moves inside again. What does not fit a smaller
// panel is its contents' to scroll.
namespace PanelFit {

void fitInside(QWidget *panel);

// A frameless, see-through scroll area in parent holding body, a part laid out at fixed places:
// body keeps at least its minimum size (set by the caller) and scrolls when the panel is smaller.
QScrollArea *scrollingBody(QWidget *parent, QWidget *body);

} // namespace PanelFit
