#pragma once

#include <QSlider>

// A fader whose press beside the handle jumps to the pressed place, counted from the bottom.
class MySlider : public QSlider
{
    Q_OBJECT

public:
    explicit MySlider(QWidget *parent = nullptr);

protected:
    void mousePressEvent(QMouseEvent *event) override;
};
