/*
 * Compares two addresses under the classful mask of the first. Each mask covers the whole first
 * octet, so swapping the addresses gives the same answer.
 */
#include "samenetwork.h"

bool isSameNetwork(uint32_t ipA, uint32_t ipB)
{
    const uint32_t first = ipA >> 24;
    uint32_t mask = 0;
    if (first >= 1 && first <= 126)
        mask = 0xFF000000u;
    else if (first >= 128 && first <= 191)
        mask = 0xFFFF0000u;
    else if (first >= 192 && first <= 223)
        mask = 0xFFFFFF00u;
    else
        return false;
    return (ipA & mask) == (ipB & mask);
}
