/*
 * Checks the values meant for the provisioning tool and builds the argument lists of its two runs.
 * check stops at the first fault, which describe turns into log text. The argument builders test
 * nothing themselves, so check has to come before them.
 */
#include "devtyperules.h"

#include <QRegularExpression>

namespace DevTypeRules {

namespace {

// Anchored to the whole text: a '$' alone also matches before a final newline.
bool matchesWhole(const char *pattern, const QString &text)
{
    const QRegularExpression re(QRegularExpression::anchoredPattern(QString::fromLatin1(pattern)));
    return re.match(text).hasMatch();
}

// The tool would read a leading '-' as one of its options.
bool startsLikeOption(const QString &text)
{
    return text.startsWith(QLatin1Char('-'));
}

} // namespace

QString typePattern()
{
    // The star lets an empty text match, while isValidType needs at least one character.
    return QStringLiteral("[0-9A-Za-z_-]*");
}

bool isValidDevId(const QString &devId)
{
    // The library keeps device ids in 64 bytes with the terminator.
    return devId.size() <= 63 && !startsLikeOption(devId) && matchesWhole("[A-Za-z0-9_.:-]+", devId);
}

bool isDottedQuad(const QString &ip)
{
    if (!matchesWhole("[0-9]{1,3}\\.[0-9]{1,3}\\.[0-9]{1,3}\\.[0-9]{1,3}", ip))
        return false;
    const QStringList parts = ip.split(QLatin1Char('.'));
    for (const QString &part : parts) {
        if (part.toInt() > 255)
            return false;
    }
    return true;
}

bool isValidType(const QString &type)
{
    return type.size() <= kMaxTypeLength && !startsLikeOption(type) && matchesWhole("[0-9A-Za-z_-]+", type);
}

QString idFromMac(const QString &mac)
{
    if (!matchesWhole("[0-9A-Fa-f]{2}(:[0-9A-Fa-f]{2}){5}", mac))
        return QString();
    // "12:34:56:ab:CD:ef" becomes "123456abCDef", then "abCDef"; letters keep their case.
    return QString(mac).remove(QLatin1Char(':')).mid(6);
}

Problem check(const QString &devId, const QString &ip, const QString &type, const QString &mac)
{
    if (!isValidDevId(devId))
        return BadDevId;
    // Comes before isDottedQuad, which would report an empty address as BadAddress.
    if (ip.isEmpty())
        return NoAddress;
    if (!isDottedQuad(ip))
        return BadAddress;
    if (!isValidType(type))
        return BadType;
    const QString id = idFromMac(mac);
    // Empty only when the MAC did not match, since a match leaves exactly six digits.
    if (id.isEmpty())
        return BadMac;
    if (id == QLatin1String("000000"))
        return ZeroId;
    return NoProblem;
}

QString describe(Problem problem)
{
    switch (problem) {
    case NoProblem:
        return QStringLiteral("ok");
    case BadDevId:
        return QStringLiteral("device id not accepted");
    case NoAddress:
        return QStringLiteral("the device uses a fixed address");
    case BadAddress:
        return QStringLiteral("address not a dotted quad");
    case BadType:
        return QStringLiteral("type not accepted");
    case BadMac:
        return QStringLiteral("MAC address not six bytes");
    case ZeroId:
        return QStringLiteral("device id from the MAC address is all zero");
    }
    return QString();
}

QStringList enableControlArguments(const QString &devId, const QString &ip)
{
    // The device id goes before the address here; setTypeArguments puts the address first and the
    // id last.
    return {QStringLiteral("1p"), QStringLiteral("2"), QStringLiteral("@"), devId, ip};
}

QStringList setTypeArguments(const QString &ip, const QString &type, const QString &id)
{
    return {QStringLiteral("6p"), QStringLiteral("2"), QStringLiteral("@"), ip, type, id};
}

bool runSucceeded(const QByteArray &output)
{
    // The match is case-sensitive: "succeeded" counts, "Success" does not.
    return output.contains("succ");
}

} // namespace DevTypeRules
