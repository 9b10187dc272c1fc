/*
 * Feeds literal datagram texts to the LinkProto functions and compares the results with expected
 * values, with no socket involved. Discovery replies go through parseUdp into a LinkDevTable, once
 * per LinkParseVariant, because the two variants keep different records from the same replies.
 * Upgrade answers are first split by readUpgradeStatus and then written by applyUpgradeStatus into
 * the records of a table filled the same way. The remaining tests pin the status words that count
 * as a running upgrade and the exact bytes of the request texts. Each test builds its own table,
 * so no state passes from one row to the next.
 */
#include "ipaddr.h"
#include "linkproto.h"

#include <QtTest>

#include <cstring>

namespace {

// A device's discovery reply; fields left empty are left out.
QByteArray reply(const QByteArray &ip, const QByteArray &board, const QByteArray &host,
                 const QByteArray &firmware = "1.0.0")
{
    // The greeting comes first and every field added after it ends in a line feed. The rows that
    // need a missing line feed or two ip lines therefore spell their datagram out instead of
    // calling this helper.
    QByteArray text = "iAmTambrelLink!\n";
    if (!ip.isEmpty())
        text += "ip=" + ip + '\n';
    if (!board.isEmpty())
        text += "board_model=" + board + '\n';
    if (!host.isEmpty())
        text += "hostname=" + host + '\n';
    if (!firmware.isEmpty())
        text += "firmware=" + firmware + '\n';
    return text;
}

// One record as "ip board host firmware", for compact expectations.
QString describe(const LinkDevRecord &r)
{
    return QStringLiteral("%1.%2.%3.%4 %5 %6 %7")
        .arg(r.ip >> 24)
        .arg((r.ip >> 16) & 255)
        .arg((r.ip >> 8) & 255)
        .arg(r.ip & 255)
        .arg(QString::fromLatin1(r.board_model), QString::fromLatin1(r.hostname),
             QString::fromLatin1(r.firmware));
}

} // namespace

using Replies = QList<QByteArray>;

// The rows of each _data function feed the test slot of the same name. Qt Test runs that slot once
// per row, and QFETCH looks the columns up by name and type, so a renamed or retyped column must
// change in both places.
class TestLinkProto : public QObject
{
    Q_OBJECT

private slots:
    void parseUdp_data()
    {
        QTest::addColumn<Replies>("replies");
        QTest::addColumn<QStringList>("controller"); // records in use after the replies
        QTest::addColumn<QStringList>("upgrader");

        QTest::newRow("one reply") << Replies{reply("192.0.2.10", "B1", "h1")}
                                   << QStringList{"192.0.2.10 B1 h1 1.0.0"}
                                   << QStringList{"192.0.2.10 B1 h1 1.0.0"};
        // A link-local address (169.254.x.x) gives way to the one that follows it. The next row
        // swaps the two lines and expects the same record, so the order of the lines does not
        // decide.
        QTest::newRow("second address wins over link-local")
            << Replies{"iAmTambrelLink!\nip=169.254.7.7\nip=192.168.1.20\nboard_model=B\nhostname="
                       "h\nfirmware=1\n"}
            << QStringList{"192.168.1.20 B h 1"} << QStringList{"192.168.1.20 B h 1"};
        QTest::newRow("link-local second address is ignored")
            << Replies{"iAmTambrelLink!\nip=192.168.1.20\nip=169.254.7.7\nboard_model=B\nhostname="
                       "h\nfirmware=1\n"}
            << QStringList{"192.168.1.20 B h 1"} << QStringList{"192.168.1.20 B h 1"};
        // An address is read even when the text ends right after it. The next row shows that
        // firmware differs: without its closing line feed the field stays empty, and the expected
        // text ends in a blank.
        QTest::newRow("address last without line feed")
            << Replies{"iAmTambrelLink!\nboard_model=B\nhostname=h\nfirmware=1\nip=10.0.0.9"}
            << QStringList{"10.0.0.9 B h 1"} << QStringList{"10.0.0.9 B h 1"};
        QTest::newRow("firmware without line feed stays empty")
            << Replies{"iAmTambrelLink!\nip=10.0.0.9\nboard_model=B\nhostname=h\nfirmware=2.0"}
            << QStringList{"10.0.0.9 B h "} << QStringList{"10.0.0.9 B h "};
        // The controller keeps a record for each reply, while the upgrade tool drops a reply whose
        // host name it has already seen. Two identical replies therefore give two records against
        // one.
        QTest::newRow("repeated host name")
            << Replies{reply("192.0.2.10", "B", "h1"), reply("192.0.2.10", "B", "h1")}
            << QStringList{"192.0.2.10 B h1 1.0.0", "192.0.2.10 B h1 1.0.0"}
            << QStringList{"192.0.2.10 B h1 1.0.0"};
        // The controller counts a record without a host name as in use; the upgrade tool does not,
        // hence its empty list.
        QTest::newRow("no host name")
            << Replies{reply("192.0.2.10", "B", "")} << QStringList{"192.0.2.10 B  1.0.0"} << QStringList{};
        // Without a board model the record stays free and the next reply lands in it; the upgrade
        // tool has already taken the host name, so a later reply of that host is a repeat.
        QTest::newRow("no board model")
            << Replies{reply("192.0.2.10", "", "h1"), reply("192.0.2.11", "B", "h2"),
                       reply("192.0.2.12", "B", "h1")}
            << QStringList{"192.0.2.11 B h2 1.0.0", "192.0.2.12 B h1 1.0.0"}
            << QStringList{"192.0.2.11 B h2 1.0.0"};
        // 80 characters go in and 63 come out; the fields after the long one are still read
        // correctly.
        QTest::newRow("values cut to 63 characters")
            << Replies{reply("192.0.2.10", QByteArray(80, 'b'), "h")}
            << QStringList{"192.0.2.10 " + QString(63, 'b') + " h 1.0.0"}
            << QStringList{"192.0.2.10 " + QString(63, 'b') + " h 1.0.0"};
    }

    void parseUdp()
    {
        QFETCH(Replies, replies);
        QFETCH(QStringList, controller);
        QFETCH(QStringList, upgrader);

        // The variant serves twice, for parsing and for counting, since each has its own idea of a
        // record in use. Each call starts with a fresh table, so host names seen in the first run
        // cannot suppress replies in the second. A failing check returns from the lambda only, so
        // the other variant still runs.
        const auto run = [&](LinkParseVariant variant) {
            LinkDevTable table;
            for (const QByteArray &r : replies) {
                // A reply that carries an ip line has to be recognised as a discovery reply before
                // it is parsed; one without such a line is let through unchecked.
                QVERIFY(LinkProto::isDiscoveryReply(r.constData()) || !r.contains("ip="));
                LinkProto::parseUdp(table, r.constData(), variant);
            }
            QStringList got;
            // Records in use are expected at the front of the array, without gaps, so the count
            // doubles as the end index.
            for (int i = 0; i < table.usedCount(variant); ++i)
                got << describe(table.recs[i]);
            QCOMPARE(got, variant == LinkParseVariant::Controller ? controller : upgrader);
        };
        run(LinkParseVariant::Controller);
        run(LinkParseVariant::Upgrader);
    }

    void fullTableDropsThe65th()
    {
        LinkDevTable table;
        for (int i = 0; i < 65; ++i) {
            const QByteArray r =
                reply("10.0.0." + QByteArray::number(i + 1), "B", "h" + QByteArray::number(i));
            LinkProto::parseUdp(table, r.constData(), LinkParseVariant::Upgrader);
        }
        QCOMPARE(table.usedCount(LinkParseVariant::Upgrader), 64);
        // The last slot still holds the 64th host, which shows that h64 was discarded and did not
        // overwrite it.
        QCOMPARE(QByteArray(table.recs[63].hostname), QByteArray("h63"));
        table.clear();
        QCOMPARE(table.usedCount(LinkParseVariant::Upgrader), 0);
        // Clearing must forget the host names as well as the records; otherwise devices answering
        // a new search would be taken for repeats and dropped.
        QVERIFY(table.seenHostnames.isEmpty());
    }

    void upgradeStatus_data()
    {
        QTest::addColumn<QByteArray>("datagram");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<QByteArray>("host");
        QTest::addColumn<QByteArray>("word");
        QTest::newRow("transport ok") << QByteArray("hostname=h1 upgrade transport=1") << true
                                      << QByteArray("h1") << QByteArray("transport=1");
        // The host ends at its first blank, yet the marker " upgrade " is still found further on,
        // so the status word comes out whole.
        QTest::newRow("host with blank is cut")
            << QByteArray("hostname=my dev upgrade start") << true << QByteArray("my") << QByteArray("start");
        // The trailing blank belongs to the word here; isUpgradeInProgress has to cope with it
        // later.
        QTest::newRow("word keeps trailing text") << QByteArray("hostname=h1 upgrade install=1 ") << true
                                                  << QByteArray("h1") << QByteArray("install=1 ");
        QTest::newRow("word cut to 63") << QByteArray("hostname=h1 upgrade ") + QByteArray(70, 'w') << true
                                        << QByteArray("h1") << QByteArray(63, 'w');
        // The datagram has to begin with "hostname="; finding it on a later line is not enough.
        QTest::newRow("no prefix") << QByteArray("iAmTambrelLink!\nhostname=h1 upgrade start") << false
                                   << QByteArray() << QByteArray();
        QTest::newRow("no upgrade marker")
            << QByteArray("hostname=h1 fixedIp get") << false << QByteArray() << QByteArray();
    }

    void upgradeStatus()
    {
        QFETCH(QByteArray, datagram);
        QFETCH(bool, valid);
        QFETCH(QByteArray, host);
        QFETCH(QByteArray, word);
        LinkProto::UpgradeStatusAnswer answer;
        QCOMPARE(LinkProto::readUpgradeStatus(datagram, &answer), valid);
        // For a rejected datagram only the return value is checked, so the contents of the answer
        // are left open.
        if (valid) {
            QCOMPARE(answer.hostname, host);
            QCOMPARE(answer.word, word);
        }
    }

    // Records: h1 at 10.0.0.1; h2 at 10.0.0.2; h1 again, whose reply named 10.0.0.3 and then
    // 10.0.0.4; h3 at 10.0.0.5, not in the run. The adapter: 10.0.0.200/25, a network none of
    // the discovered addresses is on.
    void statusGoesToTheDevicesOfTheRun_data()
    {
        QTest::addColumn<QByteArray>("datagram");
        QTest::addColumn<QString>("sender");
        QTest::addColumn<QStringList>("statuses");
        QTest::newRow("from the address the command went to")
            << QByteArray("hostname=h2 upgrade transport=1") << QStringLiteral("10.0.0.2")
            << QStringList{"", "transport=1", "", ""};
        QTest::newRow("from the device's other address")
            << QByteArray("hostname=h1 upgrade start") << QStringLiteral("10.0.0.3")
            << QStringList{"", "", "start", ""};
        QTest::newRow("from the address used")
            << QByteArray("hostname=h1 upgrade start") << QStringLiteral("10.0.0.4")
            << QStringList{"", "", "start", ""};
        QTest::newRow("from another device's address")
            << QByteArray("hostname=h2 upgrade install=0") << QStringLiteral("10.0.0.1")
            << QStringList{"", "", "", ""};
        // The status only changes what is shown: by host name from wherever on the adapter's
        // network the device answers (after its restart it may have a new address).
        QTest::newRow("from a new address on the adapter's network")
            << QByteArray("hostname=h2 upgrade install=1") << QStringLiteral("10.0.0.177")
            << QStringList{"", "install=1", "", ""};
        QTest::newRow("both records of a host name, from the adapter's network")
            << QByteArray("hostname=h1 upgrade install=1") << QStringLiteral("10.0.0.130")
            << QStringList{"install=1", "", "install=1", ""};
        QTest::newRow("from another network") << QByteArray("hostname=h2 upgrade install=1")
                                              << QStringLiteral("10.0.1.2") << QStringList{"", "", "", ""};
        // Host name and address both match the fourth record, but it is not selected, so it is
        // left alone.
        QTest::newRow("device not in the run") << QByteArray("hostname=h3 upgrade start")
                                               << QStringLiteral("10.0.0.5") << QStringList{"", "", "", ""};
        QTest::newRow("unknown host") << QByteArray("hostname=nobody upgrade start")
                                      << QStringLiteral("10.0.0.1") << QStringList{"", "", "", ""};
    }

    void statusGoesToTheDevicesOfTheRun()
    {
        QFETCH(QByteArray, datagram);
        QFETCH(QString, sender);
        QFETCH(QStringList, statuses);
        LinkDevTable table;
        // The controller variant is needed here: the upgrade tool would drop the third reply as a
        // repeat of h1, and the record positions the rows rely on would shift.
        for (const QByteArray &r :
             {reply("10.0.0.1", "B", "h1"), reply("10.0.0.2", "B", "h2"),
              QByteArray("iAmTambrelLink!\nip=10.0.0.3\nip=10.0.0.4\nboard_model=B\nhostname=h1\n"),
              reply("10.0.0.5", "B", "h3")})
            LinkProto::parseUdp(table, r.constData(), LinkParseVariant::Controller);
        // Selecting marks a record as part of the run; h3 at index 3 stays out.
        for (int i = 0; i < 3; ++i)
            table.recs[i].selected = 1;
        LinkProto::UpgradeStatusAnswer answer;
        QVERIFY(LinkProto::readUpgradeStatus(datagram, &answer));
        const LinkProto::LinkNetwork adapter{ipStringToU32("10.0.0.200"), ipStringToU32("255.255.255.128")};
        const int changed =
            LinkProto::applyUpgradeStatus(table, answer, ipStringToU32(qPrintable(sender)), adapter);
        QStringList got;
        for (int i = 0; i < 4; ++i)
            got << QString::fromLatin1(table.recs[i].status);
        QCOMPARE(got, statuses);
        // The return value counts the records that took the status. A null QString equals an empty
        // one, so {"install=1", "", "install=1", ""} gives 4 - 2 = 2.
        QCOMPARE(changed, int(statuses.size() - statuses.count(QString())));
    }

    void upgradeInProgress_data()
    {
        QTest::addColumn<QByteArray>("status");
        QTest::addColumn<bool>("inProgress");
        QTest::newRow("start") << QByteArray("start") << true;
        QTest::newRow("transport=1") << QByteArray("transport=1") << true;
        // A blank or line feed after the word must not change the verdict, since readUpgradeStatus
        // passes trailing text through.
        QTest::newRow("with a trailing blank") << QByteArray("transport=1 ") << true;
        QTest::newRow("with a line feed") << QByteArray("start\n") << true;
        QTest::newRow("transport=0") << QByteArray("transport=0") << false;
        QTest::newRow("install=0") << QByteArray("install=0") << false;
        QTest::newRow("install=1") << QByteArray("install=1") << false;
        QTest::newRow("no answer yet") << QByteArray() << false;
    }

    void upgradeInProgress()
    {
        QFETCH(QByteArray, status);
        QFETCH(bool, inProgress);
        // For the null QByteArray of the last row constData() points to an empty string and is not
        // a null pointer.
        QCOMPARE(LinkProto::isUpgradeInProgress(status.constData()), inProgress);
    }

    void requestTexts()
    {
        QCOMPARE(LinkProto::discoveryRequest(), QByteArray("AreYouTambrelLink?"));
        // The length rules out a terminating zero or line feed being sent with the text.
        QCOMPARE(LinkProto::discoveryRequest().size(), 18);
        QCOMPARE(LinkProto::makeUpgradeCommand("h1", QStringLiteral("192.0.2.1"), 8001),
                 QByteArray("hostname=h1 upgrade http://192.0.2.1:8001"));
        // The path is appended exactly as given, after the port: its %20 must be neither encoded
        // again nor taken as a placeholder while the address is filled in.
        QCOMPARE(LinkProto::makeUpgradeCommand("h1", QStringLiteral("192.0.2.1"), 8001, "/0a1b/fw%20v2.dl"),
                 QByteArray("hostname=h1 upgrade http://192.0.2.1:8001/0a1b/fw%20v2.dl"));
        QCOMPARE(LinkProto::makeFixedIpSet("h1", QStringLiteral("192.168.10.9/24"),
                                           QStringLiteral("192.168.10.1"), QStringLiteral("192.168.10.2")),
                 QByteArray("hostname=h1 fixedIp set 192.168.10.9/24 192.168.10.1 192.168.10.2"));
        QCOMPARE(LinkProto::makeStartSsh("h1"), QByteArray("hostname=h1 startSsh"));
        QVERIFY(LinkProto::isSshStarted("hostname=h1 startSsh ok"));
    }
};

QTEST_GUILESS_MAIN(TestLinkProto)
#include "tst_linkproto.moc"
