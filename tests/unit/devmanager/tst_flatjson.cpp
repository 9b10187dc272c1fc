// The in-place reader of flat announcements must see exactly what QJsonDocument sees whenever it
// takes a text, and the decimal reader must agree with QString::toInt.

#include "pvo_lib/devmanager_p.h"
#include "pvo_lib/flatjson.h"

#include <QJsonDocument>
#include <QRandomGenerator>
#include <QtTest>

namespace {

// Keys are UTF-8 bytes: the last one is é, and the empty one checks that a zero-length name is
// looked up like the others. A key absent from a text is compared too, since both sides must then
// report it as missing. Members outside this list, such as "x" or "b", are not compared.
const char *const kKeys[] = {"ops", "devId", "name", "ip", "port", "chNumRx", "a", "", "\xc3\xa9"};

// Compares every key the library reads (and a few more) with QJsonDocument's object.
bool sameAsQt(const QByteArray &text, QString *why)
{
    FlatJson flat;
    // A refusal counts as agreement, so this helper alone would pass a reader that refuses
    // everything. The "taken" column and the count in the random test cover that side.
    if (!flat.parse(text.constData(), int(text.size())))
        return true; // left to QJsonDocument
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(text, &error);
    // Taking a text is a promise that it is valid JSON with an object at the top, so a parse error
    // or a top-level array on Qt's side is a failure here.
    if (error.error != QJsonParseError::NoError || !doc.isObject()) {
        *why = QStringLiteral("taken, but QJsonDocument says: ") + error.errorString();
        return false;
    }
    const QJsonObject o = doc.object();
    for (const char *key : kKeys) {
        const QJsonValue v = o.value(QString::fromUtf8(key));
        const char *value = nullptr;
        int length = 0;
        const FlatJson::Kind kind = flat.value(key, &value, &length);
        // Undefined means the key is absent, whereas a JSON null is present and falls under Other
        // together with numbers, booleans and containers.
        const FlatJson::Kind want = v.isUndefined() ? FlatJson::Missing
                                    : v.isString()  ? FlatJson::String
                                                    : FlatJson::Other;
        // The bytes are compared only for strings, where value and length describe the text.
        // Passing the length means no terminator is assumed after it.
        if (kind != want ||
            (kind == FlatJson::String && QByteArray(value, length) != v.toString().toUtf8())) {
            *why = QStringLiteral("key \"%1\" differs").arg(QString::fromUtf8(key));
            return false;
        }
    }
    return true;
}

} // namespace

class TestFlatJson : public QObject
{
    Q_OBJECT

private slots:
    void readsPlainObjects_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("taken");
        QTest::newRow("announcement")
            << QByteArray(
                   R"({"ops":"iAmTambrel","devId":"D1","port":"9991","x":12.5,"y":-0,"z":true,"n":null})")
            << true;
        QTest::newRow("blanks everywhere")
            << QByteArray(" \r\n{ \"a\" :\t\"1\" , \"ops\" : \"x\" } \n") << true;
        QTest::newRow("empty object") << QByteArray("{}") << true;
        QTest::newRow("UTF-8 text")
            << QByteArray("{\"name\":\"\xe4\xb8\xad\xe6\x96\x87 \xf0\x9f\x8e\xa4\",\"\xc3\xa9\":\"\"}")
            << true;
        // Escapes, nesting, arrays, repeated keys and exponents are legal JSON that the reader
        // still has to decline, so false in this column does not mean the text is malformed.
        QTest::newRow("escape") << QByteArray("{\"name\":\"a\\\"b\"}") << false;
        QTest::newRow("nested") << QByteArray(R"({"a":{"b":"c"}})") << false;
        QTest::newRow("array value") << QByteArray(R"({"a":["b"]})") << false;
        QTest::newRow("repeated key") << QByteArray(R"({"a":"1","a":"2"})") << false;
        // C0 AF is a two-byte form of "/", which UTF-8 allows only as the single byte 2F.
        QTest::newRow("overlong UTF-8") << QByteArray("{\"a\":\"\xc0\xaf\"}") << false;
        // ED A0 80 would decode to U+D800, half of a surrogate pair and no character by itself.
        QTest::newRow("surrogate in UTF-8") << QByteArray("{\"a\":\"\xed\xa0\x80\"}") << false;
        QTest::newRow("cut UTF-8") << QByteArray("{\"a\":\"\xe4\xb8\"}") << false;
        QTest::newRow("control character") << QByteArray("{\"a\":\"\x01\"}") << false;
        QTest::newRow("leading zero") << QByteArray(R"({"a":01})") << false;
        QTest::newRow("exponent") << QByteArray(R"({"a":1e5})") << false;
        QTest::newRow("trailing comma") << QByteArray(R"({"a":"1",})") << false;
        QTest::newRow("garbage after") << QByteArray(R"({"a":"1"}x)") << false;
        // The explicit 10 counts the nine visible characters plus the NUL. Without it QByteArray
        // would stop at the NUL and the row would test a plain valid object.
        QTest::newRow("NUL after") << QByteArray("{\"a\":\"1\"}\0", 10) << false;
        QTest::newRow("array") << QByteArray(R"(["a"])") << false;
        QTest::newRow("cut short") << QByteArray(R"({"a":"1")") << false;
        QTest::newRow("bare word") << QByteArray(R"({"a":tru})") << false;
    }

    void readsPlainObjects()
    {
        QFETCH(QByteArray, text);
        FlatJson flat;
        QTEST(flat.parse(text.constData(), int(text.size())), "taken");
        QString why;
        QVERIFY2(sameAsQt(text, &why), qPrintable(why));
        // What it leaves, it leaves whole: fromObject gives QJsonDocument's view.
        flat.fromObject(QJsonDocument::fromJson(text).object());
        // For malformed text or a top-level array this object is empty, so the name must come out
        // empty and "ops" must be missing.
        const QJsonObject o = QJsonDocument::fromJson(text).object();
        QCOMPARE(flat.string("name"), o.value("name").toString().toUtf8());
        QCOMPARE(flat.value("ops") == FlatJson::Missing, !o.contains("ops"));
    }

    // Random damage to real announcements: whatever the reader takes, Qt takes alike.
    void agreesWithQtOnDamagedTexts()
    {
        // The same announcement with an escape and an array (left to Qt) and in the plain form.
        const QByteArray base = "{\"ops\":\"iAmTambrel\",\"devId\":\"D-01\",\"name\":\"Stage \\u00e9\","
                                "\"ip\":\"192.0.2.10\",\"port\":\"9991\",\"chNumRx\":\"64\",\"x\":[1,2],"
                                "\"a\":-12.75,\"b\":false}";
        const QByteArray plain = "{\"ops\":\"iAmTambrel\",\"devId\":\"D-01\",\"name\":\"Stage \xc3\xa9\","
                                 "\"ip\":\"192.0.2.10\",\"port\":\"9991\",\"chNumRx\":\"64\",\"a\":-12.75,"
                                 "\"b\":false}";
        // C3 and A9 are drawn separately, so edits can leave half of a two-byte character as well
        // as a whole one.
        const char alphabet[] = "{}[]\":,\\ -.0123456789aeflnrstu\xc3\xa9\xff\x01";
        // The fixed seed repeats the same damage on each run, so a failing text can be reproduced.
        QRandomGenerator rng(20240611);
        int taken = 0;
        for (int round = 0; round < 100000; ++round) {
            QByteArray text = (round % 2) ? base : plain;
            const int edits = 1 + int(rng.bounded(3));
            for (int e = 0; e < edits; ++e) {
                // The position may equal the size: an insertion then appends, while replacing and
                // removing leave the text as it is.
                const int pos = int(rng.bounded(text.size() + 1));
                switch (rng.bounded(3)) {
                case 0:
                    if (pos < text.size())
                        text[pos] = alphabet[rng.bounded(int(sizeof alphabet) - 1)];
                    break;
                case 1:
                    // The -1 keeps the literal's terminating NUL out of the draw.
                    text.insert(pos, alphabet[rng.bounded(int(sizeof alphabet) - 1)]);
                    break;
                default:
                    text.remove(pos, 1 + int(rng.bounded(3)));
                    break;
                }
            }
            QString why;
            // Latin-1 gives each byte its own character, so broken UTF-8 stays distinguishable in
            // the message.
            QVERIFY2(sameAsQt(text, &why),
                     qPrintable(why + QStringLiteral(": ") + QString::fromLatin1(text)));
            // Parsed again because sameAsQt returns true both for a match and for a refusal.
            FlatJson flat;
            taken += flat.parse(text.constData(), int(text.size())) ? 1 : 0;
        }
        QVERIFY(taken > 5000); // the fast path is really exercised
    }

    void decimalsAsQStringReadsThem_data()
    {
        QTest::addColumn<QByteArray>("text");
        // No expected results are listed, because the test asks QString for them. The last two
        // rows hold fullwidth digits and a no-break space before 5; that literal is split so that
        // the 5 is not read as part of the hex escape.
        for (const char *t : {"0",
                              "12",
                              "-7",
                              "+12",
                              " 12",
                              "12 ",
                              "\t7\n",
                              "0012",
                              "-0",
                              "2147483647",
                              "2147483648",
                              "-2147483648",
                              "-2147483649",
                              "99999999999999999999",
                              "",
                              " ",
                              "-",
                              "+",
                              "+-5",
                              "1_000",
                              "1,000",
                              "0x10",
                              "12abc",
                              "1e3",
                              "12.0",
                              "\xef\xbc\x91\xef\xbc\x92",
                              "\xc2\xa0"
                              "5"})
            QTest::newRow(t) << QByteArray(t);
    }

    void decimalsAsQStringReadsThem()
    {
        QFETCH(QByteArray, text);
        bool ok = false;
        const int want = QString::fromUtf8(text).toInt(&ok, 10);
        // No row has this value, so a call that reports success without storing a number is
        // caught.
        int got = -12345;
        QCOMPARE(libDecimalText(text.constData(), int(text.size()), &got), ok);
        if (ok)
            QCOMPARE(got, want);
        // Without the output pointer the number itself is returned, and 0 stands for failure, so
        // "0" and "12abc" give the same result here.
        QCOMPARE(libDecimalText(text.constData(), int(text.size())), ok ? want : 0);
    }
};

QTEST_GUILESS_MAIN(TestFlatJson)
#include "tst_flatjson.moc"
