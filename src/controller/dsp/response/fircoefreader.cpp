#include "dsp/response/fircoefreader.h"

#include <QDebug>
#include <QFile>
#include <QJsonDocument>
#include <QJsonParseError>

#include <cmath>

namespace FirCoefReader {

namespace {

QJsonArray parseSplit(const QString &text, QChar sep)
{
    const QStringList pieces = text.split(sep, Qt::KeepEmptyParts);
    qDebug() << "strList size " << pieces.size();
    QJsonArray out;
    if (pieces.size() < 2)
        return out;
    for (const QString &piece : pieces) {
        QString v = piece.trimmed();
        v.remove(QLatin1Char('"'));
        v.remove(QLatin1Char('['));
        v.remove(QLatin1Char(']'));
        if (!v.isEmpty())
            out.append(v);
    }
    return out;
}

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
    return doc.array();
}

QJsonArray parseCoefLines(const QString &text)
{
    if (!isCoefTextClean(text))
        return {};
    QString t = text;
    t.remove(QLatin1Char('\r'));
    return parseSplit(t, QLatin1Char('\n'));
}

QJsonArray parseCoefComma(const QString &text)
{
    if (!isCoefTextClean(text))
        return {};
    return parseSplit(text, QLatin1Char(','));
}

QJsonArray parseCoefSemicolon(const QString &text)
{
    if (!isCoefTextClean(text))
        return {};
    return parseSplit(text, QLatin1Char(';'));
}

QJsonArray parseCoefText(const QString &text)
{
    QJsonArray arr = parseCoefJson(text);
    if (arr.isEmpty())
        arr = parseCoefLines(text);
    if (arr.isEmpty())
        arr = parseCoefComma(text);
    if (arr.isEmpty())
        arr = parseCoefSemicolon(text);
    return arr;
}

bool readCoefFile(const QString &path, QString *text)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return false;
    QByteArray bytes = file.readAll();
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    *text = QString::fromUtf8(bytes);
    return true;
}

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
