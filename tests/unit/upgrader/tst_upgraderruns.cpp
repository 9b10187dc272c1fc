// The rules of one upgrade run after it ended: which device's word a row still takes, and the
// address each run serves its firmware at.

#include "core/runpath.h"
#include "core/stoppedrun.h"
#include "ipaddr.h"

#include <QUrl>
#include <QtTest>

#include <cstring>

namespace {

// h1 stopped while at work, h2 never answered, h3 finished, h4 not in the run.
LinkDevTable endedRun()
{
    // Rows come from parsing discovery replies, so name and address are filled in as they would be
    // for a real device. Row i - 1 holds device i: table.recs[0] is h1 at 10.0.0.1.
    LinkDevTable table;
    for (int i = 1; i <= 4; ++i) {
        const QByteArray reply = "iAmTambrelLink!\nip=10.0.0." + QByteArray::number(i) +
                                 "\nboard_model=B\nhostname=h" + QByteArray::number(i) + "\n";
        LinkProto::parseUdp(table, reply.constData(), LinkParseVariant::Upgrader);
    }
    // An empty status means two things here: h2 is selected but has not answered, h4 is not
    // selected at all. Only the selected flag set below tells them apart.
    const char *status[] = {"stopped", "", "install=1", ""};
    for (int i = 0; i < 4; ++i) {
        table.recs[i].selected = i < 3 ? 1 : 0;
        std::strcpy(table.recs[i].status, status[i]);
    }
    return table;
}

QStringList statuses(const LinkDevTable &table)
{
    QStringList out;
    for (int i = 0; i < 4; ++i)
        out << QString::fromLatin1(table.recs[i].status);
    return out;
}

// Returns true only if the datagram parses as an upgrade status and the run accepts it. The &&
// keeps an unparsed answer from reaching the run. The sender address is passed separately because
// the hostname in the datagram is only what the sender claims.
bool take(StoppedRun &run, LinkDevTable &table, const QByteArray &datagram, const char *sender)
{
    LinkProto::UpgradeStatusAnswer answer;
    return LinkProto::readUpgradeStatus(datagram, &answer) && run.take(table, answer, ipStringToU32(sender));
}

} // namespace

// Each rule for late answers is checked through both the return value and the table rows, so a
// refused word must also leave every row as it was.
class TestUpgraderRuns : public QObject
{
    Q_OBJECT

private slots:
    void lateWordComesFromTheCommandedAddressOnly_data()
    {
        QTest::addColumn<QByteArray>("datagram");
        QTest::addColumn<QString>("sender");
        QTest::addColumn<QStringList>("after");
        // Rows that expect this list are refusals; the others change exactly one entry.
        const QStringList before{"stopped", "", "install=1", ""};
        QTest::newRow("install after the stop")
            << QByteArray("hostname=h1 upgrade install=1") << QStringLiteral("10.0.0.1")
            << QStringList{"install=1", "", "install=1", ""};
        QTest::newRow("broken download")
            << QByteArray("hostname=h1 upgrade transport=0") << QStringLiteral("10.0.0.1")
            << QStringList{"transport=0", "", "install=1", ""};
        QTest::newRow("device silent until after the stop")
            << QByteArray("hostname=h2 upgrade transport=0") << QStringLiteral("10.0.0.2")
            << QStringList{"stopped", "transport=0", "install=1", ""};
        // transport=1 reports a step on the way, not an outcome, so it must not replace "stopped".
        QTest::newRow("a word of progress")
            << QByteArray("hostname=h1 upgrade transport=1") << QStringLiteral("10.0.0.1") << before;
        QTest::newRow("another host on the network")
            << QByteArray("hostname=h2 upgrade install=1") << QStringLiteral("10.0.0.77") << before;
        // The sender is h1's address while the text names h2. Belonging to the same run is not
        // enough: name and address must match the same row.
        QTest::newRow("another device of the run")
            << QByteArray("hostname=h2 upgrade install=1") << QStringLiteral("10.0.0.1") << before;
        QTest::newRow("a device that had finished")
            << QByteArray("hostname=h3 upgrade install=0") << QStringLiteral("10.0.0.3") << before;
        QTest::newRow("a device not in the run")
            << QByteArray("hostname=h4 upgrade install=1") << QStringLiteral("10.0.0.4") << before;
    }

    void lateWordComesFromTheCommandedAddressOnly()
    {
        QFETCH(QByteArray, datagram);
        QFETCH(QString, sender);
        QFETCH(QStringList, after);
        LinkDevTable table = endedRun();
        // The run is built after the statuses are set, since it is the ended table that decides
        // which rows still listen.
        StoppedRun run = StoppedRun::fromTable(table);
        const bool taken = take(run, table, datagram, qPrintable(sender));
        QCOMPARE(statuses(table), after);
        // The expected result is derived from the data: a word counts as taken exactly when it
        // changes the table. "transport=0" from h2 gives true, "transport=1" from h1 gives false.
        QCOMPARE(taken, after != statuses(endedRun()));
    }

    // The user unticks h1 and starts a new run with h2: h1's row still shows what h1 does, once;
    // h2 follows the new run only.
    void rowsLeftOutOfTheNextRunKeepListening()
    {
        LinkDevTable table = endedRun();
        StoppedRun run = StoppedRun::fromTable(table);
        // Unticking comes after the run was built, so this shows that later selection changes
        // don't stop h1 from being heard.
        table.recs[0].selected = 0;
        run.forget("h2");
        std::strcpy(table.recs[1].status, "start");

        QVERIFY(take(run, table, "hostname=h1 upgrade transport=0", "10.0.0.1"));
        // The first final word used up h1's one turn, so even a valid install=1 from the right
        // address is now refused.
        QVERIFY(!take(run, table, "hostname=h1 upgrade install=1", "10.0.0.1"));
        QVERIFY(!take(run, table, "hostname=h2 upgrade install=1", "10.0.0.2"));
        QCOMPARE(statuses(table), (QStringList{"transport=0", "start", "install=1", ""}));
        // h1 has spoken and h2 was forgotten; h3 had already finished and h4 was never in the run,
        // so nobody is left to wait for.
        QVERIFY(run.isEmpty());
    }

    void eachRunServesAtAPathOfItsOwn_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::newRow("plain") << QStringLiteral("fw-2.5.0.dl");
        // Left unencoded, '#' would start a fragment and '?' a query, cutting the file name short.
        QTest::newRow("blanks and wide characters") << QStringLiteral("固件 v2 #1?.tar.gz");
        // The name holds a literal "%2f". Its percent sign must itself be encoded, as "%252f", or
        // decoding would yield a slash and a different name.
        QTest::newRow("percent and slash-like") << QStringLiteral("100%..%2f.sn");
    }

    void eachRunServesAtAPathOfItsOwn()
    {
        QFETCH(QString, fileName);
        const QByteArray first = RunPath::make(fileName);
        const QByteArray second = RunPath::make(fileName);
        // The same file name is used twice, so the difference has to come from the path's own
        // part, not from the name.
        QVERIFY(first != second);
        for (const QByteArray &path : {first, second}) {
            // A path of the form /token/name splits into three parts, the first empty because of
            // the leading slash. An unencoded slash in the name would make a fourth.
            const QList<QByteArray> parts = path.split('/');
            QCOMPARE(parts.size(), 3);
            QVERIFY(parts.at(0).isEmpty());
            QVERIFY2(QRegularExpression(QStringLiteral("^[0-9a-f]{32}$"))
                         .match(QString::fromLatin1(parts.at(1)))
                         .hasMatch(),
                     path.constData());
            QVERIFY(!path.contains(' '));
            QCOMPARE(QString::fromUtf8(QByteArray::fromPercentEncoding(parts.at(2))), fileName);
            // What a device makes of the command's address.
            const QUrl url = QUrl::fromEncoded("http://192.0.2.1:8001" + path, QUrl::StrictMode);
            QVERIFY(url.isValid());
            QCOMPARE(url.host(), QStringLiteral("192.0.2.1"));
            QCOMPARE(url.fileName(), fileName);
            // The encoded path must survive QUrl byte for byte, otherwise a device would request a
            // different path from the one being served.
            QCOMPARE(url.path(QUrl::FullyEncoded).toLatin1(), path);
        }
    }
};

QTEST_GUILESS_MAIN(TestUpgraderRuns)
#include "tst_upgraderruns.moc"
