#pragma once

#include <QList>
#include <QString>

class DevWin;
class QWidget;

// Closing a device window, the program, or offline mode (its device windows) with the DSP custom
// editor's working copy holding what was not saved asks first.
namespace CustomEditsQuestion {

// Whether the window's DSP page holds custom edits that closing it would lose.
bool pending(const DevWin *win);
enum class Closing { Window, Program, OfflineMode };
// The question asked for what, in the language shown.
QString questionText(Closing what);
// Yes/No, neither the default; true for Yes. Closing owner's window meanwhile answers No.
bool askDiscard(QWidget *owner, Closing what);
// True when none of wins has such edits, or the user agrees to lose them.
bool mayClose(QWidget *owner, const QList<DevWin *> &wins, Closing what);

} // namespace CustomEditsQuestion
