/*
 * Draws a handle of the EQ curve and turns mouse drags and arrow keys into moves of its own
 * position. Both inputs end in moveBy(), where EqEditorRules::handleMove() accepts or refuses the
 * step, and only an accepted one is reported through moved().
 */
#include "dsp/editors/mbtn.h"

#include "app/appglobals.h"
#include "dsp/editors/core/eqeditorrules.h"

#include <QKeyEvent>
#include <QMouseEvent>

Mbtn::Mbtn(QWidget *parent, int index)
    : QPushButton(parent)
    , bandIndex(index)
{
    setGeometry(20, 150, 18, 18);
    setStyleSheet(
        QStringLiteral("QPushButton{color: #1C71FF; background-color: #FFFFFF;}QPushButton{border-radius: ") +
        QString::number(newAdjScale * 11, 'g', 6) + QStringLiteral("px; border: ") +
        QString::number(newAdjScale * 3, 'g', 6) + QStringLiteral("px solid #1C71FF;}"));
    setCursor(Qt::PointingHandCursor);
    QFont f(QStringLiteral("Arial"));
    f.setPixelSize(11);
    setFont(f);
    setText(EqEditorRules::handleText(index));
}

// QPushButton's own handler is not called, so a press reports the handle's position and band but
// leads to no clicked().
void Mbtn::mousePressEvent(QMouseEvent *e)
{
    if (e->button() != Qt::LeftButton)
        return;
    dragging = true;
    emit pressed(x(), y(), bandIndex);
    pressPos = e->pos();
}

void Mbtn::mouseReleaseEvent(QMouseEvent *e)
{
    if (e->button() == Qt::LeftButton)
        dragging = false;
}

// The event position is relative to the handle, which moves along: grabbed at (5, 5) with the
// pointer now at (9, 5), the step is (4, 0).
void Mbtn::mouseMoveEvent(QMouseEvent *e)
{
    // The grabbed point stays under the pointer.
    if (dragging)
        moveBy(e->pos() - pressPos);
}

void Mbtn::keyPressEvent(QKeyEvent *e)
{
    switch (e->key()) {
    case Qt::Key_Left:
        moveBy(QPoint(-1, 0));
        break;
    case Qt::Key_Right:
        moveBy(QPoint(1, 0));
        break;
    case Qt::Key_Up:
        moveBy(QPoint(0, -1));
        break;
    case Qt::Key_Down:
        moveBy(QPoint(0, 1));
        break;
    default:
        break; // no click by Space or Enter
    }
}

void Mbtn::moveBy(QPoint delta)
{
    QPoint to;
    if (!EqEditorRules::handleMove(pos(), delta, minX, maxX, bandIndex, newAdjScale, &to))
        return;
    move(to);
    emit moved(x(), y(), bandIndex);
}
