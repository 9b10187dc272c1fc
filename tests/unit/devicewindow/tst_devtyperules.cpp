// What the device type dialog hands to the provisioning tool: device ids, addresses, types and
// MAC texts from the network are checked before any run, and the tool gets argument lists.

#include "devicewindow/core/devtyperules.h"

#include <QtTest>

// Runs DevTypeRules through tables of good and bad input and compares each answer with a fixed
// one. The combined check is tested first, then the id and address predicates alone, the id taken
// from a MAC, the two argument lists and the reading of the tool's output. Table-driven slots get
// their rows from the slot of the same name ending in _data, and Qt Test runs them once per row.
// No state is shared between the tests, so each can run alone and in any order.
class TestDevTypeRules : public QObject
{
    Q_OBJECT

private slots:
    // Apart from the rows that expect NoProblem, each row spoils a single field and keeps the
    // other three valid. The expected code therefore shows which field was refused, and no row
    // depends on the order in which check() looks at the fields. Keep to this when adding rows.
    void inputsAreChecked_data()
    {
        QTest::addColumn<QString>("devId");
        QTest::addColumn<QString>("ip");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("mac");
        // The enum value travels as an int, cast on both sides, because a column of the enum type
        // itself would need a metatype declaration.
        QTest::addColumn<int>("problem");
        // Shared by the rows that are not about the MAC. Its last three bytes, 12:34:56, are not
        // all zero, so it never brings up ZeroId by itself.
        const QString mac = QStringLiteral("00:1d:c1:12:34:56");
        // Holds the punctuation an id may contain after its first character: dash, underscore, dot
        // and colon. The type likewise has an underscore and a dash.
        QTest::newRow("good") << "KVR208-1_a.b:c"
                              << "192.0.2.11"
                              << "KVR_208-x" << mac << int(DevTypeRules::NoProblem);
        QTest::newRow("devId with a blank") << "KVR 208"
                                            << "192.0.2.11"
                                            << "T" << mac << int(DevTypeRules::BadDevId);
        QTest::newRow("devId with a shell character") << "a;reboot"
                                                      << "192.0.2.11"
                                                      << "T" << mac << int(DevTypeRules::BadDevId);
        QTest::newRow("devId empty") << ""
                                     << "192.0.2.11"
                                     << "T" << mac << int(DevTypeRules::BadDevId);
        // The good row's id has 14 characters and passes, 64 is refused, so the longest accepted
        // length lies from 14 to 63.
        QTest::newRow("devId too long") << QString(64, QLatin1Char('a')) << "192.0.2.11"
                                        << "T" << mac << int(DevTypeRules::BadDevId);
        QTest::newRow("devId ending in a newline") << "abc\n"
                                                   << "192.0.2.11"
                                                   << "T" << mac << int(DevTypeRules::BadDevId);
        // A leading dash would let a command line tool take the value for an option. Only the
        // position matters: the dash inside the good row's id is accepted.
        QTest::newRow("devId -rf") << "-rf"
                                   << "192.0.2.11"
                                   << "T" << mac << int(DevTypeRules::BadDevId);
        QTest::newRow("devId --help") << "--help"
                                      << "192.0.2.11"
                                      << "T" << mac << int(DevTypeRules::BadDevId);
        QTest::newRow("address ending in a newline") << "D1"
                                                     << "1.2.3.4\n"
                                                     << "T" << mac << int(DevTypeRules::BadAddress);
        QTest::newRow("type --help") << "D1"
                                     << "192.0.2.11"
                                     << "--help" << mac << int(DevTypeRules::BadType);
        QTest::newRow("type ending in a newline") << "D1"
                                                  << "192.0.2.11"
                                                  << "T\n" << mac << int(DevTypeRules::BadType);
        // The + binds tighter than <<, so the newline joins the MAC before the cell is streamed.
        QTest::newRow("MAC ending in a newline") << "D1"
                                                 << "192.0.2.11"
                                                 << "T" << mac + "\n" << int(DevTypeRules::BadMac);
        // An empty address has a code of its own, so a caller can tell it from a malformed one.
        QTest::newRow("fixed address") << "D1"
                                       << ""
                                       << "T" << mac << int(DevTypeRules::NoAddress);
        QTest::newRow("three parts") << "D1"
                                     << "192.0.2"
                                     << "T" << mac << int(DevTypeRules::BadAddress);
        // Has the right shape, four parts of at most three digits, so counting digits is not
        // enough: the value of each part must be checked too.
        QTest::newRow("part above 255") << "D1"
                                        << "192.0.2.256"
                                        << "T" << mac << int(DevTypeRules::BadAddress);
        QTest::newRow("address with a blank") << "D1"
                                              << "192.0.2.1 x"
                                              << "T" << mac << int(DevTypeRules::BadAddress);
        QTest::newRow("address with prefix") << "D1"
                                             << "192.0.2.1/24"
                                             << "T" << mac << int(DevTypeRules::BadAddress);
        QTest::newRow("type with a blank") << "D1"
                                           << "192.0.2.11"
                                           << "A B" << mac << int(DevTypeRules::BadType);
        QTest::newRow("type of 13") << "D1"
                                    << "192.0.2.11"
                                    << "ABCDEFGHIJKLM" << mac << int(DevTypeRules::BadType);
        // Together with the row of 13 this fixes the limit: 12 characters pass, 13 do not.
        QTest::newRow("type of 12") << "D1"
                                    << "192.0.2.11"
                                    << "ABCDEFGHIJKL" << mac << int(DevTypeRules::NoProblem);
        QTest::newRow("MAC of five bytes") << "D1"
                                           << "192.0.2.11"
                                           << "T"
                                           << "00:1d:c1:12:34" << int(DevTypeRules::BadMac);
        // Ends in the same three bytes as the valid MAC, yet is refused: the length must be
        // exactly six bytes, not at least six.
        QTest::newRow("MAC of eight bytes") << "D1"
                                            << "192.0.2.11"
                                            << "T"
                                            << "00:1d:c1:ff:fe:12:34:56" << int(DevTypeRules::BadMac);
        QTest::newRow("MAC with dashes") << "D1"
                                         << "192.0.2.11"
                                         << "T"
                                         << "00-1d-c1-12-34-56" << int(DevTypeRules::BadMac);
        QTest::newRow("MAC not hex") << "D1"
                                     << "192.0.2.11"
                                     << "T"
                                     << "00:1d:c1:12:34:5g" << int(DevTypeRules::BadMac);
        QTest::newRow("no MAC") << "D1"
                                << "192.0.2.11"
                                << "T"
                                << "" << int(DevTypeRules::BadMac);
        // The MAC is well formed and its first three bytes are not zero. Only the last three,
        // which make up the id, decide here, hence ZeroId and not BadMac.
        QTest::newRow("id all zero") << "D1"
                                     << "192.0.2.11"
                                     << "T"
                                     << "00:1d:c1:00:00:00" << int(DevTypeRules::ZeroId);
    }

    void inputsAreChecked()
    {
        QFETCH(QString, devId);
        QFETCH(QString, ip);
        QFETCH(QString, type);
        QFETCH(QString, mac);
        QFETCH(int, problem);
        QCOMPARE(int(DevTypeRules::check(devId, ip, type, mac)), problem);
    }

    // Each check covers the whole text: a '$' alone would let a final newline through.
    void wholeTextOnly_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("devId");
        QTest::addColumn<bool>("quad");
        QTest::newRow("id") << "abc" << true << false;
        QTest::newRow("id and newline") << "abc\n" << false << false;
        QTest::newRow("-rf") << "-rf" << false << false;
        QTest::newRow("--help") << "--help" << false << false;
        QTest::newRow("inner dash") << "a-b" << true << false;
        // True in both columns, since digits and dots are also allowed in a device id.
        QTest::newRow("quad") << "1.2.3.4" << true << true;
        QTest::newRow("quad and newline") << "1.2.3.4\n" << false << false;
        // Covers the other end of the text: a search not tied to the start would find the address
        // after the newline.
        QTest::newRow("newline first") << "\n1.2.3.4" << false << false;
    }
    void wholeTextOnly()
    {
        QFETCH(QString, text);
        QFETCH(bool, devId);
        QFETCH(bool, quad);
        QCOMPARE(DevTypeRules::isValidDevId(text), devId);
        QCOMPARE(DevTypeRules::isDottedQuad(text), quad);
    }

    void idIsTheLastThreeBytes()
    {
        // The colons go and leading zeros stay: 01:02:0f becomes 01020f, always two digits a byte.
        QCOMPARE(DevTypeRules::idFromMac(QStringLiteral("AA:BB:CC:01:02:0f")), QStringLiteral("01020f"));
        // Five bytes give an empty string, not the last three of what is there.
        QCOMPARE(DevTypeRules::idFromMac(QStringLiteral("AA:BB:CC:01:02")), QString());
    }

    // Each value stays one argument, whatever it holds.
    void argumentLists()
    {
        // The outer parentheses are needed: the preprocessor would otherwise split the braced list
        // at its commas into extra macro arguments.
        QCOMPARE(DevTypeRules::enableControlArguments(QStringLiteral("KVR-1"), QStringLiteral("192.0.2.11")),
                 (QStringList{"1p", "2", "@", "KVR-1", "192.0.2.11"}));
        // Here the address comes before the type and the id, while the other list puts the device
        // id before the address. The id has the form idFromMac() returns: 00:1d:c1:12:34:56 gives
        // 123456.
        QCOMPARE(DevTypeRules::setTypeArguments(QStringLiteral("192.0.2.11"), QStringLiteral("KVR999"),
                                                QStringLiteral("123456")),
                 (QStringList{"6p", "2", "@", "192.0.2.11", "KVR999", "123456"}));
    }

    void successIsSuccAnywhere_data()
    {
        QTest::addColumn<QByteArray>("output");
        QTest::addColumn<bool>("ok");
        QTest::newRow("succ") << QByteArray("succ\n") << true;
        // The match is on a substring, so "success" counts through its first four letters.
        QTest::newRow("inside a word") << QByteArray("step 1: success") << true;
        QTest::newRow("fail") << QByteArray("fail: not installed\n") << false;
        // A run that printed nothing counts as failed.
        QTest::newRow("nothing") << QByteArray() << false;
        // The search is case-sensitive.
        QTest::newRow("upper case") << QByteArray("SUCC") << false;
    }

    void successIsSuccAnywhere()
    {
        QFETCH(QByteArray, output);
        QFETCH(bool, ok);
        QCOMPARE(DevTypeRules::runSucceeded(output), ok);
    }
};

// Runs the tests without creating an application object, so nothing tested here may rely on one or
// on its event loop.
QTEST_APPLESS_MAIN(TestDevTypeRules)
#include "tst_devtyperules.moc"
