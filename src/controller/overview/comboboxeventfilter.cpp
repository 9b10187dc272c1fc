#include "comboboxeventfilter.h"

#include <QComboBox>
#include <QEvent>
#include <QLineEdit>
#include <QPointer>

namespace {

QPointer<QComboBox> &focusedCombo()
{
    static QPointer<QComboBox> combo;
    return combo;
}

} // namespace

bool comboBoxEventFilter(QObject *watched, QEvent *event)
{
    QPointer<QComboBox> &focused = focusedCombo();
    if (watched && watched->metaObject() == &QComboBox::staticMetaObject) {
        auto *combo = static_cast<QComboBox *>(watched);
        if (event->type() == QEvent::FocusIn)
            focused = combo;
        else if (event->type() == QEvent::FocusOut && focused == combo)
            focused = nullptr;
        return false;
    }
    if (auto *edit = qobject_cast<QLineEdit *>(watched)) {
        if (focused && edit->parent() == focused && focused->isEnabled() &&
            event->type() == QEvent::MouseButtonRelease) {
            focused->showPopup();
            return true;
        }
        return false;
    }
    return event->type() == QEvent::Wheel && focused && focused->underMouse();
}
