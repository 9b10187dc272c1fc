#pragma once

#include <cstdint>

// Dotted IPv4 text to a host-order number, first part in the top byte. Lenient on purpose:
// parts are not limited to 0..255, extra text is ignored and nothing is reported.
uint32_t ipStringToU32(const char *text);

// The dotted text as the program writes an address ("%u.%u.%u.%u"): exactly four decimal parts of
// 0..255, without sign, blanks or leading zeros ("0" itself is a part). False for anything else,
// with ip left as it was; where a file holds an address, a text that is not one is never read as
// another address.
bool parseDottedQuad(const char *text, uint32_t *ip);

// Whether ip can be one host's own address as a controller at localIp with localMask sees it
// (host order; 0 for what is not known): not 0, not a broadcast (the limited one or the local
// network's), not the local network's own address, not multicast, not reserved (240.0.0.0/4),
// not loopback (unless the controller is on loopback itself) and not the controller's own
// address. Addresses of other networks count as hosts.
bool isSingleHostAddress(uint32_t ip, uint32_t localIp = 0, uint32_t localMask = 0);
