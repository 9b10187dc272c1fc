// Device text on a terminal: nothing a device sends may act on the screen, and readable text,
// Chinese included, stays as it is.

#include "terminaltext.h"

#include <QtTest>

// Bytes go in and bytes come out, so the rows can hold malformed UTF-8 as well as text. An escaped
// byte appears as four printable characters, a backslash, x and two lower-case hex digits; in the
// expected literals that is "\\x1b".
class TestTerminalText : public QObject
{
    Q_OBJECT

private slots:
    void escapes_data()
    {
        QTest::addColumn<QByteArray>("in");
        QTest::addColumn<QByteArray>("out");
        // QByteArray made from a plain literal stops at the first NUL, so rows with NUL bytes have
        // to pass the length.
        const auto bytes = [](const char *s, int n) { return QByteArray(s, n); };

        QTest::newRow("plain text") << QByteArray("hostname=dev1 upgrade start")
                                    << QByteArray("hostname=dev1 upgrade start");
        QTest::newRow("newline and tab stay") << QByteArray("ip=1\nfw=2\t3") << QByteArray("ip=1\nfw=2\t3");
        // Only the control byte is replaced. The "[2J" behind ESC stays readable, and without ESC
        // it has no effect on the screen.
        QTest::newRow("clear screen and cursor moves")
            << QByteArray("a\x1b[2J\x1b[H\b\r\x07z") << QByteArray("a\\x1b[2J\\x1b[H\\x08\\x0d\\x07z");
        QTest::newRow("window title sequence")
            << QByteArray("\x1b]0;owned\x07") << QByteArray("\\x1b]0;owned\\x07");
        QTest::newRow("DEL") << QByteArray("x\x7f") << QByteArray("x\\x7f");
        // A NUL followed by other bytes is shown as \x00, whereas NULs at the end are dropped as
        // in the next row.
        QTest::newRow("NUL inside") << bytes("a\0b", 3) << QByteArray("a\\x00b");
        QTest::newRow("NULs at the end") << bytes("ab\0\0", 4) << QByteArray("ab");
        QTest::newRow("only NULs") << bytes("\0\0", 2) << QByteArray();
        QTest::newRow("empty") << QByteArray() << QByteArray();

        // Valid UTF-8 prints as it is, even where its bytes lie in 0x80-0x9F.
        QTest::newRow("Chinese") << QByteArray("设备名称 安装成功") << QByteArray("设备名称 安装成功");
        QTest::newRow("CJK with bytes 0x80-0x9F")
            << QByteArray("\xe4\xb8\x9f\xe4\xb8\x80") << QByteArray("\xe4\xb8\x9f\xe4\xb8\x80"); // 丟一
        QTest::newRow("two-byte with 0x9b") << QByteArray("\xc3\x9b") << QByteArray("\xc3\x9b"); // Û
        QTest::newRow("U+00A0 and U+00E9") << QByteArray("\xc2\xa0\xc3\xa9") << QByteArray("\xc2\xa0\xc3\xa9");
        QTest::newRow("four-byte emoji") << QByteArray("\xf0\x9f\x98\x80") << QByteArray("\xf0\x9f\x98\x80");

        // U+0080-U+009F, properly encoded, are the C1 controls (U+009B is CSI).
        QTest::newRow("U+0080") << QByteArray("\xc2\x80") << QByteArray("\\xc2\\x80");
        // The literal is split because a hex escape takes every hex digit that follows; unsplit,
        // "\x9b2J" would read 9b2 as one value.
        QTest::newRow("U+009B CSI") << QByteArray("\xc2\x9b"
                                                  "2J")
                                    << QByteArray("\\xc2\\x9b2J");
        QTest::newRow("U+009F") << QByteArray("\xc2\x9f") << QByteArray("\\xc2\\x9f");

        // A single byte 0x80-0x9F outside valid UTF-8 is a C1 control on an 8-bit terminal.
        QTest::newRow("lone 0x9b") << QByteArray("a\x9b"
                                                 "2Jb")
                                   << QByteArray("a\\x9b2Jb");
        QTest::newRow("lone 0x80 and 0x85") << QByteArray("\x80\x85") << QByteArray("\\x80\\x85");
        QTest::newRow("lone 0x9f at the end") << QByteArray("x\x9f") << QByteArray("x\\x9f");
        // The first three bytes form a complete character, which keeps its 0x9f. The 0x9b after it
        // belongs to none and is escaped.
        QTest::newRow("continuation after ASCII") << QByteArray("\xe4\xb8\x9f\x9b")
                                                  << QByteArray("\xe4\xb8\x9f\\x9b");
        // 0xe9 and 0xa0 are not valid UTF-8 here, but they lie above 0x9f and so are not C1
        // controls.
        QTest::newRow("Latin-1 text stays") << QByteArray("caf\xe9 \xa0") << QByteArray("caf\xe9 \xa0");

        // Truncated and malformed sequences: their bytes 0x80-0x9F do not belong to a character.
        QTest::newRow("three-byte cut at the end") << QByteArray("\xe4\xb8") << QByteArray("\xe4\xb8");
        // The lead byte 0xe4 stays because it is above 0x9f; only the stray 0x9b is escaped.
        QTest::newRow("three-byte cut before 0x9b") << QByteArray("\xe4\x9b") << QByteArray("\xe4\\x9b");
        QTest::newRow("cut before ESC") << QByteArray("\xe4\xb8\x1b[2J") << QByteArray("\xe4\xb8\\x1b[2J");
        QTest::newRow("lead byte at the end") << QByteArray("ab\xc2") << QByteArray("ab\xc2");
        QTest::newRow("lead byte before NUL") << bytes("\xc2\0x", 3) << QByteArray("\xc2\\x00x");
        // The first 0xc2 starts nothing and stays, while the second forms U+009B with 0x9b, so
        // both bytes of that pair are escaped.
        QTest::newRow("lone lead before C1")
            << QByteArray("\xc2\xc2\x9b") << QByteArray("\xc2\\xc2\\x9b");
        QTest::newRow("overlong two-byte") << QByteArray("\xc0\x9b") << QByteArray("\xc0\\x9b");
        QTest::newRow("overlong three-byte")
            << QByteArray("\xe0\x80\x9b") << QByteArray("\xe0\\x80\\x9b");
        // The sequence encodes U+D800, which UTF-8 does not allow. Its bytes are then judged one
        // by one: 0xa0 stays and 0x80 is escaped.
        QTest::newRow("surrogate") << QByteArray("\xed\xa0\x80") << QByteArray("\xed\xa0\\x80");
        QTest::newRow("above U+10FFFF") << QByteArray("\xf4\x90\x80\x80")
                                        << QByteArray("\xf4\\x90\\x80\\x80");
        QTest::newRow("four-byte cut") << QByteArray("\xf0\x9f\x98") << QByteArray("\xf0\\x9f\\x98");
    }

    void escapes()
    {
        QFETCH(QByteArray, in);
        QFETCH(QByteArray, out);
        const std::string got = terminalText(in.constData(), static_cast<std::size_t>(in.size()));
        QCOMPARE(QByteArray(got.data(), static_cast<int>(got.size())), out);
    }
};

// No application object is created; the conversion needs nothing but the bytes and their length.
QTEST_APPLESS_MAIN(TestTerminalText)
#include "tst_terminaltext.moc"
