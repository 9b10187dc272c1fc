#pragma once

#include <QString>

#include <functional>

class QWidget;

// Shows a message and waits until it is closed. The dialog has no parent; closing caller's window
// closes it (nothing is shown while that window is closing).
void showInformation(QWidget *caller, const QString &text);

// Asks a question and waits; true only when OK, Enter or Return closed the dialog. Closing
// caller's window meanwhile ends the question with false.
bool showConfirmDialog(QWidget *caller, const QString &text);

// Asks a question with the buttons Yes and No under title and waits; neither is the default, so
// Enter answers nothing. True only for Yes; No, the close button, Escape and the closing of
// caller's window are no.
bool askYesNo(QWidget *caller, const QString &title, const QString &text);

// The same boxes when a device's reply opens them. They are modal but run no event loop of their
// own, so a burst of replies cannot stack boxes inside each other; while caller's window shows a
// box with the same text, a repeat is dropped (counted in the log when the box closes).
void showReplyInformation(QWidget *caller, const QString &text);
// answered(accepted) runs when the question closes, unless caller is gone by then. False for a
// dropped repeat, which never calls it.
bool askAfterReply(QWidget *caller, const QString &text, const std::function<void(bool)> &answered);
