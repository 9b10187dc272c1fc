/*
 * Filters the events of a line edit so that keys and wheel turns step its gain, with SteppedGain
 * deciding each new value. step() writes the text and emits it; a typed value is emitted only when
 * the focus leaves, which Enter brings about. The rule learns of typing through textEdited.
 */
#include "shell/steppedgainfield.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QWheelEvent>

SteppedGainField::SteppedGainField(QLineEdit *field, QObject *parent, double minDb, double maxDb,
                                   double stepDb)
    : QObject(parent)
    , m_field(field)
    , m_rule(minDb, maxDb, stepDb)
{
    field->installEventFilter(this);
    // textEdited comes from user edits only, so the setText() in step() does not count as typing.
    connect(field, &QLineEdit::textEdited, this, [this] { m_rule.typed(); });
}

void SteppedGainField::step(int steps)
{
    const double v = m_rule.step(m_field->text(), steps);
    // The text first: a change the page cannot send puts the device's value back over it.
    m_field->setText(SteppedGain::text(v));
    emit signal_changed(v);
}

bool SteppedGainField::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_field)
        return false;
    switch (event->type()) {
    case QEvent::FocusOut: {
        double v = 0.0;
        if (m_rule.leave(m_field->text(), &v))
            emit signal_changed(v);
        // Not consumed: the line edit must still handle its own loss of focus.
        return false;
    }
    case QEvent::KeyPress: {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // This raises FocusOut, which passes through this filter and reports the typed value.
            m_field->clearFocus();
            return true;
        }
        const int steps = SteppedGain::keySteps(key);
        if (steps == 0)
            return false;
        if (!m_field->isReadOnly() && m_field->isEnabled())
            step(steps);
        // Consumed even when the field is read-only or disabled, though no step is made then.
        return true;
    }
    case QEvent::Wheel: {
        // Taken here: the turn steps the field and scrolls nothing behind it.
        auto *wheel = static_cast<QWheelEvent *>(event);
        wheel->accept();
        if (m_field->isReadOnly() || !m_field->isEnabled())
            return true;
        if (const int steps = m_rule.wheelSteps(wheel->angleDelta().y()))
            step(steps);
        return true;
    }
    default:
        return false;
    }
}
