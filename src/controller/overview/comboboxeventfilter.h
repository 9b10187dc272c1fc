#pragma once

class QComboBox;
class QEvent;
class QObject;

// The plain combo box that last took the focus among the filtered ones (null after a focus-out).
extern QComboBox *g_focusedComboBox;

// The shared combo-box filter that several event filters call first: it remembers the combo box
// that has the focus and opens its list when the line edit over it is released on. A release on
// any filtered line edit is consumed; wheel events pass except on the remembered combo box of a
// subclass. Callers keep the wheel off their controls themselves. True when it consumed the event.
bool comboBoxEventFilter(QObject *watched, QEvent *event);
