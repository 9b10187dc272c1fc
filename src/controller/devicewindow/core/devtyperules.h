#pragma once

#include <QString>
#include <QStringList>

// What the device type dialog hands to the maker's provisioning tool. Device ids, addresses and
// MAC texts come from the network, so each is checked before the tool is run at all.
namespace DevTypeRules {

enum Problem {
    NoProblem,
    BadDevId,   // empty, too long, a leading '-', or a character other than letters, digits, '-', '_', '.', ':'
    NoAddress,  // the device uses a fixed address: no address text
    BadAddress, // not a dotted quad of four numbers 0..255
    BadType,    // empty, over 12 characters, a leading '-', or outside letters, digits, '_', '-'
    BadMac,     // not six hexadecimal pairs separated by ':'
    ZeroId,     // the last three bytes of the MAC are all zero
};

// Type field: letters, digits, '_' and '-', at most this many.
constexpr int kMaxTypeLength = 12;
QString typePattern();

bool isValidDevId(const QString &devId);
bool isDottedQuad(const QString &ip);
bool isValidType(const QString &type);
// The device id the tool writes: the last three bytes of a six-byte MAC as six hex digits;
// empty when the text is not such a MAC.
QString idFromMac(const QString &mac);

// Everything checked in one place, in this order: devId, address, type, MAC, id.
Problem check(const QString &devId, const QString &ip, const QString &type, const QString &mac);
// A short English description for the log.
QString describe(Problem problem);

// The two runs of the tool, as argument lists (no command line is ever split at blanks).
QStringList enableControlArguments(const QString &devId, const QString &ip);
QStringList setTypeArguments(const QString &ip, const QString &type, const QString &id);
// A run succeeded when its standard output holds "succ" anywhere.
bool runSucceeded(const QByteArray &output);

} // namespace DevTypeRules
