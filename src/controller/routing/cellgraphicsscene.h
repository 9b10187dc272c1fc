#pragma once

#include <QGraphicsScene>

// The scene of the grid's crosspoints: it reports presses and moves by scene position and keeps
// them from the items, which need no events of their own.
class CellGraphicsScene : public QGraphicsScene
{
    Q_OBJECT

public:
    using QGraphicsScene::QGraphicsScene;

signals:
    void signal_mousePressed(int x, int y);
    void signal_mouseMoved(int x, int y);

protected:
    void mousePressEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent *event) override;
};
