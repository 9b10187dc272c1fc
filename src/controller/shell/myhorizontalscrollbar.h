#pragma once

#include <QScrollBar>

// A horizontal scroll bar that jumps to a left click beside its handle.
class MyHorizontalScrollBar : public QScrollBar
{
    Q_OBJECT

public:
    explicit MyHorizontalScrollBar(QWidget *parent = nullptr);

protected:
    void mousePressEvent(QMouseEvent *event) override;
};
