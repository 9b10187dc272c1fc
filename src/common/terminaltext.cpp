#include "terminaltext.h"

namespace {

// Length of the well-formed UTF-8 sequence at text[0] (RFC 3629: no overlong forms, no
// surrogates, nothing above U+10FFFF), 0 when none starts there.
std::size_t utf8Length(const unsigned char *text, std::size_t size)
{
    const unsigned char c = text[0];
    std::size_t length = 0;
    unsigned char low = 0x80; // bounds of the second byte
    unsigned char high = 0xbf;
    if (c >= 0xc2 && c <= 0xdf) {
        length = 2;
    } else if (c >= 0xe0 && c <= 0xef) {
        length = 3;
        if (c == 0xe0)
            low = 0xa0;
        else if (c == 0xed)
            high = 0x9f;
    } else if (c >= 0xf0 && c <= 0xf4) {
        length = 4;
        if (c == 0xf0)
            low = 0x90;
        else if (c == 0xf4)
            high = 0x8f;
    } else {
        return 0;
    }
    if (size < length || text[1] < low || text[1] > high)
        return 0;
    for (std::size_t i = 2; i < length; ++i) {
        if (text[i] < 0x80 || text[i] > 0xbf)
            return 0;
    }
    return length;
}

} // namespace

std::string terminalText(const char *text, std::size_t size)
{
    while (size > 0 && text[size - 1] == '\0')
        --size;
    static const char hex[] = "0123456789abcdef";
    const auto *bytes = reinterpret_cast<const unsigned char *>(text);
    std::string out;
    out.reserve(size);
    const auto escape = [&out](unsigned char c) {
        out += "\\x";
        out += hex[c >> 4];
        out += hex[c & 0x0f];
    };
    for (std::size_t i = 0; i < size;) {
        const unsigned char c = bytes[i];
        if (c < 0x80) {
            if ((c < 0x20 && c != '\n' && c != '\t') || c == 0x7f)
                escape(c);
            else
                out += static_cast<char>(c);
            ++i;
            continue;
        }
        const std::size_t length = utf8Length(bytes + i, size - i);
        if (length == 2 && c == 0xc2 && bytes[i + 1] <= 0x9f) {
            // U+0080-U+009F: the C1 controls, CSI among them.
            escape(c);
            escape(bytes[i + 1]);
        } else if (length > 0) {
            out.append(text + i, length);
        } else if (c <= 0x9f) {
            // A byte 0x80-0x9F of no character is a C1 control on an 8-bit terminal. Other stray
            // bytes act on no terminal and stay, so that Latin-1 text still reads.
            escape(c);
        } else {
            out += static_cast<char>(c);
        }
        i += length > 0 ? length : 1;
    }
    return out;
}
