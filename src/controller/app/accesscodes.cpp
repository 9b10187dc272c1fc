/*
 * Checks entered codes against salted SHA-256 digests, so an entry doesn't hold its code in plain
 * text. accepts() takes the entry for a key from the user's settings, or from the built-in table
 * when none is set; parseEntry() splits it into salt and digest, and the entered code, hashed with
 * that salt, must give the same digest. makeEntry() writes the form parseEntry() reads, and
 * matches() tests a given entry without looking at settings.
 */
#include "accesscodes.h"

#include "app/settingskeys.h"

#include <QCryptographicHash>
#include <QLoggingCategory>
#include <QRandomGenerator>
#include <QSettings>

#include <cstring>

Q_LOGGING_CATEGORY(lcAccess, "tl.access")

namespace {

// One row: the settings key and its entry in the form sha256$salt$digest, both byte strings in
// hex.
struct BuiltIn
{
    const char *key;
    const char *entry;
};

// Digests of the codes the tools shipped with; a setting of the same key replaces them.
constexpr BuiltIn kBuiltIn[] = {
    {SettingsKeys::AccessFactoryTestFull, "sha256$0935615983ab22332499276945941c21$"
                                          "003eac073d6e9157248d7514c44d8c606bca73e98c95c52207b382972cd17c32"},
    {SettingsKeys::AccessFactoryTestRestricted,
     "sha256$a4ce41f6e92f704745924f1f65028522$"
     "1554d340913d0c1e42aa797c7ae519421520a4722df19b400fa29ab57af6a9c1"},
    {SettingsKeys::AccessMaintenanceUser, "sha256$47155dd734aa31ca2214c0e491c320f2$"
                                          "89f21280a3925aaca3b8722178f6c66fcd574f2c53e9bd40ed81e7695d0ba093"},
    {SettingsKeys::AccessMaintenanceUserAlt,
     "sha256$70d515bbcbe3d96e262d1714f2daaaa9$"
     "a72e790c021ebd8df2d5ac56e5be30ca4f7c85593a59946c58483d2d1f3f9bc9"},
    {SettingsKeys::AccessMaintenanceOem, "sha256$1a2ff84e0fa59688f7dbb8007bcc5301$"
                                         "431b0e79a8ab02390c86d2780722356d55f16183cf2a6437e1375ad6db679607"},
    {SettingsKeys::AccessMaintenanceOff, "sha256$bc0d6fabe9a3ebb651c9c9083dc9e4e3$"
                                         "32a667f15f15f8ca0688e81a2ea232f042cf5306071c817772ab7e6c02d93dc8"},
    {SettingsKeys::AccessHiddenFeature, "sha256$4153555b5137ca8bdbda57d80e8c9988$"
                                        "cfae3b900a3b7ced4a6956c58a41e36466bc0376943e22a8355632a931f974b9"},
    {SettingsKeys::AccessConfigAdmin, "sha256$9d0d06671e39937e714efcc750c9c26e$"
                                      "02b3e02c79921f7c179ab60c802d2f64940fa702eada254ea0a819863916ec83"},
    {SettingsKeys::AccessDspCustom, "sha256$c3a34be4eeeaa72d735ab4a1e9aa8c30$"
                                    "ed9ffbcc7d21717c5186c3243e0be4e39b66a92adccaa8fbd4d9371e7b3c65fb"},
};

// The salt goes in before the code. Making and checking entries both come through here, so the
// order and the trimming agree; changing either would invalidate the stored entries.
QByteArray digestOf(const QByteArray &salt, const QString &code)
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(salt);
    hash.addData(code.trimmed().toUtf8());
    return hash.result();
}

bool sameBytes(const QByteArray &a, const QByteArray &b)
{
    if (a.size() != b.size())
        return false;
    // Differences are gathered over the whole length instead of returning at the first one, so the
    // time taken doesn't tell how many leading bytes matched.
    unsigned char diff = 0;
    for (int i = 0; i < a.size(); ++i)
        diff |= static_cast<unsigned char>(a.at(i) ^ b.at(i));
    return diff == 0;
}

bool parseEntry(const QString &entry, QByteArray *salt, QByteArray *digest)
{
    const QStringList parts = entry.trimmed().split(QLatin1Char('$'));
    if (parts.size() != 3 || parts.at(0) != QLatin1String("sha256"))
        return false;
    *salt = QByteArray::fromHex(parts.at(1).toLatin1());
    *digest = QByteArray::fromHex(parts.at(2).toLatin1());
    // fromHex() skips characters that are not hex instead of failing, so the sizes are checked
    // here: some salt, and the 32 bytes of a SHA-256 digest.
    return !salt->isEmpty() && digest->size() == 32;
}

} // namespace

AccessCodes::AccessCodes(const QString &userConfig)
    : m_userConfig(userConfig)
{}

AccessCodes::AccessCodes()
    : AccessCodes(SettingsKeys::userConfigPath())
{}

QString AccessCodes::builtInEntry(const char *key)
{
    for (const BuiltIn &b : kBuiltIn) {
        if (std::strcmp(b.key, key) == 0)
            return QLatin1String(b.entry);
    }
    return QString();
}

bool AccessCodes::accepts(const char *key, const QString &entered) const
{
    // Opened anew on each call, with no entry kept in the object.
    QSettings ini(m_userConfig, QSettings::IniFormat);
    ini.beginGroup(QLatin1String(SettingsKeys::AccessGroup));
    const QString stored = ini.value(QLatin1String(key)).toString();
    // An empty setting counts as none, so it brings back the built-in entry and doesn't switch the
    // code off.
    const QString entry = stored.isEmpty() ? builtInEntry(key) : stored;
    // A key found in neither place accepts nothing, whatever was entered.
    if (entry.isEmpty())
        return false;
    QByteArray salt, digest;
    if (!parseEntry(entry, &salt, &digest)) {
        // A broken setting locks the tool rather than falling back to the shipped code.
        qCWarning(lcAccess) << "malformed access entry for" << key << "in" << m_userConfig;
        return false;
    }
    return sameBytes(digestOf(salt, entered), digest);
}

QString AccessCodes::makeEntry(const QString &code, const QByteArray &salt)
{
    QByteArray s = salt;
    if (s.isEmpty()) {
        // Four 32-bit words make a 16-byte salt, written as 32 hex digits. A caller that passes
        // its own salt gets the same entry each time for the same code.
        quint32 words[4];
        QRandomGenerator::system()->fillRange(words);
        s = QByteArray(reinterpret_cast<const char *>(words), int(sizeof words));
    }
    return QStringLiteral("sha256$") + QString::fromLatin1(s.toHex()) + QLatin1Char('$') +
           QString::fromLatin1(digestOf(s, code).toHex());
}

bool AccessCodes::matches(const QString &entry, const QString &entered)
{
    // A malformed entry simply doesn't match; unlike accepts(), nothing is logged.
    QByteArray salt, digest;
    return parseEntry(entry, &salt, &digest) && sameBytes(digestOf(salt, entered), digest);
}
