#pragma once

// Registers the routing grid's pictures (crosspoint marks, corner and expand pictures). The page
// calls it itself; calling it again does nothing.
void initRoutingResources();
