#include "comboboxeventfilter.h"

#include <QComboBox>
#include <QEvent>
#include <QLineEdit>

// Only compared with other pointers, never used to reach a combo box, so a destroyed one left
// here does no harm.
QComboBox *g_focusedComboBox = nullptr;

bool comboBoxEventFilter(QObject *watched, QEvent *event)
{
    if (!watched || !event)
        return false;
    const QLatin1String className(watched->metaObject()->className());
    if (className == QLatin1String("QComboBox")) {
        auto *combo = qobject_cast<QComboBox *>(watched);
        if (!combo)
            return false;
        if (event->type() == QEvent::FocusIn)
            g_focusedComboBox = combo;
        else if (event->type() == QEvent::FocusOut)
            g_focusedComboBox = nullptr;
        return false;
    }
    if (className == QLatin1String("QLineEdit")) {
        if (event->type() != QEvent::MouseButtonRelease)
            return false;
        auto *combo = qobject_cast<QComboBox *>(watched->parent());
        if (combo && combo == g_focusedComboBox && combo->isEnabled())
            combo->showPopup();
        // Consumed whether or not a list opened.
        return true;
    }
    if (event->type() != QEvent::Wheel)
        return false;
    auto *combo = qobject_cast<QComboBox *>(watched);
    return combo && combo == g_focusedComboBox;
}
