#pragma once

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QStringList>
#include <QTabBar>
#include <QWidget>

// What the keyboard cannot do in the modal dialogs of a window (shown or built in advance):
// - Tab stops at a widget that is no control (an empty bar, a frame): the user sees nothing
//   focused and Enter or Space there does nothing;
// - a dialog's answer button (OK, cancel, save, don't save, yes, no) that Tab never reaches, so
//   the dialog cannot be answered from the keyboard.
namespace KeyboardReach {

namespace detail {

inline bool isControl(const QWidget *w)
{
    return qobject_cast<const QAbstractButton *>(w) || qobject_cast<const QLineEdit *>(w) ||
           qobject_cast<const QAbstractSpinBox *>(w) || qobject_cast<const QComboBox *>(w) ||
           qobject_cast<const QAbstractScrollArea *>(w) || qobject_cast<const QAbstractSlider *>(w) ||
           qobject_cast<const QTabBar *>(w) || qobject_cast<const QAbstractItemView *>(w);
}

inline bool isAnswer(const QPushButton *b)
{
    static const QStringList names{QStringLiteral("ok_bt"),   QStringLiteral("cancel_bt"),
                                   QStringLiteral("pb_ok"),   QStringLiteral("pb_cancel"),
                                   QStringLiteral("save_bt"), QStringLiteral("unSave_bt")};
    return names.contains(b->objectName());
}

inline QString describe(const QWidget *w)
{
    QStringList path;
    for (const QWidget *p = w; p; p = p->parentWidget())
        path.prepend(QLatin1String(p->metaObject()->className()) + QLatin1Char('#') + p->objectName());
    return path.join(QLatin1Char('/'));
}

} // namespace detail

inline QStringList find(QWidget *root)
{
    QStringList found;
    // The modal dialogs: panels and boxes that ask; a window or a page made of a dialog is left
    // to its pages' own keys.
    const auto asks = [](const QDialog *d) { return d->isModal() || d->windowModality() != Qt::NonModal; };
    QList<QWidget *> scopes;
    if (auto *d = qobject_cast<QDialog *>(root); d && asks(d))
        scopes << root;
    for (QDialog *d : root->findChildren<QDialog *>()) {
        if (asks(d))
            scopes << d;
    }
    for (QWidget *scope : scopes) {
        for (QWidget *w : scope->findChildren<QWidget *>()) {
            // Each widget once, in the innermost dialog that holds it.
            QWidget *holder = w->parentWidget();
            while (holder && holder != scope && !qobject_cast<QDialog *>(holder))
                holder = holder->parentWidget();
            if (holder != scope || w->isWindow() || !w->isVisibleTo(scope) || !w->isEnabled())
                continue;
            // A spin box's own line edit is reached through the spin box.
            if (qobject_cast<QAbstractSpinBox *>(w->parentWidget()) ||
                qobject_cast<QAbstractScrollArea *>(w->parentWidget()))
                continue;
            if ((w->focusPolicy() & Qt::TabFocus) && !detail::isControl(w) && !qobject_cast<QDialog *>(w))
                found << QStringLiteral("Tab stops at no control: ") + detail::describe(w);
            auto *b = qobject_cast<QPushButton *>(w);
            if (b && detail::isAnswer(b) && !(b->focusPolicy() & Qt::TabFocus))
                found << QStringLiteral("Tab never reaches: ") + detail::describe(w);
        }
    }
    return found;
}

} // namespace KeyboardReach
