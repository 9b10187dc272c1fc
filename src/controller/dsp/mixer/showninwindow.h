#pragma once

class QWidget;

// Whether a page shows when its window does: nothing between it and its window (the other
// pages of a stacked widget, a hidden frame) is hidden. A page that is its own window counts
// as shown, so a page made and filled on its own draws at once.
bool shownInWindow(const QWidget *page);
