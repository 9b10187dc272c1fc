#pragma once

class TranslucentLock;
class TransparentLock;

// Shows the overlay a device lock code asks for over a page: 0 none, 1 the read-only veil,
// 2 the hidden-detail cover; other codes leave both as they are. The shown one is raised, so a
// page raises what must stay usable above the veil afterwards.
void applyLockOverlays(int lockCode, TranslucentLock *translucent, TransparentLock *transparent);
