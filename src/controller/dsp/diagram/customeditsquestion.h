#pragma once

class DevWin;
class QWidget;

// Closing a device window, or the program, with the DSP custom editor's working copy holding
// what was not saved asks first, as leaving offline mode does.
namespace CustomEditsQuestion {

// Whether the window's DSP page holds custom edits that closing it would lose.
bool pending(const DevWin *win);
// Yes/No, neither the default; true for Yes. Closing owner's window meanwhile answers No.
bool askDiscard(QWidget *owner, bool quitting);

} // namespace CustomEditsQuestion
