#pragma once

// Steps the device window end-to-end tests share: opening a device's window once the program
// knows the device, and renaming it by keys.

#include "bedfixture.h"
#include "core/deviceregistry.h"
#include "devicewindow/devicewindow.h"
#include "devicewindow/devicewindowform.h"
#include "devicewindow/devwin.h"
#include "mainwindow.h"
#include "waitlimits.h"

#include <QLineEdit>
#include <QPointer>
#include <QTest>

namespace DeviceWindowSteps {

// The user opens devId's window; null when the program does not come to know the device.
inline QPointer<DevWin> openWindow(MainWindow *main, const QString &devId)
{
    if (!DevsimRun::waitFor([&] { return !getDevDetail(devId).devId.isEmpty(); }, WaitLimits::kGenerousMs))
        return nullptr;
    main->slot_showDevWindow(devId);
    return main->devWindow(devId);
}

// The user types a new name into the window's name field and confirms it with Return.
inline bool renameByKeys(DevWin *win, const QString &name)
{
    win->activateWindow();
    if (!QTest::qWaitForWindowActive(win, WaitLimits::generousMs()))
        return false;
    QLineEdit *field = win->deviceWindow()->form().devname_le;
    field->setFocus(Qt::MouseFocusReason);
    field->selectAll();
    QTest::keyClicks(field, name);
    QTest::keyClick(field, Qt::Key_Return);
    return true;
}

} // namespace DeviceWindowSteps
