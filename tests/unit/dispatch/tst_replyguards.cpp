// The records that keep replies nobody asked for from acting: requests waiting for their answer
// (with a time limit, or the newest of each kind with none) and the boxes open per window and text.

#include "core/askedreplies.h"
#include "core/deviceports.h"
#include "core/newestrequests.h"
#include "core/pendingreplies.h"
#include "core/replyboxledger.h"

#include <QtTest>

class TestReplyGuards : public QObject
{
    Q_OBJECT

private slots:
    // Each row: steps "arm@t", "take@t" (expected to succeed) or "miss@t" (expected to fail).
    void pendingReplies_data()
    {
        QTest::addColumn<QStringList>("steps");
        QTest::newRow("nothing sent") << QStringList{"miss@0"};
        QTest::newRow("one answer for one request") << QStringList{"arm@0", "take@10", "miss@20"};
        QTest::newRow("answer just before the limit") << QStringList{"arm@0", "take@999"};
        QTest::newRow("answer at the limit is too late") << QStringList{"arm@0", "miss@1000"};
        QTest::newRow("late answer does not wait for a later one")
            << QStringList{"arm@0", "miss@5000", "miss@5001"};
        QTest::newRow("two requests, two answers")
            << QStringList{"arm@0", "arm@10", "take@20", "take@30", "miss@40"};
        QTest::newRow("a request again starts the window afresh")
            << QStringList{"arm@0", "arm@900", "take@1500"};
        QTest::newRow("expired requests are not counted again")
            << QStringList{"arm@0", "arm@10", "arm@2000", "take@2100", "miss@2200"};
    }

    void pendingReplies()
    {
        QFETCH(QStringList, steps);
        PendingReplies pending(1000);
        const QString ops = QStringLiteral("setSampleRate");
        for (const QString &step : steps) {
            const QString what = step.section(QLatin1Char('@'), 0, 0);
            const qint64 at = step.section(QLatin1Char('@'), 1).toLongLong();
            if (what == QLatin1String("arm"))
                pending.arm(ops, at);
            else
                QVERIFY2(pending.take(ops, at) == (what == QLatin1String("take")), qPrintable(step));
        }
    }

    void pendingRepliesKeepRequestsApart()
    {
        PendingReplies pending(1000);
        pending.arm(QStringLiteral("setSampleRate"), 0);
        QVERIFY(!pending.take(QStringLiteral("setPacketTimeDiv"), 1));
        QVERIFY(!pending.take(QString(), 1));
        QVERIFY(pending.isWaiting(QStringLiteral("setSampleRate"), 1));
        pending.arm(QString(), 0); // a nameless request is never waited for
        QVERIFY(!pending.take(QString(), 1));
        pending.clear();
        QVERIFY(!pending.take(QStringLiteral("setSampleRate"), 2));
        // The clock of the plain calls moves forward only.
        const qint64 a = PendingReplies::nowMs();
        QVERIFY(PendingReplies::nowMs() >= a);
        pending.arm(QStringLiteral("reboot"));
        QVERIFY(pending.take(QStringLiteral("reboot")));
    }

    // Steps: "s V" a request with value V sent ("s -": without one); "t R=G" an answer carrying R
    // ("-": none) that gives G, "t R=-" one that gives nothing.
    void newestRequests_data()
    {
        QTest::addColumn<QStringList>("steps");
        QTest::newRow("nothing sent") << QStringList{"t A=-"};
        QTest::newRow("older answer first, then the newest")
            << QStringList{"s A", "s B", "t A=-", "t B=B", "t B=-"};
        QTest::newRow("newest answered first, the older then finds nothing")
            << QStringList{"s A", "s B", "t B=B", "t A=-"};
        QTest::newRow("the device's reading of the newest") << QStringList{"s A", "s B", "t b=b", "t B=-"};
        QTest::newRow("an answer without a value gives the newest") << QStringList{"s A", "s B", "t -=B"};
        QTest::newRow("a name back again is the newest")
            << QStringList{"s A", "s B", "s A", "t A=A", "t B=-"};
        QTest::newRow("each older answer passes over once")
            << QStringList{"s A", "s B", "s A", "s C", "t A=-", "t B=-", "t A=-", "t C=C"};
        QTest::newRow("spaces do not tell requests apart") << QStringList{"s A ", "s B", "t  A=-", "t B=B"};
        QTest::newRow("requests without a value") << QStringList{"s -", "s -", "t X=X", "t X=-"};
        // "x": a change makes the requests still owed stale; the device answers in order.
        QTest::newRow("reads before a change answered after a newer read")
            << QStringList{"s -", "s -", "x", "s -", "t -=-", "t -=-", "t -="};
        QTest::newRow("a change with no read owed") << QStringList{"x", "s -", "t -="};
        QTest::newRow("a stale read's answer after the change") << QStringList{"s -", "x", "t -=-", "t -=-"};
    }

    void newestRequests()
    {
        QFETCH(QStringList, steps);
        NewestRequests waits;
        const QString kind = QStringLiteral("setDevName");
        const auto valueOf = [](const QString &text) {
            return text == QLatin1String("-") ? std::optional<QString>() : std::optional<QString>(text);
        };
        for (const QString &step : steps) {
            const QString arg = step.mid(2);
            if (step == QLatin1String("x")) {
                waits.makeStale(kind);
            } else if (step.startsWith(QLatin1String("s "))) {
                waits.sent(kind, valueOf(arg));
            } else {
                const std::optional<QString> given =
                    waits.take(kind, valueOf(arg.section(QLatin1Char('='), 0, 0)));
                QCOMPARE(given, valueOf(arg.section(QLatin1Char('='), 1)));
            }
        }
    }

    // Renames whose answers come twice (a rule the caller sets for its name kinds). Steps as
    // above, and "w 1"/"w 0" whether the kind still waits. A repeat of an answer already taken
    // (an older request's own value passed over, or the newest's own value) changes nothing and
    // uses up no later request's place; a value the device made of a name (trimmed, cut) is no
    // repeat.
    void repeatedAnswers_data()
    {
        QTest::addColumn<QStringList>("steps");
        QTest::newRow("three renames, each answered twice")
            << QStringList{"s Two1", "s Two2",  "s Two3", "t Two1=-", "t Two1=-", "w 1",
                           "t Two2=-", "t Two2=-", "w 1",    "t Two3=Two3", "t Two3=-", "w 0"};
        QStringList ten;
        for (int i = 1; i <= 10; ++i)
            ten << QStringLiteral("s Dup%1").arg(i);
        for (int i = 1; i < 10; ++i)
            ten << QStringLiteral("t Dup%1=-").arg(i) << QStringLiteral("t Dup%1=-").arg(i);
        ten << "w 1"
            << "t Dup10=Dup10"
            << "t Dup10=-"
            << "w 0";
        QTest::newRow("ten renames, each answered twice") << ten;
        QTest::newRow("the repeat of the newest's answer after a newer rename")
            << QStringList{"s A", "t A=A", "s B", "t A=-", "w 1", "t B=B", "w 0"};
        QTest::newRow("a name the device cut is no repeat")
            << QStringList{"s Longer1", "t Long=Long", "s Longer2", "t Long=Long", "w 0"};
        QTest::newRow("the same name asked again is the newest")
            << QStringList{"s A", "t A=A", "s A", "t A=A", "w 0"};
        // Past the taken names kept, an early repeat can no longer be told from a name the device
        // made of the newest: it ends nothing, and the caller is asked (once, "r 1") to read.
        QStringList many;
        for (int i = 1; i <= 80; ++i)
            many << QStringLiteral("s Hun%1").arg(i);
        for (int i = 1; i < 80; ++i)
            many << QStringLiteral("t Hun%1=-").arg(i);
        for (int i = 1; i < 80; ++i)
            many << QStringLiteral("t Hun%1=-").arg(i) << (i == 1 ? "r 1" : "r 0");
        many << "w 1"
             << "t Hun80=Hun80"
             << "w 0";
        QTest::newRow("more renames than the taken names kept, repeated before the newest") << many;
    }

    void repeatedAnswers()
    {
        QFETCH(QStringList, steps);
        NewestRequests waits;
        waits.setRepeatRule([](const QString &kind) { return kind == QLatin1String("setDevName"); });
        const QString kind = QStringLiteral("setDevName");
        for (const QString &step : steps) {
            const QString arg = step.mid(2);
            if (step.startsWith(QLatin1String("s "))) {
                waits.sent(kind, arg);
            } else if (step.startsWith(QLatin1String("w "))) {
                QVERIFY2(waits.isWaiting(kind) == (arg == QLatin1String("1")), qPrintable(step));
            } else if (step.startsWith(QLatin1String("r "))) {
                QVERIFY2(waits.readWanted(kind) == (arg == QLatin1String("1")), qPrintable(step));
            } else {
                const QString reply = arg.section(QLatin1Char('='), 0, 0);
                const QString given = arg.section(QLatin1Char('='), 1);
                const std::optional<QString> got = waits.take(kind, reply);
                QVERIFY2(got == (given == QLatin1String("-") ? std::optional<QString>() : std::optional<QString>(given)),
                         qPrintable(step + QStringLiteral(": ") + got.value_or(QStringLiteral("(nothing)"))));
            }
        }
    }

    // What an answer that ends a wait tells of itself: "s V" a request asking V, "t R=G/F" an
    // answer carrying R ("*": none) that gives G ("-": nothing) with F: "o" older requests went
    // out in the newest's wait, "u" it may be an older request's (nothing tells them apart).
    void answersThatMayBeAnOlderRequests_data()
    {
        QTest::addColumn<QStringList>("steps");
        QTest::newRow("one rename") << QStringList{"s A", "t A=A/"};
        QTest::newRow("the older answered first, the newest refused")
            << QStringList{"s G1", "s G2", "t G1=-/", "t G2=G2/o"};
        QTest::newRow("the newest answered first, the older late")
            << QStringList{"s G1", "s G2", "t G2=G2/o", "t G1=-/"};
        QTest::newRow("no value carried, the older still owed")
            << QStringList{"s G1", "s G2", "t *=G2/ou", "t *=-/"};
        QTest::newRow("no value carried, the older answered")
            << QStringList{"s G1", "s G2", "t G1=-/", "t *=G2/o"};
        QTest::newRow("the newest's name asked by an older one too")
            << QStringList{"s A", "s B", "s A", "t A=A/ou"};
        QTest::newRow("a name the device made of the newest, the older owed")
            << QStringList{"s Other", "s Longer", "t Long=Long/ou"};
    }

    void answersThatMayBeAnOlderRequests()
    {
        QFETCH(QStringList, steps);
        NewestRequests waits;
        const QString kind = QStringLiteral("setChNameRx||1");
        for (const QString &step : steps) {
            const QString arg = step.mid(2);
            if (step.startsWith(QLatin1String("s "))) {
                waits.sent(kind, arg);
                continue;
            }
            const QString reply = arg.section(QLatin1Char('='), 0, 0);
            const QString given = arg.section(QLatin1Char('='), 1).section(QLatin1Char('/'), 0, 0);
            const QString flags = arg.section(QLatin1Char('/'), 1);
            NewestRequests::Placed placed;
            const std::optional<QString> got = waits.take(
                kind, reply == QLatin1String("*") ? std::optional<QString>() : std::optional<QString>(reply),
                &placed);
            QVERIFY2(got == (given == QLatin1String("-") ? std::optional<QString>()
                                                         : std::optional<QString>(given)),
                     qPrintable(step + QStringLiteral(": ") + got.value_or(QStringLiteral("(nothing)"))));
            QVERIFY2(placed.afterOlder == flags.contains(QLatin1Char('o')), qPrintable(step));
            QVERIFY2(placed.uncertain == flags.contains(QLatin1Char('u')), qPrintable(step));
        }
    }

    // Many renames in a row, each answered late and in order: every older answer passes over,
    // the newest is the one taken, and what is kept goes with the answers.
    void manyReplacedRequestsAnsweredInOrder_data()
    {
        QTest::addColumn<int>("count");
        QTest::newRow("twenty") << 20;
        QTest::newRow("a thousand") << 1000;
    }

    void manyReplacedRequestsAnsweredInOrder()
    {
        QFETCH(int, count);
        NewestRequests waits;
        const QString kind = QStringLiteral("setDevName");
        for (int i = 1; i <= count; ++i)
            waits.sent(kind, QStringLiteral("Name %1").arg(i));
        waits.sent(QStringLiteral("setChNameRx/0"), QStringLiteral("Other"));
        QCOMPARE(waits.replacedCount(), count - 1);
        for (int i = 1; i < count; ++i)
            QVERIFY2(!waits.take(kind, QStringLiteral("Name %1").arg(i)), qPrintable(QString::number(i)));
        QCOMPARE(waits.replacedCount(), 0);
        QCOMPARE(waits.take(kind, QStringLiteral("Name %1").arg(count)),
                 QStringLiteral("Name %1").arg(count));
        QVERIFY(!waits.isWaiting(kind));
        QCOMPARE(waits.take(QStringLiteral("setChNameRx/0"), QStringLiteral("Other")),
                 QStringLiteral("Other"));
    }

    // A device that answers nothing while requests keep going: past the bound the oldest values
    // are forgotten, the newer ones still pass over; an ended wait keeps nothing.
    void replacedValuesAreBounded()
    {
        NewestRequests waits(16, 100);
        for (int i = 0; i < 250; ++i)
            waits.sent(QStringLiteral("setDevName"), QStringLiteral("N%1").arg(i));
        QCOMPARE(waits.replacedCount(), 100);
        QVERIFY(!waits.take(QStringLiteral("setDevName"), QStringLiteral("N248")));
        QVERIFY(!waits.take(QStringLiteral("setDevName"), QStringLiteral("N149")));
        // Forgotten: it may answer any of them, so it ends nothing; the newest still ends the wait.
        QVERIFY(!waits.take(QStringLiteral("setDevName"), QStringLiteral("N10")));
        QCOMPARE(waits.take(QStringLiteral("setDevName"), QStringLiteral("N249")), QStringLiteral("N249"));
        QCOMPARE(waits.replacedCount(), 0);

        for (int kind = 0; kind < 40; ++kind) {
            for (int i = 0; i < 5; ++i)
                waits.sent(QStringLiteral("k%1").arg(kind), QStringLiteral("v%1").arg(i));
        }
        // Sixteen kinds at most: the older kinds went with what they kept.
        QCOMPARE(waits.size(), 16);
        QCOMPARE(waits.replacedCount(), 16 * 4);
        waits.forget(QStringLiteral("k39"));
        QCOMPARE(waits.size(), 15);
        QCOMPARE(waits.replacedCount(), 15 * 4);
        waits.clear();
        QCOMPARE(waits.replacedCount(), 0);
    }

    // Past the cap of replaced values. Every row first sends N1 .. N6 with room for four replaced
    // values, so N1 is forgotten. Steps as above, and: "r 1"/"r 0" whether a read of the device's
    // value is wanted now; "d V=G" the device's reading V gives G ("-": nothing); "w 1"/"w 0"
    // whether the kind still waits.
    void pastTheCapOfReplacedValues_data()
    {
        QTest::addColumn<QStringList>("steps");
        QTest::newRow("replaced value within the cap")
            << QStringList{"t N2=-", "r 0", "w 1", "t N6=N6", "w 0"};
        QTest::newRow("fallen out ends nothing, one read per newest")
            << QStringList{"r 0", "t N1=-", "r 1", "r 0", "t Other=-", "r 0", "w 1", "t N6=N6", "w 0"};
        QTest::newRow("newest") << QStringList{"t N6=N6", "w 0", "r 0", "d N6=-"};
        // The device may read out its value before the requests queued ahead of the read.
        QTest::newRow("a reading is given once and ends no wait; the newest's answer does")
            << QStringList{"t N1=-",    "r 1", "d N4=N4", "w 1",     "d N4=-", "t N5=-",
                           "t Other=-", "r 0", "w 1",     "t N6=N6", "w 0"};
        QTest::newRow("no reading without a read") << QStringList{"d N6=-", "w 1"};
        QTest::newRow("a newer request voids the read and gets one of its own")
            << QStringList{"t N1=-", "r 1", "s N7", "d N6=-", "w 1", "t N1=-", "r 1", "d N7=N7"};
        QTest::newRow("answers still owed after the wait keep it careful")
            << QStringList{"t N1=-", "r 1", "d N6=N6", "s A", "t N2=-", "r 1", "t A=A"};
        QTest::newRow("nothing owed any more: a differing answer is the device's reading again")
            << QStringList{"t N1=-",  "t N2=-", "t N3=-", "t N4=-", "t N5=-",
                           "t N6=N6", "s A",    "t a=a",  "w 0"};
        QTest::newRow("forgotten with its device")
            << QStringList{"t N1=-", "r 1", "d N6=N6", "f", "s A", "t a=a"};
    }

    void pastTheCapOfReplacedValues()
    {
        QFETCH(QStringList, steps);
        NewestRequests waits(16, 4);
        const QString kind = QStringLiteral("1|setDevName");
        for (int i = 1; i <= 6; ++i)
            waits.sent(kind, QStringLiteral("N%1").arg(i));
        const auto valueOf = [](const QString &text) {
            return text == QLatin1String("-") ? std::optional<QString>() : std::optional<QString>(text);
        };
        for (const QString &step : steps) {
            const QString arg = step.mid(2);
            const QString value = arg.section(QLatin1Char('='), 0, 0);
            const std::optional<QString> expected = valueOf(arg.section(QLatin1Char('='), 1));
            if (step.startsWith(QLatin1String("s ")))
                waits.sent(kind, arg);
            else if (step.startsWith(QLatin1String("t ")))
                QVERIFY2(waits.take(kind, valueOf(value)) == expected, qPrintable(step));
            else if (step.startsWith(QLatin1String("d ")))
                QVERIFY2(waits.takeReading(kind, value) == expected, qPrintable(step));
            else if (step.startsWith(QLatin1String("r ")))
                QVERIFY2(waits.readWanted(kind) == (arg == QLatin1String("1")), qPrintable(step));
            else if (step.startsWith(QLatin1String("w ")))
                QVERIFY2(waits.isWaiting(kind) == (arg == QLatin1String("1")), qPrintable(step));
            else if (step == QLatin1String("f"))
                waits.forget(QStringLiteral("1|"));
        }
    }

    // Steps: "send:<ops>@<ip>[:port]" a datagram of ours leaves, "unsend:..." it did not after all,
    // "take:<ops>@<ip>" / "miss:<ops>@<ip>" a reply that passes / is dropped, "gone@<ip>" the device
    // at ip went; "<ops>#<tag>" carries that "uiTag". An ops "-" stands for a datagram without one
    // (a serial bridge line) or a reply without one (its plain-text answer).
    void askedReplies_data()
    {
        QTest::addColumn<QStringList>("steps");
        QTest::newRow("nothing asked") << QStringList{"miss:getAllPhyVolumeDbRx@10", "miss:setDevName@10"};
        // Each request: its answer and one repeat.
        QTest::newRow("an answer and a repeat per request")
            << QStringList{"send:getAllPhyVolumeDbRx@10", "send:getAllPhyVolumeDbRx@10",
                           "take:getAllPhyVolumeDbRx@10", "take:getAllPhyVolumeDbRx@10",
                           "take:getAllPhyVolumeDbRx@10", "take:getAllPhyVolumeDbRx@10",
                           "miss:getAllPhyVolumeDbRx@10"};
        QTest::newRow("repeats are few, however many were asked")
            << QStringList{"send:getAllPhyMuteRx@10", "take:getAllPhyMuteRx@10", "send:getAllPhyMuteRx@10",
                           "take:getAllPhyMuteRx@10", "send:getAllPhyMuteRx@10", "take:getAllPhyMuteRx@10",
                           "send:getAllPhyMuteRx@10", "take:getAllPhyMuteRx@10", "send:getAllPhyMuteRx@10",
                           "take:getAllPhyMuteRx@10", "send:getAllPhyMuteRx@10", "take:getAllPhyMuteRx@10",
                           "take:getAllPhyMuteRx@10", "take:getAllPhyMuteRx@10", "take:getAllPhyMuteRx@10",
                           "take:getAllPhyMuteRx@10", "miss:getAllPhyMuteRx@10"};
        QStringList twice;
        for (int i = 0; i < 10; ++i)
            twice << "send:setDevName@10";
        for (int i = 0; i < 20; ++i)
            twice << "take:setDevName@10";
        QTest::newRow("ten requests in flight, each answered twice") << twice;
        QTest::newRow("a repeat does not take the place of a later answer")
            << QStringList{"send:setDevName@10", "send:setDevName@10", "take:setDevName@10", "take:setDevName@10",
                           "take:setDevName@10"};
        QTest::newRow("a reply of another kind") << QStringList{"send:getAllPhyMuteRx@10", "miss:setPhyMuteRx@10",
                                                                "take:getAllPhyMuteRx@10"};
        QTest::newRow("a reply from another address")
            << QStringList{"send:setDevName@10", "miss:setDevName@11", "take:setDevName@10"};
        QTest::newRow("a datagram that did not leave asks nothing")
            << QStringList{"send:setDevName@10", "unsend:setDevName@10", "miss:setDevName@10"};
        QTest::newRow("the name read is answered as an announcement")
            << QStringList{"send:whoIsTambrel@10", "miss:whoIsTambrel@10", "take:iAmTambrel@10"};
        QTest::newRow("the serial bridge answers in plain text")
            << QStringList{"send:-@10:7999", "take:-@10", "miss:getVersion@10"};
        QTest::newRow("a line for the serial bridge that looks like a request")
            << QStringList{"send:getVersion@10:7999", "miss:getVersion@10", "take:-@10"};
        QTest::newRow("a text without ops elsewhere asks for a plain answer")
            << QStringList{"send:-@10", "take:-@10"};
        QTest::newRow("a tagged reply answers only a request of its tag")
            << QStringList{"send:setChNameRx@10", "miss:setChNameRx#dspUiTag@10", "send:setChNameRx#dspUiTag@10",
                           "take:setChNameRx#dspUiTag@10", "take:setChNameRx@10"};
        // The DSP requests carry "dspUiTag"; a device may answer them with the matrix's tag.
        QTest::newRow("a DSP read answered with the matrix tag")
            << QStringList{"send:getAllPhyVolumeDbRx#dspUiTag@10", "send:getAllVolumeDbTx#dspUiTag@10",
                           "take:getAllPhyVolumeDbRx#superMatrixUiTag@10", "take:getAllVolumeDbTx#dspUiTag@10",
                           "miss:getAllPhyVolumeDbRx#otherTag@10", "send:getAllVolumeDbTx#superMatrixUiTag@10",
                           "take:getAllVolumeDbTx#dspUiTag@10"};
        QTest::newRow("an untagged reply answers a tagged request when no other waits")
            << QStringList{"send:getLock#dspUiTag@10", "take:getLock@10", "miss:getLock#otherTag@10"};
        QTest::newRow("a device that went owes nothing")
            << QStringList{"send:setDevName@10", "send:setDevName@11", "gone@10", "miss:setDevName@10",
                           "take:setDevName@11"};
    }

    void askedReplies()
    {
        QFETCH(QStringList, steps);
        AskedReplies::clear();
        for (const QString &step : steps) {
            const QString what = step.section(QLatin1Char(':'), 0, 0).section(QLatin1Char('@'), 0, 0);
            const QString rest = step.section(QLatin1Char(':'), 1);
            const QString address = step.section(QLatin1Char('@'), 1);
            const uint32_t ip = 0xc0000200u + address.section(QLatin1Char(':'), 0, 0).toUInt();
            const uint16_t port = address.contains(QLatin1Char(':')) ? uint16_t(address.section(QLatin1Char(':'), 1).toUInt())
                                                                      : DevicePorts::kSettings;
            const QString kind = rest.section(QLatin1Char('@'), 0, 0);
            const QString ops = kind.section(QLatin1Char('#'), 0, 0);
            const QString tag = kind.section(QLatin1Char('#'), 1);
            QByteArray datagram = ops == QLatin1String("-")
                                      ? QByteArray("AT+VER\r\n")
                                      : QByteArray(R"({"devId":"D1","ops":")") + ops.toUtf8() + "\"}";
            if (!tag.isEmpty())
                datagram.replace("}", ",\"uiTag\":\"" + tag.toUtf8() + "\"}");
            if (what == QLatin1String("send"))
                AskedReplies::noteSent(datagram, ip, port);
            else if (what == QLatin1String("unsend"))
                AskedReplies::unnoteSent(AskedReplies::answerKind(datagram, port), ip);
            else if (what == QLatin1String("gone"))
                AskedReplies::forgetAddress(ip);
            else
                QVERIFY2(AskedReplies::take(ip, ops == QLatin1String("-") ? QString() : ops, tag) ==
                             (what == QLatin1String("take")),
                         qPrintable(step));
        }
    }

    // What devices never answer stays bounded: per kind, and in kinds (the oldest give way, a
    // kind asked since stays).
    void askedRepliesAreBounded()
    {
        AskedReplies::clear();
        const QByteArray poll = R"({"ops":"getAllPhyVolumeDbRx"})";
        for (int i = 0; i < AskedReplies::kMaxOwedPerKind + 10; ++i)
            AskedReplies::noteSent(poll, 0xc000020a, DevicePorts::kSettings);
        int taken = 0;
        while (AskedReplies::take(0xc000020a, QStringLiteral("getAllPhyVolumeDbRx")))
            ++taken;
        // One repeat per request owed at once, up to the bound.
        QCOMPARE(taken, 2 * AskedReplies::kMaxOwedPerKind);

        AskedReplies::clear();
        const uint32_t first = 0x0a000000;
        AskedReplies::noteSent(poll, first, DevicePorts::kSettings);
        for (uint32_t i = 1; i < uint32_t(2 * AskedReplies::kMaxAddresses); ++i) {
            AskedReplies::noteSent(poll, first + i, DevicePorts::kSettings);
            if (i % 1000 == 0) // the first address keeps being asked
                AskedReplies::noteSent(poll, first, DevicePorts::kSettings);
        }
        QVERIFY(AskedReplies::take(first, QStringLiteral("getAllPhyVolumeDbRx")));
        QVERIFY(!AskedReplies::take(first + 1, QStringLiteral("getAllPhyVolumeDbRx"))); // gave way
        QVERIFY(AskedReplies::take(first + 2 * AskedReplies::kMaxAddresses - 1, QStringLiteral("getAllPhyVolumeDbRx")));
        AskedReplies::clear();
    }

    // Bounds are per device: one late rename answer owed, then 700 devices each asked 24 kinds
    // and answering them; the owed answer is still taken. A device asking more kinds than its
    // bound loses only its own oldest.
    void askedRepliesBoundedPerDevice()
    {
        AskedReplies::clear();
        const uint32_t slow = 0x0a000001;
        AskedReplies::noteSent(QByteArray(R"({"name":"Late","ops":"setDevName"})"), slow, DevicePorts::kSettings);
        const uint32_t first = 0x0a010000;
        for (uint32_t d = 0; d < 700; ++d) {
            for (int k = 0; k < 24; ++k) {
                const QByteArray ops = "getKind" + QByteArray::number(k);
                AskedReplies::noteSent("{\"ops\":\"" + ops + "\"}", first + d, DevicePorts::kSettings);
                QVERIFY(AskedReplies::take(first + d, QString::fromLatin1(ops)));
            }
        }
        QVERIFY(AskedReplies::take(slow, QStringLiteral("setDevName")));

        AskedReplies::clear();
        AskedReplies::noteSent(QByteArray(R"({"name":"Late","ops":"setDevName"})"), slow, DevicePorts::kSettings);
        AskedReplies::noteSent(QByteArray(R"({"ops":"getKind0"})"), first, DevicePorts::kSettings);
        for (int k = 0; k < 2 * AskedReplies::kMaxKindsPerAddress; ++k)
            AskedReplies::noteSent("{\"ops\":\"getMany" + QByteArray::number(k) + "\"}", slow,
                                   DevicePorts::kSettings);
        QVERIFY(AskedReplies::take(first, QStringLiteral("getKind0")));
        QVERIFY(!AskedReplies::take(slow, QStringLiteral("getMany0")));
        QVERIFY(AskedReplies::take(slow, QStringLiteral("getMany%1").arg(2 * AskedReplies::kMaxKindsPerAddress - 1)));
        AskedReplies::clear();
    }

    void boxLedgerOneBoxPerWindowAndText()
    {
        ReplyBoxLedger ledger;
        const quintptr main = 1;
        const quintptr device = 2;
        const QString fail = QStringLiteral("setRx fail");
        QVERIFY(ledger.open(main, fail));
        for (int i = 0; i < 999; ++i)
            QVERIFY(!ledger.open(main, fail));
        QVERIFY(ledger.open(main, QStringLiteral("设备已加锁"))); // another text
        QVERIFY(ledger.open(device, fail));                       // another window
        QCOMPARE(ledger.openCount(), 3);
        QCOMPARE(ledger.repeats(main, fail), 999);
        QCOMPARE(ledger.close(main, fail), 999);
        QVERIFY(!ledger.isOpen(main, fail));
        QVERIFY(ledger.isOpen(device, fail));
        QVERIFY(ledger.open(main, fail)); // shown again once closed
        QCOMPARE(ledger.close(main, fail), 0);
        QCOMPARE(ledger.close(main, fail), 0); // closing twice is harmless
    }
};

QTEST_GUILESS_MAIN(TestReplyGuards)
#include "tst_replyguards.moc"
