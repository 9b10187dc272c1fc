#pragma once

#include <cstddef>
#include <string>

// Text a device sent, made safe to print on a terminal: what could move the cursor, clear or
// overwrite the screen is shown as \xHH instead. Newline and tab stay; NULs at the end only
// terminate the text and are left out. Plain C++ so that the console probe can use it without Qt.
std::string terminalText(const char *text, std::size_t size);
