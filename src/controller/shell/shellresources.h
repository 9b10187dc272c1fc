#pragma once

// Registers the pictures of the common widgets (":/pic/...", ":/new/prefix1/pic/..."). The widgets
// call it themselves; calling it again does nothing.
void initShellResources();
