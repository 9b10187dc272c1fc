#pragma once

#include "platform/scalefactors.h"

#include <functional>

class QMainWindow;

// Start-up steps of the controller that need the platform layers.
namespace AppStartup {

// Before the application object: Qt's own high-DPI scaling off, no network proxy for the process.
void beforeApplication();

// After the application object: measures the primary screen and sets adjScale, adjFontScale,
// newAdjScale and newAdjFontScale; returns them.
ScaleFactors applyScreenScale();

// After the application object: the crash dump handler (dumps under the documents folder), font
// substitutes, "uint32_t" queued-signal arguments and unbuffered standard output.
void installProcessHandlers();

// The whole controller: the steps above in order, the window title from "appConfig.txt", the main
// window (frameless, icon, title), shown, and the event loop. onShown, when given, runs once right
// after the window is shown. Always returns 0.
int runController(int &argc, char **argv, const std::function<void(QMainWindow *)> &onShown = nullptr);

} // namespace AppStartup
