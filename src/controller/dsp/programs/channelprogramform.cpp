/*
 * Builds a fixed column of 20 buttons once and reuses it: setPrograms relabels and shows the
 * leading ones and hides the rest. A click is turned back into an index through the button's
 * object name, then signalled with the button's text and the input flag of the last setPrograms
 * call.
 */
#include "channelprogramform.h"

#include <QEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
constexpr int kButtons = 20;
}

ChannelProgramForm::ChannelProgramForm(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("ChannelProgramForm"));
    setWindowTitle(QStringLiteral("Form"));
    setStyleSheet(QStringLiteral("QPushButton {background-color: rgb(250,250,250);border: 1px solid #999999;"
                                 "border-top:none;color: black;}\nQPushButton:hover  {background-color: "
                                 "rgb(91,122,196);color: white;}\n"));
    auto *layout = new QVBoxLayout(this);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    m_total = new QLabel(this);
    m_total->setObjectName(QStringLiteral("total_lab"));
    m_total->setMinimumSize(200, 30);
    m_total->setFont(QFont(QStringLiteral("微软雅黑"), 11));
    m_total->setStyleSheet(QStringLiteral("background-color: rgb(250,250,250);border: 1px solid #999999;"));
    m_total->setAlignment(Qt::AlignCenter);
    layout->addWidget(m_total);
    for (int i = 0; i < kButtons; ++i) {
        auto *b = new QPushButton(QString::number(i), this);
        // The number in the name is the program index: on_pb_clicked reads it back, and the loop
        // below finds the button by it.
        b->setObjectName(QStringLiteral("pb_%1").arg(i));
        b->setMinimumSize(200, 30);
        layout->addWidget(b);
    }
    for (int i = 0; i < kButtons; ++i) {
        auto *b = findChild<QPushButton *>(QStringLiteral("pb_%1").arg(i));
        if (!b)
            continue;
        // Appended in number order, so m_buttons.at(i) is pb_i, as setPrograms needs.
        m_buttons.append(b);
        b->setCursor(Qt::PointingHandCursor);
        connect(b, &QPushButton::clicked, this, &ChannelProgramForm::on_pb_clicked);
    }
    retranslate();
}

void ChannelProgramForm::setPrograms(QStringList names, bool isInput)
{
    for (int i = 0; i < m_buttons.size(); ++i) {
        QPushButton *b = m_buttons.at(i);
        if (i < names.size()) {
            b->setText(names.at(i));
            b->show();
        } else {
            b->hide();
        }
    }
    m_count = names.size();
    m_isInput = isInput;
    retranslate();
    // Hidden buttons take no room in the layout, so the form shrinks to the visible ones.
    adjustSize();
}

void ChannelProgramForm::on_pb_clicked()
{
    auto *b = qobject_cast<QPushButton *>(sender());
    if (!b)
        return;
    bool ok = false;
    // The part after the underscore: "pb_12" gives 12. A name without a number there emits
    // nothing.
    const int index = b->objectName().section(QLatin1Char('_'), 1, 1).toInt(&ok, 10);
    if (!ok)
        return;
    emit signal_choose_program(index, b->text(), m_isInput);
}

void ChannelProgramForm::retranslate()
{
    // Before the first fill no number is shown; an empty list shows 0.
    if (m_count < 0)
        m_total->setText(tr("程式数量："));
    else
        m_total->setText(tr("程式数量:") + QString::number(m_count));
}

void ChannelProgramForm::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QWidget::changeEvent(event);
}
