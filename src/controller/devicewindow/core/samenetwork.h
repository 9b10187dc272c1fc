#pragma once

#include <cstdint>

// Whether two addresses (host order) lie in the same classful network of ipA's class: class A
// (1..126) compares the first octet, B (128..191) two, C (192..223) three; any other first octet
// of ipA (0 included) matches nothing.
bool isSameNetwork(uint32_t ipA, uint32_t ipB);
