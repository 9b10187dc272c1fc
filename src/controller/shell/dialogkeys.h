#pragma once

#include <initializer_list>

class QPushButton;
class QWidget;

// How Enter and the other keys behave in the controller's dialogs, for every dialog at once:
// - A push button of one of our dialogs is not auto-default: Enter in a field ends that field's
//   edit (or does what the field itself does with it) and never presses the button last clicked
//   or the first one of the dialog. A button made default on purpose (setDefault) stays so.
//   Qt's own dialogs (message boxes, file choosers, input boxes) keep their own default buttons.
//   That holds for a button built in a form of its own and put into a dialog afterwards (an
//   editor's strip, an editor in its floating frame) as for one built in the dialog.
// - In every window, a click on a place that takes no focus (a label, an empty part) takes the
//   focus from the button clicked before: Space then presses nothing the user does not see.
// - A panel, a dialog drawn as a child of its window (not a window of its own) and shown modally
//   (exec, or show after setModal), or a widget drawn so and made a panel with holdWindow, takes
//   every key of its window while it is shown: the focus
//   is moved into it (to its first field), Tab and Backtab go round its own widgets only, and a
//   key or shortcut meant for a widget behind it reaches nothing. So does a mouse press, release,
//   double click, wheel turn or context menu on a widget behind it, except on the parts of a
//   frameless window's own frame marked with keepUsableBehindPanels: a user moves, resizes,
//   minimises and closes a window with a panel open as with a window manager's frame (closing
//   ends the panel's loop first, see ModalScope::deferDelete).
// - The focus a key moves into a scrolled list or area is scrolled into view (FocusInView).
// - A value box refuses, with a word, what it cannot hold (ValueBoxes).
// install() sets this up on the application object; the widgets library does it when the
// application object is made, so programs and tests get it alike.
namespace DialogKeys {

void install();

// w (not its children) takes the mouse while a panel of its window is open: the title bar, its
// buttons and the resize edges of a frameless window.
void keepUsableBehindPanels(std::initializer_list<QWidget *> widgets);

// panel, a plain widget drawn inside its window as a dialog is (frameless, over the page), holds
// that window while it is shown, as a modal child dialog does; it stays open as it always did.
void holdWindow(QWidget *panel);

// Enter or Return on one of these buttons, when Tab has given it the focus, presses nothing (none of
// them is a default) and goes no further: the dialog does not take it as its own Enter, which would
// confirm while the focus is on cancel. Space presses the button.
void enterPressesNothing(std::initializer_list<QPushButton *> buttons);

} // namespace DialogKeys
