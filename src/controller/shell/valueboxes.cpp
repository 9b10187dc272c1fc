/*
 * Checks typing in number boxes and length-limited line edits across the whole application,
 * through one event filter on the application object. Each printable key is tried on a copy of the
 * text before the box gets it; if the result breaks a limit, the key is swallowed, a tooltip says
 * why, and the word is kept as a property on the box. While that word stands, Enter is blocked,
 * and leaving the box undoes the edit. install() must run after the QApplication exists.
 */
#include "valueboxes.h"

#include "core/valueboxrule.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDoubleSpinBox>
#include <QDoubleValidator>
#include <QEvent>
#include <QIntValidator>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QSpinBox>
#include <QToolTip>

namespace {

// Dynamic properties on the box itself, so the filter holds no table of widgets and nothing has to
// be cleaned up when a box is deleted.
const char kRefused[] = "tlValueRefused";
const char kTextAtFocus[] = "tlTextAtFocus";

// A null widget means "not a value box", and callers must test it before using the rest. When it
// is set, edit is set too.
struct Box
{
    QWidget *widget = nullptr;
    QLineEdit *edit = nullptr;
    QSpinBox *spin = nullptr;
    QDoubleSpinBox *doubleSpin = nullptr;
    const QIntValidator *intValidator = nullptr;
    const QDoubleValidator *doubleValidator = nullptr;
};

// The value box w is, if it is one.
Box boxOf(QObject *obj)
{
    Box b;
    if (!obj->isWidgetType())
        return b;
    auto *w = static_cast<QWidget *>(obj);
    if ((b.spin = qobject_cast<QSpinBox *>(w)) || (b.doubleSpin = qobject_cast<QDoubleSpinBox *>(w))) {
        b.edit = w->findChild<QLineEdit *>(QString(), Qt::FindDirectChildrenOnly);
        b.widget = b.edit ? w : nullptr;
        return b;
    }
    auto *edit = qobject_cast<QLineEdit *>(w);
    // The line edit inside a spin box is left out, because the spin box around it is the one that
    // carries the properties.
    if (!edit || edit->isReadOnly() || qobject_cast<QAbstractSpinBox *>(edit->parentWidget()))
        return b;
    b.intValidator = qobject_cast<const QIntValidator *>(edit->validator());
    b.doubleValidator = qobject_cast<const QDoubleValidator *>(edit->validator());
    // 32767 is QLineEdit's default maximum length, so a smaller value means a limit was set on
    // purpose. A line edit with neither that nor a number validator is left alone.
    if (b.intValidator || b.doubleValidator || edit->maxLength() < 32767) {
        b.widget = edit;
        b.edit = edit;
    }
    return b;
}

QString tr(const char *text)
{
    return QCoreApplication::translate("ValueBoxes", text);
}

// The text the box would hold with typed put in place of its selection, or at its cursor.
QString proposed(const QLineEdit *edit, const QString &typed)
{
    // With "120" and the "2" selected, typing "5" gives "150"; with no selection and the cursor
    // after the "1" it gives "1520".
    QString text = edit->text();
    if (edit->hasSelectedText()) {
        const int start = edit->selectionStart();
        return text.replace(start, edit->selectedText().size(), typed);
    }
    return text.insert(edit->cursorPosition(), typed);
}

QString strip(QString text, const QString &prefix, const QString &suffix)
{
    // The rule needs the bare number: "5 ms" with the suffix " ms" becomes "5".
    if (!prefix.isEmpty() && text.startsWith(prefix))
        text.remove(0, prefix.size());
    if (!suffix.isEmpty() && text.endsWith(suffix))
        text.chop(suffix.size());
    return text.trimmed();
}

// The word for a text the box cannot take; empty when it can, or when Qt's own refusal says all
// (a letter in a number box).
QString refusal(const Box &b, const QString &text)
{
    // validate() takes its text and position by reference and may change them, so it works on
    // copies and the message quotes the text as typed.
    QString t = text;
    int pos = t.size();
    using ValueBoxRule::Outcome;
    double minimum = 0;
    double maximum = 0;
    int decimals = 0;
    QString number = text;
    if (b.spin || b.doubleSpin) {
        auto *spin = static_cast<QAbstractSpinBox *>(b.widget);
        if (spin->validate(t, pos) == QValidator::Acceptable)
            return QString();
        if (b.spin) {
            minimum = b.spin->minimum();
            maximum = b.spin->maximum();
            number = strip(text, b.spin->prefix(), b.spin->suffix());
        } else {
            minimum = b.doubleSpin->minimum();
            maximum = b.doubleSpin->maximum();
            decimals = b.doubleSpin->decimals();
            number = strip(text, b.doubleSpin->prefix(), b.doubleSpin->suffix());
        }
    } else if (b.intValidator || b.doubleValidator) {
        // A validator may keep an out-of-range number as unfinished: the rule decides.
        if (b.edit->validator()->validate(t, pos) == QValidator::Acceptable)
            return QString();
        if (b.intValidator) {
            minimum = b.intValidator->bottom();
            maximum = b.intValidator->top();
        } else {
            minimum = b.doubleValidator->bottom();
            maximum = b.doubleValidator->top();
            decimals = b.doubleValidator->decimals();
        }
    }
    if (b.spin || b.doubleSpin || b.intValidator || b.doubleValidator) {
        const Outcome o = ValueBoxRule::check(number, minimum, maximum, decimals);
        if (o == Outcome::OutOfRange)
            return tr("%1 超出范围 %2").arg(number, ValueBoxRule::rangeText(minimum, maximum, decimals));
        if (o == Outcome::TooManyDecimals)
            return tr("%1 超出精度：最多 %2 位小数").arg(number).arg(decimals);
        // Only a line edit whose number fits goes on to the length check; the other cases get no
        // word and are left to Qt.
        if (b.spin || b.doubleSpin || o != Outcome::Fits)
            return QString();
    }
    // With a limit of 8 and 8 characters present, one more makes 9 and is refused, while typing
    // over a selected character stays at 8.
    if (b.edit->maxLength() < 32767 && text.size() > b.edit->maxLength())
        return tr("最多 %1 个字符").arg(b.edit->maxLength());
    return QString();
}

void tell(QWidget *box, const QString &word)
{
    // The tooltip goes after five seconds, but the property stays until the edit is resumed or
    // left, so Enter remains blocked after the tip has gone.
    box->setProperty(kRefused, word);
    QToolTip::showText(box->mapToGlobal(QPoint(0, box->height())), word, box, QRect(), 5000);
}

class Filter : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *obj, QEvent *event) override
    {
        const QEvent::Type type = event->type();
        // The filter sees the events of all the application's objects, so this cheap test comes
        // before the casts and child search in boxOf().
        if (type != QEvent::KeyPress && type != QEvent::FocusIn && type != QEvent::FocusOut)
            return false;
        const Box b = boxOf(obj);
        if (!b.widget || !b.widget->isEnabled())
            return false;
        if (type == QEvent::FocusIn) {
            // Needed for plain line edits, which have no separate value to go back to; spin boxes
            // are rewritten from their own value.
            b.widget->setProperty(kTextAtFocus, b.edit->text());
            return false;
        }
        const QString word = b.widget->property(kRefused).toString();
        if (type == QEvent::FocusOut) {
            if (!word.isEmpty()) {
                // What it held before the edit, not the cut text: nothing is taken from it.
                b.widget->setProperty(kRefused, QVariant());
                QToolTip::hideText();
                if (b.spin)
                    b.spin->setValue(b.spin->value());
                else if (b.doubleSpin)
                    b.doubleSpin->setValue(b.doubleSpin->value());
                else
                    b.edit->setText(b.widget->property(kTextAtFocus).toString());
            }
            return false;
        }
        auto *key = static_cast<QKeyEvent *>(event);
        // In a box of 0 to 100, typing 1, 2, 0 has the last key refused and leaves "12". Enter
        // would then confirm a number the user never meant, so it is swallowed and the word shown
        // again.
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            if (word.isEmpty())
                return false;
            tell(b.widget, word);
            return true; // nothing is sent, nothing confirmed
        }
        const QString typed = key->text();
        // A key with Ctrl, Alt or Meta held is taken as a command, not as text: it passes through
        // and leaves a standing refusal in place.
        const bool printable = !typed.isEmpty() && typed.at(0).isPrint() &&
                               !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
        if (!printable) {
            // An edit key (Backspace, Delete) starts the edit again; moving or Tab does not.
            if (key->key() == Qt::Key_Backspace || key->key() == Qt::Key_Delete)
                b.widget->setProperty(kRefused, QVariant());
            return false;
        }
        // The box has not handled the key yet, so its text still lacks the typed character and the
        // result has to be worked out here.
        const QString refused = refusal(b, proposed(b.edit, typed));
        if (refused.isEmpty()) {
            b.widget->setProperty(kRefused, QVariant());
            return false;
        }
        tell(b.widget, refused);
        return true;
    }
};

} // namespace

namespace ValueBoxes {

void install()
{
    // A second call does nothing while the filter lives. The application owns the filter, and the
    // QPointer turns null when it is destroyed, so a later application object can get its own.
    static QPointer<QObject> installed;
    auto *app = qobject_cast<QApplication *>(QCoreApplication::instance());
    if (!app || installed)
        return;
    installed = new Filter(app);
    app->installEventFilter(installed);
}

bool refused(const QWidget *box)
{
    // Ask with the spin box, not the line edit inside it, since the word is stored on the outer
    // widget. A null box counts as not refused.
    return box && !box->property(kRefused).toString().isEmpty();
}

} // namespace ValueBoxes
