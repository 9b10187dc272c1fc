#pragma once

#include <QAbstractButton>
#include <QAction>
#include <QActionGroup>
#include <QButtonGroup>
#include <QCheckBox>
#include <QMenu>
#include <QPushButton>
#include <QStringList>
#include <QToolButton>
#include <QWidget>
#include <QWidgetAction>

#include <functional>

// The controls of a window a user can press that nothing listens to: every shown, enabled button,
// check box and menu entry must have a receiver for a signal it gives when used (its own clicked,
// toggled, pressed or released, its button group's, its action's or its menu's), or open a menu.
// Left out: a button that takes no focus and shows no pointing hand (drawn as a button, used as a
// label), one inside a graphics scene (its scene's event filter handles it) and those the caller
// names as driven by an event filter of their page.
namespace UnwiredControls {

namespace detail {

// receivers() is protected; a pointer to it, named through a class of our own, may call it.
struct Peek : QObject
{
    static int receiversOf(const QObject *object, const char *signal)
    {
        using Receivers = int (QObject::*)(const char *) const;
        const Receivers receivers = &Peek::receivers;
        return object ? (object->*receivers)(signal) : 0;
    }
};

inline bool anyReceiver(const QObject *object, std::initializer_list<const char *> names)
{
    for (const char *signal : names) {
        if (Peek::receiversOf(object, signal) > 0)
            return true;
    }
    return false;
}

inline bool actionWired(const QAction *action)
{
    if (anyReceiver(action, {SIGNAL(triggered()), SIGNAL(triggered(bool)), SIGNAL(toggled(bool))}))
        return true;
    if (action->menu())
        return true;
    if (action->actionGroup() && anyReceiver(action->actionGroup(), {SIGNAL(triggered(QAction *))}))
        return true;
    for (QWidget *w : action->associatedWidgets()) {
        if (auto *menu = qobject_cast<QMenu *>(w)) {
            if (anyReceiver(menu, {SIGNAL(triggered(QAction *))}))
                return true;
        }
    }
    return false;
}

inline bool buttonWired(const QAbstractButton *b)
{
    if (anyReceiver(b, {SIGNAL(clicked()), SIGNAL(clicked(bool)), SIGNAL(pressed()), SIGNAL(released()),
                        SIGNAL(toggled(bool))}))
        return true;
    if (qobject_cast<const QCheckBox *>(b) && anyReceiver(b, {SIGNAL(stateChanged(int))}))
        return true;
    if (const QButtonGroup *group = b->group()) {
        if (anyReceiver(group, {SIGNAL(buttonClicked(QAbstractButton *)), SIGNAL(buttonClicked(int)),
                                SIGNAL(idClicked(int)), SIGNAL(buttonPressed(QAbstractButton *)),
                                SIGNAL(buttonPressed(int)), SIGNAL(idPressed(int)),
                                SIGNAL(buttonReleased(QAbstractButton *)), SIGNAL(buttonReleased(int)),
                                SIGNAL(idReleased(int)), SIGNAL(buttonToggled(QAbstractButton *, bool)),
                                SIGNAL(buttonToggled(int, bool)), SIGNAL(idToggled(int, bool))}))
            return true;
    }
    if (auto *push = qobject_cast<const QPushButton *>(b)) {
        if (push->menu())
            return true;
    }
    if (auto *tool = qobject_cast<const QToolButton *>(b)) {
        if (tool->menu() || (tool->defaultAction() && actionWired(tool->defaultAction())))
            return true;
    }
    return false;
}

inline bool inScene(const QWidget *w)
{
    for (; w; w = w->parentWidget()) {
        if (w->graphicsProxyWidget())
            return true;
    }
    return false;
}

inline QString describe(const QWidget *top, const QObject *o, const QString &text)
{
    return QStringLiteral("%1 %2 \"%3\" in %4")
        .arg(QLatin1String(o->metaObject()->className()), o->objectName(), text.simplified(),
             top->objectName().isEmpty() ? QLatin1String(top->metaObject()->className()) : top->objectName());
}

} // namespace detail

// The unwired controls shown in top and its children; a menu's entries count while the menu would
// show them (a closed menu is looked at as if open).
inline bool usable(const QAbstractButton *b)
{
    if (qobject_cast<const QCheckBox *>(b) || (b->focusPolicy() & Qt::TabFocus))
        return true;
    return b->testAttribute(Qt::WA_SetCursor) && b->cursor().shape() == Qt::PointingHandCursor;
}

inline QStringList find(QWidget *top, const std::function<bool(const QAbstractButton *)> &filtered = {})
{
    QStringList found;
    if (!top)
        return found;
    const auto shown = [](QWidget *w) {
        QMenu *menu = nullptr;
        for (QWidget *p = w; p; p = p->parentWidget()) {
            if ((menu = qobject_cast<QMenu *>(p)))
                break;
        }
        return menu ? w->isVisibleTo(menu) && (!menu->parentWidget() || menu->parentWidget()->isVisible())
                    : w->isVisible();
    };
    for (QAbstractButton *b : top->findChildren<QAbstractButton *>()) {
        if (!shown(b) || !b->isEnabled() || !usable(b) || detail::inScene(b) || (filtered && filtered(b)))
            continue;
        if (!detail::buttonWired(b))
            found << detail::describe(top, b, b->text().isEmpty() ? b->toolTip() : b->text());
    }
    QList<QMenu *> menus = top->findChildren<QMenu *>();
    if (auto *self = qobject_cast<QMenu *>(top))
        menus.prepend(self);
    for (QMenu *menu : menus) {
        if (menu->parentWidget() && !menu->parentWidget()->isVisible() && !menu->isVisible())
            continue;
        for (QAction *a : menu->actions()) {
            if (!a->isVisible() || !a->isEnabled() || a->isSeparator())
                continue;
            // An entry that is a widget is checked as that widget.
            if (auto *wa = qobject_cast<QWidgetAction *>(a); wa && wa->defaultWidget())
                continue;
            if (!detail::actionWired(a))
                found << detail::describe(top, a, a->text());
        }
    }
    return found;
}

} // namespace UnwiredControls
