#pragma once

// Registers the device window's pictures (lock, edit, error and copy marks, restore icon). The
// windows call it themselves; calling it again does nothing.
void initDeviceWindowResources();
