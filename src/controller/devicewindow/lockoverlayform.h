#pragma once

#include <QSize>

class QLabel;

// The form both lock overlays share: a zero-margin vertical layout "verticalLayout" holding the
// inner label "label" that fills the overlay. Returns the inner label.
QLabel *buildLockOverlayForm(QLabel *overlay, const char *objectName, QSize size, const char *labelStyle);
// Eight line breaks, then the unlock sentence, so that it stands below the centred lock picture.
void setLockOverlayText(QLabel *label, const QString &sentence);
// The sentence's font at 20 points times the display's font scale, truncated.
void updateLockOverlayFont(QLabel *label);
