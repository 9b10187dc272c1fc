/*
 * Shows one centred text on a dark bar sized to the screen scale; the label itself holds the text,
 * so setter and getter cannot disagree.
 */
#include "offline/formcustomlistwidget.h"

#include "app/appglobals.h"

#include <QHBoxLayout>
#include <QLabel>

FormCustomListWidget::FormCustomListWidget(QWidget *parent)
    : QWidget(parent)
{
    resize(int(280 * newAdjScale), int(25 * newAdjScale));
    // A plain QWidget subclass paints its style sheet background only with this attribute set.
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("background-color:rgb(24,25,30);color:white;"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    m_name = new QLabel(this);
    m_name->setObjectName(QStringLiteral("name_le"));
    m_name->setAlignment(Qt::AlignCenter);
    QFont font(QStringLiteral("微软雅黑"));
    font.setPointSize(qMax(1, int(10 * newAdjFontScale)));
    m_name->setFont(font);
    row->addWidget(m_name);
}

void FormCustomListWidget::setUiLabelText(const QString &text)
{
    m_name->setText(text);
}

QString FormCustomListWidget::uiLabelText() const
{
    return m_name->text();
}
