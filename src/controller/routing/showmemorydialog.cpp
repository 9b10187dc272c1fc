/*
 * Shows a stored text in two steps: setText() only keeps it, and showText() copies it into the
 * view. Until the second call the view keeps what it showed before.
 */
#include "showmemorydialog.h"

#include <QEvent>
#include <QLabel>
#include <QTextBrowser>
#include <QVBoxLayout>

namespace {
// Applied to the dialog and once more to the text view itself.
const char kStyle[] = "QWidget{background-color: rgb(33,34,39);color:white;}";
}

ShowMemoryDialog::ShowMemoryDialog(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("ShowMemoryDialog"));
    setStyleSheet(QLatin1String(kStyle));
    setWindowTitle(QStringLiteral("Dialog"));
    auto *layout = new QVBoxLayout(this);
    m_caption = new QLabel(QStringLiteral("信息"), this);
    m_caption->setObjectName(QStringLiteral("label"));
    m_view = new QTextBrowser(this);
    m_view->setObjectName(QStringLiteral("textBrowser"));
    m_view->setStyleSheet(QLatin1String(kStyle));
    layout->addWidget(m_caption);
    layout->addWidget(m_view);
}

void ShowMemoryDialog::showText()
{
    // Plain text, so markup characters in the report appear as they are.
    m_view->setPlainText(m_stored);
}

QString ShowMemoryDialog::shownText() const
{
    return m_view->toPlainText();
}

bool ShowMemoryDialog::event(QEvent *e)
{
    if (e->type() == QEvent::LanguageChange) {
        setWindowTitle(QStringLiteral("Dialog"));
        // Both texts are fixed, so a language change sets the same ones again.
        m_caption->setText(QStringLiteral("信息"));
    }
    return QDialog::event(e);
}
