#pragma once

#include <QPoint>
#include <QPushButton>

// The round handle of one filter on the EQ editor's curve: "H" (index 0) for the high-pass, the
// band number (1..99) for an EQ band, "L" (100 and above) for the low-pass. Dragged with the left
// button or nudged with the arrow keys, it moves itself inside the curve area and between its
// left and right limits, and reports where it went.
class Mbtn : public QPushButton
{
    Q_OBJECT

public:
    Mbtn(QWidget *parent, int bandIndex);

    int getBandIndex() const { return bandIndex; }
    // Pixel limits of x: a proposed move outside them is dropped.
    void setMinX(int x) { minX = x; }
    void setMaxX(int x) { maxX = x; }
    int getMinX() const { return minX; }
    int getMaxX() const { return maxX; }

signals:
    void pressed(int x, int y, int bandIndex);
    void moved(int x, int y, int bandIndex);

protected:
    void mousePressEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;

private:
    void moveBy(QPoint delta);

    bool dragging = false;
    int minX = 0;
    int maxX = 10000;
    int bandIndex;
    QPoint pressPos;
};
