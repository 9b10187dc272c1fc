/*
 * Turns a press beside the handle into a jump to that height.
 */
#include "myslider.h"

#include <QMouseEvent>
#include <QStyle>
#include <QStyleOptionSlider>

MySlider::MySlider(QWidget *parent)
    : QSlider(parent)
{}

void MySlider::mousePressEvent(QMouseEvent *event)
{
    QStyleOptionSlider opt;
    initStyleOption(&opt);
    // Measured before the base class runs, since its handling may move the handle.
    const QRect handle = style()->subControlRect(QStyle::CC_Slider, &opt, QStyle::SC_SliderHandle, this);
    const bool beside = !handle.contains(event->pos());
    QSlider::mousePressEvent(event);
    if (beside && height() > 0) {
        // For height 100, y 49 gives 0.5.
        const double p = double(height() - 1 - event->pos().y()) / height();
        setValue(int(minimum() + (maximum() - minimum()) * p));
    }
}
