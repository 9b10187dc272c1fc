/*
 * Checks how FIR coefficients get from a file or pasted text into a JSON array, and when that
 * array is accepted for import. Bytes go through readCoefFile into a string, parseCoefText picks
 * one of the JSON, line, comma and semicolon forms, and checkImport judges the result against the
 * block's maximum. The same maximum goes to the parser and to the check, because the parser stops
 * one value past it so that the check can still see the excess. Further tests bound the work done
 * for huge files and texts.
 */
#include "dsp/response/fircoefreader.h"

#include <QJsonDocument>
#include <QTemporaryDir>
#include <QtTest>

using FirCoefReader::ImportCheck;

namespace {

// Compact JSON lets one string comparison cover values, order and type: a number shows as 0.1, a
// string as "0.1" in quotes. An empty array shows as [].
QString compact(const QJsonArray &arr)
{
    return QString::fromUtf8(QJsonDocument(arr).toJson(QJsonDocument::Compact));
}

} // namespace

// The table slots only fill columns; the slot of the same name without _data runs once per row.
// Outcome enums travel as int, so they need no meta-type registration.
class TestFirCoefReader : public QObject
{
    Q_OBJECT

private slots:
    void fileForms_data();
    void fileForms();
    void eachReaderRefusesUncleanText();
    void importAcceptance_data();
    void importAcceptance();
    void fileBytes_data();
    void fileBytes();
    void hostileFiles_data();
    void hostileFiles();
    void hostileTexts_data();
    void hostileTexts();
};

// The rows fix which form wins. JSON arrays keep their element types, while the text forms give
// strings, trimmed but otherwise as written. Text that fits no form gives an empty array.
void TestFirCoefReader::fileForms_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected"); // compact JSON of the result

    QTest::newRow("json numbers") << "[0.1, -0.2, 0.3]"
                                  << "[0.1,-0.2,0.3]";
    QTest::newRow("json strings") << "[\"0.1\",\"-2e-3\"]"
                                  << "[\"0.1\",\"-2e-3\"]";
    QTest::newRow("json object") << "{\"x\":[1]}"
                                 << "[]";
    QTest::newRow("lines crlf") << "0.1\r\n-0.2\r\n0.3\r\n"
                                << "[\"0.1\",\"-0.2\",\"0.3\"]";
    QTest::newRow("lines, blank last") << "0.1\n-0.2\n\n"
                                       << "[\"0.1\",\"-0.2\"]";
    QTest::newRow("lines kept as written") << " 1.50 \n+2E-3\n.5\n"
                                           << "[\"1.50\",\"+2E-3\",\".5\"]";
    QTest::newRow("comma line") << "0.1,0.2,0.3"
                                << "[\"0.1\",\"0.2\",\"0.3\"]";
    // A line break outranks a comma. The same text without the final break, in the row above,
    // splits into three values; with it, the whole line is one entry.
    QTest::newRow("comma line with break is one line") << "0.1,0.2,0.3\n"
                                                       << "[\"0.1,0.2,0.3\"]";
    QTest::newRow("lines of commas") << "1,2\n3,4\n"
                                     << "[\"1,2\",\"3,4\"]";
    QTest::newRow("semicolons") << "0.1;0.2"
                                << "[\"0.1\",\"0.2\"]";
    // Not valid JSON as a whole, so it is read as a comma line; spaces, brackets and quotes around
    // each piece are stripped.
    QTest::newRow("bracketed piece") << "1, [0.25] ,\"3\""
                                     << "[\"1\",\"0.25\",\"3\"]";
    // Both null and true contain a lower-case u, one of the characters that make the whole text
    // unclean, so the numbers beside them are lost too.
    QTest::newRow("json null") << "[0.1,null]"
                               << "[]";
    QTest::newRow("json true") << "[true,1]"
                               << "[]";
    QTest::newRow("question mark") << "1\n2?\n"
                                   << "[]";
    QTest::newRow("backslash") << "1\\2,3"
                               << "[]";
    QTest::newRow("pipe") << "1|2;3"
                          << "[]";
    QTest::newRow("less than") << "1<2\n3\n"
                               << "[]";
    QTest::newRow("capitals allowed") << "1B\n2U\n"
                                      << "[\"1B\",\"2U\"]";
    // A lone number has no separator that would select a form, so nothing is read. The next row
    // shows that a single line break is enough.
    QTest::newRow("bare number") << "0.5"
                                 << "[]";
    QTest::newRow("bare number and break") << "0.5\n"
                                           << "[\"0.5\"]";
    QTest::newRow("empty") << ""
                           << "[]";
}

void TestFirCoefReader::fileForms()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(compact(parseCoefText(text)), expected);
}

void TestFirCoefReader::eachReaderRefusesUncleanText()
{
    QVERIFY(isCoefTextClean(QStringLiteral("1.0E-5, 2B, 3U")));
    for (const char *bad : {"?", "\\", "u", "|", "<", "b"}) {
        // The text holds line breaks, commas and semicolons, so the line, comma and semicolon
        // readers would each find values in it; the one bad character at the end is what empties
        // the result.
        const QString text = QStringLiteral("[1,2];\n3,4;") + QLatin1String(bad);
        QVERIFY(!isCoefTextClean(text));
        QVERIFY(parseCoefJson(text).isEmpty());
        QVERIFY(parseCoefLines(text).isEmpty());
        QVERIFY(parseCoefComma(text).isEmpty());
        QVERIFY(parseCoefSemicolon(text).isEmpty());
    }
    // The text forms on their own.
    QCOMPARE(parseCoefLines(QStringLiteral("1\r\n2")).size(), 2);
    // The comma reader drops line breaks around its pieces. The semicolon reader below finds no
    // semicolon and returns nothing rather than the whole text as one value.
    QCOMPARE(compact(parseCoefComma(QStringLiteral("1\r\n,2\r\n"))), QStringLiteral("[\"1\",\"2\"]"));
    QCOMPARE(parseCoefSemicolon(QStringLiteral("1,2")).size(), 0);
}

// Parsing and acceptance are separate steps: a text may yield entries and still be Unreadable
// because one of them is not a finite number.
void TestFirCoefReader::importAcceptance_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("maxTaps");
    QTest::addColumn<int>("outcome");

    QTest::newRow("lines") << "0.5\n-0.25\n" << 512 << int(ImportCheck::Ok);
    QTest::newRow("json numbers") << "[0.5,-0.25,1e-5]" << 512 << int(ImportCheck::Ok);
    QTest::newRow("exactly the maximum") << "1;2;3;4" << 4 << int(ImportCheck::Ok);
    QTest::newRow("one above the maximum") << "1;2;3;4;5" << 4 << int(ImportCheck::TooMany);
    // With a maximum of 0 any readable value is already too many.
    QTest::newRow("maximum 0") << "1\n2\n" << 0 << int(ImportCheck::TooMany);
    QTest::newRow("lines of commas read but refused") << "1,2\n3,4\n" << 512 << int(ImportCheck::Unreadable);
    QTest::newRow("a word") << "0.5\nhalf\n" << 512 << int(ImportCheck::Unreadable);
    // Qt's own number conversion accepts "inf" and "nan", so a successful conversion alone is not
    // enough to accept an entry.
    QTest::newRow("infinity") << "1\ninf\n" << 512 << int(ImportCheck::Unreadable);
    QTest::newRow("not a number") << "1\nnan\n" << 512 << int(ImportCheck::Unreadable);
    // 1e999 is beyond the range of a double, which ends near 1.8e308.
    QTest::newRow("json huge") << "[1e999]" << 512 << int(ImportCheck::Unreadable);
    QTest::newRow("json nested") << "[[1],2]" << 512 << int(ImportCheck::Unreadable);
    // No values at all counts as Unreadable, not as a valid empty filter.
    QTest::newRow("nothing") << "\n\n" << 512 << int(ImportCheck::Unreadable);
}

void TestFirCoefReader::importAcceptance()
{
    QFETCH(QString, text);
    QFETCH(int, maxTaps);
    QFETCH(int, outcome);
    QCOMPARE(int(FirCoefReader::checkImport(parseCoefText(text, maxTaps), maxTaps)), outcome);
}

void TestFirCoefReader::fileBytes_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("expected");
    QTest::newRow("crlf") << QByteArray("1\r\n2\r\n") << "[\"1\",\"2\"]";
    // The expected "-1" shows that the byte order mark is gone from the first value. The minus
    // also ends the \xBF escape, since a digit there would be taken as part of it.
    QTest::newRow("bom and crlf") << QByteArray("\xEF\xBB\xBF-1\r\n2\r\n") << "[\"-1\",\"2\"]";
    QTest::newRow("bom and json") << QByteArray("\xEF\xBB\xBF[0.5,2]") << "[0.5,2]";
    QTest::newRow("bom alone") << QByteArray("\xEF\xBB\xBF") << "[]";
}

void TestFirCoefReader::fileBytes()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, expected);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("coef.txt"));
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    // Closing flushes the buffered bytes; the reader opens the same path by name and could
    // otherwise find a shorter file.
    f.close();
    QString text;
    QCOMPARE(FirCoefReader::readCoefFile(path, &text), FirCoefReader::FileRead::Ok);
    QCOMPARE(compact(parseCoefText(text)), expected);
    QCOMPARE(FirCoefReader::readCoefFile(dir.filePath(QStringLiteral("missing.txt")), &text),
             FirCoefReader::FileRead::OpenFailed);
}

// Files larger than a full block's coefficients are refused before they are read; a device file
// (it reports no size and may never end) is not opened at all.
void TestFirCoefReader::hostileFiles_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("outcome");
    // This line is 16 bytes long. Repeating it for the whole bound and filling the rest with
    // spaces hits kMaxFileBytes exactly, so one more byte tests the limit itself.
    const QByteArray line("-0.000123456789\n");
    QByteArray atBound = line.repeated(int(FirCoefReader::kMaxFileBytes / line.size()));
    atBound.append(QByteArray(int(FirCoefReader::kMaxFileBytes - atBound.size()), ' '));
    QTest::newRow("at the bound") << atBound << int(FirCoefReader::FileRead::Ok);
    QTest::newRow("one byte past") << atBound + ' ' << int(FirCoefReader::FileRead::TooLarge);
    QTest::newRow("a million lines") << QByteArray("0.5\n").repeated(1000000)
                                     << int(FirCoefReader::FileRead::TooLarge);
    QTest::newRow("one line of 300000 values")
        << QByteArray("0.123456,").repeated(300000) << int(FirCoefReader::FileRead::TooLarge);
}

void TestFirCoefReader::hostileFiles()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, outcome);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("coef.txt"));
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    f.close();
    // A marker value: a file refused as too large must leave the caller's string as it was. A file
    // at the bound is read in full and then fails on its number of values instead.
    QString text = QStringLiteral("untouched");
    QCOMPARE(int(FirCoefReader::readCoefFile(path, &text)), outcome);
    if (outcome == int(FirCoefReader::FileRead::TooLarge))
        QCOMPARE(text, QStringLiteral("untouched"));
    else
        QCOMPARE(int(FirCoefReader::checkImport(parseCoefText(text, 4096), 4096)),
                 int(ImportCheck::TooMany));
#ifdef Q_OS_LINUX
    QCOMPARE(FirCoefReader::readCoefFile(QStringLiteral("/dev/zero"), &text),
             FirCoefReader::FileRead::OpenFailed);
#endif
}

// Texts of far more values than a block holds: every text form stops one value past the limit.
void TestFirCoefReader::hostileTexts_data()
{
    QTest::addColumn<QString>("text");
    // Each text ends with its separator. The empty piece after it is not counted, so exactly
    // 200000 values are expected without a limit.
    QTest::newRow("lines") << QStringLiteral("0.5\n").repeated(200000);
    QTest::newRow("commas") << QStringLiteral("0.5,").repeated(200000);
    QTest::newRow("semicolons") << QStringLiteral("0.5;").repeated(200000);
}

void TestFirCoefReader::hostileTexts()
{
    QFETCH(QString, text);
    const QJsonArray arr = parseCoefText(text, 4096);
    // 4096 + 1: one extra value is enough for checkImport to tell an overfull text from a full
    // one, and the remaining ones are never stored.
    QCOMPARE(arr.size(), 4097);
    QCOMPARE(int(FirCoefReader::checkImport(arr, 4096)), int(ImportCheck::TooMany));
    // Without a limit every value is read.
    QCOMPARE(parseCoefText(text).size(), 200000);
}

// No application object is created; these tests need only strings, files and JSON.
QTEST_APPLESS_MAIN(TestFirCoefReader)
#include "tst_fircoefreader.moc"
