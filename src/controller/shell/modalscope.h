#pragma once

#include "core/modalledger.h"

#include <QMessageBox>
#include <QPointer>
#include <QString>

class QDialog;
class QWidget;

// One modal loop that owner's code runs, on the ledger of ModalLedger for as long as it is on
// the stack: made just before the loop starts, gone once it has returned. Closing the window that
// holds owner meanwhile ends the loop (the dialog is rejected; without a dialog, every shown modal
// dialog inside owner is) and the window is deleted only after this frame has left the loop.
class ModalScope
{
public:
    explicit ModalScope(QWidget *owner, QDialog *dialog = nullptr);
    ~ModalScope();
    ModalScope(const ModalScope &) = delete;
    ModalScope &operator=(const ModalScope &) = delete;

    // The owner was deleted or closed while the loop ran: the caller returns without acting.
    bool abandoned() const;

    // dialog's loop run for owner; QDialog::Rejected, without showing it, when owner is already
    // closing, and when owner was closed while it ran.
    static int exec(QWidget *owner, QDialog *dialog);
    // A message box without parent and with one OK button, waited for on owner's behalf.
    static void message(QWidget *owner, QMessageBox::Icon icon, const QString &title, const QString &text);
    // Qt's file choosers over owner: empty when cancelled or when owner was closed meanwhile. Both
    // start at dir, or at its folder when dir names a file of another kind than filter's first;
    // a name saved without an extension gets the chosen filter's (SaveFileDialog).
    static QString openFileName(QWidget *owner, const QString &caption, const QString &dir,
                                const QString &filter);
    static QString saveFileName(QWidget *owner, const QString &caption, const QString &dir,
                                const QString &filter);

    // Makes dialog a window without a parent that opens centred over owner's window (inside the
    // screen) and stays in front of it. A style sheet reaches every descendant of the widget it is
    // set on, windows included: a dialog parented to a styled widget would draw with its rules (a
    // menu column's white buttons make Qt's Open and Cancel white on white). Deleting owner closes
    // the dialog; the caller still owns and deletes it.
    static void placeOverOwner(QDialog *dialog, QWidget *owner);
    // placeOverOwner for a dialog owner keeps as it would keep a child: deleted with owner.
    static void keepOverOwner(QDialog *dialog, QWidget *owner);

    // The closing side. While loops run inside root: ends them, hides root, blocks its signals and
    // deletes it once the last loop has returned; true. False when none runs: the caller deletes
    // root as it always did.
    static bool deferDelete(QWidget *root);
    // obj, or a window it lies inside, was closed and waits for its loops to return.
    static bool closing(const QObject *obj);
    // Rejects every shown modal dialog inside root (root included), the innermost first.
    static void rejectDialogsWithin(QWidget *root);

private:
    QPointer<QWidget> m_owner;
    bool m_hadOwner = false;
    ModalLedger::Token m_token = 0;
};
