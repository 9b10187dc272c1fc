#pragma once

#include <QJsonArray>
#include <QString>

// Reads a FIR coefficient file's text: a JSON array, else one value per line, else values
// separated by commas, else by semicolons. Text forms give the pieces as strings, as written.
namespace FirCoefReader {

// No limit on the values a text form reads.
constexpr int kAllValues = -1;
// The largest file a block's coefficients can come from: the most coefficients a block holds, each
// with room for a long spelling, quotes, separators and indentation.
constexpr qint64 kMaxFileBytes = 4096 * 64;

// The text forms stop at the first value past limit (they then hold limit + 1 values), so a huge
// text costs no more than a full block's worth.
QJsonArray parseCoefText(const QString &text, int limit = kAllValues);
// False when the text holds any of "?", "\\", "u", "|", "<" or "b" (case-sensitive).
bool isCoefTextClean(const QString &text);
QJsonArray parseCoefJson(const QString &text);
QJsonArray parseCoefLines(const QString &text, int limit = kAllValues);
QJsonArray parseCoefComma(const QString &text, int limit = kAllValues);
QJsonArray parseCoefSemicolon(const QString &text, int limit = kAllValues);

enum class FileRead {
    Ok,
    OpenFailed, // also a pipe, device or folder: not opened
    TooLarge, // more than kMaxFileBytes: refused before it is read
};
// Whole file in text mode (CR LF read as LF), decoded as UTF-8 without a leading byte-order
// mark.
FileRead readCoefFile(const QString &path, QString *text);

// Whether an import of arr may be stored in a block holding at most maxTaps coefficients.
enum class ImportCheck {
    Ok,
    Unreadable, // no coefficients, or one that is not a finite number
    TooMany,    // more than maxTaps
};
ImportCheck checkImport(const QJsonArray &arr, int maxTaps);

} // namespace FirCoefReader

using FirCoefReader::isCoefTextClean;
using FirCoefReader::parseCoefComma;
using FirCoefReader::parseCoefJson;
using FirCoefReader::parseCoefLines;
using FirCoefReader::parseCoefSemicolon;
using FirCoefReader::parseCoefText;
