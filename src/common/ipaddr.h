#pragma once

#include <cstdint>

// Dotted IPv4 text to a host-order number, first part in the top byte. Lenient on purpose:
// parts are not limited to 0..255, extra text is ignored and nothing is reported.
uint32_t ipStringToU32(const char *text);
