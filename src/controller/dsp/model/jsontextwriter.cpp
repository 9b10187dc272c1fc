/*
 * Builds compact JSON by appending to one byte buffer, with no tree in between. beforeValue() runs
 * ahead of keys and values and places the commas, guided by a flag per open container and by
 * m_afterKey. Nesting is not checked, so callers must pair each begin with its end and follow each
 * key with one value.
 */
#include "dsp/model/jsontextwriter.h"

#include "dsp/model/dspjsonvalues.h"

#include <cstring>

JsonTextWriter::JsonTextWriter(int reserve)
{
    if (reserve > 0)
        m_out.reserve(reserve);
}

// For {"a":"1","b":"2"} key a finds the object empty and clears its flag, the value behind a key
// skips the test, and key b then gets the comma.
void JsonTextWriter::beforeValue()
{
    if (m_afterKey) {
        m_afterKey = false;
        return;
    }
    if (!m_empty.isEmpty()) {
        if (!m_empty.last())
            m_out.append(',');
        m_empty.last() = false;
    }
}

void JsonTextWriter::beginObject()
{
    // Must run before the new flag is pushed, since the comma belongs to the enclosing container.
    beforeValue();
    m_out.append('{');
    m_empty.append(true);
}

void JsonTextWriter::endObject()
{
    m_out.append('}');
    if (!m_empty.isEmpty())
        m_empty.removeLast();
}

void JsonTextWriter::beginArray()
{
    beforeValue();
    m_out.append('[');
    m_empty.append(true);
}

void JsonTextWriter::endArray()
{
    m_out.append(']');
    if (!m_empty.isEmpty())
        m_empty.removeLast();
}

void JsonTextWriter::key(const char *name)
{
    // The name is written unescaped, so it must hold no quotes, backslashes or control characters.
    beforeValue();
    m_out.append('"');
    m_out.append(name);
    m_out.append("\":", 2);
    m_afterKey = true;
}

void JsonTextWriter::string(const QString &text)
{
    beforeValue();
    const QByteArray utf8 = text.toUtf8();
    m_out.append('"');
    const char *p = utf8.constData();
    const int n = utf8.size();
    int run = 0;
    for (int i = 0; i < n; ++i) {
        const auto c = static_cast<unsigned char>(p[i]);
        // Bytes from 0x80 up pass through as UTF-8; run marks the start of the stretch not yet
        // copied.
        if (c >= 0x20 && c != '"' && c != '\\')
            continue;
        m_out.append(p + run, i - run);
        run = i + 1;
        switch (c) {
        case '"':
            m_out.append("\\\"", 2);
            break;
        case '\\':
            m_out.append("\\\\", 2);
            break;
        case '\b':
            m_out.append("\\b", 2);
            break;
        case '\f':
            m_out.append("\\f", 2);
            break;
        case '\n':
            m_out.append("\\n", 2);
            break;
        case '\r':
            m_out.append("\\r", 2);
            break;
        case '\t':
            m_out.append("\\t", 2);
            break;
        default: {
            static const char hex[] = "0123456789abcdef";
            const char esc[6] = {'\\', 'u', '0', '0', hex[c >> 4], hex[c & 0xf]};
            m_out.append(esc, 6);
            break;
        }
        }
    }
    m_out.append(p + run, n - run);
    m_out.append('"');
}

void JsonTextWriter::asciiString(const char *text, int length)
{
    // Nothing is escaped here, so the text must need no escaping.
    beforeValue();
    m_out.append('"');
    m_out.append(text, length);
    m_out.append('"');
}

void JsonTextWriter::asciiString(const char *text)
{
    asciiString(text, int(std::strlen(text)));
}

void JsonTextWriter::intString(qint64 v)
{
    // Digits are written backwards into a small buffer.
    char buf[24];
    char *end = buf + sizeof(buf);
    char *p = end;
    // Negating as unsigned also works for the smallest qint64, whose positive counterpart does not
    // fit a qint64.
    quint64 u = v < 0 ? 0 - static_cast<quint64>(v) : static_cast<quint64>(v);
    do {
        *--p = static_cast<char>('0' + u % 10);
        u /= 10;
    } while (u);
    if (v < 0)
        *--p = '-';
    asciiString(p, int(end - p));
}

void JsonTextWriter::floatString(float v)
{
    const QByteArray t = DspJson::floatText(v).toLatin1();
    asciiString(t.constData(), t.size());
}

void JsonTextWriter::boolString(bool v)
{
    asciiString(v ? "1" : "0", 1);
}

void JsonTextWriter::raw(const QByteArray &json)
{
    // The bytes go in unchecked and must already form one complete JSON value.
    beforeValue();
    m_out.append(json);
}
