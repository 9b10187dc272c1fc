#include "ipaddr.h"

#include <cstring>

namespace {

// One base-10 number as strtol reads it: leading white space, optional sign, digits.
// Saturates at the 32-bit signed range whatever the width of long is.
int32_t readPart(const char *p)
{
    while (*p == ' ' || (*p >= '\t' && *p <= '\r'))
        ++p;
    bool negative = false;
    if (*p == '+' || *p == '-') {
        negative = (*p == '-');
        ++p;
    }
    int64_t value = 0;
    bool saturated = false;
    for (; *p >= '0' && *p <= '9'; ++p) {
        if (!saturated) {
            value = value * 10 + (*p - '0');
            if (value > 2147483648LL)
                saturated = true;
        }
    }
    if (negative) {
        value = -value;
        if (saturated || value < -2147483648LL)
            return INT32_MIN;
        return static_cast<int32_t>(value);
    }
    if (saturated || value > 2147483647LL)
        return INT32_MAX;
    return static_cast<int32_t>(value);
}

} // namespace

uint32_t ipStringToU32(const char *text)
{
    if (!text)
        return 0;
    uint32_t value = static_cast<uint32_t>(readPart(text));
    if (*text == '\0')
        return value;
    const char *searchFrom = text + 1;
    for (int part = 0; part < 3; ++part) {
        const char *dot = std::strchr(searchFrom, '.');
        if (!dot)
            break;
        value = (value << 8) + static_cast<uint32_t>(readPart(dot + 1));
        searchFrom = dot + 1;
    }
    return value;
}

bool parseDottedQuad(const char *text, uint32_t *ip)
{
    if (!text)
        return false;
    const auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
    const char *p = text;
    uint32_t value = 0;
    for (int part = 0; part < 4; ++part) {
        if (part > 0 && *p++ != '.')
            return false;
        if (!isDigit(*p))
            return false;
        // "010" is 10 to some readers and 8 to others.
        if (*p == '0' && isDigit(p[1]))
            return false;
        uint32_t n = 0;
        for (int digits = 0; isDigit(*p); ++p) {
            if (++digits > 3)
                return false;
            n = n * 10 + uint32_t(*p - '0');
        }
        if (n > 255)
            return false;
        value = (value << 8) | n;
    }
    if (*p != '\0')
        return false;
    if (ip)
        *ip = value;
    return true;
}

bool isSingleHostAddress(uint32_t ip, uint32_t localIp, uint32_t localMask)
{
    if (ip == 0 || ip == 0xFFFFFFFFu)
        return false;
    if ((ip >> 24) == 0) // 0.0.0.0/8: "this network", no host's own
        return false;
    if ((ip >> 28) == 0xE) // 224.0.0.0/4
        return false;
    if ((ip >> 28) == 0xF) // 240.0.0.0/4: reserved, no host's
        return false;
    // Loopback is this machine, unless the controller itself works on loopback (offline, tests).
    if ((ip >> 24) == 127 && localIp != 0 && (localIp >> 24) != 127)
        return false;
    if (localIp != 0 && ip == localIp)
        return false;
    // A /31 or /32 has no broadcast address of its own.
    if (localIp != 0 && localMask != 0 && (~localMask) > 1u && ip == (localIp | ~localMask))
        return false;
    // Nor the network's own address.
    if (localIp != 0 && localMask != 0 && (~localMask) > 1u && ip == (localIp & localMask))
        return false;
    return true;
}
