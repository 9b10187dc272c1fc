/*
 * Turns a left press outside the handle into a value by its share of the bar's height, then passes
 * the same press on to QScrollBar.
 */
#include "myverticalscrollbar.h"

#include <QMouseEvent>
#include <QStyle>
#include <QStyleOptionSlider>

MyVerticalScrollBar::MyVerticalScrollBar(QWidget *parent)
    : QScrollBar(Qt::Vertical, parent)
{}

void MyVerticalScrollBar::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && height() > 0) {
        QStyleOptionSlider opt;
        initStyleOption(&opt);
        const QRect handle =
            style()->subControlRect(QStyle::CC_ScrollBar, &opt, QStyle::SC_ScrollBarSlider, this);
        if (!handle.contains(event->pos())) {
            // With a range of 0 to 200 and a height of 400, y 100 gives 0.25 and value 50.
            const double p = double(event->pos().y()) / height();
            setValue(int(minimum() + (maximum() - minimum()) * p));
        }
    }
    QScrollBar::mousePressEvent(event);
}
