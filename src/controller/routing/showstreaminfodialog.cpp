#include "showstreaminfodialog.h"

#include "app/appglobals.h"

#include <QLabel>
#include <QTextEdit>
#include <QVBoxLayout>

ShowStreamInfoDialog::ShowStreamInfoDialog(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("ShowStreamInfoDialog"));
    setStyleSheet(QStringLiteral("QWidget{background-color: rgb(33,34,39);color:white;}\n"
                                 "QMainWindow::titleBar{background-color: rgb(33,34,39);color:white;}"));
    setWindowTitle(QStringLiteral("Details"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    auto *outer = new QVBoxLayout(this);
    auto *widget = new QWidget(this);
    widget->setObjectName(QStringLiteral("widget"));
    outer->addWidget(widget);
    auto *layout = new QVBoxLayout(widget);
    auto *caption = new QLabel(QStringLiteral("详情"), widget);
    caption->setObjectName(QStringLiteral("label_6"));
    m_text = new QTextEdit(widget);
    m_text->setObjectName(QStringLiteral("textEdit"));
    m_text->setReadOnly(true);
    layout->addWidget(caption);
    layout->addWidget(m_text);
    resize(int(newAdjScale * 400), int(newAdjScale * 500));
}

void ShowStreamInfoDialog::appendText(const QString &text)
{
    m_text->append(text);
}

void ShowStreamInfoDialog::clearText()
{
    m_text->clear();
}

QString ShowStreamInfoDialog::text() const
{
    return m_text->toPlainText();
}
