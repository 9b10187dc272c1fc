#pragma once

#include <QScrollBar>

// A vertical scroll bar that jumps to a left click beside its handle.
class MyVerticalScrollBar : public QScrollBar
{
    Q_OBJECT

public:
    explicit MyVerticalScrollBar(QWidget *parent = nullptr);

protected:
    void mousePressEvent(QMouseEvent *event) override;
};
