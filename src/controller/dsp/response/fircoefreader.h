#pragma once

#include <QJsonArray>
#include <QString>

// Reads a FIR coefficient file's text: a JSON array, else one value per line, else values
// separated by commas, else by semicolons. Text forms give the pieces as strings, as written.
namespace FirCoefReader {

QJsonArray parseCoefText(const QString &text);
// False when the text holds any of "?", "\\", "u", "|", "<" or "b" (case-sensitive).
bool isCoefTextClean(const QString &text);
QJsonArray parseCoefJson(const QString &text);
QJsonArray parseCoefLines(const QString &text);
QJsonArray parseCoefComma(const QString &text);
QJsonArray parseCoefSemicolon(const QString &text);

// Whole file in text mode (CR LF read as LF), decoded as UTF-8 without a leading byte-order
// mark; false when it cannot be opened.
bool readCoefFile(const QString &path, QString *text);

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
