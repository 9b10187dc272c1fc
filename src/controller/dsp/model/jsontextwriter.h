#pragma once

#include <QByteArray>
#include <QString>
#include <QVarLengthArray>

// Streams compact JSON (UTF-8). Callers write each object's keys in ascending order of their
// character codes, so the text is the one a sorted-key serialiser gives.
class JsonTextWriter
{
public:
    explicit JsonTextWriter(int reserve = 0);

    void beginObject();
    void endObject();
    void beginArray();
    void endArray();
    // An ASCII key that needs no escaping.
    void key(const char *name);
    void string(const QString &text);
    // A JSON string of characters that need no escaping (decimal texts, fixed words).
    void asciiString(const char *text, int length);
    void asciiString(const char *text);
    void intString(qint64 v);
    void floatString(float v);
    void boolString(bool v);
    // A whole JSON value, as it stands.
    void raw(const QByteArray &json);

    void intField(const char *name, qint64 v)
    {
        key(name);
        intString(v);
    }
    void floatField(const char *name, float v)
    {
        key(name);
        floatString(v);
    }
    void boolField(const char *name, bool v)
    {
        key(name);
        boolString(v);
    }
    void stringField(const char *name, const QString &v)
    {
        key(name);
        string(v);
    }

    const QByteArray &text() const { return m_out; }
    QString toString() const { return QString::fromUtf8(m_out); }

private:
    void beforeValue();

    QByteArray m_out;
    // Per open container: nothing written in it yet.
    QVarLengthArray<bool, 32> m_empty;
    bool m_afterKey = false;
};
