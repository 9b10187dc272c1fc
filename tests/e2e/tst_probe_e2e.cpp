// echoScout against simulated devices in the network test bed.

#include "bedfixture.h"
#include "waitlimits.h"

#include <QProcess>
#include <QRegularExpression>
#include <QtTest>

#include <functional>

// Runs the probe program as a child process against simulated devices and checks both ends: the
// text it prints and the datagrams the devices log. Most tests go through runProbe, which plays
// the user at the keyboard, and pass it a condition on the output that tells when enough has
// arrived. The devices started in initTestCase are shared and their log keeps growing, so tests
// that count traffic note its size first and look at what came after. Qt Test runs the slots in
// the order declared, which matters near the end: controlCharactersAreShownEscaped stops the
// shared devices, so a test that needs them must stand before it.
class TestProbeE2e : public QObject
{
    Q_OBJECT

private:
    DevsimRun m_sim;

    // Whole lines of the probe's output that match pattern.
    static int lines(const QString &out, const QString &pattern)
    {
        // The pattern must span a line from its start up to the newline. A last line still without
        // its newline does not count, so a condition built on this cannot hold on half-read
        // output.
        int n = 0;
        for (auto it = QRegularExpression(QStringLiteral("^") + pattern + QStringLiteral("\n"),
                                          QRegularExpression::MultilineOption)
                           .globalMatch(out);
             it.hasNext(); it.next())
            ++n;
        return n;
    }
    static bool answered(const QString &out) { return lines(out, QStringLiteral("recvMsg: .*")) > 0; }

    // Starts the probe, presses ENTER once it asks, and collects its output until done(output)
    // holds, then quietMs more for what must not come.
    static QString runProbe(const QStringList &args, const std::function<bool(const QString &)> &done,
                            int quietMs, int *exitCode = nullptr)
    {
        // If the probe cannot be started the result is an empty string and exitCode keeps the
        // caller's value. A wait that times out is not reported here either; it shows when the
        // caller checks the text.
        QProcess probe;
        probe.start(QStringLiteral(TL_PROBE_PATH), args);
        if (!probe.waitForStarted(WaitLimits::generousMs()))
            return QString();
        QByteArray out;
        // Also ends when the probe has exited, since a run that fails early never prints the
        // prompt and would otherwise use up the whole time limit.
        DevsimRun::waitFor(
            [&] {
                out += probe.readAllStandardOutput();
                return out.contains("press ENTER to send UDP:") || probe.state() == QProcess::NotRunning;
            },
            WaitLimits::kGenerousMs);
        if (probe.state() == QProcess::Running) {
            probe.write("\n");
            DevsimRun::waitFor(
                [&] {
                    out += probe.readAllStandardOutput();
                    return done(QString::fromLatin1(out));
                },
                WaitLimits::kGenerousMs);
            QTest::qWait(quietMs); // lower bound: answers that must not come
            out += probe.readAllStandardOutput();
            // The probe listens for ever; the user ends it with a signal.
            probe.terminate();
        }
        // Reading once more after the exit picks up what was still in the pipe, so the result is
        // complete even with quietMs 0.
        probe.waitForFinished(WaitLimits::generousMs());
        out += probe.readAllStandardOutput();
        // -1 stands for an end by a signal, where exitCode() has no meaning.
        if (exitCode)
            *exitCode = probe.exitStatus() == QProcess::NormalExit ? probe.exitCode() : -1;
        // Latin-1 turns each byte into one character, so tests can compare the exact bytes
        // printed; a two-byte UTF-8 letter appears as two characters.
        return QString::fromLatin1(out);
    }

    static QJsonObject device(const QString &id, const QString &ip, const QString &host)
    {
        // The board model is derived from the id, so D2 reports TLB-D2 and an answer can be traced
        // to its device.
        return QJsonObject{{QStringLiteral("devId"), id},
                           {QStringLiteral("ip"), ip},
                           {QStringLiteral("hostname"), host},
                           {QStringLiteral("boardModel"), QStringLiteral("TLB-") + id},
                           {QStringLiteral("firmware"), QStringLiteral("2.4.10")}};
    }

private slots:
    void initTestCase()
    {
        // A skip in initTestCase skips the tests of the whole class.
        if (!DevsimRun::inBed())
            QSKIP("needs the network test bed (tests/bed/netbed.sh)");
        const QStringList ips = DevsimRun::deviceAddresses();
        QVERIFY(ips.size() >= 3);
        QString error;
        QVERIFY2(m_sim.start({device(QStringLiteral("D1"), ips.at(0), QStringLiteral("dev1")),
                              device(QStringLiteral("D2"), ips.at(1), QStringLiteral("dev2")),
                              device(QStringLiteral("D3"), ips.at(2), QStringLiteral("dev3"))},
                             &error),
                 qPrintable(error));
    }

    void discoveryFindsEveryDevice()
    {
        // The 500 ms after the third host line give a fourth or repeated answer time to appear;
        // the checks for ===[4] and for one line per host rely on it.
        const QString out = runProbe(
            {}, [](const QString &o) { return lines(o, QStringLiteral("hostname=dev\\d")) == 3; }, 500);
        QVERIFY2(out.contains(QLatin1String("sendto succ\n")), qPrintable(out));
        // The number counts answers in order of arrival, so it is not tied to a particular device.
        for (int n = 1; n <= 3; ++n)
            QVERIFY2(
                out.contains(QStringLiteral("===[%1] detect ping_server, content=iAmTambrelLink!\n").arg(n)),
                qPrintable(out));
        QVERIFY(!out.contains(QLatin1String("===[4]")));
        for (const char *host : {"hostname=dev1\n", "hostname=dev2\n", "hostname=dev3\n"})
            QCOMPARE(out.count(QLatin1String(host)), 1);
        QVERIFY(out.contains(QLatin1String("board_model=TLB-D2\n")));
    }

    void fixedIpGetIsAnsweredByTheNamedDeviceOnly()
    {
        const int before = m_sim.entries(QStringLiteral("out")).size();
        const QString out =
            runProbe({QStringLiteral("hostname=dev2"), QStringLiteral("fixedIp"), QStringLiteral("get")},
                     answered, 500);
        QVERIFY2(out.contains(QLatin1String("bindIp=(none), bcastIp=(none), hostname=dev2 fixedIp get \n")),
                 qPrintable(out));
        QCOMPARE(out.count(QLatin1String("recvMsg: ")), 1);
        QVERIFY2(out.contains(QLatin1String("recvMsg: hostname=dev2 fixedIp get")), qPrintable(out));

        // Checks on the device side that D1 and D3 stayed silent: the log since the start of this
        // run holds a single reply, and it is from D2.
        const QList<QJsonObject> replies = m_sim.entries(QStringLiteral("out")).mid(before);
        QCOMPARE(replies.size(), 1);
        QCOMPARE(replies.first().value(QLatin1String("dev")).toString(), QStringLiteral("D2"));
        // The words each followed by one blank.
        bool sawCommand = false;
        for (const QJsonObject &o : m_sim.entries(QStringLiteral("in"), QStringLiteral("D2")))
            sawCommand |=
                o.value(QLatin1String("text")).toString() == QLatin1String("hostname=dev2 fixedIp get ");
        QVERIFY(sawCommand);
    }

    void fixedIpSetThenGetOnDirectedBroadcast()
    {
        QString out =
            runProbe({QStringLiteral("bcastIp=192.0.2.255"), QStringLiteral("hostname=dev3"),
                      QStringLiteral("fixedIp"), QStringLiteral("set"), QStringLiteral("192.0.2.50/24"),
                      QStringLiteral("192.0.2.1"), QStringLiteral("192.0.2.1")},
                     answered, 0);
        QVERIFY2(out.contains(QLatin1String("recvMsg: hostname=dev3 fixedIp set ok\n")), qPrintable(out));
        // A second probe process asks, so the address it prints can only have come from the
        // device, which kept it from the set command.
        out = runProbe({QStringLiteral("bcastIp=192.0.2.255"), QStringLiteral("hostname=dev3"),
                        QStringLiteral("fixedIp"), QStringLiteral("get")},
                       answered, 0);
        QVERIFY2(out.contains(
                     QLatin1String("recvMsg: hostname=dev3 fixedIp get 192.0.2.50/24 192.0.2.1 192.0.2.1\n")),
                 qPrintable(out));
    }

    void boundProbeSendsFromPort9999()
    {
        // Earlier tests have already sent to D1; skipping those entries makes in.first() the
        // datagram of this run, whose source port is under test.
        const int before = m_sim.entries(QStringLiteral("in"), QStringLiteral("D1")).size();
        const QString out = runProbe(
            {QStringLiteral("bindIp=192.0.2.1")},
            [](const QString &o) { return o.contains(QLatin1String("===[3]")); }, 0);
        QVERIFY2(out.contains(QLatin1String("===[3]")), qPrintable(out));
        const QList<QJsonObject> in = m_sim.entries(QStringLiteral("in"), QStringLiteral("D1")).mid(before);
        QVERIFY(!in.isEmpty());
        QCOMPARE(in.first().value(QLatin1String("peer")).toString(), QStringLiteral("192.0.2.1:9999"));
        QCOMPARE(in.first().value(QLatin1String("text")).toString(), QStringLiteral("AreYouTambrelLink?"));
    }

    void helpPrintsUsageAndSendsNothing()
    {
        const int before = m_sim.log().size();
        QProcess probe;
        // Started without runProbe because help must end by itself, with no ENTER and no signal.
        probe.start(QStringLiteral(TL_PROBE_PATH), {QStringLiteral("help")});
        QVERIFY(probe.waitForFinished(WaitLimits::generousMs()));
        QCOMPARE(probe.exitCode(), 0);
        // This local list hides the static lines() function within the test. Dropping empty parts
        // removes the one after the final newline, which leaves five entries.
        const QStringList lines =
            QString::fromLatin1(probe.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 5);
        const QString self = QStringLiteral(TL_PROBE_PATH);
        QCOMPARE(lines.at(0), QStringLiteral("usage: %1 help").arg(self));
        QCOMPARE(lines.at(1), QStringLiteral("usage: %1 bindIp=xxx bcastIp=xxx").arg(self));
        QCOMPARE(lines.at(2), QStringLiteral("usage: %1 hostname=xxx fixedIp get").arg(self));
        QVERIFY(lines.at(3).startsWith(
            QStringLiteral("usage: %1 hostname=xxx fixedIp set 192.168.10.9/24 192.168.10.1 ").arg(self)));
        QCOMPARE(lines.at(4), QStringLiteral("usage: %1 hostname=xxx fixedIp clear").arg(self));
        // Gives a datagram sent by mistake time to reach the log before its size is compared.
        QTest::qWait(300);
        QCOMPARE(m_sim.log().size(), before);
    }

    // Control characters of a reply would clear or overwrite the technician's screen: they are
    // shown escaped, newline and tab stay, and the whole text is printed. Runs its own devices.
    void controlCharactersAreShownEscaped()
    {
        // The new devices take the same addresses as D1 and D2, so the shared ones must go first.
        m_sim.stop();
        const QStringList ips = DevsimRun::deviceAddresses();
        QJsonObject h1 = device(QStringLiteral("H1"), ips.at(0),
                                QStringLiteral("h1 \u001b[2Jcleared\b\b\b\r\rOVERWRITE\t\u007f"));
        // The NUL some firmwares end a datagram with is no part of the text.
        h1.insert(QStringLiteral("trailingNul"), true);
        QJsonObject h2 = device(QStringLiteral("H2"), ips.at(1), QStringLiteral("h2"));
        // The NUL here stands inside the text, unlike the trailing one of h1, so it must be
        // printed as \x00 and the word after it must still appear.
        h2.insert(QStringLiteral("linkAnswer"),
                  QStringLiteral("hostname=h2 \u001b[2Jcleared\b\b\b\r\rOVERWRITE") + QChar(0) +
                      QStringLiteral("rest\u009b\u00e9"));
        DevsimRun hostile;
        QString error;
        QVERIFY2(hostile.start({h1, h2}, &error), qPrintable(error));

        QString out = runProbe(
            {}, [](const QString &o) { return lines(o, QStringLiteral("firmware=.*")) == 2; }, 0);
        QVERIFY2(
            out.contains(QLatin1String(
                "hostname=h1 \\x1b[2Jcleared\\x08\\x08\\x08\\x0d\\x0dOVERWRITE\t\\x7f\nfirmware=2.4.10\n\n")),
            qPrintable(out));
        // Must be checked before the second run is appended, because that output rightly contains
        // \x00.
        QVERIFY2(!out.contains(QLatin1String("\\x00")), qPrintable(out));

        out += runProbe({QStringLiteral("hostname=h2"), QStringLiteral("fixedIp"), QStringLiteral("get")},
                        answered, 0);
        // U+009B is a control character sent in UTF-8 as c2 9b, and both bytes are escaped. U+00E9
        // is a printable letter, so its bytes c3 a9 pass unchanged.
        QVERIFY2(out.contains(QString::fromLatin1(
                     "recvMsg: hostname=h2 \\x1b[2Jcleared\\x08\\x08\\x08\\x0d\\x0dOVERWRITE\\x00rest"
                     "\\xc2\\x9b\xc3\xa9\n")),
                 qPrintable(out));
        // Covers the output of both runs. Newline and tab are left out of the list because they
        // may appear raw.
        for (const char c : {'\x1b', '\b', '\r', '\x7f', '\0'})
            QVERIFY2(!out.contains(QLatin1Char(c)), qPrintable(out));
    }

    void bindFailureEndsWithAnError()
    {
        // Starts at 0 so that a probe that could not be started fails the last check. No devices
        // are needed: the probe has to exit before the prompt, so no ENTER is sent and the
        // condition passed here is not consulted.
        int exitCode = 0;
        const QString out = runProbe(
            {QStringLiteral("bindIp=192.0.2.99")}, [](const QString &) { return true; }, 0, &exitCode);
        QVERIFY2(out.endsWith(QLatin1String("error: bind() fail\n")), qPrintable(out));
        QVERIFY(!out.contains(QLatin1String("press ENTER")));
        QVERIFY(exitCode != 0);
    }
};

// No window is used, so the test runs on a QCoreApplication and needs no display.
QTEST_GUILESS_MAIN(TestProbeE2e)
#include "tst_probe_e2e.moc"
