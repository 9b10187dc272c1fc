#pragma once

#include <QByteArray>
#include <QLatin1String>
#include <QString>

#include <vector>

class JsonRef;

// A parsed JSON text (UTF-8) kept as spans of its own bytes: cheap to build and to walk, for the
// large configuration texts. It takes exactly the texts the Qt JSON reader takes (an object or
// an array at the top, unknown escapes and raw control characters in strings, numbers such as
// "1.", a leading byte order mark), so a text is JSON or not the same way in the whole program.
class JsonDom
{
public:
    enum Kind : quint8 { Null, False, True, Number, String, Array, Object };

    // False on malformed text (error() tells what and where); the document is then empty.
    bool parse(const QByteArray &utf8);
    QString error() const { return m_error; }
    // The top value; an undefined reference when nothing was parsed.
    JsonRef root() const;

private:
    friend class JsonRef;

    struct Node
    {
        Kind kind;
        bool escaped;    // the string holds escapes
        bool keyEscaped; // the member key holds escapes
        qint32 begin;    // strings: first byte after the quote; others: first byte
        qint32 end;      // strings: the closing quote; others: one past the last byte
        qint32 keyBegin; // member key span (inside the quotes), when in an object
        qint32 keyEnd;
        qint32 firstKid; // containers: index into m_kids
        qint32 kidCount;
    };

    bool fail(const char *what, int pos);
    // Scans a number starting at pos; false when it is not one the Qt reader takes.
    bool scanNumber(int &pos);

    QByteArray m_text;
    std::vector<Node> m_nodes;
    std::vector<qint32> m_kids;
    QString m_error;
    // No form outside RFC 8259 was met: spans can be copied as they stand.
    bool m_strict = true;
};

// A value of a JsonDom, or an undefined one (a missing member, an index past an array).
class JsonRef
{
public:
    JsonRef() = default;

    bool isUndefined() const { return !m_dom; }
    bool isObject() const { return kindIs(JsonDom::Object); }
    bool isArray() const { return kindIs(JsonDom::Array); }
    bool isString() const { return kindIs(JsonDom::String); }

    // Elements of an array; 0 for anything else (objects included).
    int size() const;
    // Element i of an array; undefined when there is none.
    JsonRef at(int i) const;
    // The member of that name (the last one when it is repeated); undefined when missing or when
    // this is not an object.
    JsonRef value(QLatin1String name) const;

    // The characters of a string; empty for anything else.
    QString toString() const;
    // A string's bytes when it holds no escapes.
    bool plainString(const char **data, int *length) const;
    // The value's JSON text, compact and in RFC 8259 form: its own bytes without whitespace, or,
    // when the document used a lenient form, as the Qt writer puts it.
    QByteArray compactText() const;

private:
    friend class JsonDom;
    JsonRef(const JsonDom *dom, int index)
        : m_dom(dom)
        , m_index(index)
    {}
    bool kindIs(JsonDom::Kind kind) const { return m_dom && m_dom->m_nodes[size_t(m_index)].kind == kind; }
    const JsonDom::Node &node() const { return m_dom->m_nodes[size_t(m_index)]; }

    const JsonDom *m_dom = nullptr;
    int m_index = -1;
};
