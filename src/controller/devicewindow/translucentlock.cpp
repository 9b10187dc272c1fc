/*
 * Builds the overlay with buildLockOverlayForm and keeps the label it returns, on which the font
 * update and the translation both work.
 */
#include "translucentlock.h"

#include "devicewindow/lockoverlayform.h"

#include <QEvent>

TranslucentLock::TranslucentLock(QWidget *parent)
    : QLabel(parent)
{
    m_label = buildLockOverlayForm(this, "TranslucentLock", QSize(1194, 702),
                                   "image: url(:/new/prefix1/pic/lock.png);color:rgba(255,255,255,0.4);"
                                   "background-color: rgba(0,0,0,0.6);");
    retranslate();
}

void TranslucentLock::updateLockFont()
{
    updateLockOverlayFont(m_label);
}

void TranslucentLock::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    // Passed on for every event type, so QLabel still handles font and style changes.
    QLabel::changeEvent(event);
}

void TranslucentLock::retranslate()
{
    setLockOverlayText(m_label, tr("Press ctrl + 0 to unlock"));
}
