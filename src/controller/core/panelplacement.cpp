#include "panelplacement.h"

#include <QtGlobal>

namespace {

int fitLength(int designed, int minimum, int room, int margin)
{
    return qMax(qMin(designed, room - 2 * margin), qMin(minimum, designed));
}

// The start of a length inside [from, from + room): at if it fits, else the nearest that does;
// a length longer than the room starts at from, so its beginning (title, close button) shows.
int clampStart(int at, int length, int from, int room)
{
    if (length >= room)
        return from;
    return qBound(from, at, from + room - length);
}

QSize fitSize(const QSize &designed, const QSize &minimum, const QRect &visible, int margin)
{
    return QSize(fitLength(designed.width(), minimum.width(), visible.width(), margin),
                 fitLength(designed.height(), minimum.height(), visible.height(), margin));
}

} // namespace

namespace PanelPlacement {

QRect place(const QSize &designed, const QSize &minimum, const QRect &visible, int margin)
{
    const QSize size = fitSize(designed, minimum, visible, margin);
    const QPoint centred(visible.left() + (visible.width() - size.width()) / 2,
                         visible.top() + (visible.height() - size.height()) / 2);
    return keep(centred, designed, minimum, visible, margin);
}

QRect keep(const QPoint &at, const QSize &designed, const QSize &minimum, const QRect &visible, int margin)
{
    const QSize size = fitSize(designed, minimum, visible, margin);
    return QRect(clampStart(at.x(), size.width(), visible.left(), visible.width()),
                 clampStart(at.y(), size.height(), visible.top(), visible.height()), size.width(),
                 size.height());
}

} // namespace PanelPlacement
