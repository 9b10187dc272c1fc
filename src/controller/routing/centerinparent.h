#pragma once

class QWidget;

// Moves widget to the middle of host's size (in the coordinates move() uses for it), raises and
// shows it. A widget larger than its host gets negative coordinates.
void centerInParent(QWidget *widget, const QWidget *host);
