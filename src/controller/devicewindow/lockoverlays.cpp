/*
 * Turns a lock code into the visibility and stacking of two overlays; a null pointer for either
 * one leaves both unchanged.
 */
#include "devicewindow/lockoverlays.h"

#include "devicewindow/translucentlock.h"
#include "devicewindow/transparentlock.h"

void applyLockOverlays(int lockCode, TranslucentLock *translucent, TransparentLock *transparent)
{
    if (!translucent || !transparent || lockCode < 0 || lockCode > 2)
        return;
    translucent->setVisible(lockCode == 1);
    transparent->setVisible(lockCode == 2);
    if (lockCode == 1)
        translucent->raise();
    else if (lockCode == 2)
        transparent->raise();
}
