/*
 * Moves the value to the clicked position before the normal press handling runs, unless the click
 * hits the handle.
 */
#include "myhorizontalscrollbar.h"

#include <QMouseEvent>
#include <QStyle>
#include <QStyleOptionSlider>

MyHorizontalScrollBar::MyHorizontalScrollBar(QWidget *parent)
    : QScrollBar(Qt::Horizontal, parent)
{}

void MyHorizontalScrollBar::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && width() > 0) {
        QStyleOptionSlider opt;
        initStyleOption(&opt);
        const QRect handle =
            style()->subControlRect(QStyle::CC_ScrollBar, &opt, QStyle::SC_ScrollBarSlider, this);
        if (!handle.contains(event->pos())) {
            // The click's share of the full width is applied to the range: x 50 of 200 in 0..100
            // gives 25.
            const double p = double(event->pos().x()) / width();
            setValue(int(minimum() + (maximum() - minimum()) * p));
        }
    }
    QScrollBar::mousePressEvent(event);
}
