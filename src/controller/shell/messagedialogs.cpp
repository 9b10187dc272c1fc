#include "messagedialogs.h"

#include "core/replyboxledger.h"
#include "shell/informationdialog.h"
#include "shell/modalscope.h"
#include "shell/rebootdialog.h"

#include <QLoggingCategory>
#include <QPointer>

#include <memory>

Q_LOGGING_CATEGORY(lcReplyBoxes, "tl.replyboxes")

// The dialogs have no parent; caller is the widget whose code waits for them, so that closing
// its window ends them first.
void showInformation(QWidget *caller, const QString &text)
{
    if (ModalScope::closing(caller))
        return;
    InformationDialog dialog(nullptr);
    dialog.setText(text);
    ModalScope::exec(caller, &dialog);
}

bool showConfirmDialog(QWidget *caller, const QString &text)
{
    if (ModalScope::closing(caller))
        return false;
    RebootDialog dialog(nullptr);
    dialog.setText(text);
    ModalScope scope(caller, &dialog);
    dialog.exec();
    // A question ended by the closing of caller's window is a no.
    return dialog.isAccepted() && !scope.abandoned();
}

bool askYesNo(QWidget *caller, const QString &title, const QString &text)
{
    if (ModalScope::closing(caller))
        return false;
    RebootDialog dialog(nullptr, RebootDialog::Kind::YesNo);
    dialog.setTitle(title);
    dialog.setText(text);
    ModalScope scope(caller, &dialog);
    dialog.exec();
    return dialog.isAccepted() && !scope.abandoned();
}

namespace {

quintptr windowKey(QWidget *caller)
{
    return caller ? quintptr(caller->window()) : 0;
}

// Claims the ledger entry for (window, text); false for a repeat.
bool claim(quintptr window, const QString &text)
{
    ReplyBoxLedger &ledger = ReplyBoxLedger::instance();
    if (ledger.open(window, text))
        return true;
    // The count goes to the log when the box closes; a burst logs one line here.
    if (ledger.repeats(window, text) == 1)
        qCInfo(lcReplyBoxes).noquote() << "repeats of an open box dropped:" << text;
    return false;
}

// Shows dialog modal without a loop of its own; the ledger entry ends with the dialog.
void showModeless(QDialog *dialog, quintptr window, const QString &text)
{
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowModality(Qt::ApplicationModal);
    // Once only: by the time a closed box is destroyed, a new box may hold the same entry.
    auto ended = std::make_shared<bool>(false);
    const auto closed = [window, text, ended] {
        if (*ended)
            return;
        *ended = true;
        const int repeats = ReplyBoxLedger::instance().close(window, text);
        if (repeats > 0)
            qCInfo(lcReplyBoxes).noquote() << repeats << "repeats dropped while this box was open:" << text;
    };
    // Closed is enough: a repeat right after shows again. Destroyed covers a box never closed.
    QObject::connect(dialog, &QDialog::finished, closed);
    QObject::connect(dialog, &QObject::destroyed, closed);
    dialog->show();
    dialog->raise();
    dialog->activateWindow();
}

} // namespace

void showReplyInformation(QWidget *caller, const QString &text)
{
    const quintptr window = windowKey(caller);
    if (!claim(window, text))
        return;
    auto *dialog = new InformationDialog(nullptr);
    dialog->setText(text);
    showModeless(dialog, window, text);
}

bool askAfterReply(QWidget *caller, const QString &text, const std::function<void(bool)> &answered)
{
    const quintptr window = windowKey(caller);
    if (!claim(window, text))
        return false;
    auto *dialog = new RebootDialog(nullptr);
    dialog->setText(text);
    const bool hasCaller = caller != nullptr;
    QPointer<QWidget> alive(caller);
    QObject::connect(dialog, &QDialog::finished, dialog, [dialog, hasCaller, alive, answered] {
        if ((alive || !hasCaller) && answered)
            answered(dialog->isAccepted());
    });
    showModeless(dialog, window, text);
    return true;
}
