#pragma once

#include <QPoint>
#include <QRect>
#include <QWidget>

// Central widget of a frameless window: dragging its edges and corners resizes the window.
// The owner connects resizeWindow to a setGeometry of the whole window.
class FramelessWidget : public QWidget
{
    Q_OBJECT

public:
    explicit FramelessWidget(QWidget *parent = nullptr);

    // 1 inside, 2 left, 3 right, 4 top, 5 top-left, 6 top-right, 7 bottom, 8 bottom-left,
    // 9 bottom-right, 0 outside; m is the width of the resize band.
    static int regionAt(const QPoint &pos, const QSize &size, int m);
    int region() const { return m_region; }
    int margin() const { return m_margin; }

signals:
    void resizeWindow(QRect rect);
    // Declared for the owner; this widget does not emit it.
    void moveWindow(QPoint point);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void updateRegion(const QPoint &pos);
    void resizeTo(const QPoint &pos);

    int m_margin;
    QPoint m_pressPos;
    int m_region = 0;
};
