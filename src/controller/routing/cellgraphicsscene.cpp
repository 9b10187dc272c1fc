/*
 * Turns left presses and all moves into signals with whole scene coordinates; the base handlers
 * are not called, so items receive neither.
 */
#include "cellgraphicsscene.h"

#include <QGraphicsSceneMouseEvent>

void CellGraphicsScene::mousePressEvent(QGraphicsSceneMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        emit signal_mousePressed(int(event->scenePos().x()), int(event->scenePos().y()));
}

void CellGraphicsScene::mouseMoveEvent(QGraphicsSceneMouseEvent *event)
{
    emit signal_mouseMoved(int(event->scenePos().x()), int(event->scenePos().y()));
}
