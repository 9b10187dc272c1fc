#include "modalscope.h"

#include "core/filenamerule.h"
#include "shell/allfilesfilter.h"
#include "shell/savefiledialog.h"

#include <QDialog>
#include <QEvent>
#include <QFileDialog>
#include <QFontMetrics>
#include <QGridLayout>
#include <QScreen>
#include <QSpacerItem>
#include <QVariant>
#include <QWindow>

#include <algorithm>

namespace {

int depth(const QObject *o)
{
    int d = 0;
    for (; o; o = o->parent())
        ++d;
    return d;
}

// Shown and modal; a window closed first hides its child dialogs without closing them.
bool runsModally(const QDialog *d)
{
    return !d->isHidden() && (d->isModal() || d->windowModality() != Qt::NonModal);
}

// Centres its dialog over the owner's window as it is shown, kept in front of that window.
class OverOwner : public QObject
{
public:
    OverOwner(QDialog *dialog, QWidget *owner)
        : QObject(dialog)
        , m_owner(owner)
    {
        dialog->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show && !event->spontaneous() && m_owner)
            place(static_cast<QDialog *>(watched));
        return QObject::eventFilter(watched, event);
    }

private:
    void place(QDialog *dialog)
    {
        QWidget *window = m_owner->window();
        if (dialog->windowHandle() && window->windowHandle())
            dialog->windowHandle()->setTransientParent(window->windowHandle());
        if (dialog->testAttribute(Qt::WA_Moved))
            return;
        QRect frame(QPoint(), dialog->frameGeometry().size());
        frame.moveCenter(window->frameGeometry().center());
        if (QScreen *screen = window->screen()) {
            const QRect area = screen->availableGeometry();
            frame.moveLeft(qMax(area.left(), qMin(frame.left(), area.right() - frame.width() + 1)));
            frame.moveTop(qMax(area.top(), qMin(frame.top(), area.bottom() - frame.height() + 1)));
        }
        dialog->move(frame.topLeft());
    }

    QPointer<QWidget> m_owner;
};

} // namespace

ModalScope::ModalScope(QWidget *owner, QDialog *dialog)
    : m_owner(owner)
    , m_hadOwner(owner != nullptr)
{
    const QPointer<QDialog> d(dialog);
    const QPointer<QWidget> o(owner);
    m_token = ModalLedger::instance().open(owner, dialog, [d, o] {
        if (d) {
            rejectDialogsWithin(d);
            // Not yet shown: reject() would not stop the exec about to start; the caller asks
            // abandoned() or closing() first.
            if (!d->isHidden())
                d->reject();
        } else if (o) {
            rejectDialogsWithin(o);
        }
    });
}

ModalScope::~ModalScope()
{
    ModalLedger::instance().close(m_token);
}

bool ModalScope::abandoned() const
{
    if (m_hadOwner && !m_owner)
        return true;
    return m_owner && ModalLedger::instance().closing(m_owner);
}

namespace {

// Qt sizes a message box for its text: a short one leaves no room in the title bar for the title
// beside the window manager's buttons. A spacer across the box's grid keeps that room.
void keepRoomForTitle(QMessageBox *box)
{
    auto *grid = qobject_cast<QGridLayout *>(box->layout());
    if (!grid || box->property("tlTitleRoom").toBool())
        return;
    box->setProperty("tlTitleRoom", true);
    QFont titleFont = box->font();
    titleFont.setBold(true);
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.25);
    const int room = QFontMetrics(titleFont).horizontalAdvance(box->windowTitle()) + 120;
    grid->addItem(new QSpacerItem(room, 0, QSizePolicy::Minimum, QSizePolicy::Fixed), grid->rowCount(), 0, 1,
                  grid->columnCount());
}

} // namespace

int ModalScope::exec(QWidget *owner, QDialog *dialog)
{
    if (!dialog || closing(owner))
        return QDialog::Rejected;
    if (auto *box = qobject_cast<QMessageBox *>(dialog))
        keepRoomForTitle(box);
    const QPointer<QDialog> alive(dialog);
    ModalScope scope(owner, dialog);
    const int answer = dialog->exec();
    return scope.abandoned() || !alive ? int(QDialog::Rejected) : answer;
}

void ModalScope::message(QWidget *owner, QMessageBox::Icon icon, const QString &title, const QString &text)
{
    if (closing(owner))
        return;
    QMessageBox box(icon, title, text, QMessageBox::Ok);
    exec(owner, &box);
}

// A chooser whose owner closed while it ran answers nothing.
QString ModalScope::openFileName(QWidget *owner, const QString &caption, const QString &dir,
                                 const QString &filter)
{
    if (closing(owner))
        return QString();
    const QPointer<QFileDialog> dialog =
        new QFileDialog(nullptr, caption, FileNameRule::startPath(dir, filter), filter);
    placeOverOwner(dialog, owner);
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setFileMode(QFileDialog::ExistingFile);
    AllFilesFilter::install(dialog);
    const bool accepted = exec(owner, dialog) == QDialog::Accepted;
    const QString path = accepted && dialog ? dialog->selectedFiles().value(0) : QString();
    delete dialog.data();
    return path;
}

QString ModalScope::saveFileName(QWidget *owner, const QString &caption, const QString &dir,
                                 const QString &filter)
{
    if (closing(owner))
        return QString();
    const QPointer<SaveFileDialog> dialog =
        new SaveFileDialog(nullptr, caption, FileNameRule::startPath(dir, filter), filter);
    placeOverOwner(dialog, owner);
    const bool accepted = exec(owner, dialog) == QDialog::Accepted;
    const QString path = accepted && dialog ? dialog->chosenPath() : QString();
    delete dialog.data();
    return path;
}

bool ModalScope::deferDelete(QWidget *root)
{
    if (!ModalLedger::instance().deferDelete(root))
        return false;
    // Boxes that Qt opens inside a dialog of ours (a chooser's "file not found") are ended too.
    rejectDialogsWithin(root);
    root->blockSignals(true);
    root->hide();
    return true;
}

bool ModalScope::closing(const QObject *obj)
{
    return obj && ModalLedger::instance().closing(obj);
}

void ModalScope::rejectDialogsWithin(QWidget *root)
{
    if (!root)
        return;
    QList<QDialog *> dialogs = root->findChildren<QDialog *>();
    if (auto *self = qobject_cast<QDialog *>(root))
        dialogs.append(self);
    std::stable_sort(dialogs.begin(), dialogs.end(),
                     [](const QDialog *a, const QDialog *b) { return depth(a) > depth(b); });
    QList<QPointer<QDialog>> shown;
    for (QDialog *d : dialogs) {
        if (runsModally(d))
            shown.append(d);
    }
    for (const QPointer<QDialog> &d : shown) {
        if (d && !d->isHidden())
            d->reject();
    }
}

void ModalScope::placeOverOwner(QDialog *dialog, QWidget *owner)
{
    if (!dialog)
        return;
    if (dialog->parentWidget())
        dialog->setParent(nullptr, dialog->windowFlags());
    if (!owner)
        return;
    new OverOwner(dialog, owner);
    QObject::connect(owner, &QObject::destroyed, dialog, [dialog] { dialog->close(); });
}

void ModalScope::keepOverOwner(QDialog *dialog, QWidget *owner)
{
    placeOverOwner(dialog, owner);
    if (!dialog || !owner)
        return;
    // A closing window is deleted only once its loops have returned (deferDelete): none runs
    // in dialog by the time owner goes.
    QObject::connect(owner, &QObject::destroyed, dialog, [dialog] { delete dialog; });
}
