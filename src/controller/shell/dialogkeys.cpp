#include "dialogkeys.h"

#include "shell/focusinview.h"
#include "shell/valueboxes.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QColorDialog>
#include <QComboBox>
#include <QDialog>
#include <QErrorMessage>
#include <QEvent>
#include <QFileDialog>
#include <QFontDialog>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QList>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressDialog>
#include <QPushButton>
#include <QTextEdit>
#include <QWheelEvent>
#include <QWidget>
#include <QWindow>
#include <QWizard>

namespace {

// The dialog a button belongs to, as Qt looks it up for its default-button rules.
QDialog *dialogOf(const QWidget *w)
{
    while (w && !w->isWindow()) {
        w = w->parentWidget();
        if (auto *d = qobject_cast<QDialog *>(const_cast<QWidget *>(w)))
            return d;
    }
    return nullptr;
}

// Qt's own dialogs choose their default button themselves (OK of an input box, the chosen button
// of a message box, Open of a file chooser).
bool isQtsOwn(const QDialog *d)
{
    return qobject_cast<const QMessageBox *>(d) || qobject_cast<const QFileDialog *>(d) ||
           qobject_cast<const QInputDialog *>(d) || qobject_cast<const QColorDialog *>(d) ||
           qobject_cast<const QFontDialog *>(d) || qobject_cast<const QProgressDialog *>(d) ||
           qobject_cast<const QErrorMessage *>(d) || qobject_cast<const QWizard *>(d);
}

const char kUsableBehind[] = "tlUsableBehindPanels";
const char kHoldsWindow[] = "tlHoldsWindow";

// A widget made a panel is one whatever its class.
bool holdsWindow(const QWidget *w)
{
    return !w->isWindow() && w->property(kHoldsWindow).toBool();
}

bool isChildDialog(const QWidget *w)
{
    auto *d = qobject_cast<const QDialog *>(w);
    return (d && !d->isWindow()) || holdsWindow(w);
}

bool isPanel(const QWidget *w)
{
    if (holdsWindow(w))
        return true;
    auto *d = qobject_cast<const QDialog *>(w);
    return d && !d->isWindow() && d->isModal();
}

// A spin box's own line edit is reached through the spin box.
bool takesTab(const QWidget *w, const QWidget *panel)
{
    return w != panel && panel->isAncestorOf(w) && w->isVisibleTo(panel) && w->isEnabled() &&
           (w->focusPolicy() & Qt::TabFocus) && !qobject_cast<const QAbstractSpinBox *>(w->parentWidget());
}

bool isField(const QWidget *w)
{
    return qobject_cast<const QLineEdit *>(w) || qobject_cast<const QAbstractSpinBox *>(w) ||
           qobject_cast<const QComboBox *>(w) || qobject_cast<const QTextEdit *>(w) ||
           qobject_cast<const QPlainTextEdit *>(w);
}

// The panel's widgets that Tab visits, in its focus order.
QList<QWidget *> tabChain(QWidget *panel)
{
    QList<QWidget *> chain;
    for (QWidget *w = panel->nextInFocusChain(); w && w != panel; w = w->nextInFocusChain()) {
        if (takesTab(w, panel) && !chain.contains(w))
            chain.append(w);
    }
    return chain;
}

class Filter : public QObject
{
public:
    explicit Filter(QObject *parent)
        : QObject(parent)
    {
        connect(qApp, &QApplication::focusChanged, this, &Filter::onFocusChanged);
    }

    QWidget *holding(const QWidget *w)
    {
        if (!w)
            return nullptr;
        const QWidget *top = w->window();
        for (int i = m_panels.size() - 1; i >= 0; --i) {
            QWidget *p = m_panels.at(i);
            if (p && p->isVisible() && isPanel(p) && p->window() == top)
                return p;
        }
        return nullptr;
    }

    // A panel made modal only after it was shown (exec of a panel already in view) is found
    // when a key comes.
    QWidget *holdingKeys(const QWidget *w, const QKeyEvent *event)
    {
        if (QWidget *p = holding(w))
            return p;
        if (!w)
            return nullptr;
        // A key climbs from the focused widget through its parents: one look per key.
        if (m_lookedFor == event && m_lookedAt == event->timestamp() && m_lookedIn == w->window())
            return nullptr;
        m_lookedFor = event;
        m_lookedAt = event->timestamp();
        m_lookedIn = w->window();
        QWidget *found = nullptr;
        for (QDialog *d : w->window()->findChildren<QDialog *>()) {
            if (isPanel(d) && d->isVisible() && (!found || found->isAncestorOf(d)))
                found = d;
        }
        if (found)
            m_panels.append(found);
        return found;
    }

    void opened(QWidget *panel)
    {
        m_panels.removeAll(panel);
        m_panels.removeAll(nullptr);
        m_panels.append(panel);
        if (isPanel(panel))
            focusInto(panel);
    }

protected:
    bool eventFilter(QObject *obj, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::Polish:
        case QEvent::FocusIn:
            if (auto *b = qobject_cast<QPushButton *>(obj))
                settle(b);
            break;
        case QEvent::ParentChange:
            // A form built alone (laid out, so its buttons polished) and put into a dialog
            // afterwards: its buttons get no event of their own.
            if (obj->isWidgetType()) {
                if (auto *b = qobject_cast<QPushButton *>(obj))
                    settle(b);
                for (QPushButton *b : obj->findChildren<QPushButton *>())
                    settle(b);
            }
            break;
        case QEvent::Show:
            // Every child dialog is kept: one shown first and run modally after (exec of a
            // dialog already in view) sends no second Show.
            if (obj->isWidgetType() && isChildDialog(static_cast<QWidget *>(obj)))
                opened(static_cast<QWidget *>(obj));
            break;
        case QEvent::Hide:
            if (obj->isWidgetType() && !m_panels.isEmpty())
                forget();
            break;
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
            if (obj->isWidgetType())
                return guardKey(static_cast<QWidget *>(obj), static_cast<QKeyEvent *>(event));
            break;
        case QEvent::MouseButtonPress:
            if (obj->isWidgetType() && event->spontaneous()) {
                if (!m_panels.isEmpty() && guardMouse(static_cast<QWidget *>(obj), event))
                    return true;
                leaveButton(static_cast<QWidget *>(obj), static_cast<QMouseEvent *>(event)->pos());
                return false;
            }
            Q_FALLTHROUGH();
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
            if (m_panels.isEmpty())
                break;
            if (obj->isWindowType())
                return guardWindowMouse(static_cast<QWindow *>(obj), event);
            Q_FALLTHROUGH();
        case QEvent::MouseButtonRelease:
        case QEvent::ContextMenu:
            if (!m_panels.isEmpty() && obj->isWidgetType())
                return guardMouse(static_cast<QWidget *>(obj), event);
            break;
        default:
            break;
        }
        return false;
    }

private:
    static void settle(QPushButton *b)
    {
        QDialog *d = dialogOf(b);
        if (d && !isQtsOwn(d) && b->autoDefault())
            b->setAutoDefault(false);
    }

    // A press where no widget takes the focus (a label, an empty part of the window) takes it
    // from the button clicked before: a Space after it would press that button unseen. Qt has
    // already given the focus to the widget under the press that takes it, if any. Inside an open
    // panel the focus stays in the panel, on the panel itself.
    void leaveButton(QWidget *receiver, QPoint at)
    {
        auto *focused = qobject_cast<QAbstractButton *>(QApplication::focusWidget());
        if (!focused || focused->window() != receiver->window() || QApplication::activePopupWidget() ||
            focused == receiver || focused->isAncestorOf(receiver))
            return;
        for (QWidget *w = receiver; w; w = w->parentWidget()) {
            if (w->isEnabled() && w->rect().contains(at) && (w->focusPolicy() & Qt::ClickFocus))
                return;
            if (w->isWindow())
                break;
            at += w->pos();
        }
        QWidget *panel = holding(receiver);
        if (panel && (panel == receiver || panel->isAncestorOf(receiver)))
            panel->setFocus(Qt::MouseFocusReason);
        else
            focused->clearFocus();
    }

    static bool behind(const QWidget *w, const QWidget *panel)
    {
        return w != panel && !panel->isAncestorOf(w) && !w->property(kUsableBehind).toBool();
    }

    // A widget behind the panel gets no click: the event ends here, taken.
    bool guardMouse(QWidget *receiver, QEvent *event)
    {
        QWidget *panel = holding(receiver);
        if (!panel || !behind(receiver, panel))
            return false;
        event->accept();
        return true;
    }

    // Stopped as the window gets it, a press behind the panel neither moves the focus nor starts
    // a drag there. Releases go on to the widget, to close the press Qt keeps track of.
    bool guardWindowMouse(QWindow *window, QEvent *event)
    {
        for (int i = m_panels.size() - 1; i >= 0; --i) {
            QWidget *p = m_panels.at(i);
            if (!p || !p->isVisible() || !isPanel(p) || p->window()->windowHandle() != window)
                continue;
            QWidget *top = p->window();
            const QPoint at = event->type() == QEvent::Wheel
                                  ? static_cast<QWheelEvent *>(event)->position().toPoint()
                                  : static_cast<QMouseEvent *>(event)->pos();
            QWidget *target = top->childAt(at);
            if (!behind(target ? target : top, p))
                return false;
            event->accept();
            return true;
        }
        return false;
    }

    void forget()
    {
        for (int i = m_panels.size() - 1; i >= 0; --i) {
            if (!m_panels.at(i) || !m_panels.at(i)->isVisible())
                m_panels.removeAt(i);
        }
    }

    // Its first field, else the first widget Tab reaches, else the panel itself; a focus already
    // inside stays.
    static void focusInto(QWidget *panel)
    {
        QWidget *now = QApplication::focusWidget();
        if (now && (now == panel || panel->isAncestorOf(now)))
            return;
        const QList<QWidget *> chain = tabChain(panel);
        QWidget *target = nullptr;
        for (QWidget *w : chain) {
            if (isField(w)) {
                target = w;
                break;
            }
        }
        if (!target)
            target = chain.value(0, panel);
        target->setFocus(Qt::OtherFocusReason);
    }

    bool guardKey(QWidget *receiver, QKeyEvent *event)
    {
        QWidget *panel = holdingKeys(receiver, event);
        if (!panel)
            return false;
        const bool inside = receiver == panel || panel->isAncestorOf(receiver);
        if (event->type() == QEvent::ShortcutOverride) {
            // No shortcut of the window acts while the panel is open: the key goes to the
            // focused widget as a plain key.
            event->accept();
            return true;
        }
        if (!inside) {
            if (event->type() == QEvent::KeyPress) {
                QWidget *focus = QApplication::focusWidget();
                if (!focus || !(focus == panel || panel->isAncestorOf(focus)))
                    focusInto(panel);
            }
            return true;
        }
        const bool plain = !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
        if (event->type() == QEvent::KeyPress && plain &&
            (event->key() == Qt::Key_Tab || event->key() == Qt::Key_Backtab)) {
            const bool back = event->key() == Qt::Key_Backtab || (event->modifiers() & Qt::ShiftModifier);
            const QList<QWidget *> chain = tabChain(panel);
            if (!chain.isEmpty()) {
                const QWidget *focus = QApplication::focusWidget();
                // The focus itself, else the innermost widget of the chain holding it: a list or
                // scroll area that takes the focus holds rows that take it too.
                int at = -1;
                for (int i = 0; i < chain.size() && focus; ++i) {
                    if (chain.at(i) == focus) {
                        at = i;
                        break;
                    }
                    if (chain.at(i)->isAncestorOf(focus) && (at < 0 || chain.at(at)->isAncestorOf(chain.at(i))))
                        at = i;
                }
                const int n = chain.size();
                const int next = at < 0 ? (back ? n - 1 : 0) : (at + (back ? n - 1 : 1)) % n;
                chain.at(next)->setFocus(back ? Qt::BacktabFocusReason : Qt::TabFocusReason);
            }
            return true;
        }
        return false;
    }

    // A click behind the panel may hand the focus to a widget there: it goes back to the panel.
    void onFocusChanged(QWidget *, QWidget *now)
    {
        if (!now || m_panels.isEmpty())
            return;
        QWidget *panel = holding(now);
        if (!panel || now == panel || panel->isAncestorOf(now))
            return;
        const QPointer<QWidget> p(panel);
        QMetaObject::invokeMethod(
            this,
            [this, p] {
                if (p && holding(p) == p)
                    focusInto(p);
            },
            Qt::QueuedConnection);
    }

    QList<QPointer<QWidget>> m_panels;
    const QKeyEvent *m_lookedFor = nullptr;
    ulong m_lookedAt = 0;
    const QWidget *m_lookedIn = nullptr;
};

Filter *g_filter = nullptr;

class ButtonEnter : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent *>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                event->accept();
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

namespace DialogKeys {

void install()
{
    auto *app = qobject_cast<QApplication *>(QCoreApplication::instance());
    if (!app || g_filter)
        return;
    g_filter = new Filter(app);
    QObject::connect(g_filter, &QObject::destroyed, [] { g_filter = nullptr; });
    app->installEventFilter(g_filter);
    FocusInView::install();
    ValueBoxes::install();
}

void enterPressesNothing(std::initializer_list<QPushButton *> buttons)
{
    static ButtonEnter *filter = new ButtonEnter(qApp);
    for (QPushButton *b : buttons) {
        if (b)
            b->installEventFilter(filter);
    }
}

void keepUsableBehindPanels(std::initializer_list<QWidget *> widgets)
{
    for (QWidget *w : widgets) {
        if (w)
            w->setProperty(kUsableBehind, true);
    }
}

void holdWindow(QWidget *panel)
{
    if (!panel)
        return;
    panel->setProperty(kHoldsWindow, true);
    // Shown before it was made one: it holds its window from now on.
    if (g_filter && panel->isVisible())
        g_filter->opened(panel);
}

} // namespace DialogKeys
