// The stream page's rules: creation checks online and offline, automatic group addresses, the
// requests, the pending deletions, the route table batches, the route dialog and the request queue.

#include "app/appglobals.h"
#include "pvo_lib/DevManager.h"
#include "routing/core/mcaststreamrules.h"
#include "routing/core/requestqueue.h"
#include "routing/core/streamtables.h"
#include "waitlimits.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QtTest>

#include <set>

// Lets the enum travel through the test tables: addColumn and QFETCH store their values in a
// QVariant-like form and need the type registered.
Q_DECLARE_METATYPE(McastCheck)

namespace {

// Fills a creation form with channels 0 to channels - 1. The default port and offset pass the
// checks online and offline, so a test states just the field it is about.
McastCreateForm form(const QString &name, int channels, bool automatic, const QStringList &octets,
                     const QString &port = QStringLiteral("5004"),
                     const QString &offset = QStringLiteral("0"))
{
    McastCreateForm f;
    f.name = name;
    for (int i = 0; i < channels; ++i)
        f.channels << i;
    f.automatic = automatic;
    f.octets = octets;
    f.port = port;
    f.offsetMs = offset;
    return f;
}

// Compact text without spaces. QJsonObject keeps its keys sorted, so the expected strings list the
// keys alphabetically, whatever order the code inserted them in.
QString json(const QJsonObject &o)
{
    return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact));
}

} // namespace

class TestStreamRules : public QObject
{
    Q_OBJECT

private slots:
    // The route dialog's messages are compared with literal English texts, so the language is
    // fixed once for the whole class.
    void initTestCase() { g_isChinese = false; }

    // Each row is one form and the result it must get. Most rows run through both checkers with
    // identical input; the ones that follow the loop apply to one side.
    void creationChecks_data()
    {
        QTest::addColumn<bool>("offline");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("channels");
        QTest::addColumn<bool>("automatic");
        QTest::addColumn<QStringList>("octets");
        QTest::addColumn<QString>("port");
        QTest::addColumn<QString>("offset");
        QTest::addColumn<McastCheck>("expected");

        const QStringList good{"239", "1", "2", "3"};
        // Automatic mode takes the first two boxes as the prefix and draws the rest, so the two
        // empty boxes are no error there. In custom mode an empty box gives EmptyOctet.
        const QStringList prefix{"239", "69", "", ""};
        for (const bool offline : {false, true}) {
            const char *side = offline ? "offline" : "online";
            // Returns a pointer to the new table row, which the caller dereferences to stream the
            // values in. newRow() copies the tag, so the temporary text from qPrintable may go at
            // once.
            const auto row = [&](const char *what) {
                return &QTest::newRow(
                    qPrintable(QStringLiteral("%1: %2").arg(QLatin1String(side), QLatin1String(what))));
            };
            *row("custom ok") << offline << "S" << 2 << false << good << "5004"
                              << "0" << McastCheck::Ok;
            *row("automatic ok") << offline << "S" << 2 << true << prefix << "5004"
                                 << "0" << McastCheck::Ok;
            *row("empty name") << offline << "" << 2 << true << prefix << "5004"
                               << "0" << McastCheck::EmptyName;
            *row("blank name passes") << offline << "  " << 2 << true << prefix << "5004"
                                      << "0" << McastCheck::Ok;
            *row("no channel") << offline << "S" << 0 << true << prefix << "5004"
                               << "0" << McastCheck::NoChannel;
            *row("8 channels") << offline << "S" << 8 << false << good << "5004"
                               << "0" << McastCheck::Ok;
            *row("9 channels") << offline << "S" << 9 << false << good << "5004"
                               << "0" << McastCheck::TooManyChannels;
            *row("octet 240") << offline << "S" << 2 << false << QStringList{"240", "1", "2", "3"} << "5004"
                              << "0" << McastCheck::BadGroup;
            *row("octet 223") << offline << "S" << 2 << false << QStringList{"223", "1", "2", "3"} << "5004"
                              << "0" << McastCheck::BadGroup;
            *row("last octet 256") << offline << "S" << 2 << false << QStringList{"239", "1", "2", "256"}
                                   << "5004"
                                   << "0" << McastCheck::BadGroup;
            *row("empty second box") << offline << "S" << 2 << false << QStringList{"239", "", "2", "3"}
                                     << "5004"
                                     << "0" << McastCheck::EmptyOctet;
            *row("automatic prefix 240")
                << offline << "S" << 2 << true << QStringList{"240", "69", "", ""} << "5004"
                << "0" << McastCheck::BadGroup;
            *row("automatic prefix 223")
                << offline << "S" << 2 << true << QStringList{"223", "69", "", ""} << "5004"
                << "0" << McastCheck::BadGroup;
            // The port range is the device's rule; the project only keeps what fits 16 bits.
            *row("port 1023") << offline << "S" << 2 << false << good << "1023"
                              << "0" << (offline ? McastCheck::Ok : McastCheck::BadPort);
            *row("port 65535") << offline << "S" << 2 << false << good << "65535"
                               << "0" << (offline ? McastCheck::Ok : McastCheck::BadPort);
            *row("port 70000") << offline << "S" << 2 << false << good << "70000"
                               << "0" << (offline ? McastCheck::PortOutOfRange : McastCheck::BadPort);
        }
        // Online only: the offset in milliseconds.
        QTest::newRow("online: offset 2") << false << "S" << 2 << true << prefix << "5004"
                                          << "2" << McastCheck::Ok;
        // The whole text has to be a number: the leading 2 does not save "2ms".
        QTest::newRow("online: offset not a number") << false << "S" << 2 << true << prefix << "5004"
                                                     << "2ms" << McastCheck::BadOffset;
        QTest::newRow("online: offset empty") << false << "S" << 2 << true << prefix << "5004"
                                              << "" << McastCheck::BadOffset;
        // A negative number parses, so it needs a range check besides the one for digits.
        QTest::newRow("online: offset negative") << false << "S" << 2 << true << prefix << "5004"
                                                 << "-1" << McastCheck::BadOffset;
        // Online automatic mode checks the port as custom mode does.
        QTest::newRow("online: automatic port 1024") << false << "S" << 2 << true << prefix << "1024"
                                                     << "0" << McastCheck::Ok;
        // The online range is inclusive, with 1024 and 65534 as its ends: both pass, while 65535
        // below and 1023 in the custom rows are refused.
        QTest::newRow("online: automatic port 65534") << false << "S" << 2 << true << prefix << "65534"
                                                      << "0" << McastCheck::Ok;
        QTest::newRow("online: automatic port 80") << false << "S" << 2 << true << prefix << "80"
                                                   << "0" << McastCheck::BadPort;
        // Online an empty port is just another bad port. Offline it has a result of its own,
        // EmptyPort.
        QTest::newRow("online: automatic port empty") << false << "S" << 2 << true << prefix << ""
                                                      << "0" << McastCheck::BadPort;
        QTest::newRow("online: automatic port 99999") << false << "S" << 2 << true << prefix << "99999"
                                                      << "0" << McastCheck::BadPort;
        QTest::newRow("online: automatic port 65535") << false << "S" << 2 << true << prefix << "65535"
                                                      << "0" << McastCheck::BadPort;
        // Offline only: the project's own rules.
        QTest::newRow("offline: name in use") << true << "Used" << 2 << true << prefix << "5004"
                                              << "0" << McastCheck::DuplicateName;
        // The name is trimmed before it is compared with those in use, so blanks around it do not
        // make it a new one. The test's context holds the name "Used".
        QTest::newRow("offline: trimmed name in use") << true << " Used " << 2 << false << good << "5004"
                                                      << "0" << McastCheck::DuplicateName;
        QTest::newRow("offline: address in use")
            << true << "S" << 2 << false << QStringList{"239", "9", "9", "9"} << "5004"
            << "0" << McastCheck::AddressInUse;
        QTest::newRow("offline: empty port") << true << "S" << 2 << false << good << ""
                                             << "0" << McastCheck::EmptyPort;
    }

    // Runs one row through the checker for its side. The context and the callbacks are plain
    // values, so no project and no device is involved.
    void creationChecks()
    {
        QFETCH(bool, offline);
        QFETCH(QString, name);
        QFETCH(int, channels);
        QFETCH(bool, automatic);
        QFETCH(QStringList, octets);
        QFETCH(QString, port);
        QFETCH(QString, offset);
        QFETCH(McastCheck, expected);
        // A fixed seed makes the drawn addresses the same on every run.
        McastGroupGenerator generator(7);
        const McastCreateForm f = form(name, channels, automatic, octets, port, offset);
        McastCreateResult r;
        if (offline) {
            OfflineMcastContext c;
            c.ownNames = QStringList{QStringLiteral("Used")};
            // The offline checker asks for taken addresses through this callback instead of
            // looking into the project itself.
            c.ipUsed = [](const QString &ip) { return ip == QLatin1String("239.9.9.9"); };
            r = McastStreamRules::checkOffline(f, generator, c);
        } else {
            // Online the callback stands for streams already known; here none is, so a draw is
            // never rejected.
            r = McastStreamRules::checkOnline(f, generator, [](const QString &) { return false; });
        }
        QCOMPARE(r.check, expected);
        // Each refusal must have a text to show. On success the address has to fit the form:
        // custom mode joins the four boxes, while automatic mode fixes just the first two, and the
        // dot after them keeps 69 from matching 690 or the like.
        if (expected != McastCheck::Ok)
            QVERIFY(!McastStreamRules::message(expected).isEmpty());
        else if (automatic)
            QVERIFY(r.groupIp.startsWith(octets.at(0) + QLatin1Char('.') + octets.at(1) + QLatin1Char('.')));
        else
            QCOMPARE(r.groupIp, octets.join(QLatin1Char('.')));
    }

    // The channel limit is how many channels of one packet's samples fit 1400 bytes, rounded down.
    // The stream limit counts the device's own streams and applies to automatic mode.
    void offlineLimits_data()
    {
        QTest::addColumn<int>("bytes");
        QTest::addColumn<int>("frames");
        QTest::addColumn<int>("channels");
        QTest::addColumn<int>("ownStreams");
        QTest::addColumn<bool>("automatic");
        QTest::addColumn<McastCheck>("expected");
        // 1400 / (3 × 12) = 38 channels fit; 1400 / (4 × 48) = 7.
        QTest::newRow("default packet, 8 channels") << 3 << 12 << 8 << 0 << true << McastCheck::Ok;
        // 1400 / 192 is 7.29, so seven channels are the last count that passes and eight, in the
        // next row, are refused.
        QTest::newRow("4 bytes 48 samples, 7 channels") << 4 << 48 << 7 << 0 << true << McastCheck::Ok;
        QTest::newRow("4 bytes 48 samples, 8 channels")
            << 4 << 48 << 8 << 0 << true << McastCheck::ChannelLimit;
        // A zero product cannot be divided by, so the limit falls back to one channel and a form
        // with two is refused.
        QTest::newRow("no packet size: 1 channel") << 0 << 48 << 2 << 0 << true << McastCheck::ChannelLimit;
        // A project file's sample width and frames, multiplied, pass 32 bits.
        QTest::newRow("65536 bytes 65536 samples")
            << 65536 << 65536 << 1 << 0 << true << McastCheck::ChannelLimit;
        // Three streams exist and this one makes four, which is allowed. With four existing, the
        // next automatic one is refused but a custom one still passes.
        QTest::newRow("fourth stream") << 3 << 12 << 2 << 3 << true << McastCheck::Ok;
        QTest::newRow("fifth stream") << 3 << 12 << 2 << 4 << true << McastCheck::StreamLimit;
        QTest::newRow("fifth stream, custom") << 3 << 12 << 2 << 4 << false << McastCheck::Ok;
    }

    // Builds the packet size and the number of existing streams into the context and checks one
    // new stream against it.
    void offlineLimits()
    {
        QFETCH(int, bytes);
        QFETCH(int, frames);
        QFETCH(int, channels);
        QFETCH(int, ownStreams);
        QFETCH(bool, automatic);
        QFETCH(McastCheck, expected);
        OfflineMcastContext c;
        // The product of the two must be formed in more than 32 bits. 65536 × 65536 is 2^32, which
        // wraps to 0 in 32 bits and would be taken for a missing packet size with its limit of one
        // channel. The true product leaves room for none, so that row expects a refusal.
        c.sampleByteNum = bytes;
        c.pFrameNum = frames;
        // Only the number of names matters here. "own0" and so on differ from "new", so
        // DuplicateName cannot hide the limit under test.
        for (int i = 0; i < ownStreams; ++i)
            c.ownNames << QStringLiteral("own%1").arg(i);
        McastGroupGenerator generator(3);
        // The octets are complete for custom mode; automatic mode uses the first two. No ipUsed
        // callback is set, which counts as no address being taken.
        const McastCreateResult r = McastStreamRules::checkOffline(
            form(QStringLiteral("new"), channels, automatic, {"239", "1", "2", "3"}), generator, c);
        QCOMPARE(r.check, expected);
    }

    // Covers three properties of the generator: the range of the drawn octets, drawing again when
    // an address is known, and giving up when none is free.
    void automaticAddressesStayInRangeAndAvoidKnownStreams()
    {
        McastGroupGenerator generator(12345);
        std::set<QString> seen;
        for (int i = 0; i < 2000; ++i) {
            // A null callback means that no address is known, so the first draw is returned.
            const QString ip = generator.next(QStringLiteral("239"), QStringLiteral("69"), nullptr);
            const QStringList parts = ip.split(QLatin1Char('.'));
            QCOMPARE(parts.size(), 4);
            QCOMPARE(parts.at(0), QStringLiteral("239"));
            QCOMPARE(parts.at(1), QStringLiteral("69"));
            // The last two octets stay within 2 to 253, which leaves 252 × 252 = 63504 addresses
            // for one prefix.
            for (int k = 2; k < 4; ++k) {
                QVERIFY(parts.at(k).toInt() >= 2);
                QVERIFY(parts.at(k).toInt() <= 253);
            }
            seen.insert(ip);
        }
        // Repeats are allowed, since the generator keeps no memory of its draws for the caller.
        // For 2000 even draws from 63504 addresses about 31 repeats are expected, so 1900 leaves
        // ample room and still catches a generator that varies too little.
        QVERIFY(seen.size() > 1900);

        // A known stream is drawn again.
        McastGroupGenerator replay(99);
        const QString first = replay.next(QStringLiteral("239"), QStringLiteral("69"), nullptr);
        // The same seed repeats the same sequence, so this generator's first draw is the address
        // in "first". The callback rejects it, and the result must be a later draw.
        McastGroupGenerator again(99);
        const QString other = again.next(QStringLiteral("239"), QStringLiteral("69"),
                                         [&](const QString &ip) { return ip == first; });
        QVERIFY(!other.isEmpty());
        QVERIFY(other != first);

        // Every address taken: the draw gives up instead of running for ever.
        McastGroupGenerator full(1);
        // An empty string is the sign that no address was found, so a caller has to test for it
        // before using the result.
        QVERIFY(full.next(QStringLiteral("239"), QStringLiteral("69"), [](const QString &) { return true; })
                    .isEmpty());
    }

    void twoPagesCreatedTogetherDiffer()
    {
        // Seeded from the system's entropy, not the clock: two pages in the same second differ.
        int same = 0;
        // One pair could agree by chance, so twenty are compared. Two independent draws agree
        // about once in 63504 times, which makes three matches a practical impossibility, while
        // equal seeds would match in all twenty rounds.
        for (int i = 0; i < 20; ++i) {
            // Without an argument the generator seeds itself; the other tests pass a seed to get
            // repeatable draws.
            McastGroupGenerator a;
            McastGroupGenerator b;
            if (a.next(QStringLiteral("239"), QStringLiteral("69"), nullptr) ==
                b.next(QStringLiteral("239"), QStringLiteral("69"), nullptr))
                ++same;
        }
        QVERIFY(same < 3);
    }

    // A port typed with blanks, a sign or leading zeros goes out as the number's decimal text, in
    // both address modes and offline (where the row shows it).
    void portGoesOutAsItsNumber_data()
    {
        QTest::addColumn<bool>("offline");
        QTest::addColumn<bool>("automatic");
        QTest::addColumn<QString>("typed");
        // The typed texts differ in form but all mean 5004. The last one is already in its plain
        // form and must come through unchanged.
        for (const char *typed : {" 5004", "+5004", "05004", "5004 ", "5004"}) {
            QTest::addRow("online automatic '%s'", typed) << false << true << typed;
            QTest::addRow("online custom '%s'", typed) << false << false << typed;
            QTest::addRow("offline custom '%s'", typed) << true << false << typed;
        }
    }

    // Checks the normalised port twice: in the checker's result and in the request built from it.
    void portGoesOutAsItsNumber()
    {
        QFETCH(bool, offline);
        QFETCH(bool, automatic);
        QFETCH(QString, typed);
        McastGroupGenerator generator(3);
        // The octets are valid as a custom address and their first two serve as the automatic
        // prefix, so one form suits both modes.
        const McastCreateForm f = form(QStringLiteral("S"), 2, automatic, {"239", "69", "1", "2"}, typed);
        const McastCreateResult r =
            offline ? McastStreamRules::checkOffline(f, generator, OfflineMcastContext())
                    : McastStreamRules::checkOnline(f, generator, [](const QString &) { return false; });
        QCOMPARE(r.check, McastCheck::Ok);
        QCOMPARE(r.port, QStringLiteral("5004"));
        // The request takes address, offset and port from the result, not from the form. Code that
        // passed the form's port on would send the text as typed.
        const QJsonObject sdp =
            McastStreamRules::setMcastTxRequest(QStringLiteral("D1"), f.name, f.channels, 48000, r.offsetMs,
                                                3, 1u, r.groupIp, r.port)
                .value(QLatin1String("sdp"))
                .toObject();
        QCOMPARE(sdp.value(QLatin1String("dstPort")).toString(), QStringLiteral("5004"));
    }

    // Octets typed with leading zeros or blanks go out as their numbers' decimal text; offline,
    // the stored address is that text too, so a typed "010" conflicts with a stream of "10".
    void groupGoesOutAsItsNumbers_data()
    {
        QTest::addColumn<bool>("offline");
        QTest::addColumn<bool>("automatic");
        QTest::addColumn<QStringList>("octets");
        QTest::addColumn<QString>("group"); // automatic: the prefix
        // "010" must come out as 10. A parser that takes a leading zero for octal would make it 8.
        const QStringList zeros{"0239", "010", "002", "03"};
        const QStringList blanks{" 239", "10 ", " 2", "3"};
        QTest::newRow("online custom, zeros") << false << false << zeros << "239.10.2.3";
        QTest::newRow("online custom, blanks") << false << false << blanks << "239.10.2.3";
        QTest::newRow("offline custom, zeros") << true << false << zeros << "239.10.2.3";
        QTest::newRow("online automatic, zeros") << false << true << zeros << "239.10.";
        QTest::newRow("offline automatic, zeros") << true << true << zeros << "239.10.";
    }

    // Custom rows compare the whole address, automatic rows just the prefix, as the last two
    // octets are drawn.
    void groupGoesOutAsItsNumbers()
    {
        QFETCH(bool, offline);
        QFETCH(bool, automatic);
        QFETCH(QStringList, octets);
        QFETCH(QString, group);
        McastGroupGenerator generator(5);
        const McastCreateForm f = form(QStringLiteral("S"), 1, automatic, octets);
        const McastCreateResult r =
            offline ? McastStreamRules::checkOffline(f, generator, OfflineMcastContext())
                    : McastStreamRules::checkOnline(f, generator, [](const QString &) { return false; });
        QCOMPARE(r.check, McastCheck::Ok);
        if (automatic)
            QVERIFY2(r.groupIp.startsWith(group), qPrintable(r.groupIp));
        else
            QCOMPARE(r.groupIp, group);
        // The conflict check below applies to custom addresses offline. An automatic draw would
        // move on to another address instead of reporting a conflict.
        if (!offline || automatic)
            return;
        OfflineMcastContext context;
        // The callback knows the address in its plain form alone, so the conflict is found only if
        // the checker normalises the octets before it asks.
        context.ipUsed = [&](const QString &ip) { return ip == group; };
        QCOMPARE(McastStreamRules::checkOffline(f, generator, context).check, McastCheck::AddressInUse);
    }

    // The request carries the offset in samples: the rate divided by 1000, times the milliseconds.
    // 48000 gives 48 × 2 = 96, and 44100 gives 44 × 2 = 88 because the division drops the
    // remainder.
    void setMcastTxRequest_data()
    {
        QTest::addColumn<int>("rate");
        QTest::addColumn<QString>("offset");
        QTest::newRow("48 kHz, 2 ms") << 48000 << "96";
        QTest::newRow("44.1 kHz, 2 ms: the rate loses its remainder first") << 44100 << "88";
        QTest::newRow("96 kHz, 2 ms") << 96000 << "192";
    }

    // Compares the complete request text, so a renamed key, a number sent without quotes or an
    // added field fails the test.
    void setMcastTxRequest()
    {
        QFETCH(int, rate);
        QFETCH(QString, offset);
        const QJsonObject o = McastStreamRules::setMcastTxRequest(
            QStringLiteral("D1"), QStringLiteral("Stage"), {0, 5}, rate, 2, 3, (192u << 24) | (2u << 8) | 10u,
            QStringLiteral("239.1.2.3"), QStringLiteral("5004"));
        QCOMPARE(json(o),
                 QStringLiteral(R"({"devId":"D1","name":"Stage","ops":"setMcastTx","sdp":{"chNum":"2",)"
                                R"("dstIp":"239.1.2.3","dstPort":"5004","rtpTsOffset":"%1",)"
                                R"("sampleByteNum":"3","srcIp":"192.0.2.10","ssrc":"0"},)"
                                R"("srcChIdArr":["0","5"]})")
                     .arg(offset));
    }

    void clrMcastTxCarriesTheGroupAsDecimal_data()
    {
        QTest::addColumn<QString>("group");
        QTest::addColumn<QString>("decimal");
        QTest::newRow("224.0.0.0") << "224.0.0.0"
                                   << "3758096384";
        QTest::newRow("239.255.255.255") << "239.255.255.255"
                                         << "4026531839";
    }

    // Clearing a stream sends the group as one decimal number in a string, unlike the dotted text
    // used when it is set.
    void clrMcastTxCarriesTheGroupAsDecimal()
    {
        QFETCH(QString, group);
        QFETCH(QString, decimal);
        quint32 ip = 0;
        QVERIFY(McastStreamRules::parseDotted(group, &ip));
        const QJsonObject o =
            McastStreamRules::clrMcastTxRequest(QStringLiteral("D1"), QStringLiteral("S"), ip);
        QCOMPARE(o.value(QLatin1String("dstIp")).toString(), decimal);
        // dotted() undoes parseDotted(), so an address survives the way to the number and back.
        QCOMPARE(McastStreamRules::dotted(ip), group);
        // Parsing wants exactly four parts, and the next line shows that a part above 255 is
        // refused as well. Both report failure through the return value.
        QVERIFY(!McastStreamRules::parseDotted(QStringLiteral("239.1.2"), &ip));
        QVERIFY(!McastStreamRules::parseDotted(QStringLiteral("239.1.2.300"), &ip));
    }

    // add() takes the stream's key, its row and the time of sending. Rows are handed out for
    // removal when the batch is complete: taking out row 0 early would shift row 2 to 1 and make
    // the number remembered for it wrong.
    void pendingDeletesRemoveRowsOnlyAfterTheLastReply()
    {
        PendingDeletes p;
        p.add(QStringLiteral("1"), 0, 0);
        p.add(QStringLiteral("2"), 2, 0);
        // Waiting means that a deletion of the batch is still open. Done comes with the last
        // answer, and rows() then names what may be removed.
        QCOMPARE(p.answer(QStringLiteral("1"), true), PendingDeletes::Waiting);
        QCOMPARE(p.ips(), QStringList{QStringLiteral("2")});
        QCOMPARE(p.answer(QStringLiteral("2"), true), PendingDeletes::Done);
        QCOMPARE(p.rows(), (QList<int>{0, 2}));

        // A reply with nothing pending deletes nothing.
        QCOMPARE(p.answer(QStringLiteral("2"), true), PendingDeletes::NotPending);

        // A refused deletion releases its row: the others still go, it stays.
        p.add(QStringLiteral("5"), 1, 0);
        p.add(QStringLiteral("6"), 3, 0);
        // The rows of the finished batch are gone by now, and the two that have just been added do
        // not count yet. Whoever needs the rows has to read them after Done and before the next
        // batch.
        QVERIFY(p.rows().isEmpty());
        QCOMPARE(p.answer(QStringLiteral("5"), false), PendingDeletes::Waiting);
        // The last answer ends the batch although an earlier one was refused. Row 1 belonged to
        // the refused stream, so only row 3 is left to remove.
        QCOMPARE(p.answer(QStringLiteral("6"), true), PendingDeletes::Done);
        QCOMPARE(p.rows(), QList<int>{3});
        QVERIFY(p.isEmpty());

        // Every one refused: nothing is removed and nothing stays pending.
        p.add(QStringLiteral("7"), 0, 0);
        // Done says that the batch is finished, not that something was deleted: the row list can
        // be empty.
        QCOMPARE(p.answer(QStringLiteral("7"), false), PendingDeletes::Done);
        QVERIFY(p.rows().isEmpty());
    }

    // An unanswered deletion waits kStreamReplyLimitMs, then counts as refused: the answered rows
    // of its batch go, and a later deletion of the same stream is settled by its own reply.
    void pendingDeletesTimeOut()
    {
        // A qint64 copy keeps the sums below in 64 bits and gives QCOMPARE the same type on both
        // sides. The limit itself is only held to between 2 and 10 seconds.
        const qint64 limit = kStreamReplyLimitMs;
        QVERIFY(limit >= 2000 && limit <= 10000);
        PendingDeletes p;
        // -1 stands for nothing pending, so 0 remains free to mean that a deletion is due now.
        QCOMPARE(p.msUntilExpiry(0), qint64(-1));
        p.add(QStringLiteral("11"), 0, 1000);
        p.add(QStringLiteral("12"), 1, 1010);
        // The oldest open deletion decides: the one sent at 1000 is due at 1000 + limit, before
        // the one sent at 1010.
        QCOMPARE(p.msUntilExpiry(1000), limit);
        QCOMPARE(p.answer(QStringLiteral("12"), true), PendingDeletes::Waiting);
        int dropped = -1;
        // One millisecond before the deadline nothing has run out. expire() then returns
        // NotPending even though a deletion is still open, and it sets the counter to 0.
        QCOMPARE(p.expire(1000 + limit - 1, &dropped), PendingDeletes::NotPending);
        QCOMPARE(dropped, 0);
        // The deadline itself already counts as expired. The other stream had been answered, so
        // dropping this one completes the batch.
        QCOMPARE(p.expire(1000 + limit, &dropped), PendingDeletes::Done);
        QCOMPARE(dropped, 1);
        // Row 0 stays because its deletion was never confirmed; row 1 had its positive answer
        // before the timeout.
        QCOMPARE(p.rows(), QList<int>{1});
        QVERIFY(p.isEmpty());
        QCOMPARE(p.msUntilExpiry(1000 + limit), qint64(-1));

        // The stream whose deletion went unanswered is deleted again; its reply settles it.
        p.add(QStringLiteral("11"), 0, 20000);
        QCOMPARE(p.answer(QStringLiteral("11"), true), PendingDeletes::Done);
        QCOMPARE(p.rows(), QList<int>{0});

        // Only the timed-out one of a batch goes; the other still waits for its reply.
        p.add(QStringLiteral("21"), 0, 30000);
        p.add(QStringLiteral("22"), 1, 30000 + limit / 2);
        QCOMPARE(p.expire(30000 + limit, &dropped), PendingDeletes::Waiting);
        QCOMPARE(p.ips(), QStringList{QStringLiteral("22")});
        // The second deletion was sent limit / 2 later, so when the first runs out it still has
        // limit / 2 left.
        QCOMPARE(p.msUntilExpiry(30000 + limit), limit / 2);
        QCOMPARE(p.answer(QStringLiteral("22"), true), PendingDeletes::Done);
        QCOMPARE(p.rows(), QList<int>{1});
    }

    // The tables are filled in steps: a first fill, then batches of at most 50 rows as more are
    // wanted. The ranges include both ends, and the loaded count is carried from one call to the
    // next.
    void routeTableBatches()
    {
        StreamDevHeader h;
        h.chNumRx = 64;
        h.ucastNumRx = h.mcastNumRx = h.ucastNumTx = h.mcastNumTx = 29;
        // The first fill is capped at 31 rows; a table with fewer, here 29, is filled completely.
        QCOMPARE(StreamTables::firstFillCount(64), 31);
        QCOMPARE(StreamTables::firstFillCount(29), 29);
        int loaded = StreamTables::loadedRowsAfterFirstFill(h, 30);
        QCOMPARE(loaded, 30);
        StreamTables::Batches b = StreamTables::nextBatches(h, loaded);
        // A batch starts at loaded - 1: 30 gives row 29. It ends at the last channel, 63, since
        // the remaining 35 rows fit into one batch.
        QCOMPARE(b.ranges.at(TblRxCh), qMakePair(29, 63));
        QCOMPARE(b.ranges.at(TblRtpCh), qMakePair(29, 63));
        // A first row greater than the last marks an empty range: the 29 unicast entries were all
        // shown by the first fill. A caller has to skip such a range.
        QVERIFY(b.ranges.at(TblUcastRx).first > b.ranges.at(TblUcastRx).second);
        QCOMPARE(b.loadedRows, 65);
        // With everything loaded, a further call leaves the count at 65, so asking again does no
        // harm.
        QCOMPARE(StreamTables::nextBatches(h, b.loadedRows).loadedRows, 65);

        h.chNumRx = 200;
        b = StreamTables::nextBatches(h, 30);
        // With 200 channels the batch is cut at 50 rows, 29 to 78. The count becomes 29 + 51 = 80,
        // and the next batch then starts at 80 - 1 = 79, without a gap or a repeated row.
        QCOMPARE(b.ranges.at(TblRxCh), qMakePair(29, 78));
        QCOMPARE(b.loadedRows, 80);
        b = StreamTables::nextBatches(h, b.loadedRows);
        QCOMPARE(b.ranges.at(TblRxCh), qMakePair(79, 128));
        QCOMPARE(b.loadedRows, 130);

        // Small tables: the first fill shows everything and counts the receive channels.
        StreamDevHeader small;
        small.chNumRx = 8;
        small.mcastNumTx = 2;
        // The result is the 8 receive channels and not the 30 passed in: the count never exceeds
        // what this table has.
        QCOMPARE(StreamTables::loadedRowsAfterFirstFill(small, 30), 8);
    }

    void namesAndTexts()
    {
        // A -1 marks a free slot and leaves no text. The ids count from 0 and the names from 1, so
        // 5 becomes "out6".
        const int ids[8] = {0, 1, 5, -1, -1, -1, -1, -1};
        QCOMPARE(StreamTables::channelText(ids, 8), QStringLiteral("out1,out2,out6"));
        // The spelling "umastArrRx" is the name the lookup knows. The more regular looking
        // "mcastArrRx" is unknown and gives TblCount, so correcting the spelling on one side would
        // break the lookup.
        QCOMPARE(StreamTables::tableOfName(QStringLiteral("umastArrRx")), TblMcastRx);
        QCOMPARE(StreamTables::tableOfName(QStringLiteral("mcastArrRx")), TblCount);
        QCOMPARE(StreamTables::namePart(TblRxCh), QStringLiteral("rxIdArr"));
        // The text ends at the first zero byte; what stands after it in the field is ignored.
        char field[8] = {'a', 'b', 0, 'c', 'd', 'e', 'f', 'g'};
        QCOMPARE(StreamTables::fieldText(field, 8), QStringLiteral("ab"));
        char full[4] = {'w', 'x', 'y', 'z'}; // no terminating zero: stops at the field's end
        QCOMPARE(StreamTables::fieldText(full, 4), QStringLiteral("wxyz"));

        // Value initialisation zeroes the struct, so fields that are not set here have a defined
        // value in the texts below.
        s_lib_rx_stream rx{};
        rx.sdp.srcIp = (192u << 24) | (2u << 8) | 10u;
        rx.sdp.dstIp = (239u << 24) | 1u;
        rx.sdp.dstPort = 5004;
        rx.sdp.chNum = 2;
        rx.sdp.sampleByteNum = 3;
        // Above 2^31 on purpose: printed as a signed 32-bit number it would come out negative.
        rx.sdp.rtpTsOffset = 4000000000u;
        // Free slots hold -1. Unlike channelText(), the information text prints them, so it always
        // shows the eight entries as they are.
        for (int k = 0; k < 8; ++k)
            rx.rtpChIdArr[k] = k < 2 ? k : -1;
        rx.active = true;
        const QStringList text = StreamTables::rxStreamInfoText(rx);
        QCOMPARE(text.size(), 3);
        QCOMPARE(text.at(0),
                 QStringLiteral("srcIp:192.0.2.10\n\ndstIp:239.0.0.1\n\ndstPort:5004\n\nchNum:2\n\n"
                                "sampleByteNum:3\n\nrtpTsOffset:4000000000\n"));
        QCOMPARE(text.at(1), QStringLiteral("rtpChIdArr:0 1 -1 -1 -1 -1 -1 -1 \n"));
        QCOMPARE(text.at(2), QStringLiteral("active:true"));
        s_lib_tx_stream tx{};
        // The name is stored as bytes and must be decoded as UTF-8: read byte by byte, the "ü"
        // would turn into two characters. qstrncpy ends the text within the field's size.
        qstrncpy(tx.name, "Bühne", sizeof tx.name);
        QCOMPARE(StreamTables::txStreamInfoText(tx).at(2), QStringLiteral("name:Bühne"));
    }

    // A route answer counts for the request about its own receive channel, whatever form the
    // device gives the number in, and never for another channel's or another kind's.
    void routeWaitKind_data()
    {
        QTest::addColumn<QString>("sentOps");
        QTest::addColumn<QString>("sentCh");
        QTest::addColumn<QString>("answerOps");
        QTest::addColumn<QString>("answerCh");
        QTest::addColumn<bool>("same");
        QTest::newRow("same channel") << "clrRxCh"
                                      << "7"
                                      << "clrRxCh"
                                      << "7" << true;
        // Blanks and, in the next row, a leading zero are dropped on the way to the key, since the
        // answer gives the plain number.
        QTest::newRow("typed with blanks") << "setMcastRx"
                                           << " 7 "
                                           << "setMcastRx"
                                           << "7" << true;
        QTest::newRow("leading zero") << "setMcastRx"
                                      << "07"
                                      << "setMcastRx"
                                      << "7" << true;
        QTest::newRow("other channel") << "clrRxCh"
                                       << "7"
                                       << "clrRxCh"
                                       << "4" << false;
        QTest::newRow("other kind") << "setUcastRx"
                                    << "7"
                                    << "clrRxCh"
                                    << "7" << false;
        // An empty channel converts to 0 when the failure is ignored. It must not match a request
        // about channel 0, which is a real channel.
        QTest::newRow("no channel in the answer") << "clrRxCh"
                                                  << "0"
                                                  << "clrRxCh"
                                                  << "" << false;
        // Text that is no number is compared as it stands, so such a request can still find its
        // answer.
        QTest::newRow("not a number, as typed") << "setMcastRx"
                                                << "x"
                                                << "setMcastRx"
                                                << "x" << true;
    }

    // Compares two keys for equality and leaves their form open, which may change as long as
    // requests and answers go through the same function.
    void routeWaitKind()
    {
        QFETCH(QString, sentOps);
        QFETCH(QString, sentCh);
        QFETCH(QString, answerOps);
        QFETCH(QString, answerCh);
        QFETCH(bool, same);
        QCOMPARE(StreamRoute::waitKind(sentOps, sentCh) == StreamRoute::waitKind(answerOps, answerCh), same);
    }

    // "missing" is the complaint about an empty field, or empty if there is none. "request" is the
    // JSON to be sent; empty with no complaint means that the fields are filled but the request is
    // refused.
    void routeDialog_data()
    {
        QTest::addColumn<bool>("unicast");
        QTest::addColumn<QStringList>("values");
        QTest::addColumn<QString>("missing");
        QTest::addColumn<QString>("request");
        QTest::newRow("unicast, blanks around 5")
            << true << QStringList{"D2", " 5 ", "3"} << ""
            << R"({"dstChId":"3","ops":"setUcastRx","srcChId":"5","srcDevId":"D2"})";
        // Unicast channels have to be whole, non-negative numbers, as this and the next three rows
        // show. Blanks around the number are dropped.
        QTest::newRow("unicast, a letter is refused") << true << QStringList{"D2", "a", "3"} << ""
                                                      << "";
        QTest::newRow("unicast, offset-like text refused") << true << QStringList{"D2", "1", "3x"} << ""
                                                           << "";
        QTest::newRow("unicast, negative source refused") << true << QStringList{"D2", "-5", "3"} << ""
                                                          << "";
        QTest::newRow("unicast, negative destination refused") << true << QStringList{"D2", "5", "-1"} << ""
                                                               << "";
        // Channels count from 0, so 0 must not be mistaken for a missing value.
        QTest::newRow("unicast, channel 0")
            << true << QStringList{"D2", "0", "0"} << ""
            << R"({"dstChId":"0","ops":"setUcastRx","srcChId":"0","srcDevId":"D2"})";
        // The complaint names the field by its identifier. When several are empty, the first in
        // the form's order is named, as the next row shows.
        QTest::newRow("unicast, no device")
            << true << QStringList{"", "1", "3"} << "ucast_devId cannot be empty"
            << "";
        QTest::newRow("multicast, every field empty")
            << false << QStringList{"", "", "", "", "", "", ""} << "mcast_dstIp cannot be empty"
            << "";
        QTest::newRow("multicast, only dstChId empty")
            << false << QStringList{"239.1.2.3", "5004", "2", "3", "0", "1", ""}
            << "mcast_dstChId cannot be empty"
            << "";
        // The multicast fields go out unconverted, even an "x" as source channel. The form has no
        // field for srcIp; the request fills in 255.255.255.255.
        QTest::newRow("multicast, sent as typed")
            << false << QStringList{"239.1.2.3", "5004", "2", "3", "96", "x", "4"} << ""
            << R"({"dstChId":"4","ops":"setMcastRx","sdp":{"chNum":"2","dstIp":"239.1.2.3","dstPort":"5004",)"
               R"("rtpTsOffset":"96","sampleByteNum":"3","srcIp":"255.255.255.255"},"srcChId":"x"})";
    }

    // Follows the dialog's order: the check for empty fields comes first, and a request is built
    // only when that finds nothing.
    void routeDialog()
    {
        QFETCH(bool, unicast);
        QFETCH(QStringList, values);
        QFETCH(QString, missing);
        QFETCH(QString, request);
        RouteDialogFields f;
        f.unicast = unicast;
        // The value lists differ in length, three entries for unicast and seven for multicast, so
        // each list is read in its own branch.
        if (unicast) {
            f.srcDevId = values.at(0);
            f.ucastSrcChId = values.at(1);
            f.ucastDstChId = values.at(2);
        } else {
            f.dstIp = values.at(0);
            f.dstPort = values.at(1);
            f.chNum = values.at(2);
            f.sampleByteNum = values.at(3);
            f.rtpTsOffset = values.at(4);
            f.mcastSrcChId = values.at(5);
            f.mcastDstChId = values.at(6);
        }
        QCOMPARE(StreamRoute::checkInput(f), missing);
        if (!missing.isEmpty())
            return;
        QString error;
        QCOMPARE(StreamRoute::request(f, &error), request);
        // The error text is set exactly when no request comes back, so a caller can go by either
        // of the two.
        QCOMPARE(error.isEmpty(), !request.isEmpty());
    }

    // Plain text and a JSON array are both turned away; a reply has to be a JSON object. The
    // success flag is set by "succ", and "fail" leaves it off.
    void replies()
    {
        StreamReply r;
        QVERIFY(!StreamReply::parse(QStringLiteral("refreshData"), &r));
        QVERIFY(!StreamReply::parse(QStringLiteral("[1,2]"), &r));
        QVERIFY(StreamReply::parse(
            QStringLiteral(R"({"ops":"clrMcastTx","result":"fail","reason":"busy","dstIp":"4026531839"})"),
            &r));
        QCOMPARE(r.ops, QStringLiteral("clrMcastTx"));
        QVERIFY(!r.succ);
        QCOMPARE(r.reason, QStringLiteral("busy"));
        // The group comes back in the same decimal form in which clrMcastTxRequest() sends it.
        QCOMPARE(r.dstIp, QStringLiteral("4026531839"));
        // The struct is used again after a failed reply, so this also shows that parsing
        // overwrites the old success flag.
        QVERIFY(StreamReply::parse(QStringLiteral(R"({"ops":"setMcastTx","result":"succ"})"), &r));
        QVERIFY(r.succ);
    }

    void requestQueueSendsFromATimer()
    {
        RequestQueue queue(10);
        QStringList sent;
        // Connected before start(), because the first request is sent from inside that call and
        // would be missed otherwise.
        connect(&queue, &RequestQueue::send, this, [&](const QString &t) { sent << t; });
        queue.start({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
        // The first leaves at once; the others wait for the timer, with no event loop inside start().
        QCOMPARE(sent, QStringList{QStringLiteral("a")});
        QTRY_COMPARE_WITH_TIMEOUT(sent, (QStringList{"a", "b", "c"}), WaitLimits::generousMs());
        // The queue counts as finished as soon as the last request is out, without a further round
        // of the timer.
        QVERIFY(!queue.isRunning());

        sent.clear();
        queue.start({QStringLiteral("x"), QStringLiteral("y")});
        // The first request has already left and cannot be called back; stop() drops the one still
        // waiting.
        queue.stop();
        // Running the event loop for a while gives a forgotten timer the chance to fire. Without
        // the wait the comparison would pass even if "y" were still to come.
        QTest::qWait(50);
        QCOMPARE(sent, QStringList{QStringLiteral("x")});

        // A queue that goes with its page sends nothing more.
        sent.clear();
        // Created on the heap so that it can be destroyed while a request is still waiting, as
        // happens when its page is closed.
        auto *owned = new RequestQueue(10);
        connect(owned, &RequestQueue::send, this, [&](const QString &t) { sent << t; });
        owned->start({QStringLiteral("1"), QStringLiteral("2")});
        delete owned;
        QTest::qWait(50);
        QCOMPARE(sent, QStringList{QStringLiteral("1")});
    }
};

// The rules use no widgets, so a QCoreApplication is enough: the test runs without a display and
// still has the event loop that the queue's timer needs.
QTEST_GUILESS_MAIN(TestStreamRules)
#include "tst_streamrules.moc"
