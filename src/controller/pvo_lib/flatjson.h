#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QList>

// The members of a flat JSON object (an announcement), read in place without building a document.
// parse() takes only a plain form it can read exactly as QJsonDocument would: string, number,
// true, false and null values, ASCII or well-formed UTF-8 text without escapes, no repeated key,
// nothing after the object. For anything else it returns false and the caller reads the text with
// QJsonDocument and hands the object to fromObject(), which gives the same view of it.
class FlatJson
{
public:
    enum Kind { Missing, String, Other };

    bool parse(const char *data, int length);
    void fromObject(const QJsonObject &object);

    // The value of a member: for strings *text and *length give its UTF-8 bytes, for numbers their
    // text (neither is NUL-terminated); valid as long as this object and its input.
    Kind value(const char *key, const char **text = nullptr, int *length = nullptr) const;
    // The value as a string: empty for a missing member or one of another type.
    QByteArray string(const char *key) const;

private:
    struct Member
    {
        const char *key;
        int keyLength;
        const char *value;
        int valueLength;
        Kind kind;
    };
    static constexpr int kMaxMembers = 48;

    Member m_members[kMaxMembers];
    int m_count = 0;
    bool m_fallback = false;
    QJsonObject m_object;             // the object of fromObject()
    mutable QList<QByteArray> m_keep; // texts handed out from it
};
