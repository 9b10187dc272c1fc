/*
 * Shows a read-only text that callers put together piece by piece. The dialog keeps what it holds
 * between calls, so a caller that wants to show a different stream clears it before appending.
 */
#include "showstreaminfodialog.h"

#include "app/appglobals.h"

#include <QEvent>
#include <QLabel>
#include <QTextEdit>
#include <QVBoxLayout>

ShowStreamInfoDialog::ShowStreamInfoDialog(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("ShowStreamInfoDialog"));
    setStyleSheet(QStringLiteral("QWidget{background-color: rgb(33,34,39);color:white;}\n"
                                 "QMainWindow::titleBar{background-color: rgb(33,34,39);color:white;}"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    auto *outer = new QVBoxLayout(this);
    auto *widget = new QWidget(this);
    widget->setObjectName(QStringLiteral("widget"));
    outer->addWidget(widget);
    auto *layout = new QVBoxLayout(widget);
    m_caption = new QLabel(widget);
    m_caption->setObjectName(QStringLiteral("label_6"));
    m_text = new QTextEdit(widget);
    m_text->setObjectName(QStringLiteral("textEdit"));
    m_text->setReadOnly(true);
    layout->addWidget(m_caption);
    layout->addWidget(m_text);
    resize(int(newAdjScale * 400), int(newAdjScale * 500));
    // Title and caption have no text before this call.
    retranslate();
}

void ShowStreamInfoDialog::retranslate()
{
    setWindowTitle(tr("Details"));
    m_caption->setText(tr("详情"));
}

void ShowStreamInfoDialog::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    // The base class still has to see the event for its own handling.
    QDialog::changeEvent(event);
}

// Each call starts a new paragraph. QTextEdit guesses the format, so a text that looks like HTML
// is rendered as such.
void ShowStreamInfoDialog::appendText(const QString &text)
{
    m_text->append(text);
}

void ShowStreamInfoDialog::clearText()
{
    m_text->clear();
}

// Returns the plain text, with paragraphs separated by line breaks.
QString ShowStreamInfoDialog::text() const
{
    return m_text->toPlainText();
}
