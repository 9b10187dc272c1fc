/*
 * Sets up the overlay's form and sentence on construction, then renews the sentence on each
 * LanguageChange and the font when updateLockFont is called.
 */
#include "transparentlock.h"

#include "devicewindow/lockoverlayform.h"

#include <QEvent>

TransparentLock::TransparentLock(QWidget *parent)
    : QLabel(parent)
{
    m_label = buildLockOverlayForm(this, "TransparentLock", QSize(801, 523),
                                   "image: url(:/new/prefix1/pic/lock.png);background-color: rgb(0,0,0);"
                                   "color:rgba(255,255,255,0.6);");
    // The label must exist by now, since the sentence is written into it.
    retranslate();
}

void TransparentLock::updateLockFont()
{
    updateLockOverlayFont(m_label);
}

void TransparentLock::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QLabel::changeEvent(event);
}

void TransparentLock::retranslate()
{
    setLockOverlayText(m_label, tr("Press ctrl + 0 to unlock"));
}
