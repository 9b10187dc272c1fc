/*
 * Paints the stored text about the button's centre, over the normally drawn button.
 */
#include "custombutton.h"

#include <QPainter>
#include <QStyleOptionButton>
#include <QStylePainter>

CustomButton::CustomButton(QWidget *parent)
    : QPushButton(parent)
{}

void CustomButton::setText(const QString &text)
{
    m_text = text;
    update();
}

void CustomButton::paintEvent(QPaintEvent *event)
{
    QPushButton::paintEvent(event);
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    painter.drawControl(QStyle::CE_PushButtonLabel, option);
    painter.translate(width() / 2, height() / 2);
    painter.rotate(90);
    // Width and height swap in the turned system: a 30 by 100 button gets QRect(-50, -15, 100,
    // 30).
    painter.drawText(QRect(-(height() / 2), -(width() / 2), height(), width()), Qt::AlignCenter, m_text);
}
