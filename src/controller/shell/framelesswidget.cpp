/*
 * Turns mouse drags on the edges of a frameless window into new window rectangles. A hover stores
 * the region under the pointer and sets the cursor, a left press stores the starting point, and
 * moves with the button down go through resizeTo to the resizeWindow signal. The widget does not
 * change its own geometry: the owner applies the rectangle, and the next move is measured against
 * the size that results.
 */
#include "framelesswidget.h"

#include "app/appglobals.h"

#include <QMouseEvent>

FramelessWidget::FramelessWidget(QWidget *parent)
    : QWidget(parent)
    , m_margin(int(3 * newAdjScale))
{
    // Without tracking, moves arrive only while a button is down, and no hover could set the
    // region before a press.
    setMouseTracking(true);
}

// The band reaches m pixels to both sides of each edge. With m = 3 and a size of 100 x 50, the
// point (98, 48) gives column 2 and row 2, so 9. In a widget narrower than two bands, left and top
// win, being tested first.
int FramelessWidget::regionAt(const QPoint &pos, const QSize &size, int m)
{
    const int x = pos.x(), y = pos.y(), w = size.width(), h = size.height();
    int col = -1; // 0 left, 1 middle, 2 right
    if (x >= -m && x <= m)
        col = 0;
    else if (x > m && x < w - m)
        col = 1;
    else if (x >= w - m && x <= w + m)
        col = 2;
    int row = -1; // 0 top, 1 middle, 2 bottom
    if (y >= -m && y <= m)
        row = 0;
    else if (y > m && y < h - m)
        row = 1;
    else if (y >= h - m && y <= h + m)
        row = 2;
    if (col < 0 || row < 0)
        return 0;
    static const int table[3][3] = {
        {5, 4, 6}, // top: left, middle, right
        {2, 1, 3}, // middle
        {8, 7, 9}, // bottom
    };
    return table[row][col];
}

void FramelessWidget::updateRegion(const QPoint &pos)
{
    m_region = regionAt(pos, size(), m_margin);
    switch (m_region) {
    case 1:
    case 0:
        setCursor(Qt::ArrowCursor);
        break;
    case 3:
        setCursor(Qt::SizeHorCursor);
        break;
    case 5:
    case 9:
        setCursor(Qt::SizeFDiagCursor);
        break;
    case 6:
    case 8:
        setCursor(Qt::SizeBDiagCursor);
        break;
    case 7:
        setCursor(Qt::SizeVerCursor);
        break;
    default: // 2 and 4 keep the cursor as it is
        break;
    }
}

void FramelessWidget::mousePressEvent(QMouseEvent *event)
{
    setFocus();
    if (event->button() == Qt::LeftButton)
        m_pressPos = event->pos();
}

void FramelessWidget::mouseMoveEvent(QMouseEvent *event)
{
    // The region stays as the last hover left it during a drag, so a pointer that runs off the
    // edge goes on resizing the same side.
    if (event->buttons() & Qt::LeftButton)
        resizeTo(event->pos());
    else
        updateRegion(event->pos());
}

void FramelessWidget::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        m_pressPos = event->pos();
        setCursor(Qt::ArrowCursor);
        // No resizing until the next hover sets the region again.
        m_region = 1;
    } else {
        updateRegion(event->pos());
    }
}

void FramelessWidget::resizeTo(const QPoint &p)
{
    if (m_region == 0) {
        setCursor(Qt::ArrowCursor);
        return;
    }
    if (m_region == 1)
        return;

    // The widget's position in its parent, global: the window's top-left, as owners place it at (0, 0).
    const QPoint g = parentWidget() ? parentWidget()->mapToGlobal(pos()) : pos();
    const int w = width(), h = height();
    QRect r(g, QSize(w, h));
    const int dx = p.x() - m_pressPos.x();
    const int dy = p.y() - m_pressPos.y();
    const QSize minS = minimumSize(), maxS = maximumSize();
    const auto widthOk = [&](int nw) { return nw >= minS.width() && nw <= maxS.width(); };
    const auto heightOk = [&](int nh) { return nh >= minS.height() && nh <= maxS.height(); };
    // A corner drag treats its two axes apart: if one would break a size limit, that side stays
    // put and the other still follows. An edge drag has one axis, so it emits nothing then.
    const bool corner = m_region == 5 || m_region == 6 || m_region == 8 || m_region == 9;

    const bool left = m_region == 2 || m_region == 5 || m_region == 8;
    const bool right = m_region == 3 || m_region == 6 || m_region == 9;
    const bool top = m_region == 4 || m_region == 5 || m_region == 6;
    const bool bottom = m_region == 7 || m_region == 8 || m_region == 9;

    if (left || right) {
        const int nw = left ? w - dx : w + dx;
        if (widthOk(nw)) {
            if (left) {
                // setLeft keeps the right edge: with x 100, width 400 and dx -10, left becomes 90
                // and the width 410. The press point stays, since the widget's origin moves along
                // with the edge.
                r.setLeft(g.x() + dx);
            } else {
                r.setRight(r.right() + dx);
                // Here the origin stands still, so the press point must follow the edge; otherwise
                // the next move would add the same distance again.
                m_pressPos.rx() += dx;
            }
        } else if (!corner) {
            return;
        }
    }
    if (top || bottom) {
        const int nh = top ? h - dy : h + dy;
        if (heightOk(nh)) {
            if (top) {
                r.setTop(g.y() + dy);
            } else {
                r.setBottom(r.bottom() + dy);
                m_pressPos.ry() += dy;
            }
        } else if (!corner) {
            return;
        }
    }
    emit resizeWindow(r);
}
