/*
 * Reads a flat JSON object, one whose values are strings, numbers, true, false or null, without
 * building a document. parse records where each key and value lies in the caller's buffer and
 * copies nothing, so that buffer must outlive the lookups. Input outside this plain subset, such
 * as an escape, a nested value or a repeated key, makes it return false; fromObject can then load
 * an already parsed QJsonObject instead. m_fallback tells value, and string through it, which of
 * the two sources was loaded last.
 */
#include "flatjson.h"

#include <QJsonValue>

#include <cstring>

namespace {

bool isWhite(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// A string without escapes or control characters, in well-formed UTF-8 (no overlong forms,
// surrogates or code points past U+10FFFF). p is just after the opening quote; on success it is
// left just after the closing quote.
bool scanString(const char *&p, const char *end)
{
    while (p < end) {
        // char may be signed; without the cast a byte such as 0xC3 would be negative and fail the
        // control character test below.
        const unsigned char c = static_cast<unsigned char>(*p);
        if (c == '"') {
            ++p;
            return true;
        }
        if (c < 0x20 || c == '\\')
            return false;
        if (c < 0x80) {
            ++p;
            continue;
        }
        int extra;
        uint32_t cp;
        // Lead bytes 0xC0 and 0xC1 could only start overlong forms, so the range check after the
        // loop needs no two-byte case. Example: C3 A9 gives cp = 3, then (3 << 6) | 0x29 = 0xE9.
        if (c >= 0xC2 && c <= 0xDF) {
            extra = 1;
            cp = c & 0x1Fu;
        } else if (c >= 0xE0 && c <= 0xEF) {
            extra = 2;
            cp = c & 0x0Fu;
        } else if (c >= 0xF0 && c <= 0xF4) {
            extra = 3;
            cp = c & 0x07u;
        } else {
            return false;
        }
        // p[extra] must lie before end, or the loop below would read past the buffer.
        if (end - p <= extra)
            return false;
        for (int i = 1; i <= extra; ++i) {
            const unsigned char cc = static_cast<unsigned char>(p[i]);
            if ((cc & 0xC0) != 0x80)
                return false;
            cp = (cp << 6) | (cc & 0x3Fu);
        }
        if ((extra == 2 && (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF))) ||
            (extra == 3 && (cp < 0x10000 || cp > 0x10FFFF)))
            return false;
        p += extra + 1;
    }
    return false;
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// -?(0|[1-9][0-9]*)(.[0-9]+)? with at most 15 digits: a number every JSON reader takes the same.
// p moves only when a number was read.
bool scanNumber(const char *&p, const char *end)
{
    const char *q = p;
    if (q < end && *q == '-')
        ++q;
    if (q >= end || !isDigit(*q))
        return false;
    // A leading zero ends the integer part: of "01" only the 0 is read, and parse then refuses the
    // 1 because it expects a comma or a closing brace. An exponent is refused the same way.
    if (*q == '0') {
        ++q;
    } else {
        while (q < end && isDigit(*q))
            ++q;
    }
    if (q < end && *q == '.') {
        ++q;
        if (q >= end || !isDigit(*q))
            return false;
        while (q < end && isDigit(*q))
            ++q;
    }
    if (q - p > 16)
        return false;
    p = q;
    return true;
}

// Matches only the prefix; parse rejects "trueX" at the X. p stays put on a mismatch, so the words
// can be tried in turn.
bool scanWord(const char *&p, const char *end, const char *word)
{
    const size_t n = std::strlen(word);
    if (size_t(end - p) < n || std::memcmp(p, word, n) != 0)
        return false;
    p += n;
    return true;
}

void skipWhite(const char *&p, const char *end)
{
    while (p < end && isWhite(*p))
        ++p;
}

} // namespace

bool FlatJson::parse(const char *data, int length)
{
    m_count = 0;
    m_fallback = false;
    if (!data || length <= 0)
        return false;
    const char *p = data;
    const char *const end = data + length;
    skipWhite(p, end);
    if (p >= end || *p != '{')
        return false;
    ++p;
    skipWhite(p, end);
    if (p < end && *p == '}') {
        ++p;
    } else {
        for (;;) {
            // Checked before the slot is written. An object with exactly kMaxMembers members still
            // passes, since its closing brace leaves the loop first. A trailing comma fails here
            // too, as no quote follows it.
            if (m_count == kMaxMembers || p >= end || *p != '"')
                return false;
            Member &m = m_members[m_count];
            m.key = ++p;
            if (!scanString(p, end))
                return false;
            // p is already past the closing quote, hence the - 1.
            m.keyLength = int(p - m.key - 1);
            skipWhite(p, end);
            if (p >= end || *p != ':')
                return false;
            ++p;
            skipWhite(p, end);
            if (p >= end)
                return false;
            m.value = p;
            if (*p == '"') {
                m.value = ++p;
                if (!scanString(p, end))
                    return false;
                m.valueLength = int(p - m.value - 1);
                m.kind = String;
            } else {
                if (!scanNumber(p, end) && !scanWord(p, end, "true") && !scanWord(p, end, "false") &&
                    !scanWord(p, end, "null"))
                    return false;
                m.valueLength = int(p - m.value);
                m.kind = Other;
            }
            // A repeated key is left to QJsonDocument, which keeps the last one.
            for (int i = 0; i < m_count; ++i) {
                if (m_members[i].keyLength == m.keyLength &&
                    std::memcmp(m_members[i].key, m.key, size_t(m.keyLength)) == 0)
                    return false;
            }
            ++m_count;
            skipWhite(p, end);
            if (p < end && *p == ',') {
                ++p;
                skipWhite(p, end);
                continue;
            }
            if (p < end && *p == '}') {
                ++p;
                break;
            }
            return false;
        }
    }
    skipWhite(p, end);
    // Only white space may follow the object, so a terminating NUL counted in length makes the
    // parse fail.
    if (p != end) {
        m_count = 0;
        return false;
    }
    return true;
}

void FlatJson::fromObject(const QJsonObject &object)
{
    m_count = 0;
    m_object = object;
    m_fallback = true;
    // Ends the life of texts that value handed out from an earlier object.
    m_keep.clear();
}

FlatJson::Kind FlatJson::value(const char *key, const char **text, int *length) const
{
    if (m_fallback) {
        const QJsonValue v = m_object.value(QLatin1String(key));
        if (v.isUndefined())
            return Missing;
        // Converted texts are stored in m_keep so that the returned pointer outlives this call. 17
        // significant digits let a double be read back unchanged; 48000 becomes "48000". Booleans,
        // null, arrays and objects give an empty text with kind Other.
        if (v.isString())
            m_keep.append(v.toString().toUtf8());
        else if (v.isDouble())
            m_keep.append(QByteArray::number(v.toDouble(), 'g', 17));
        else
            m_keep.append(QByteArray());
        if (text)
            *text = m_keep.last().constData();
        if (length)
            *length = int(m_keep.last().size());
        return v.isString() ? String : Other;
    }
    const int keyLength = int(std::strlen(key));
    for (int i = 0; i < m_count; ++i) {
        const Member &m = m_members[i];
        // Recorded keys are not NUL-terminated, so the lengths must match before the bytes are
        // compared.
        if (m.keyLength != keyLength || std::memcmp(m.key, key, size_t(keyLength)) != 0)
            continue;
        if (text)
            *text = m.value;
        if (length)
            *length = m.valueLength;
        return m.kind;
    }
    return Missing;
}

QByteArray FlatJson::string(const char *key) const
{
    const char *text = nullptr;
    int length = 0;
    // The result is a copy, independent of the parsed buffer. A missing key or a value that is not
    // a string gives an empty array, the same as an empty string.
    return value(key, &text, &length) == String ? QByteArray(text, length) : QByteArray();
}
