/*
 * Reads a text file of filter coefficients and turns it into a JSON array, trying several layouts.
 * readCoefFile fetches the text within a size bound, parseCoefText tries the formats in turn, and
 * checkImport judges the result. The parsers do not test that split values are numbers; they
 * return strings, so checkImport has to run before the values are used.
 */
#include "dsp/response/fircoefreader.h"

#include "regularfile.h"

#include <QDebug>
#include <QFile>
#include <QJsonDocument>
#include <QJsonParseError>

#include <cmath>

namespace FirCoefReader {

namespace {

// Returns the non-empty pieces as strings, or nothing when the separator is absent, which lets
// parseCoefText try the next format.
QJsonArray parseSplit(const QString &text, QChar sep, int limit)
{
    const int pieces = text.count(sep) + 1;
    qDebug() << "strList size " << pieces;
    QJsonArray out;
    if (pieces < 2)
        return out;
    int from = 0;
    // Keeps up to limit + 1 values, so a checkImport with the same number still sees that there
    // are too many. A negative limit reads everything.
    while (from <= text.size() && (limit < 0 || out.size() <= limit)) {
        int to = text.indexOf(sep, from);
        if (to < 0)
            to = text.size();
        QString v = text.mid(from, to - from).trimmed();
        // Strips leftover array marks: "[1, 2,,3]" split on commas gives 1, 2 and 3.
        v.remove(QLatin1Char('"'));
        v.remove(QLatin1Char('['));
        v.remove(QLatin1Char(']'));
        if (!v.isEmpty())
            out.append(v);
        from = to + 1;
    }
    return out;
}

// Accepts JSON numbers and numeric strings, since the split parsers produce the latter. Texts such
// as "nan" and "inf" convert but fail the finite test.
bool finiteNumber(const QJsonValue &v)
{
    if (v.isDouble())
        return std::isfinite(v.toDouble());
    if (!v.isString())
        return false;
    bool ok = false;
    const double d = v.toString().toDouble(&ok);
    return ok && std::isfinite(d);
}

} // namespace

// One of these characters anywhere refuses the whole text, in all four formats. An exponent such
// as 1e-5 passes.
bool isCoefTextClean(const QString &text)
{
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '?':
        case '\\':
        case 'u':
        case '|':
        case '<':
        case 'b':
            return false;
        default:
            break;
        }
    }
    return true;
}

QJsonArray parseCoefJson(const QString &text)
{
    if (!isCoefTextClean(text))
        return {};
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(text.toLocal8Bit(), &error);
    if (error.error != QJsonParseError::NoError)
        return {};
    // Empty when the top level is an object. No limit applies here, so a long array is left for
    // checkImport to refuse.
    return doc.array();
}

QJsonArray parseCoefLines(const QString &text, int limit)
{
    if (!isCoefTextClean(text))
        return {};
    QString t = text;
    t.remove(QLatin1Char('\r'));
    return parseSplit(t, QLatin1Char('\n'), limit);
}

QJsonArray parseCoefComma(const QString &text, int limit)
{
    if (!isCoefTextClean(text))
        return {};
    return parseSplit(text, QLatin1Char(','), limit);
}

QJsonArray parseCoefSemicolon(const QString &text, int limit)
{
    if (!isCoefTextClean(text))
        return {};
    return parseSplit(text, QLatin1Char(';'), limit);
}

// The first non-empty result wins. Line splitting comes before commas, so a line break decides the
// format even where commas are present.
QJsonArray parseCoefText(const QString &text, int limit)
{
    QJsonArray arr = parseCoefJson(text);
    if (arr.isEmpty())
        arr = parseCoefLines(text, limit);
    if (arr.isEmpty())
        arr = parseCoefComma(text, limit);
    if (arr.isEmpty())
        arr = parseCoefSemicolon(text, limit);
    return arr;
}

// *text is written only when the result is Ok.
FileRead readCoefFile(const QString &path, QString *text)
{
    QFile file(path);
    // A pipe or device is refused unopened: a pipe would wait for a writer in the GUI thread.
    if (RegularFile::openForReading(file, QIODevice::Text) != RegularFile::Open::Ok)
        return FileRead::OpenFailed;
    // A file that grows while read: at most one byte past the bound is read to tell.
    if (file.size() > kMaxFileBytes)
        return FileRead::TooLarge;
    QByteArray bytes = file.read(kMaxFileBytes + 1);
    if (bytes.size() > kMaxFileBytes)
        return FileRead::TooLarge;
    // Drops a UTF-8 byte order mark, keeping it out of the first value.
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    *text = QString::fromUtf8(bytes);
    return FileRead::Ok;
}

// Exactly maxTaps values still pass. The count is tested before the values, so an overlong array
// reports TooMany even if it also holds bad entries.
ImportCheck checkImport(const QJsonArray &arr, int maxTaps)
{
    if (arr.isEmpty())
        return ImportCheck::Unreadable;
    if (arr.size() > maxTaps)
        return ImportCheck::TooMany;
    for (const QJsonValue &v : arr) {
        if (!finiteNumber(v))
            return ImportCheck::Unreadable;
    }
    return ImportCheck::Ok;
}

} // namespace FirCoefReader
