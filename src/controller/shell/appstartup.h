#pragma once

#include "platform/scalefactors.h"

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

} // namespace AppStartup
