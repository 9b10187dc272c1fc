#pragma once

#include <QByteArray>
#include <QString>

// Access codes of the hidden tools. No code is kept in the program: the group "access" of
// "UserConfig.ini" holds a salted SHA-256 digest per code ("sha256$<salt hex>$<digest hex>"), and a
// code whose key is missing there uses a built-in digest. The entered text is trimmed, hashed and
// compared; it is never logged or stored.
class AccessCodes
{
public:
    explicit AccessCodes(const QString &userConfig);
    AccessCodes();

    // True when the trimmed text is the code of that key (SettingsKeys::Access... names).
    bool accepts(const char *key, const QString &entered) const;

    // A new "sha256$salt$digest" entry for a code; a random salt when none is given.
    static QString makeEntry(const QString &code, const QByteArray &salt = QByteArray());
    // True when the trimmed text matches the entry; false for a malformed entry.
    static bool matches(const QString &entry, const QString &entered);
    // The built-in entry of a key, empty for an unknown key.
    static QString builtInEntry(const char *key);

private:
    QString m_userConfig;
};
