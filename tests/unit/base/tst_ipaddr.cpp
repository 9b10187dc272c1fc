/*
 * Checks the conversion of dotted text to a 32-bit address, the decision whether an address can
 * belong to a single device, and the recognition of large matrix models by text. The address tests
 * build on the conversion: singleHost and singleHostOnLoopback pass their addresses and masks
 * through ipStringToU32 first, so a fault there can show up in them as well. Table-driven slots
 * take their rows from the slot of the same name ending in _data, and no test keeps state for
 * another.
 */
#include "core/devmodellists.h"
#include "ipaddr.h"

#include <QtTest>

class TestIpAddr : public QObject
{
    Q_OBJECT

private slots:
    void ipStringToU32_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<quint32>("expected");
        // The first part lands in the highest byte: 192, 168, 1, 20 give C0, A8, 01, 14.
        QTest::newRow("quad") << QByteArray("192.168.1.20") << 0xC0A80114u;
        QTest::newRow("zero") << QByteArray("0.0.0.0") << 0u;
        QTest::newRow("empty") << QByteArray("") << 0u;
        QTest::newRow("all ones") << QByteArray("255.255.255.255") << 0xFFFFFFFFu;
        // Missing parts are not padded: the result so far is shifted by 8 bits for each further
        // part, so the last one always ends in the low byte.
        QTest::newRow("two parts") << QByteArray("10.1") << (10u * 256 + 1);
        // Reading stops after four parts, so the 5 does not push the 1 out of the top byte.
        QTest::newRow("five parts") << QByteArray("1.2.3.4.5") << 0x01020304u;
        // 300 is 0x12C; added to 0x01020300 it carries into the third byte and gives 0x0102042C.
        // Masking the part to 8 bits or joining it with OR would give 0x0102032C instead.
        QTest::newRow("part over 255 spills") << QByteArray("1.2.3.300") << 0x0102042Cu;
        QTest::newRow("leading space") << QByteArray(" 192.168.1.20") << 0xC0A80114u;
        QTest::newRow("no leading number") << QByteArray("abc") << 0u;
        QTest::newRow("junk after first part") << QByteArray("7abc.1.2.3") << 0x07010203u;
        QTest::newRow("trailing dotted text") << QByteArray("10.0.0.7 v1.2.3") << 0x0A000007u;
        // Text behind a part's number is skipped up to the next dot, so "7 x" counts as 7 and the
        // 9 becomes the fourth part.
        QTest::newRow("three parts then dotted text") << QByteArray("10.0.7 x.9") << 0x0A000709u;
        // strtol of a 32-bit long saturates; only the low 32 bits remain.
        QTest::newRow("saturates high") << QByteArray("99999999999") << 0x7FFFFFFFu;
        QTest::newRow("saturates low") << QByteArray("-99999999999") << 0x80000000u;
        // 0x7FFFFFFF shifted left by 8 leaves 0xFFFFFF00 in 32 bits, and adding 1 gives
        // 0xFFFFFF01.
        QTest::newRow("saturated then shifted") << QByteArray("99999999999.1") << 0xFFFFFF01u;
        // The sign is kept when the part is added: 1 * 256 - 1 = 255.
        QTest::newRow("negative part") << QByteArray("1.-1") << 0xFFu;
        QTest::newRow("plus sign") << QByteArray("+1.2") << 0x102u;
        QTest::newRow("single dot") << QByteArray(".") << 0u;
        // The search for dots starts at the second character, so a leading dot is not one.
        QTest::newRow("dot first") << QByteArray(".5") << 0u;
    }

    void ipStringToU32()
    {
        QFETCH(QByteArray, text);
        QFETCH(quint32, expected);
        // The leading :: is required, because inside the class the plain name finds this slot and
        // not the function under test.
        QCOMPARE(::ipStringToU32(text.constData()), expected);
    }

    void nullText() { QCOMPARE(::ipStringToU32(nullptr), 0u); }

    // What a device's announcement may come from, for a controller at 192.0.2.1/24.
    void singleHost_data()
    {
        QTest::addColumn<QByteArray>("address");
        QTest::addColumn<QByteArray>("mask");
        QTest::addColumn<bool>("host");
        QTest::newRow("a device") << QByteArray("192.0.2.10") << QByteArray("255.255.255.0") << true;
        QTest::newRow("another network") << QByteArray("169.254.7.9") << QByteArray("255.255.255.0") << true;
        // The mask describes the controller's own network only, so a .255 elsewhere cannot be told
        // from a host and is accepted.
        QTest::newRow("another network's .255") << QByteArray("10.0.0.255") << QByteArray("255.255.255.0") << true;
        QTest::newRow("zero") << QByteArray("0.0.0.0") << QByteArray("255.255.255.0") << false;
        QTest::newRow("limited broadcast") << QByteArray("255.255.255.255") << QByteArray("255.255.255.0")
                                           << false;
        QTest::newRow("local broadcast") << QByteArray("192.0.2.255") << QByteArray("255.255.255.0") << false;
        QTest::newRow("local broadcast of a /16")
            << QByteArray("192.0.255.255") << QByteArray("255.255.0.0") << false;
        // With a /16 the host part is 2.255, not all ones, so this is an ordinary host; under the
        // /24 above the same address is the broadcast.
        QTest::newRow(".255 inside a /16") << QByteArray("192.0.2.255") << QByteArray("255.255.0.0") << true;
        // A zero mask means the subnet is unknown, and the local broadcast test must not reject
        // the address.
        QTest::newRow("mask not known") << QByteArray("192.0.2.255") << QByteArray("0.0.0.0") << true;
        QTest::newRow("multicast") << QByteArray("239.0.0.188") << QByteArray("255.255.255.0") << false;
        QTest::newRow("multicast low") << QByteArray("224.0.0.1") << QByteArray("255.255.255.0") << false;
        QTest::newRow("loopback") << QByteArray("127.0.0.1") << QByteArray("255.255.255.0") << false;
        QTest::newRow("the controller") << QByteArray("192.0.2.1") << QByteArray("255.255.255.0") << false;
        QTest::newRow("the network's own address") << QByteArray("192.0.2.0") << QByteArray("255.255.255.0")
                                                    << false;
        QTest::newRow("a /16's own address") << QByteArray("192.0.0.0") << QByteArray("255.255.0.0") << false;
        // The host part is 2.0 here and not zero, unlike in the two rows before.
        QTest::newRow(".0 inside a /16") << QByteArray("192.0.2.0") << QByteArray("255.255.0.0") << true;
        QTest::newRow("class E") << QByteArray("240.1.2.3") << QByteArray("255.255.255.0") << false;
        QTest::newRow("class E high") << QByteArray("254.255.255.1") << QByteArray("255.255.255.0") << false;
        QTest::newRow("this network") << QByteArray("0.1.2.3") << QByteArray("255.255.255.0") << false;
        QTest::newRow("this network, top") << QByteArray("0.255.255.255") << QByteArray("255.255.255.0") << false;
    }

    void singleHostOnLoopback()
    {
        // A controller that works on loopback itself sees its other addresses as hosts.
        const uint32_t self = ::ipStringToU32("127.0.0.1");
        const uint32_t mask = ::ipStringToU32("255.0.0.0");
        QVERIFY(isSingleHostAddress(::ipStringToU32("127.0.0.2"), self, mask));
        QVERIFY(!isSingleHostAddress(self, self, mask));
        QVERIFY(!isSingleHostAddress(::ipStringToU32("127.255.255.255"), self, mask));
        QVERIFY(isSingleHostAddress(::ipStringToU32("127.0.0.2"))); // nothing known yet
    }

    void singleHost()
    {
        QFETCH(QByteArray, address);
        QFETCH(QByteArray, mask);
        QFETCH(bool, host);
        QCOMPARE(isSingleHostAddress(::ipStringToU32(address.constData()), ::ipStringToU32("192.0.2.1"),
                                     ::ipStringToU32(mask.constData())),
                 host);
    }

    void largeMatrix_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("code");
        QTest::addColumn<bool>("name");
        QTest::newRow("code upper case") << QStringLiteral("Q512C0DZ") << true << false;
        QTest::newRow("code inside text") << QStringLiteral("model-q1536c0d-rev2") << true << false;
        // A code may stand anywhere in the text and in either case, but it must be complete:
        // "q512c" lacks the final 0.
        QTest::newRow("first five of q512c0") << QStringLiteral("q512c") << false << false;
        QTest::newRow("name lower case with number") << QStringLiteral("q256c32d-3") << false << true;
        // The name check wants the dash after the model text, so the same letters without it do
        // not match.
        QTest::newRow("name without dash") << QStringLiteral("Q256C32D") << false << false;
        QTest::newRow("empty") << QString() << false << false;
    }

    void largeMatrix()
    {
        QFETCH(QString, text);
        QFETCH(bool, code);
        QFETCH(bool, name);
        QCOMPARE(DevModelLists::isLargeMatrixCode(text), code);
        QCOMPARE(DevModelLists::isLargeMatrixName(text), name);
    }
};

// Supplies a main() with a QCoreApplication, so the tests run without a display. The .moc include
// after it is needed because the Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(TestIpAddr)
#include "tst_ipaddr.moc"
