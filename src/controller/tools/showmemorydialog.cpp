/*
 * Builds a modal window with a read-only text view above a close button, and sets its wording in
 * one method that runs at construction and again whenever the language changes.
 */
#include "showmemorydialog.h"

#include "app/appglobals.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

ShowMemoryDialog::ShowMemoryDialog(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("ShowMemoryDialog"));
    setModal(true);
    // One factor scales the window, the button and the fonts: at 1.5 the window opens at 960 by
    // 630 and the view's font is int(22.5), so 22 px.
    const double s = newAdjScale;
    resize(int(640 * s), int(420 * s));
    setStyleSheet(QStringLiteral("QDialog{background-color:rgba(33,34,39,1);}"
                                 "QPlainTextEdit{background-color:rgba(27,28,33,1);color:white;"
                                 "border:1px solid rgba(60,61,66,1);font:%1px \"Consolas\";}"
                                 "QPushButton{background-color:rgba(53,54,59,1);color:white;border:none;"
                                 "border-radius:%2px;font:%3px;}")
                      .arg(int(15 * s))
                      .arg(int(16 * s))
                      .arg(int(15 * s)));
    auto *root = new QVBoxLayout(this);
    m_view = new QPlainTextEdit(this);
    m_view->setObjectName(QStringLiteral("te_memory"));
    m_view->setReadOnly(true);
    root->addWidget(m_view, 1);
    m_close = new QPushButton(this);
    m_close->setObjectName(QStringLiteral("pb_close"));
    m_close->setFixedSize(int(120 * s), int(32 * s));
    m_close->setCursor(Qt::PointingHandCursor);
    root->addWidget(m_close, 0, Qt::AlignHCenter);
    // accept() ends the modal run and hides the window.
    connect(m_close, &QPushButton::clicked, this, &QDialog::accept);
    retranslate();
}

void ShowMemoryDialog::showText()
{
    m_view->setPlainText(m_text);
}

void ShowMemoryDialog::changeEvent(QEvent *event)
{
    // Texts set by hand do not follow a new translation by themselves, so they are looked up
    // again.
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QDialog::changeEvent(event);
}

void ShowMemoryDialog::retranslate()
{
    setWindowTitle(tr("内存"));
    m_close->setText(tr("关闭"));
}
