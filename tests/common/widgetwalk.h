#pragma once

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QList>
#include <QMetaObject>
#include <QStringList>
#include <QWidget>

// Walks the widgets a user meets in a window: the ones shown and enabled, in their window's
// focus order where that is what a user would go through.
namespace WidgetWalk {

// Shown (up to root) and usable.
inline bool usable(const QWidget *w, const QWidget *root)
{
    return w->isVisibleTo(root) && w->isVisible() && w->isEnabled();
}

// Buttons of root's subtree (root's own window only) that are shown and enabled.
inline QList<QAbstractButton *> buttons(QWidget *root)
{
    QList<QAbstractButton *> out;
    for (QAbstractButton *b : root->findChildren<QAbstractButton *>()) {
        if (b->window() == root->window() && usable(b, root))
            out << b;
    }
    return out;
}

// Fields a user types into and ends with Enter: editable line edits (not those inside a spin
// box or an editable combo box, which belong to it) and spin boxes.
inline QList<QWidget *> fields(QWidget *root)
{
    QList<QWidget *> out;
    for (QWidget *w : root->findChildren<QWidget *>()) {
        if (w->window() != root->window() || !usable(w, root))
            continue;
        if (auto *e = qobject_cast<QLineEdit *>(w)) {
            if (e->isReadOnly() || qobject_cast<QAbstractSpinBox *>(e->parentWidget()) ||
                qobject_cast<QComboBox *>(e->parentWidget()))
                continue;
            out << w;
        } else if (auto *s = qobject_cast<QAbstractSpinBox *>(w)) {
            if (!s->isReadOnly())
                out << w;
        }
    }
    return out;
}

// Whether w lies inside inner (inner itself included).
inline bool within(const QWidget *w, const QWidget *inner)
{
    return w && inner && (w == inner || inner->isAncestorOf(w));
}

// "Class objectName" for messages.
inline QString describe(const QObject *o)
{
    if (!o)
        return QStringLiteral("nothing");
    return QStringLiteral("%1 \"%2\"").arg(QLatin1String(o->metaObject()->className()), o->objectName());
}

// Records which buttons of a window emit clicked.
class ClickSpy
{
public:
    explicit ClickSpy(QWidget *window)
    {
        for (QAbstractButton *b : window->findChildren<QAbstractButton *>())
            m_connections << QObject::connect(b, &QAbstractButton::clicked,
                                              [this, b] { m_clicked << WidgetWalk::describe(b); });
    }
    ~ClickSpy()
    {
        for (const QMetaObject::Connection &c : m_connections)
            QObject::disconnect(c);
    }
    QStringList take()
    {
        const QStringList out = m_clicked;
        m_clicked.clear();
        return out;
    }

private:
    QList<QMetaObject::Connection> m_connections;
    QStringList m_clicked;
};

} // namespace WidgetWalk
