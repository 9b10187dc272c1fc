#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

// Where a panel drawn inside its window goes: within the part of its parent the window shows
// (visible, in the parent's coordinates), as large as it was designed or as the room allows, but
// never smaller than its contents' minimum; centred, or kept where it is (at) and moved back
// inside when the room shrinks. margin is left free on each side where there is room for it.
namespace PanelPlacement {

QRect place(const QSize &designed, const QSize &minimum, const QRect &visible, int margin);
QRect keep(const QPoint &at, const QSize &designed, const QSize &minimum, const QRect &visible, int margin);

} // namespace PanelPlacement
