#pragma once

class QEvent;
class QObject;

// The shared combo-box filter that several event filters call first: it remembers the combo box
// that has the focus, opens its list when its line edit is clicked, and swallows wheel events
// over it so that turning the wheel never changes a choice by accident. True when it consumed
// the event.
bool comboBoxEventFilter(QObject *watched, QEvent *event);
