#pragma once

// The texts a user sees on the shown windows, and the checks that each language shows only its
// own texts: after a switch to English nothing in Chinese; in Chinese nothing made only of Latin
// words but the terms every language keeps.

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>
#include <QTabBar>
#include <QTextDocument>
#include <QWidget>

#include <functional>

namespace ShownTexts {

// One shown text and where it is, for the failure message.
struct Shown
{
    QWidget *widget;
    QString text;
    QString where() const
    {
        return QStringLiteral("%1 %2 in %3: %4")
            .arg(QLatin1String(widget->metaObject()->className()), widget->objectName(),
                 widget->window()->objectName(), text);
    }
};

// Rich texts as the user reads them.
inline QString plain(const QString &text)
{
    if (!Qt::mightBeRichText(text))
        return text;
    QTextDocument doc;
    doc.setHtml(text);
    return doc.toPlainText();
}

// Window titles (of windows that draw them), labels, buttons, group box titles, tab texts, line edit hints and combo box
// choices of every shown widget of every shown window, and the entries of open menus (their
// shortcut keys aside), Qt's own dialogs and context menus included.
inline QList<Shown> visibleTexts()
{
    QList<Shown> out;
    const auto add = [&](QWidget *w, const QString &text) {
        const QString t = plain(text).trimmed();
        if (!t.isEmpty())
            out.append({w, t});
    };
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (!top->isVisible())
            continue;
        if (auto *menu = qobject_cast<QMenu *>(top)) {
            for (QAction *a : menu->actions()) {
                if (a->isVisible() && !a->isSeparator())
                    add(menu, a->text().section(QLatin1Char('\t'), 0, 0).remove(QLatin1Char('&')));
            }
        }
        // A title equal to the class name is the form's placeholder, which the program replaces
        // with the configured product name at start-up.
        if (!(top->windowFlags() & Qt::FramelessWindowHint) &&
            top->windowTitle() != QLatin1String(top->metaObject()->className()))
            add(top, top->windowTitle());
        for (QWidget *w : top->findChildren<QWidget *>()) {
            if (!w->isVisible())
                continue;
            if (auto *l = qobject_cast<QLabel *>(w))
                add(w, l->text());
            else if (auto *b = qobject_cast<QAbstractButton *>(w))
                add(w, b->text());
            else if (auto *e = qobject_cast<QLineEdit *>(w))
                add(w, e->placeholderText());
            else if (auto *c = qobject_cast<QComboBox *>(w))
                add(w, c->currentText());
            else if (auto *g = qobject_cast<QGroupBox *>(w))
                add(w, g->title());
            else if (auto *t = qobject_cast<QTabBar *>(w)) {
                for (int i = 0; i < t->count(); ++i)
                    add(w, t->tabText(i));
            }
        }
    }
    return out;
}

// A folder or file name of the user's system, or a chooser's file patterns ("*.odt"): names, not
// texts.
inline bool isFileName(const QString &text)
{
    static const QRegularExpression patterns(QRegularExpression::anchoredPattern(
        QStringLiteral("[ ;()]*\\*\\.[*A-Za-z0-9]+([ ;()]*\\*\\.[*A-Za-z0-9]+)*[ ;()]*")));
    return text.startsWith(QLatin1Char('/')) || patterns.match(text).hasMatch();
}

inline bool hasChinese(const QString &text)
{
    static const QRegularExpression cjk(
        QStringLiteral("[\\x{3000}-\\x{303F}\\x{4E00}-\\x{9FFF}\\x{FF00}-\\x{FFEF}]"));
    return text.contains(cjk);
}

// The language button reads the same in both languages.
inline bool isLanguageButton(const QString &text)
{
    return text == QStringLiteral("En/中");
}

// Words both languages show as they are: abbreviations, units and the kind names the DSP diagram
// prints on its blocks. Field names of the device's protocol (camelCase, such as rxChArr) are
// shown as the device speaks them.
inline const QSet<QString> &keptTerms()
{
    static const QSet<QString> terms{
        // abbreviations
        QStringLiteral("DSP"), QStringLiteral("PTP"), QStringLiteral("EQ"), QStringLiteral("FIR"),
        QStringLiteral("IP"), QStringLiteral("MAC"), QStringLiteral("USB"), QStringLiteral("CPU"),
        QStringLiteral("AEC"), QStringLiteral("AGC"), QStringLiteral("ANS"), QStringLiteral("FBE"),
        QStringLiteral("HPF"), QStringLiteral("LPF"), QStringLiteral("PEQ"), QStringLiteral("GPIO"),
        QStringLiteral("ID"), QStringLiteral("I2S"), QStringLiteral("UDP"), QStringLiteral("TCP"),
        QStringLiteral("DHCP"), QStringLiteral("DSCP"), QStringLiteral("SDP"), QStringLiteral("RTP"),
        QStringLiteral("Tx"), QStringLiteral("Rx"), QStringLiteral("TX"), QStringLiteral("RX"),
        QStringLiteral("OK"), QStringLiteral("En"), QStringLiteral("Q"), QStringLiteral("L"),
        QStringLiteral("R"), QStringLiteral("x"), QStringLiteral("PoE"), QStringLiteral("PPM"),
        QStringLiteral("ucast"), QStringLiteral("mcast"),
        // units
        QStringLiteral("dB"), QStringLiteral("dBFS"), QStringLiteral("dBu"), QStringLiteral("dBV"),
        QStringLiteral("ms"), QStringLiteral("us"), QStringLiteral("s"), QStringLiteral("Hz"),
        QStringLiteral("kHz"), QStringLiteral("KHz"), QStringLiteral("k"), QStringLiteral("MHz"),
        QStringLiteral("Mbps"), QStringLiteral("kbps"), QStringLiteral("KB"), QStringLiteral("MB"),
        QStringLiteral("ft"), QStringLiteral("m"), QStringLiteral("ns"), QStringLiteral("bit"),
        QStringLiteral("Bits"),
        // block kinds on the diagram
        QStringLiteral("NOISEGATE"), QStringLiteral("DELAY"), QStringLiteral("COMPRESS"),
        QStringLiteral("LIMIT"), QStringLiteral("EXPAND"), QStringLiteral("SIGNALGEN"),
        QStringLiteral("DUCKER"), QStringLiteral("CHAEC"), QStringLiteral("AutoMixer"),
    };
    return terms;
}

// True when text is made only of Latin words and at least one of them is neither a kept term nor
// part of a name or value the devices gave (deviceText).
inline bool isUntranslatedLatin(const QString &text, const std::function<bool(const QString &)> &deviceText)
{
    // A protocol field with its members, such as "ucastArrRx(active,srcIp)".
    static const QRegularExpression fieldList(
        QRegularExpression::anchoredPattern(QStringLiteral("[a-z]+[A-Z][A-Za-z0-9]*\\([A-Za-z0-9,]*\\)")));
    if (hasChinese(text) || isLanguageButton(text) || fieldList.match(text).hasMatch() || isFileName(text) ||
        deviceText(text))
        return false;
    static const QRegularExpression token(QStringLiteral("[A-Za-z0-9]+"));
    static const QRegularExpression letter(QStringLiteral("[A-Za-z]"));
    // Hexadecimal values such as MAC pairs hold a digit; a number may carry a unit ("48kHz") and
    // a kept term a number ("Tx8").
    static const QRegularExpression hex(QRegularExpression::anchoredPattern(QStringLiteral("(?=.*[0-9])[0-9A-Fa-f]+")));
    static const QRegularExpression protocolField(
        QRegularExpression::anchoredPattern(QStringLiteral("[a-z]+[A-Z][A-Za-z0-9]*")));
    static const QRegularExpression split(
        QRegularExpression::anchoredPattern(QStringLiteral("([0-9]*)([A-Za-z]+)([0-9]*)")));
    for (auto it = token.globalMatch(text); it.hasNext();) {
        const QString t = it.next().captured();
        if (!t.contains(letter) || keptTerms().contains(t) || hex.match(t).hasMatch() ||
            protocolField.match(t).hasMatch() || deviceText(t))
            continue;
        const QRegularExpressionMatch m = split.match(t);
        if (m.hasMatch() && (!m.captured(1).isEmpty() || !m.captured(3).isEmpty()) &&
            keptTerms().contains(m.captured(2)))
            continue;
        return true;
    }
    return false;
}

// Texts the simulated devices give: the ids and names in given, and the simulator's own names for
// what a record leaves unnamed (channels "Mic 1", "Line 1", "Rx 1", "Tx 1", groups "Group1").
inline std::function<bool(const QString &)> simulatorNames(const QStringList &given)
{
    return [given](const QString &text) {
        for (const QString &g : given) {
            if (text.contains(g, Qt::CaseInsensitive))
                return true;
        }
        static const QRegularExpression names(
            QRegularExpression::anchoredPattern(QStringLiteral("(Mic|Line|Rx|Tx|Group) ?[0-9]*")));
        return names.match(text).hasMatch();
    };
}

// Shown texts (in Chinese) left in English.
inline QStringList latinTexts(const std::function<bool(const QString &)> &deviceText)
{
    QStringList found;
    for (const Shown &s : visibleTexts()) {
        if (isUntranslatedLatin(s.text, deviceText))
            found << s.where();
    }
    return found;
}

} // namespace ShownTexts
