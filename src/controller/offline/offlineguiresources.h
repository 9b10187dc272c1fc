#pragma once

// Registers the pictures of the offline project's dialogs (":/offline/offlinePic/...",
// ":/dspIcon/right.png") and the common ones they also use. Calling it again does nothing.
void initOfflineGuiResources();
