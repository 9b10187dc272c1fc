/*
 * Parses JSON into a flat table of nodes that hold byte offsets into the kept text, so strings are
 * decoded only when asked for. JsonDom::parse() is one loop with an explicit stack of open
 * containers; when a container closes, the indexes of its children move from a work stack into
 * m_kids as one contiguous run. JsonRef is just a document pointer and a node index, so it must
 * not be used after its JsonDom is destroyed, moved or parsed again. Lookups on an undefined
 * reference give another undefined one, which lets calls be chained.
 */
#include "dsp/model/jsondom.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <charconv>
#include <cstring>

namespace {

// The Qt reader's nesting limit.
constexpr int kMaxDepth = 1024;

// Just the four whitespace characters of JSON; std::isspace() would also take vertical tab and
// form feed.
inline bool isWs(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

inline bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

inline int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Decodes the inside of a JSON string that the parser has accepted.
QString decodeString(const char *p, int n)
{
    // The reads at p[++i] and p[i + k] need no bounds check because scanString() has refused
    // cut-off escapes. run marks the first byte not yet copied, so each stretch between two
    // escapes is converted from UTF-8 in one piece.
    QString out;
    out.reserve(n);
    int run = 0;
    for (int i = 0; i < n; ++i) {
        if (p[i] != '\\')
            continue;
        out += QString::fromUtf8(p + run, i - run);
        const char c = p[++i];
        switch (c) {
        case 'b':
            out += QLatin1Char('\b');
            break;
        case 'f':
            out += QLatin1Char('\f');
            break;
        case 'n':
            out += QLatin1Char('\n');
            break;
        case 'r':
            out += QLatin1Char('\r');
            break;
        case 't':
            out += QLatin1Char('\t');
            break;
        case 'u': {
            int u = 0;
            for (int k = 1; k <= 4; ++k)
                u = u * 16 + hexValue(p[i + k]);
            out += QChar(static_cast<char16_t>(u));
            i += 4;
            break;
        }
        default: // '"', '\\', '/' and any other character taken as it stands
            out += QLatin1Char(c);
            break;
        }
        // i is on the last byte of the escape here, so plain text resumes one byte further.
        run = i + 1;
    }
    out += QString::fromUtf8(p + run, n - run);
    return out;
}

} // namespace

// Returns false so that callers can write "return fail(...)". Nodes may already have been stored
// when an error is met; clearing them is what makes root() undefined afterwards.
bool JsonDom::fail(const char *what, int pos)
{
    m_error = QStringLiteral("%1 at offset %2").arg(QLatin1String(what)).arg(pos);
    m_nodes.clear();
    m_kids.clear();
    return false;
}

bool JsonDom::scanNumber(int &pos)
{
    // The Qt reader's grammar: [-] (0 | digits) [. digits] [e|E [+|-] digits], every digit run
    // possibly empty, then the whole must convert to a finite double.
    const char *const s = m_text.constData();
    // The byte at pos must exist, as it is read without a check. rfc turns false when a digit run
    // that RFC 8259 requires is empty, as in "1." or ".5".
    const int n = m_text.size();
    const int begin = pos;
    bool rfc = true;
    if (s[pos] == '-')
        ++pos;
    if (pos < n && s[pos] == '0') {
        // No digits are taken after a leading 0, so "01" ends behind the 0 and parse() then
        // refuses the 1.
        ++pos;
    } else {
        const int digits = pos;
        while (pos < n && isDigit(s[pos]))
            ++pos;
        rfc = rfc && pos > digits;
    }
    if (pos < n && s[pos] == '.') {
        const int digits = ++pos;
        while (pos < n && isDigit(s[pos]))
            ++pos;
        rfc = rfc && pos > digits;
    }
    bool exponent = false;
    if (pos < n && (s[pos] == 'e' || s[pos] == 'E')) {
        exponent = true;
        ++pos;
        if (pos < n && (s[pos] == '+' || s[pos] == '-'))
            ++pos;
        while (pos < n && isDigit(s[pos]))
            ++pos;
    }
    // A plain decimal of fewer than 300 characters always converts to a finite double.
    if (rfc && !exponent && pos - begin < 300)
        return true;
    double value = 0;
    const auto result = std::from_chars(s + begin, s + pos, value);
    // Also catches an exponent without digits: for "1e" the conversion stops before the e, short
    // of the scanned end.
    if (result.ptr != s + pos)
        return false;
    if (result.ec == std::errc::result_out_of_range) {
        // Let the Qt conversion decide (it refuses an overflow).
        bool ok = false;
        QByteArray::fromRawData(s + begin, pos - begin).toDouble(&ok);
        if (!ok)
            return false;
    } else if (result.ec != std::errc()) {
        // Reached when nothing was scanned, as for a stray letter: the conversion stops at the
        // start, which is also the end, and just the error code tells.
        return false;
    }
    if (!rfc)
        m_strict = false;
    return true;
}

bool JsonDom::parse(const QByteArray &utf8)
{
    m_text = utf8;
    m_nodes.clear();
    m_kids.clear();
    m_error.clear();
    m_strict = true;
    // A guess of one node per ten bytes. The table can still grow and move, so nodes are
    // remembered by index while parsing.
    m_nodes.reserve(size_t(utf8.size() / 10 + 8));

    const char *const s = m_text.constData();
    const int n = m_text.size();
    int pos = 0;
    if (n >= 3 && std::memcmp(s, "\xEF\xBB\xBF", 3) == 0)
        pos = 3; // byte order mark

    // An open container: its node index, and the height of kidStack when it was opened. What lies
    // above that height when it closes are its direct children, because nested containers have
    // removed theirs by then.
    struct Open
    {
        qint32 node;
        size_t kidStart;
    };
    std::vector<Open> open;
    // Direct children are not neighbours in m_nodes, as nested values lie between them; their
    // indexes wait here until the container closes.
    std::vector<qint32> kidStack;
    // The key of the member whose value comes next.
    qint32 keyBegin = -1;
    qint32 keyEnd = -1;
    bool keyEscaped = false;

    auto skipWs = [&] {
        while (pos < n && isWs(s[pos]))
            ++pos;
    };
    // Scans a string whose opening quote is at pos; leaves pos after the closing quote.
    auto scanString = [&](qint32 &begin, qint32 &end, bool &escaped) -> bool {
        begin = ++pos;
        escaped = false;
        while (pos < n) {
            const char c = s[pos];
            if (c == '"') {
                end = pos++;
                return true;
            }
            if (static_cast<unsigned char>(c) < 0x20)
                m_strict = false; // taken as it stands, like the Qt reader
            if (c == '\\') {
                escaped = true;
                if (pos + 1 >= n)
                    return false;
                const char e = s[pos + 1];
                if (e == 'u') {
                    // The escape takes six bytes, pos to pos + 5, and all of them must lie inside
                    // the text.
                    if (pos + 5 >= n)
                        return false;
                    for (int k = 2; k <= 5; ++k) {
                        if (hexValue(s[pos + k]) < 0)
                            return false;
                    }
                    pos += 6;
                    continue;
                }
                // An unknown escape stands for its character; one byte of a multi-byte
                // character cannot be escaped.
                if (static_cast<unsigned char>(e) >= 0x80)
                    return false;
                // strchr() also finds the null that ends the list, so a null byte needs its own
                // test to count as an unknown escape.
                if (!std::strchr("\"\\/bfnrt", e) || e == '\0')
                    m_strict = false;
                pos += 2;
                continue;
            }
            ++pos;
        }
        return false;
    };
    // Scans a member's name and the ':' after it, the name's quote at pos; null, or what is wrong.
    auto scanMemberName = [&]() -> const char * {
        if (pos >= n || s[pos] != '"')
            return "member name expected";
        if (!scanString(keyBegin, keyEnd, keyEscaped))
            return "bad string";
        skipWs();
        if (pos >= n || s[pos] != ':')
            return "':' expected";
        ++pos;
        return nullptr;
    };
    // Uses up the pending key, so that a following array element does not inherit it, and records
    // the value as a child of the innermost open container.
    auto addNode = [&](Kind kind, qint32 begin, qint32 end, bool escaped) -> qint32 {
        Node node{kind, escaped, keyEscaped, begin, end, keyBegin, keyEnd, 0, 0};
        keyBegin = keyEnd = -1;
        keyEscaped = false;
        m_nodes.push_back(node);
        const auto index = static_cast<qint32>(m_nodes.size() - 1);
        if (!open.empty())
            kidStack.push_back(index);
        return index;
    };

    bool expectValue = true;
    // Each round reads a value or, when expectValue is false, what may follow one. For {"a":[1]}
    // the brace opens and the name is scanned at once, the bracket opens under that name, 1
    // becomes its child, and two closing rounds lead to the end of the text.
    for (;;) {
        skipWs();
        if (expectValue) {
            if (pos >= n)
                return fail("unexpected end", pos);
            const char c = s[pos];
            if (open.empty() && c != '{' && c != '[')
                return fail("an object or an array expected", pos);
            if (c == '{' || c == '[') {
                // 1024 open containers are allowed; opening one more fails.
                if (int(open.size()) >= kMaxDepth)
                    return fail("nested too deeply", pos);
                // The node is added before the container is pushed, otherwise it would be listed
                // as its own child.
                const qint32 index = addNode(c == '{' ? Object : Array, pos, pos, false);
                open.push_back({index, kidStack.size()});
                ++pos;
                skipWs();
                // Either closing character leads to the closing branch, which compares it with the
                // container's kind, so "[}" is refused there.
                if (pos < n && (s[pos] == '}' || s[pos] == ']')) {
                    expectValue = false; // closed below
                    continue;
                }
                if (c == '[')
                    continue; // an element follows
                // A member follows: its key, then the value.
                if (const char *what = scanMemberName())
                    return fail(what, pos);
                continue;
            }
            if (c == '"') {
                qint32 b = 0;
                qint32 e = 0;
                bool esc = false;
                if (!scanString(b, e, esc))
                    return fail("bad string", pos);
                addNode(String, b, e, esc);
            } else if (c == 't' || c == 'f' || c == 'n') {
                const char *word = c == 't' ? "true" : (c == 'f' ? "false" : "null");
                const int len = int(std::strlen(word));
                if (n - pos < len || std::memcmp(s + pos, word, size_t(len)) != 0)
                    return fail("bad literal", pos);
                addNode(c == 't' ? True : (c == 'f' ? False : Null), pos, pos + len, false);
                pos += len;
            } else {
                // Like the Qt reader, anything else is tried as a number (".5" is one).
                const int begin = pos;
                if (!scanNumber(pos))
                    return fail("value expected", begin);
                addNode(Number, begin, pos, false);
            }
            expectValue = false;
            continue;
        }

        // After a value: the end of the text, a separator or the end of a container.
        if (open.empty()) {
            // Whitespace was skipped at the top of the loop, so blanks after the last bracket are
            // accepted.
            if (pos != n)
                return fail("garbage after the value", pos);
            break;
        }
        if (pos >= n)
            return fail("unexpected end", pos);
        const Open top = open.back();
        // This reference holds only until the next addNode(), which can move the table; no path
        // below adds a node while using it.
        Node &container = m_nodes[size_t(top.node)];
        const char c = s[pos];
        if (c == ',') {
            ++pos;
            if (container.kind == Object) {
                // A name must follow the comma, so {"a":1,} is refused here; [1,] fails in the
                // next round, where a value is expected.
                skipWs();
                if (const char *what = scanMemberName())
                    return fail(what, pos);
            }
            expectValue = true;
            continue;
        }
        if (c != (container.kind == Object ? '}' : ']'))
            return fail("',' or end of container expected", pos);
        ++pos;
        container.end = pos;
        // For [1,[2,3]] the nodes are numbered 0 to 4 in reading order. The inner array closes
        // first and moves 3 and 4 to m_kids (firstKid 0); the outer one then moves 1 and 2
        // (firstKid 2).
        container.firstKid = static_cast<qint32>(m_kids.size());
        container.kidCount = static_cast<qint32>(kidStack.size() - top.kidStart);
        m_kids.insert(m_kids.end(), kidStack.begin() + std::ptrdiff_t(top.kidStart), kidStack.end());
        kidStack.resize(top.kidStart);
        open.pop_back();
    }
    if (m_nodes.empty())
        return fail("empty text", 0);
    return true;
}

JsonRef JsonDom::root() const
{
    // The top value is the first one added, hence index 0.
    return m_nodes.empty() ? JsonRef() : JsonRef(this, 0);
}

int JsonRef::size() const
{
    return isArray() ? node().kidCount : 0;
}

JsonRef JsonRef::at(int i) const
{
    if (i < 0 || i >= size())
        return JsonRef();
    return JsonRef(m_dom, m_dom->m_kids[size_t(node().firstKid + i)]);
}

// Searches backwards so that the last of several equal names wins, in time proportional to the
// member count. Keys without escapes are compared as raw UTF-8 bytes, so the name should be ASCII.
JsonRef JsonRef::value(QLatin1String name) const
{
    if (!isObject())
        return JsonRef();
    const JsonDom::Node &nd = node();
    const char *text = m_dom->m_text.constData();
    for (int i = nd.kidCount - 1; i >= 0; --i) {
        const qint32 kid = m_dom->m_kids[size_t(nd.firstKid + i)];
        const JsonDom::Node &member = m_dom->m_nodes[size_t(kid)];
        const int len = member.keyEnd - member.keyBegin;
        if (!member.keyEscaped) {
            if (len == name.size() && std::memcmp(text + member.keyBegin, name.data(), size_t(len)) == 0)
                return JsonRef(m_dom, kid);
        } else if (decodeString(text + member.keyBegin, len) == name) {
            return JsonRef(m_dom, kid);
        }
    }
    return JsonRef();
}

QString JsonRef::toString() const
{
    if (!isString())
        return QString();
    const JsonDom::Node &nd = node();
    const char *p = m_dom->m_text.constData() + nd.begin;
    const int len = nd.end - nd.begin;
    return nd.escaped ? decodeString(p, len) : QString::fromUtf8(p, len);
}

bool JsonRef::plainString(const char **data, int *length) const
{
    // On false the outputs are left untouched. The bytes belong to the document and are not
    // null-terminated, so the length has to be used.
    if (!isString() || node().escaped)
        return false;
    *data = m_dom->m_text.constData() + node().begin;
    *length = node().end - node().begin;
    return true;
}

QByteArray JsonRef::compactText() const
{
    if (!m_dom)
        return QByteArray();
    const JsonDom::Node &nd = node();
    const char *text = m_dom->m_text.constData();
    if (!m_dom->m_strict) {
        // Put a lenient form (an unknown escape, "1.") as the Qt writer does.
        const QByteArray wrapped = '[' +
                                   QByteArray(text + nd.begin - (nd.kind == JsonDom::String ? 1 : 0),
                                              nd.end - nd.begin + (nd.kind == JsonDom::String ? 2 : 0)) +
                                   ']';
        // The value is wrapped in an array because a text may need an object or array at its top,
        // and mid() takes the two brackets off again. "1." comes out as 1.
        const QByteArray out = QJsonDocument::fromJson(wrapped).toJson(QJsonDocument::Compact);
        return out.mid(1, out.size() - 2);
    }
    // A string's span leaves out its quotes, so one byte more is taken on either side.
    if (nd.kind == JsonDom::String)
        return QByteArray(text + nd.begin - 1, nd.end - nd.begin + 2);
    QByteArray out;
    out.reserve(nd.end - nd.begin);
    bool inString = false;
    // Whitespace is dropped only outside strings. The byte after a backslash is copied unseen, so
    // that an escaped quote does not end the string.
    for (int i = nd.begin; i < nd.end; ++i) {
        const char c = text[i];
        if (inString) {
            out.append(c);
            if (c == '\\')
                out.append(text[++i]);
            else if (c == '"')
                inString = false;
        } else if (!isWs(c)) {
            out.append(c);
            inString = c == '"';
        }
    }
    return out;
}
