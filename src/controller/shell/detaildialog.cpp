/*
 * Builds a fixed-size dialog around one read-only text box and keeps a failure flag beside the
 * text. Each result line becomes a coloured paragraph, and a failed one sets the flag, which then
 * holds until clearText. The size is taken from newAdjScale in the constructor, so the scale has
 * to be set before the dialog is created.
 */
#include "detaildialog.h"

#include "app/appglobals.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QIcon>
#include <QScreen>
#include <QTextEdit>
#include <QVBoxLayout>

DetailDialog::DetailDialog(QWidget *parent)
    : QDialog(parent)
{
    resize(471, 513);
    setStyleSheet(QStringLiteral("background:rgb(33,33,38);border:none;"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 10, 10, 10);
    m_text = new QTextEdit(this);
    m_text->setObjectName(QStringLiteral("textEdit"));
    m_text->setReadOnly(true);
    m_text->setFont(QFont(QStringLiteral("微软雅黑"), 13));
    layout->addWidget(m_text);

    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setTitle();
    setWindowIcon(QIcon(QCoreApplication::applicationDirPath() + QStringLiteral("/icon.ico")));
    setFixedSize(int(800 * newAdjScale), int(680 * newAdjScale));
}

void DetailDialog::appendLine(const QString &text, bool ok)
{
    // Escaping keeps "<" or "&" in a result from being read as markup. Both values go into one arg
    // call, so a "%1" inside the text is not replaced in a second pass.
    const QString fragment =
        QStringLiteral("<font color='%1'>%2</font>")
            .arg(ok ? QStringLiteral("green") : QStringLiteral("red"), text.toHtmlEscaped());
    // One paragraph more: a line costs the same however long the log already is.
    m_text->append(fragment);
    if (!ok)
        m_hasFailure = true;
}

void DetailDialog::clearText()
{
    m_text->clear();
    m_hasFailure = false;
}

void DetailDialog::showCentered()
{
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        const QSize s = screen->size();
        // A 1000 by 850 dialog on a 1920 by 1080 screen lands at 460, 115.
        move((s.width() - width()) / 2, (s.height() - height()) / 2);
    }
    show();
    raise();
}

void DetailDialog::setTitle()
{
    setWindowTitle(g_isChinese ? QStringLiteral("详情信息") : QStringLiteral("Detail Information"));
}

void DetailDialog::changeEvent(QEvent *event)
{
    // The title follows a language switch, as the windows it belongs to do.
    if (event->type() == QEvent::LanguageChange)
        setTitle();
    QDialog::changeEvent(event);
}

void DetailDialog::closeEvent(QCloseEvent *event)
{
    // Ignoring the event stops Qt from closing the dialog, so its lines and flag are still there
    // at the next show.
    event->ignore();
    hide();
}
