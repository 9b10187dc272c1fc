#include "focusinview.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QPointer>
#include <QScrollArea>

namespace FocusInView {

void bringIntoView(QWidget *w)
{
    if (!w)
        return;
    QWidget *child = w;
    for (QWidget *parent = w->parentWidget(); parent && !child->isWindow();
         child = parent, parent = parent->parentWidget()) {
        auto *area = qobject_cast<QAbstractScrollArea *>(parent);
        if (!area || child != area->viewport())
            continue;
        if (auto *view = qobject_cast<QAbstractItemView *>(area)) {
            // The row whose widget holds w (a row's widget lies in the view's viewport).
            const QPoint centre = w->mapTo(view->viewport(), w->rect().center());
            const QModelIndex index = view->indexAt(centre);
            if (index.isValid())
                view->scrollTo(index);
        } else if (auto *scroll = qobject_cast<QScrollArea *>(area)) {
            scroll->ensureWidgetVisible(w, 0, 0);
        }
    }
}

void install()
{
    static QPointer<QObject> installed;
    auto *app = qobject_cast<QApplication *>(QCoreApplication::instance());
    if (!app || installed)
        return;
    installed = new QObject(app);
    QObject::connect(app, &QApplication::focusChanged, installed, [](QWidget *, QWidget *now) {
        // A press gives the focus to what the user pointed at, shown already.
        if (now && QGuiApplication::mouseButtons() == Qt::NoButton)
            bringIntoView(now);
    });
}

} // namespace FocusInView
