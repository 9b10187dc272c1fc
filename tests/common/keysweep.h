#pragma once

// The steps of the key sweep over a window, as a user's hands go: each of its buttons clicked once,
// then in each of its fields a value typed and ended with Return, keypad Enter and Return again,
// then a click on a place that takes no focus and Space. What the device received in between is
// judged from devsim's request log: the field's own change is its parameters taking the typed value
// once; a parameter that goes back to a value it had (a toggle pressed again, a value overwritten by
// a button's) or any change after the Space is a request beyond it.

#include "bedfixture.h"
#include "shell/informationdialog.h"
#include "shell/rebootdialog.h"
#include "waitlimits.h"
#include "widgetwalk.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCompleter>
#include <QDebug>
#include <QDialog>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTimer>
#include <QtTest>

#include <functional>

namespace KeySweep {

// Changes only: the program's reads and polls are no request of the user's.
inline bool isChange(const QJsonObject &entry)
{
    const QString text = entry.value(QLatin1String("text")).toString();
    const QJsonObject r = QJsonDocument::fromJson(text.toUtf8()).object();
    if (r.isEmpty()) // a serial bridge's text: "..r.." reads, "..s.." sets
        return !QRegularExpression(QStringLiteral("^[A-Z]{2}r")).match(text).hasMatch();
    const QString ops = r.value(QLatin1String("ops")).toString();
    // The program's password probe (sent as the device window opens and before its lock and
    // password dialogs act) is a "setPassword" without "isByself": a reading.
    if (ops == QLatin1String("setPassword") && !r.contains(QLatin1String("isByself")))
        return false;
    return !ops.startsWith(QLatin1String("get"));
}

// Each parameter a request sets, "address|path" -> value: the address is its ops and the keys that
// name its block, band, node or channel; everything else (obj, val and the rest) is a value.
inline void leaves(const QString &text, QHash<QString, QString> *out)
{
    static const QStringList address{QStringLiteral("ops"),       QStringLiteral("blockFlag"),
                                     QStringLiteral("nodeId"),    QStringLiteral("portIndex"),
                                     QStringLiteral("procIndex"), QStringLiteral("eqIndex"),
                                     QStringLiteral("chIndex"),   QStringLiteral("ch"),
                                     QStringLiteral("index"),     QStringLiteral("isInput")};
    const QJsonObject r = QJsonDocument::fromJson(text.toUtf8()).object();
    if (r.isEmpty()) {
        const QString t = text.trimmed();
        out->insert(QStringLiteral("bridge|") + t.left(4), t.mid(4));
        return;
    }
    QStringList parts;
    for (const QString &k : address)
        if (r.contains(k))
            parts << k + QLatin1Char('=') + r.value(k).toVariant().toString();
    const QString at = parts.join(QLatin1Char(','));
    std::function<void(const QString &, const QJsonValue &)> walk = [&](const QString &path,
                                                                        const QJsonValue &v) {
        if (v.isObject()) {
            const QJsonObject o = v.toObject();
            for (auto it = o.begin(); it != o.end(); ++it)
                walk(path + QLatin1Char('.') + it.key(), it.value());
        } else if (v.isArray()) {
            const QJsonArray a = v.toArray();
            for (int i = 0; i < a.size(); ++i)
                walk(path + QLatin1Char('[') + QString::number(i) + QLatin1Char(']'), a.at(i));
        } else {
            out->insert(at + QLatin1Char('|') + path, v.toVariant().toString());
        }
    };
    for (auto it = r.begin(); it != r.end(); ++it)
        if (!address.contains(it.key()) && it.key() != QLatin1String("uiTag"))
            walk(it.key(), it.value());
}

// The device's requests of devId from entry from on.
inline QList<QJsonObject> requestsFrom(const DevsimRun &sim, const QString &devId, int from)
{
    return sim.entries(QStringLiteral("in"), devId).mid(from);
}

// What the requests before `from` last set each parameter to.
inline QHash<QString, QString> lastValues(const QList<QJsonObject> &in, int from)
{
    QHash<QString, QString> last;
    for (int i = 0; i < from && i < in.size(); ++i)
        if (isChange(in.at(i)))
            leaves(in.at(i).value(QLatin1String("text")).toString(), &last);
    return last;
}

// The parameters that entries [from, to) set back to a value they held since from (from the value
// the log last gave them before), each with its values: a button pressed again, or a value the field
// sent overwritten.
inline QStringList wentBack(const QList<QJsonObject> &in, int from, int to)
{
    const QHash<QString, QString> before = lastValues(in, from);
    QHash<QString, QStringList> seen;
    QStringList found;
    for (int i = from; i < to && i < in.size(); ++i) {
        if (!isChange(in.at(i)))
            continue;
        QHash<QString, QString> set;
        const QString text = in.at(i).value(QLatin1String("text")).toString();
        leaves(text, &set);
        for (auto it = set.begin(); it != set.end(); ++it) {
            QStringList &values = seen[it.key()];
            if (values.isEmpty() && before.contains(it.key()))
                values << before.value(it.key());
            if (!values.isEmpty() && values.last() == it.value())
                continue;
            if (values.contains(it.value()))
                found << QStringLiteral("%1 back to %2 (%3) in: %4")
                             .arg(it.key(), it.value(), values.join(QStringLiteral(" -> ")), text.trimmed());
            values << it.value();
        }
    }
    return found;
}

// The change requests of entries [from, to), as sent.
inline QStringList changes(const QList<QJsonObject> &in, int from, int to)
{
    QStringList out;
    for (int i = from; i < to && i < in.size(); ++i)
        if (isChange(in.at(i)))
            out << in.at(i).value(QLatin1String("text")).toString().trimmed();
    return out;
}

// Answers and closes what a click opens while the sweep goes on: the program's questions with No
// (Cancel), its messages with OK, Qt's boxes with their escape answer, file choosers, menus and
// any other dialog with Cancel (reject); each noted.
class Closer : public QObject
{
public:
    Closer()
    {
        connect(&m_timer, &QTimer::timeout, this, &Closer::poll);
        m_timer.start(20);
    }

    QStringList closed;
    // Dialogs left to the test (one it sweeps itself).
    QList<QPointer<QWidget>> keep;

    void poll()
    {
        if (QWidget *popup = QApplication::activePopupWidget()) {
            closed << QStringLiteral("menu ") + WidgetWalk::describe(popup);
            popup->close();
            return;
        }
        QWidget *w = QApplication::activeModalWidget();
        if (!w || !w->isVisible() || kept(w)) {
            // A panel drawn inside its window, run modally.
            for (QWidget *top : QApplication::topLevelWidgets()) {
                if (!top->isVisible())
                    continue;
                for (QDialog *d : top->findChildren<QDialog *>()) {
                    if (!d->isWindow() && d->isVisible() && d->isModal() && !kept(d)) {
                        closed << WidgetWalk::describe(d);
                        d->reject();
                        return;
                    }
                }
            }
            return;
        }
        closed << WidgetWalk::describe(w);
        if (auto *question = qobject_cast<RebootDialog *>(w)) {
            if (auto *b = question->findChild<QPushButton *>(QStringLiteral("cancel_bt")))
                b->click();
        } else if (auto *message = qobject_cast<InformationDialog *>(w)) {
            if (auto *b = message->findChild<QPushButton *>(QStringLiteral("ok_bt")))
                b->click();
        } else if (auto *box = qobject_cast<QMessageBox *>(w)) {
            if (QAbstractButton *b = box->escapeButton())
                b->click();
            else
                box->reject();
        } else if (auto *dialog = qobject_cast<QDialog *>(w)) {
            dialog->reject();
        } else {
            w->close();
        }
    }

private:
    bool kept(const QWidget *w) const
    {
        for (const QPointer<QWidget> &k : keep)
            if (k == w)
                return true;
        return false;
    }

    QTimer m_timer;
};

using WidgetWalk::ClickSpy;

// Buttons a sweep leaves alone: those that restart, reset or upgrade a device, close or shrink a
// window, or open a window of its own (swept in a row of its own).
inline bool leftAlone(const QAbstractButton *b)
{
    static const QRegularExpression names(
        QStringLiteral(
            "close|min_bt|max_bt|reboot|restart|reset|factory|upgrade|firmware|default|dsp_bt|test_bt|"
            "pb_mic|quit|exit|logout"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression texts(
        QStringLiteral("重启|复位|重置|出厂|升级|固件|默认|关闭|退出|restart|reboot|reset|factory|upgrade|"
                       "firmware|default"),
        QRegularExpression::CaseInsensitiveOption);
    return b->objectName().contains(names) || b->text().contains(texts) || b->toolTip().contains(texts);
}

// A value the field takes that differs from what it holds, as typed: for a spin box one step up
// (down at its top), in its own number format without prefix or suffix; for a text field its text.
inline QString valueFor(QWidget *field)
{
    if (auto *d = qobject_cast<QDoubleSpinBox *>(field)) {
        double v = d->value() + d->singleStep();
        if (v > d->maximum())
            v = d->value() - d->singleStep();
        QString t = QString::number(v, 'f', d->decimals());
        return t.replace(QLatin1Char('.'), d->locale().decimalPoint());
    }
    if (auto *s = qobject_cast<QSpinBox *>(field)) {
        int v = s->value() + s->singleStep();
        if (v > s->maximum())
            v = s->value() - s->singleStep();
        return QString::number(v, s->displayIntegerBase());
    }
    if (auto *e = qobject_cast<QLineEdit *>(field))
        return e->text().isEmpty() ? QStringLiteral("1") : e->text();
    return QString();
}

inline QWidget *focus()
{
    return QApplication::focusWidget();
}

// A key to whatever has the focus (the active window when nothing has).
inline void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QWidget *to = focus() ? focus() : QApplication::activeWindow();
    if (to)
        QTest::keyClick(to, key, modifiers);
}

// Into a field as a user does: a click on its text (left of a spin box's arrows).
inline void clickInto(QWidget *field)
{
    QWidget *window = field->window();
    if (QApplication::activeWindow() != window) {
        window->activateWindow();
        // Keys go to the field itself: a window that stays inactive is only said.
        if (!QTest::qWaitForWindowActive(window))
            qWarning() << "key sweep: not active:" << window;
    }
    const QPoint at(qobject_cast<QAbstractSpinBox *>(field) ? field->width() / 4 : field->width() / 2,
                    field->height() / 2);
    QTest::mouseClick(field, Qt::LeftButton, Qt::NoModifier, at);
}

// A label of root that is shown where a click reaches it: a place that takes no focus.
inline QWidget *placeElsewhere(QWidget *root)
{
    for (QLabel *l : root->findChildren<QLabel *>()) {
        if (!WidgetWalk::usable(l, root) || l->width() < 4 || l->height() < 4 ||
            l->focusPolicy() != Qt::NoFocus)
            continue;
        const QPoint c = l->mapTo(l->window(), l->rect().center());
        if (l->window()->childAt(c) == l)
            return l;
    }
    return nullptr;
}

// The sweep over the windows of one simulated device, judged from devsim's log of it.
class Walk
{
public:
    Walk(DevsimRun &sim, const QString &devId)
        : m_sim(&sim)
        , m_devId(devId)
    {}

    int logged() const { return m_sim->entries(QStringLiteral("in"), m_devId).size(); }

    // Whatever was sent before the program's next read of the device has reached devsim.
    bool settled()
    {
        const QList<QJsonObject> in = m_sim->entries(QStringLiteral("in"), m_devId);
        const int from = in.size();
        return DevsimRun::waitFor(
            [&] {
                const QList<QJsonObject> now = m_sim->entries(QStringLiteral("in"), m_devId);
                for (int i = from; i < now.size(); ++i)
                    if (!isChange(now.at(i)))
                        return true;
                return false;
            },
            WaitLimits::kGenerousMs);
    }

    // What the clicks set going has all gone: a read comes with no change before it.
    bool quiet()
    {
        for (int i = 0; i < 50; ++i) {
            const int from = logged();
            if (!settled())
                return false;
            if (changes(m_sim->entries(QStringLiteral("in"), m_devId), from, logged()).isEmpty())
                return true;
        }
        return false;
    }

    // The sweep of root, a part of window: each button clicked (skip and those leftAlone left out),
    // each followed by a click elsewhere and Space; then each field's keys. The problems, one a line.
    QStringList sweep(QWidget *window, QWidget *root, Closer &closer,
                      const QList<QAbstractButton *> &skip = {})
    {
        QStringList problems;
        QPointer<QWidget> held(root);
        ClickSpy spy(window);
        for (const QPointer<QAbstractButton> b : WidgetWalk::buttons(root)) {
            if (!b || !held || !WidgetWalk::usable(b, root) || leftAlone(b) || skip.contains(b))
                continue;
            const QPoint c = b->mapTo(b->window(), b->rect().center());
            if (!WidgetWalk::within(b->window()->childAt(c), b))
                continue; // covered or outside its frame: no click reaches it
            QTest::mouseClick(b, Qt::LeftButton);
            if (!held) {
                problems << QStringLiteral("%1 closed the window").arg(WidgetWalk::describe(b));
                return problems;
            }
            spy.take();
            // A click on a place that takes no focus, then Space: nothing is pressed.
            if (QWidget *elsewhere = placeElsewhere(root)) {
                QTest::mouseClick(elsewhere, Qt::LeftButton);
                press(Qt::Key_Space);
                for (const QString &p : spy.take())
                    problems << QStringLiteral("Space after %1 and a click on %2 pressed %3")
                                    .arg(WidgetWalk::describe(b), WidgetWalk::describe(elsewhere), p);
            }
        }
        if (!quiet()) {
            problems << QStringLiteral("the clicks' requests did not end");
            return problems;
        }
        for (QWidget *field : WidgetWalk::fields(root)) {
            if (!held)
                break;
            if (!WidgetWalk::usable(field, root))
                continue;
            const int from = logged();
            const int opened = closer.closed.size();
            clickInto(field);
            if (!WidgetWalk::within(focus(), field)) {
                problems << QStringLiteral("a click on %1 gave the focus to %2")
                                .arg(WidgetWalk::describe(field), WidgetWalk::describe(focus()));
                continue;
            }
            spy.take();
            press(Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(focus(), valueFor(field));
            press(Qt::Key_Return);
            press(Qt::Key_Enter, Qt::KeypadModifier);
            press(Qt::Key_Return);
            for (const QString &p : spy.take())
                problems << QStringLiteral("Enter in %1 pressed %2").arg(WidgetWalk::describe(field), p);
            if (!settled()) {
                problems << QStringLiteral("no read came after Enter in %1").arg(WidgetWalk::describe(field));
                continue;
            }
            const int typed = logged();
            if (QWidget *elsewhere = placeElsewhere(root))
                QTest::mouseClick(elsewhere, Qt::LeftButton);
            press(Qt::Key_Space);
            for (const QString &p : spy.take())
                problems << QStringLiteral("Space after Enter in %1 pressed %2")
                                .arg(WidgetWalk::describe(field), p);
            settled();
            const QList<QJsonObject> in = m_sim->entries(QStringLiteral("in"), m_devId);
            for (const QString &p : wentBack(in, from, in.size()))
                problems << QStringLiteral("keys in %1 sent %2").arg(WidgetWalk::describe(field), p);
            for (const QString &p : changes(in, typed, in.size()))
                problems << QStringLiteral("Space after %1 sent %2").arg(WidgetWalk::describe(field), p);
            // The field's own list of completions is the field's.
            auto *edit = qobject_cast<QLineEdit *>(field);
            const QString own =
                edit && edit->completer()
                    ? QStringLiteral("menu ") + WidgetWalk::describe(edit->completer()->popup())
                    : QString();
            for (const QString &c : closer.closed.mid(opened))
                if (c != own)
                    problems << QStringLiteral("keys in %1 opened %2").arg(WidgetWalk::describe(field), c);
        }
        return problems;
    }

private:
    DevsimRun *m_sim;
    QString m_devId;
};

} // namespace KeySweep
