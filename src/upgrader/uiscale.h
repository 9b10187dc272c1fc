#pragma once

class QWidget;

// Moves and resizes every descendant of root by adjScale and scales its font by adjFontScale.
// The fonts are read before any is changed, so an inherited size is not scaled twice.
void scaleDescendants(QWidget *root);
