// The device window's rules as tables: the name rule, packet time against network delay, the mask
// helpers, the order of the IP form's checks, the "setIp" texts and unit ids, link-local
// addresses, firmware gates and failure reasons.

#include "app/appglobals.h"
#include "devicewindow/core/devnamerule.h"
#include "devicewindow/core/firmwaregates.h"
#include "devicewindow/core/ipsettingsrules.h"
#include "devicewindow/core/linklocaladdress.h"
#include "devicewindow/core/packettiming.h"
#include "devicewindow/core/reasontomessage.h"
#include "devicewindow/core/samenetwork.h"
#include "devicewindow/core/setiprequests.h"
#include "ipaddr.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QtTest>

// Checks the device window's settings rules by calling their plain functions directly, with no
// window, device or network. Most checks come in pairs: a slot ending in _data fills a table, and
// Qt Test then runs the slot of the same name once for each row, where QFETCH reads the columns by
// name. A column's name and type must therefore agree in both slots. Enum results travel through
// the tables as int and are cast back only for the comparison. Apart from the language flag, which
// the failure reason check sets and puts back, the slots share no state and can run in any order
// or alone.
Q_DECLARE_METATYPE(DevNameRule::Verdict)
Q_DECLARE_METATYPE(DevNameRule::Tip)
Q_DECLARE_METATYPE(IpSettingsRules::Problem)
Q_DECLARE_METATYPE(IpSettingsRules::Field)
Q_DECLARE_METATYPE(FirmwareGates::Notice)

class TestDevSettingsRules : public QObject
{
    Q_OBJECT

private slots:
    // Each row holds two answers for one text, because the two functions look at it differently:
    // the verdict judges the trimmed name, the live tip the text exactly as typed. The rows with
    // outer blanks show where the answers part.
    void nameRule_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("verdict");
        QTest::addColumn<int>("tip");
        const QString thirty(30, QLatin1Char('a'));
        using R = DevNameRule;
        // Trimming leaves "Stage box", the current name that nameRule() passes in, so there is
        // nothing to save.
        QTest::newRow("same after trimming")
            << QStringLiteral("  Stage box ") << int(R::Unchanged) << int(R::NoTip);
        // Nothing is left after trimming, so the verdict is Empty, but the typed text still has
        // three characters and gets no tip. The next row has no characters at all and does get
        // one.
        QTest::newRow("blanks only") << QStringLiteral("   ") << int(R::Empty) << int(R::NoTip);
        QTest::newRow("empty") << QString() << int(R::Empty) << int(R::TipEmpty);
        QTest::newRow("hyphen underscore blank")
            << QStringLiteral("Amp-2 left_A 7") << int(R::Accepted) << int(R::NoTip);
        QTest::newRow("chinese") << QStringLiteral("舞台左侧 功放1") << int(R::Accepted) << int(R::NoTip);
        QTest::newRow("slash") << QStringLiteral("Amp/2") << int(R::BadCharacter) << int(R::TipBadCharacter);
        QTest::newRow("dot") << QStringLiteral("v1.2") << int(R::BadCharacter) << int(R::TipBadCharacter);
        QTest::newRow("30 accepted") << thirty << int(R::Accepted) << int(R::NoTip);
        QTest::newRow("31 refused") << thirty + QLatin1Char('b') << int(R::TooLong) << int(R::TipTooLong);
        // The typed text has 2 + 30 + 1 = 33 characters, so the tip says too long, while the
        // trimmed name has exactly 30 and is accepted.
        QTest::newRow("30 after trimming")
            << QStringLiteral("  ") + thirty + QStringLiteral(" ") << int(R::Accepted) << int(R::TipTooLong);
        // The character rule comes before the length rule; the live tip says "too long".
        QTest::newRow("long with slash")
            << thirty + QStringLiteral("/x") << int(R::BadCharacter) << int(R::TipTooLong);
        // The limit counts characters and not bytes: these 30 take 90 bytes in UTF-8 and still
        // pass.
        QTest::newRow("30 chinese") << QString(30, QChar(0x58F0)) << int(R::Accepted) << int(R::NoTip);
        // A letter outside the basic plane counts as one character.
        QTest::newRow("supplementary letters")
            << QString::fromUcs4(QVector<uint>(30, 0x20000).constData(), 30) << int(R::Accepted)
            << int(R::NoTip);
        // A blank inside a name is allowed but a tab is not, and trimming cannot remove it here
        // because it stands between two letters.
        QTest::newRow("tab") << QStringLiteral("a\tb") << int(R::BadCharacter) << int(R::TipBadCharacter);
    }

    void nameRule()
    {
        QFETCH(QString, text);
        QFETCH(int, verdict);
        QFETCH(int, tip);
        // The second argument is the device's current name; only check() gets it, so only the
        // verdict can tell an unchanged name.
        QCOMPARE(int(DevNameRule::check(text, QStringLiteral("Stage box"))), verdict);
        QCOMPARE(int(DevNameRule::liveTip(text)), tip);
    }

    // The delay must be at least four times the packet time. With 1ms packets, 2ms is below the
    // 4ms needed and 5ms is above it.
    void delayAgainstPacketTime_data()
    {
        QTest::addColumn<QString>("delay");
        QTest::addColumn<QString>("packet");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("1ms packets, 2ms delay") << "2ms"
                                                << "1ms" << false;
        QTest::newRow("1ms packets, 5ms delay") << "5ms"
                                                << "1ms" << true;
        QTest::newRow("exactly 4 times") << "1ms"
                                         << "0.25ms" << true;
        // 4 x 2ms = 8ms, more than the 5ms on offer.
        QTest::newRow("5ms delay, 2ms packets") << "5ms"
                                                << "2ms" << false;
        // 4 x 1.5ms = 6ms, so this is the equal case again, now with a fraction that must survive
        // the parsing.
        QTest::newRow("6ms delay, 1.5ms packets") << "6ms"
                                                  << "1.5ms" << true;
        // An empty packet time gives nothing to compare with, so it must not block the choice of a
        // delay.
        QTest::newRow("unknown packet time") << "1ms"
                                             << "" << true;
    }

    void delayAgainstPacketTime()
    {
        QFETCH(QString, delay);
        QFETCH(QString, packet);
        QFETCH(bool, allowed);
        // Both texts pass through numberBeforeMs() first, so a row fails if either the parsing or
        // the comparison goes wrong.
        QCOMPARE(PacketTiming::delayCoversPacketTime(PacketTiming::numberBeforeMs(delay),
                                                     PacketTiming::numberBeforeMs(packet)),
                 allowed);
    }

    // The time is worked out from whole packets per second: 48000 / 12 = 4000 packets, and 1000 /
    // 4000 = 0.25ms. Where no positive packet count results, the text is empty.
    void packetTimeTexts_data()
    {
        QTest::addColumn<int>("sampleRate");
        QTest::addColumn<int>("pFrameNum");
        QTest::addColumn<QString>("shown");
        QTest::newRow("48k, 12 frames") << 48000 << 12 << "0.25ms";
        QTest::newRow("48k, 48 frames") << 48000 << 48 << "1ms";
        // 44100 / 44 is 1002.27, cut to 1002 whole packets, and 1000 / 1002 = 0.998004. Dividing
        // without the cut would give about 0.99773 and fail this row.
        QTest::newRow("44.1k, 44 frames") << 44100 << 44 << "0.998004ms";
        // Zero frames would be a division by zero, so this has to be caught before the packet
        // count is worked out.
        QTest::newRow("no frames per packet") << 48000 << 0 << "";
        QTest::newRow("negative frames") << 48000 << -4 << "";
        // 100 / 200 is 0 in whole numbers, which would become the divisor of the next step; the
        // empty text shows it is caught.
        QTest::newRow("fewer than a packet a second") << 100 << 200 << "";
        QTest::newRow("no rate") << 0 << 48 << "";
    }

    void packetTimeTexts()
    {
        QFETCH(int, sampleRate);
        QFETCH(int, pFrameNum);
        QFETCH(QString, shown);
        QCOMPARE(PacketTiming::currentPacketTimeText(sampleRate, pFrameNum), shown);
    }

    void dividersAndDelays()
    {
        // A divider is the number of packets in a second, so its time in milliseconds is 1000 /
        // divider: 1000 / 4000 = 0.25.
        QCOMPARE(PacketTiming::msTextFromDivider(QStringLiteral("4000")), QStringLiteral("0.25ms"));
        QCOMPARE(PacketTiming::msTextFromDivider(QStringLiteral("1000")), QStringLiteral("1ms"));
        // Zero cannot be divided by and "x" is no number; both give an empty text instead of a
        // made-up time.
        QCOMPARE(PacketTiming::msTextFromDivider(QStringLiteral("0")), QString());
        QCOMPARE(PacketTiming::msTextFromDivider(QStringLiteral("x")), QString());
        // The way back from milliseconds to divider: 1000 / 0.25 = 4000. Zero milliseconds has no
        // divider and gives an empty text.
        QCOMPARE(PacketTiming::dividerFromMs(0.25), QStringLiteral("4000"));
        QCOMPARE(PacketTiming::dividerFromMs(0.125), QStringLiteral("8000"));
        QCOMPARE(PacketTiming::dividerFromMs(0), QString());
        // Microseconds are cut to whole milliseconds, not rounded: 5999 shows as 5ms, not 6ms.
        QCOMPARE(PacketTiming::delayTextFromUs(5999), QStringLiteral("5ms"));
        QCOMPARE(PacketTiming::delayUsFromText(QStringLiteral("6ms")), QStringLiteral("6000"));
        // The other direction keeps fractions, so 1.5ms becomes 1500 and not 1000.
        QCOMPARE(PacketTiming::delayUsFromText(QStringLiteral("1.5ms")), QStringLiteral("1500"));
        QCOMPARE(PacketTiming::bytesFromWidthText(QStringLiteral("16 Bits")), 2);
        QCOMPARE(PacketTiming::bytesFromWidthText(QStringLiteral("24 Bits")), 3);
        QCOMPARE(PacketTiming::bytesFromWidthText(QStringLiteral("32 Bits")), 4);
        QCOMPARE(PacketTiming::widthIndexFromBytes(4), 2);
        // A width with no entry gives -1, so a caller has to be ready for an index that selects
        // nothing.
        QCOMPARE(PacketTiming::widthIndexFromBytes(5), -1);
    }

    // A prefix of -1 marks a mask that must be refused; it differs from 0, which is the valid
    // result for 0.0.0.0.
    void maskHelpers_data()
    {
        QTest::addColumn<QString>("mask");
        QTest::addColumn<int>("prefix");
        QTest::newRow("/24") << "255.255.255.0" << 24;
        // 240 is 11110000 in binary, so the prefix is 8 + 8 + 4 = 20.
        QTest::newRow("/20") << "255.255.240.0" << 20;
        QTest::newRow("/0") << "0.0.0.0" << 0;
        QTest::newRow("/32") << "255.255.255.255" << 32;
        // Every part is in range, but the one bits do not run on without a break, so no prefix
        // length can describe this mask.
        QTest::newRow("gap") << "255.0.255.0" << -1;
        QTest::newRow("256") << "255.255.255.256" << -1;
        QTest::newRow("three parts") << "255.255.0" << -1;
        QTest::newRow("empty part") << "255..255.0" << -1;
        QTest::newRow("blank in part") << "255.255.255. 0" << -1;
        // The number does not fit into 32 bits, so it must be refused and not wrap round to some
        // value that looks valid.
        QTest::newRow("huge number") << "99999999999.0.0.0" << -1;
        // In Perl-style patterns a closing $ also matches before a final newline, so a pattern
        // check alone could let this text through.
        QTest::newRow("newline after the last part") << "255.255.255.0\n" << -1;
    }

    void maskHelpers()
    {
        QFETCH(QString, mask);
        QFETCH(int, prefix);
        QCOMPARE(IpSettingsRules::maskPrefixLength(mask), prefix);
        if (prefix >= 0)
            QCOMPARE(IpSettingsRules::maskFromPrefix(QStringLiteral("10.0.0.1/") + QString::number(prefix)),
                     mask);
    }

    void maskFromPrefixEdges()
    {
        // Without a slash there is no prefix, and the answer is an empty text. With one, the
        // number is held within 0 to 32, so -3 acts as 0 and 40 as 32.
        QCOMPARE(IpSettingsRules::maskFromPrefix(QStringLiteral("192.0.2.7")), QString());
        QCOMPARE(IpSettingsRules::maskFromPrefix(QStringLiteral("192.0.2.7/-3")), QStringLiteral("0.0.0.0"));
        QCOMPARE(IpSettingsRules::maskFromPrefix(QStringLiteral("192.0.2.7/40")),
                 QStringLiteral("255.255.255.255"));
        // A prefix that is not a number counts as 0; only a missing slash gives the empty text.
        QCOMPARE(IpSettingsRules::maskFromPrefix(QStringLiteral("192.0.2.7/x")), QStringLiteral("0.0.0.0"));
    }

    // The mask must be exactly the one of the address's class: /8 for A, /16 for B, /24 for C. A
    // false here is not an error in the form; validate() turns it into a question to the user.
    void addressClassAgainstMask_data()
    {
        QTest::addColumn<QString>("ip");
        QTest::addColumn<QString>("mask");
        QTest::addColumn<bool>("consistent");
        QTest::newRow("C /24") << "192.168.1.20"
                               << "255.255.255.0" << true;
        QTest::newRow("A /24") << "10.1.2.3"
                               << "255.255.255.0" << false;
        QTest::newRow("A /8") << "10.1.2.3"
                              << "255.0.0.0" << true;
        // 169 lies in the class B range of 128 to 191, so link-local addresses fit /16.
        QTest::newRow("B /16") << "169.254.7.9"
                               << "255.255.0.0" << true;
        QTest::newRow("B /24") << "169.254.7.9"
                               << "255.255.255.0" << false;
        // A mask shorter than the class mask fails just as a longer one does.
        QTest::newRow("C /16") << "192.0.2.1"
                               << "255.255.0.0" << false;
        // The mask is right for class A, but loopback addresses are left out of the class.
        QTest::newRow("127") << "127.0.0.1"
                             << "255.0.0.0" << false;
        QTest::newRow("D") << "224.0.0.1"
                           << "255.255.255.0" << false;
        QTest::newRow("three parts") << "192.0.2"
                                     << "255.255.255.0" << false;
    }

    void addressClassAgainstMask()
    {
        QFETCH(QString, ip);
        QFETCH(QString, mask);
        QFETCH(bool, consistent);
        QCOMPARE(IpSettingsRules::ipMaskConsistent(ip, mask), consistent);
    }

    // The checks run in passes and the first failure wins. Empty fields come first, with the range
    // of the DNS server's first part checked before the gateway is looked at. Next come the
    // numbers of parts, then the values position by position across all shown fields, and last the
    // gap in the mask. Many rows hold two mistakes, so changing the order changes the reported
    // field.
    void validationOrder_data()
    {
        using R = IpSettingsRules;
        QTest::addColumn<QStringList>("fields"); // ip, ip2, ip3, mask, dns, gateway
        QTest::addColumn<int>("shownUnits");     // 0, 2 (IP2) or 3 (IP2 and IP3)
        QTest::addColumn<int>("problem");
        QTest::addColumn<int>("field");
        // True when the form is valid but address class and mask disagree, so the user is asked
        // before it is sent.
        QTest::addColumn<bool>("ask");
        QTest::addColumn<QString>("ipWithPrefix");
        // Rows that end in a problem leave out the last two arguments, since validationOrder()
        // compares those only for a valid form.
        const auto row = [](const char *name, QStringList f, int units, R::Problem p, R::Field fld,
                            bool ask = false, const QString &sent = QString()) {
            QTest::newRow(name) << f << units << int(p) << int(fld) << ask << sent;
        };
        row("sent at once", {"192.168.1.20", "", "", "255.255.255.0", "192.168.1.1", "192.168.1.1"}, 0,
            R::NoProblem, R::NoField, false, "192.168.1.20/24");
        // 10.x is class A, whose own mask is /8, so /24 is accepted but leads to the question.
        row("class A with /24 asks", {"10.1.2.3", "", "", "255.255.255.0", "10.1.2.1", "10.1.2.1"}, 0,
            R::NoProblem, R::NoField, true, "10.1.2.3/24");
        // The DNS server lies outside the device's network, and that is neither a problem nor a
        // reason to ask.
        row("link-local /16", {"169.254.7.9", "", "", "255.255.0.0", "8.8.8.8", "169.254.0.1"}, 0,
            R::NoProblem, R::NoField, false, "169.254.7.9/16");
        row("empty ip first", {"", "", "", "", "", ""}, 0, R::IpEmpty, R::IpField);
        row("empty mask", {"1.2.3.4", "", "", "", "", ""}, 0, R::MaskEmpty, R::MaskField);
        row("empty dns", {"1.2.3.4", "", "", "255.0.0.0", "", ""}, 0, R::DnsEmpty, R::DnsField);
        row("dns 0", {"1.2.3.4", "", "", "255.0.0.0", "0.1.2.3", ""}, 0, R::DnsFirstPartOutOfRange,
            R::DnsField);
        row("dns 224 before empty gateway", {"1.2.3.4", "", "", "255.0.0.0", "224.0.0.1", ""}, 0,
            R::DnsFirstPartOutOfRange, R::DnsField);
        row("empty gateway", {"1.2.3.4", "", "", "255.0.0.0", "8.8.8.8", ""}, 0, R::GatewayEmpty,
            R::GatewayField);
        // The upper limit on the first part holds for the DNS server only. 250 belongs to none of
        // the classes A to C, so the form still asks.
        row("ip first octet unlimited", {"250.1.1.1", "", "", "255.255.255.0", "8.8.8.8", "250.1.1.254"}, 0,
            R::NoProblem, R::NoField, true, "250.1.1.1/24");
        row("ip before mask at position 0", {"1.2.3", "", "", "255.255.255.0.0", "8.8.8.8", "1.2.3.1"}, 0,
            R::IpInvalid, R::IpField);
        // The address has 300 in its very first part, yet the mask's missing part is reported,
        // because part counts are settled before any value.
        row("mask parts before value at 0", {"300.2.3.4", "", "", "255.255.0", "8.8.8.8", "1.2.3.1"}, 0,
            R::MaskInvalid, R::MaskField);
        // The mask fails at position 1 and the address only at position 3, so the mask is reported
        // although the address is the earlier field.
        row("values by position", {"1.2.3.400", "", "", "255.256.255.0", "8.8.8.8", "1.2.3.1"}, 0,
            R::MaskInvalid, R::MaskField);
        row("value 256 at position 3", {"192.0.2.7", "", "", "255.255.255.256", "8.8.8.8", "192.0.2.1"}, 0,
            R::MaskInvalid, R::MaskField);
        // Each part is within 0 to 255, so only the closing check for unbroken one bits can find
        // this.
        row("gap in mask after positions", {"192.0.2.7", "", "", "255.0.255.0", "8.8.8.8", "192.0.2.1"}, 0,
            R::MaskInvalid, R::MaskField);
        row("gateway value", {"192.0.2.7", "", "", "255.255.255.0", "8.8.8.8", "192.0.2.999"}, 0,
            R::GatewayInvalid, R::GatewayField);
        row("dns value", {"192.0.2.7", "", "", "255.255.255.0", "8.8.8.888", "192.0.2.1"}, 0, R::DnsInvalid,
            R::DnsField);
        // Edit empties the unit fields: an empty field has one part, not four.
        row("empty IP2", {"192.0.2.7", "", "", "255.255.255.0", "8.8.8.8", "192.0.2.1"}, 2, R::Ip2Invalid,
            R::Ip2Field);
        row("IP3 after IP2", {"192.0.2.7", "192.0.2.8", "", "255.255.255.0", "8.8.8.8", "192.0.2.1"}, 3,
            R::Ip3Invalid, R::Ip3Field);
        // Both fail at position 3; within one position the unit addresses come before the mask.
        row("IP2 value before mask value",
            {"192.0.2.7", "192.0.2.300", "192.0.2.9", "255.255.255.600", "8.8.8.8", "192.0.2.1"}, 3,
            R::Ip2Invalid, R::Ip2Field);
        // The prefix is joined to the first address only; IP2 and IP3 are checked but do not
        // appear in the result.
        row("units fine", {"192.0.2.7", "192.0.2.8", "192.0.2.9", "255.255.255.0", "8.8.8.8", "192.0.2.1"}, 3,
            R::NoProblem, R::NoField, false, "192.0.2.7/24");
        row("hidden IP2 not checked", {"192.0.2.7", "junk", "", "255.255.255.0", "8.8.8.8", "192.0.2.1"}, 0,
            R::NoProblem, R::NoField, false, "192.0.2.7/24");
    }

    void validationOrder()
    {
        QFETCH(QStringList, fields);
        QFETCH(int, shownUnits);
        QFETCH(int, problem);
        QFETCH(int, field);
        QFETCH(bool, ask);
        QFETCH(QString, ipWithPrefix);
        IpSettingsRules::Form form;
        // The positions follow the order given beside the "fields" column; a row with its texts in
        // another order would still compile and test the wrong field.
        form.ip = fields.at(0);
        form.ip2 = fields.at(1);
        form.ip3 = fields.at(2);
        form.mask = fields.at(3);
        form.dns = fields.at(4);
        form.gateway = fields.at(5);
        // Three units include the second, so a value of 3 shows both IP2 and IP3.
        form.ip2Shown = shownUnits >= 2;
        form.ip3Shown = shownUnits >= 3;
        const IpSettingsRules::Verdict v = IpSettingsRules::validate(form);
        QCOMPARE(int(v.problem), problem);
        QCOMPARE(int(v.field), field);
        if (problem == IpSettingsRules::NoProblem) {
            QCOMPARE(v.askConfirm, ask);
            QCOMPARE(v.ipWithPrefix, ipWithPrefix);
        }
    }

    // An empty id means the device has no such unit. Otherwise the new id is made from the host's
    // own id, and the part after the hyphen is kept.
    void unitIds_data()
    {
        QTest::addColumn<QString>("devId");
        QTest::addColumn<QString>("devModel");
        QTest::addColumn<int>("unit");
        QTest::addColumn<QString>("unitId");
        // The text before the hyphen is replaced by the unit's own: QHB32 for unit 2, QHU24 for
        // unit 3, both followed by the host's 00A1.
        QTest::newRow("matrix host unit 2") << "Q128C32D-00A1"
                                            << "q128c0d" << 2 << "QHB32-00A1";
        QTest::newRow("matrix host unit 3") << "Q128C32D-00A1"
                                            << "q128c0d" << 3 << "QHU24-00A1";
        // The host's prefix is recognised in lower case too, while the unit's prefix comes out in
        // capitals.
        QTest::newRow("matrix host, lower case") << "q512c32d-7"
                                                 << "q512c0d" << 2 << "QHB32-7";
        // These models keep the whole id and put an "e" in front of it.
        QTest::newRow("p model 0808") << "kvr0808p-12AB"
                                      << "kvr0808p" << 2 << "ekvr0808p-12AB";
        QTest::newRow("p model 1616") << "kvr1616p-9"
                                      << "kvr1616p" << 2 << "ekvr1616p-9";
        QTest::newRow("p model has no unit 3") << "kvr1616p-9"
                                               << "kvr1616p" << 3 << "";
        QTest::newRow("plain device") << "SB-0101"
                                      << "kvr232" << 2 << "";
    }

    void unitIds()
    {
        QFETCH(QString, devId);
        QFETCH(QString, devModel);
        QFETCH(int, unit);
        QFETCH(QString, unitId);
        QCOMPARE(SetIpRequests::unitDevId(devId, devModel, unit), unitId);
    }

    void setIpTextsFromFields()
    {
        // The gateway and DNS hold the address as text; only the unit's own address changes.
        const QString host =
            SetIpRequests::fixed(QStringLiteral("Q128C32D-00A1"), QStringLiteral("192.168.1.1/24"),
                                 QStringLiteral("192.168.1.10"), QStringLiteral("192.168.1.100"));
        // The whole text is compared, so key order and spacing count: keys are in alphabetical
        // order without blanks, and isFixedIp is the text "1", not a number.
        QCOMPARE(host,
                 QStringLiteral("{\"devId\":\"Q128C32D-00A1\",\"dns\":\"192.168.1.100\",\"gateway\":"
                                "\"192.168.1.10\",\"ip\":\"192.168.1.1/24\",\"isFixedIp\":\"1\",\"ops\":"
                                "\"setIp\"}"));
        // The unit id goes into the same function as the host's; gateway and DNS server are
        // repeated unchanged.
        const QString unit = SetIpRequests::fixed(
            SetIpRequests::unitDevId(QStringLiteral("Q128C32D-00A1"), QStringLiteral("q128c0d"), 2),
            QStringLiteral("192.168.1.2/24"), QStringLiteral("192.168.1.10"),
            QStringLiteral("192.168.1.100"));
        const QJsonObject o = QJsonDocument::fromJson(unit.toUtf8()).object();
        QCOMPARE(o.value(QLatin1String("devId")).toString(), QStringLiteral("QHB32-00A1"));
        QCOMPARE(o.value(QLatin1String("ip")).toString(), QStringLiteral("192.168.1.2/24"));
        QCOMPARE(o.value(QLatin1String("gateway")).toString(), QStringLiteral("192.168.1.10"));
        QCOMPARE(o.value(QLatin1String("dns")).toString(), QStringLiteral("192.168.1.100"));

        // The automatic request carries no address, gateway or DNS server at all, only the id and
        // isFixedIp "0".
        QCOMPARE(SetIpRequests::automatic(QStringLiteral("SB-1")),
                 QStringLiteral("{\"devId\":\"SB-1\",\"isFixedIp\":\"0\",\"ops\":\"setIp\"}"));
        const QJsonObject local =
            QJsonDocument::fromJson(
                SetIpRequests::linkLocal(QStringLiteral("SB-1"), QStringLiteral("169.254.3.4/16")).toUtf8())
                .object();
        // The caller gives only id and address; the gateway is filled in by linkLocal() itself.
        QCOMPARE(local.value(QLatin1String("gateway")).toString(), QStringLiteral("169.254.0.1"));
        QCOMPARE(local.value(QLatin1String("isFixedIp")).toString(), QStringLiteral("1"));
        QCOMPARE(local.value(QLatin1String("ip")).toString(), QStringLiteral("169.254.3.4/16"));
        QVERIFY(!local.value(QLatin1String("dns")).toString().isEmpty());
    }

    void linkLocalAddresses()
    {
        QCOMPARE(LinkLocalAddress::fromDraws(0, 251), QStringLiteral("169.254.2.253/16"));
        QCOMPARE(LinkLocalAddress::fromDraws(252, 253), QStringLiteral("169.254.2.3/16"));
        LinkLocalAddress generator(7);
        QSet<int> octets;
        // 5000 addresses give 10000 octets, about 40 for each of the 252 possible values, enough
        // to expect every value to turn up.
        for (int i = 0; i < 5000; ++i) {
            const QString a = generator.next();
            QVERIFY(a.startsWith(QLatin1String("169.254.")) && a.endsWith(QLatin1String("/16")));
            // chopped(3) takes off "/16", so that the last part is a plain number.
            const QStringList parts = a.chopped(3).split(QLatin1Char('.'));
            QCOMPARE(parts.size(), 4);
            for (int k = 2; k < 4; ++k) {
                const int n = parts.at(k).toInt();
                QVERIFY2(n >= 2 && n <= 253, qPrintable(a));
                octets.insert(n);
            }
        }
        // 2 to 253 makes 252 values. Together with the range check above this proves that both
        // ends are reached and none between is left out.
        QCOMPARE(octets.size(), 252);
        // Two windows opened in the same second: their sequences differ.
        LinkLocalAddress first;
        LinkLocalAddress second;
        QStringList a;
        QStringList b;
        for (int i = 0; i < 3; ++i) {
            a << first.next();
            b << second.next();
        }
        // The lists are compared as a whole, so a single address that happens to match does not
        // fail the check.
        QVERIFY(a != b);
    }

    // The three results follow separate rules on the same version, so one row can pass one gate
    // and fail another: 3.1.0 raises no notice but still hides the buttons.
    void firmwareGates_data()
    {
        QTest::addColumn<QString>("version");
        QTest::addColumn<QString>("model");
        QTest::addColumn<int>("notice");
        QTest::addColumn<bool>("hideButtons");
        QTest::addColumn<bool>("dsp");
        using F = FirmwareGates;
        QTest::newRow("no version") << ""
                                    << "kvr232" << int(F::CommunicationFailed) << true << false;
        QTest::newRow("old") << "2.4.10"
                             << "kvr232" << int(F::FirmwareTooOld) << true << false;
        QTest::newRow("3.0.9") << "3.0.9"
                               << "kvr232" << int(F::FirmwareTooOld) << true << false;
        QTest::newRow("3.1.0") << "3.1.0"
                               << "kvr232" << int(F::NoNotice) << true << true;
        // Versions are compared part by part as numbers. As text, "3.1.10" would sort before
        // "3.1.4" and hide the buttons.
        QTest::newRow("3.1.10 above 3.1.4") << "3.1.10"
                                            << "kvr232" << int(F::NoNotice) << false << true;
        // The second part is ten, not a decimal fraction, so 3.10 is newer than any 3.1.x.
        QTest::newRow("3.10") << "3.10"
                              << "kvr232" << int(F::NoNotice) << false << true;
        // This model needs no version to avoid the notice, but the button gate sees only the
        // version, and an empty one hides them.
        QTest::newRow("virtual card") << ""
                                      << "vPcmDock" << int(F::NoNotice) << true << false;
        QTest::newRow("no DSP model") << "3.2.0"
                                      << "pyx2" << int(F::NoNotice) << false << false;
        // The large matrix and kPan have the DSP window whatever the version says, unlike kvr232,
        // which needs 3.1.0 here.
        QTest::newRow("large matrix, old") << "2.0.0"
                                           << "q128c0d" << int(F::FirmwareTooOld) << true << true;
        QTest::newRow("kPan, no version") << ""
                                          << "kPan" << int(F::CommunicationFailed) << true << true;
    }

    void firmwareGates()
    {
        QFETCH(QString, version);
        QFETCH(QString, model);
        QFETCH(int, notice);
        QFETCH(bool, hideButtons);
        QFETCH(bool, dsp);
        QCOMPARE(int(FirmwareGates::notice(version, model)), notice);
        QCOMPARE(FirmwareGates::hidesLockButtons(version), hideButtons);
        QCOMPARE(FirmwareGates::hasDspWindow(model, version, model), dsp);
    }

    void dspChannelCheck()
    {
        // The first model has no DSP window and the version is empty, so the third argument alone
        // decides this one. firmwareGates() passes the same model twice and cannot show that.
        QVERIFY(FirmwareGates::hasDspWindow(QStringLiteral("pyx2"), QString(), QStringLiteral("kvr0808p")));
        // Holds the awkward lines: an empty one, one without an equals sign, and a value with a
        // second equals sign, which must read as 0 and not 9.
        const QString none = QStringLiteral("a=1\n\nchNum_dspFromNet=0\nchNum_dspToNet=0=9\nbad line\n");
        QCOMPARE(FirmwareGates::dspChannelsFromCfg(none).in, 0);
        QCOMPARE(FirmwareGates::dspChannelsFromCfg(none).out, 0);
        QVERIFY(FirmwareGates::cfgDeniesDsp(none, QStringLiteral("pyx4d")));
        // The same text with no channels does not deny the window to this model, so the denial
        // depends on the model as well.
        QVERIFY(!FirmwareGates::cfgDeniesDsp(none, QStringLiteral("kvr1616p")));
        // A reply without the channel keys counts as having no channels. One direction above zero,
        // as in the next line, is enough to keep the window.
        QVERIFY(FirmwareGates::cfgDeniesDsp(QStringLiteral("{}"), QStringLiteral("pyx4d")));
        QVERIFY(!FirmwareGates::cfgDeniesDsp(QStringLiteral("chNum_dspToNet=2"), QStringLiteral("pyx4d")));
    }

    // A reason without a translation for the chosen language comes back unchanged, as "busy" does,
    // so the user still sees something.
    void reasons_data()
    {
        QTest::addColumn<bool>("chinese");
        QTest::addColumn<QString>("reason");
        QTest::addColumn<QString>("message");
        QTest::newRow("locked, en") << false << "LOCK_UCAST_MCAST"
                                    << "LOCK_UCAST_MCAST";
        QTest::newRow("locked, cn") << true << "LOCK_UCAST_MCAST"
                                    << "设置失败,设备已上锁";
        QTest::newRow("mismatch, en") << false << "mismatch"
                                      << "Password error";
        QTest::newRow("mismatch, cn") << true << "mismatch"
                                      << "密码错误";
        QTest::newRow("streams, en") << false << "no free sdpId"
                                     << "Reach Stream Limit";
        QTest::newRow("streams, cn") << true << "no free sdpId"
                                     << "达到组播上限";
        // The reason itself can be Chinese text; it is translated for English and left alone for
        // Chinese.
        QTest::newRow("success, en") << false << "设置成功"
                                     << "Set successfully";
        QTest::newRow("success, cn") << true << "设置成功"
                                     << "设置成功";
        QTest::newRow("other") << false << "busy"
                               << "busy";
    }

    void reasons()
    {
        QFETCH(bool, chinese);
        QFETCH(QString, reason);
        QFETCH(QString, message);
        const bool before = g_isChinese;
        // reasonToMessage() takes no language argument and reads this global, so it must be set
        // before the call.
        g_isChinese = chinese;
        QCOMPARE(reasonToMessage(reason), message);
        g_isChinese = before;
    }

    // No mask is passed, so the network follows from the address class: three octets for 192.x,
    // two for 169.254.x, one for 10.x.
    void sameNetwork()
    {
        QVERIFY(isSameNetwork(ipStringToU32("192.0.2.10"), ipStringToU32("192.0.2.1")));
        QVERIFY(!isSameNetwork(ipStringToU32("198.51.100.10"), ipStringToU32("192.0.2.1")));
        QVERIFY(isSameNetwork(ipStringToU32("169.254.3.4"), ipStringToU32("169.254.200.1")));
        QVERIFY(isSameNetwork(ipStringToU32("10.1.2.3"), ipStringToU32("10.200.0.1")));
        // Equal addresses are not enough: zero, and the class D address in the next line, belong
        // to no network and never match, even with themselves.
        QVERIFY(!isSameNetwork(0, 0));
        QVERIFY(!isSameNetwork(ipStringToU32("224.0.0.1"), ipStringToU32("224.0.0.1")));
    }
};

// Starts only a QCoreApplication, so the test runs without a display; adding a widget here would
// need QTEST_MAIN.
QTEST_GUILESS_MAIN(TestDevSettingsRules)
#include "tst_devsettingsrules.moc"
