// The channel volume page's rules, the delay histogram and the clock log, without widgets.

#include "overview/core/clockevents.h"
#include "overview/core/delaystats.h"
#include "volume/core/pagedfetch.h"
#include "volume/core/stripbatches.h"
#include "volume/core/volumerules.h"

#include <QJsonObject>
#include <QtTest>

// Pins down plain functions and small state objects by feeding them literal inputs and comparing
// the results. Qt Test runs each private slot as a test; a slot whose name ends in _data first
// fills a table, and the slot of the same name then runs once per row. No test shares state with
// another, since each stateful object is built inside the slot that uses it. Time is passed in as
// plain numbers, so the timeout case needs no waiting.
class TestVolumeRules : public QObject
{
    Q_OBJECT

private slots:
    void levels_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("version");
        QTest::addColumn<bool>("analogInput");
        QTest::addColumn<int>("meter");
        QTest::addColumn<double>("value");
        // The floor of the meter depends on the row: -90 for an analog input, -60 elsewhere. The
        // value is -120 in both cases.
        QTest::newRow("-inf analog in") << "-inf"
                                        << "3.1.0" << true << -90 << -120.0;
        QTest::newRow("-inf elsewhere") << "-inf"
                                        << "3.1.0" << false << -60 << -120.0;
        // The offset reaches the meter only: -20.7 + 3 = -17.7, cut toward zero to -17, while the
        // value stays -20.7. Without the offset the same text gives -20.
        QTest::newRow("old firmware +3") << "-20.7"
                                         << "3.0.5" << false << -17 << -20.7;
        QTest::newRow("new firmware") << "-20.7"
                                      << "3.1.0" << false << -20 << -20.7;
        // Dotted numbers: 3.0.10 is newer than 3.0.6, so no offset (text order would say older).
        QTest::newRow("3.0.10 is not old") << "-20.7"
                                           << "3.0.10" << false << -20 << -20.7;
        QTest::newRow("empty version is old") << "-20.7"
                                              << "" << false << -17 << -20.7;
        // The meter stops at 0, but the value keeps the 2.5 that was read.
        QTest::newRow("above full scale") << "2.5"
                                          << "3.1.0" << false << 0 << 2.5;
        QTest::newRow("not a number") << "loud"
                                      << "3.1.0" << true << 0 << 0.0;
        // 1e300 does not fit an int, so the meter has to be limited before the conversion;
        // converting first would be undefined behaviour.
        QTest::newRow("huge") << "1e300"
                              << "3.1.0" << true << 0 << 1e300;
    }

    void levels()
    {
        QFETCH(QString, text);
        QFETCH(QString, version);
        QFETCH(bool, analogInput);
        const VolumeRules::Level l = VolumeRules::levelOf(text, version, analogInput);
        QTEST(l.meter, "meter");
        QTEST(l.value, "value");
        // The same through the offset worked out once per device.
        VolumeRules::LevelOffsets offsets;
        // The offsets object is new for each row, so this is always a first lookup for D1. Both
        // routes must agree with the same expected columns.
        const VolumeRules::Level once =
            VolumeRules::levelWith(text, offsets.needsOffset(QStringLiteral("D1"), version), analogInput);
        QTEST(once.meter, "meter");
        QTEST(once.value, "value");
    }

    // The offset is kept per device and worked out again when the device's version changes.
    void offsetFollowsTheVersion()
    {
        VolumeRules::LevelOffsets offsets;
        QVERIFY(offsets.needsOffset(QStringLiteral("D1"), QStringLiteral("3.0.5")));
        QVERIFY(!offsets.needsOffset(QStringLiteral("D2"), QStringLiteral("3.1.0")));
        // Asking again with an unchanged version, after another device was asked in between, must
        // give the same answer.
        QVERIFY(offsets.needsOffset(QStringLiteral("D1"), QStringLiteral("3.0.5")));
        // An upgrade, then a downgrade, of the same device.
        QVERIFY(!offsets.needsOffset(QStringLiteral("D1"), QStringLiteral("3.0.10")));
        // A null version counts as old, like the empty one in the level rows.
        QVERIFY(offsets.needsOffset(QStringLiteral("D1"), QString()));
        QVERIFY(!offsets.needsOffset(QStringLiteral("D2"), QStringLiteral("3.1.0")));
        // Past the bound the answers stay right.
        for (int i = 0; i < 3 * VolumeRules::LevelOffsets::kMaxDevices; ++i) {
            // Even numbers get 2.9, which needs the offset, and odd ones 3.0.6, which does not.
            // With 3.0.5 above, this fixes the boundary: 3.0.6 is already new.
            const QString version = i % 2 ? QStringLiteral("3.0.6") : QStringLiteral("2.9");
            QCOMPARE(offsets.needsOffset(QStringLiteral("N%1").arg(i), version), i % 2 == 0);
        }
        QVERIFY(offsets.size() <= VolumeRules::LevelOffsets::kMaxDevices);
        // D1 may or may not still be held after so many other devices. The answer must be right
        // either way, because it follows from the version passed in.
        QVERIFY(offsets.needsOffset(QStringLiteral("D1"), QStringLiteral("1.0")));
    }

    void gainsAndJumps()
    {
        // Text goes through the same limits as clampDb, -60 to 12, so -inf ends at the lower one.
        QCOMPARE(VolumeRules::gainOf(QStringLiteral("-inf")), -60.0f);
        QCOMPARE(VolumeRules::gainOf(QStringLiteral("15")), 12.0f);
        QCOMPARE(VolumeRules::gainOf(QStringLiteral("-3.5")), -3.5f);
        QCOMPARE(VolumeRules::clampDb(20), 12.0);
        QCOMPARE(VolumeRules::clampDb(-100), -60.0);
        // The sum is 0.30000000000000004 as a double, so the text has to be rounded to read 0.3.
        QCOMPARE(VolumeRules::dbText(0.1 + 0.2), QStringLiteral("0.3"));
        // Net jump 3 behind 8 analog inputs, then the range errors.
        QCOMPARE(VolumeRules::jumpTarget(QStringLiteral("3"), 8, 8), 10);
        // The typed number counts from one while the target counts from zero: 3 gives 8 + 3 - 1 =
        // 10. So 0 is too low and 9 is past the 8 channels, and both give -1, as does text without
        // a number.
        for (const char *bad : {"0", "9", "x", ""})
            QCOMPARE(VolumeRules::jumpTarget(QLatin1String(bad), 8, 8), -1);
        QCOMPARE(VolumeRules::preampStepText(2), QStringLiteral("20"));
        QCOMPARE(VolumeRules::preampStepText(7), QString());
    }

    void rowKinds_data()
    {
        QTest::addColumn<QString>("pageModel");
        QTest::addColumn<QString>("announced");
        QTest::addColumn<int>("input");
        QTest::addColumn<int>("kind");
        // The kind changes between input 3 and input 4 on this model, so these two rows hold both
        // sides of the limit.
        QTest::newRow("kvr208 input 3") << "kvr208"
                                        << "kvr208" << 3 << 0;
        QTest::newRow("kvr208 input 4") << "kvr208"
                                        << "kvr208" << 4 << 1;
        QTest::newRow("kvr08d has no counts") << "kvr08d"
                                              << "kvr08d" << 0 << 1;
        QTest::newRow("p model by announcement") << "kvr0808"
                                                 << "kvr0808p" << 12 << 0;
        QTest::newRow("kvr1616") << "kvr1616"
                                 << "kvr1616" << 15 << 0;
        QTest::newRow("other") << "pyx2"
                               << "pyx2" << 0 << 1;
    }

    void rowKinds()
    {
        QFETCH(QString, pageModel);
        QFETCH(QString, announced);
        QFETCH(int, input);
        // The page model is passed as both the first and the third argument; only the announced
        // name can differ from it.
        QTEST(VolumeRules::analogInputKind(pageModel, announced, pageModel, input), "kind");
    }

    void pagedFetch()
    {
        // 16 inputs in two pages, then done; a second chain waits for the first.
        PagedFetch f(6000);
        QVERIFY(f.begin(0));
        QVERIFY(!f.begin(1000));
        QCOMPARE(f.advance(8, 16, 1000), PagedFetch::Next);
        QCOMPARE(f.nextStart(), 8);
        QCOMPARE(f.advance(16, 16, 1100), PagedFetch::Done);
        QVERIFY(!f.running());
        // A reply that arrives after the chain has ended must not restart it or count as a page.
        QCOMPARE(f.advance(16, 16, 1200), PagedFetch::Ignored);

        // idNext that does not move, or goes past the count, ends the chain.
        QVERIFY(f.begin(2000));
        QCOMPARE(f.advance(8, 16, 2000), PagedFetch::Next);
        QCOMPARE(f.advance(8, 16, 2100), PagedFetch::Stalled);
        // A stall frees the chain at once: this begin succeeds 200 after the previous one, far
        // inside the stale time of 6000.
        QVERIFY(f.begin(2200));
        // A new chain starts at 0, so a next index of 0 has not moved.
        QCOMPARE(f.advance(0, 16, 2200), PagedFetch::Stalled);
        QVERIFY(f.begin(2300));
        QCOMPARE(f.advance(40, 16, 2300), PagedFetch::Stalled);

        // A chain the device stopped answering is given up after the stale time.
        QVERIFY(f.begin(3000));
        // At 8999 the chain is 5999 old and still blocks a new one; at 9000 it has reached 6000
        // and is replaced.
        QVERIFY(!f.begin(8999));
        QVERIFY(f.begin(9000));
    }

    void histogram_data()
    {
        QTest::addColumn<qint64>("value");
        QTest::addColumn<int>("base");
        QTest::addColumn<int>("percent");
        // The top of the scale is the base to the sixth power, and the percent is the logarithm of
        // the value to that base, divided by 6 and cut to a whole number. With base 4 the top is
        // 4096, so 4095 just fits and gives 99.
        QTest::newRow("4095") << qint64(4095) << 4 << 99;
        // Reaching the top doubles the base: 4096 is 8 to the fourth, and 4 / 6 gives 66.
        QTest::newRow("4096 grows") << qint64(4096) << 8 << 66;
        QTest::newRow("5000") << qint64(5000) << 8 << 68;
        QTest::newRow("1") << qint64(1) << 4 << 0;
        // Zero has no logarithm, so it needs its own case and shares 0 percent with the value 1.
        QTest::newRow("0") << qint64(0) << 4 << 0;
        // Base 1024 tops out at 2^60, so the base must reach 2048, whose top is 2^66. That is
        // beyond a qint64, so the top cannot be worked out in 64-bit integers. The percent is 63 /
        // 66, cut to 95.
        QTest::newRow("int64 max") << std::numeric_limits<qint64>::max() << 2048 << 95;
    }

    void histogram()
    {
        QFETCH(qint64, value);
        DelayHistogram h;
        // The scale has to grow before percent is asked, because percent is relative to the
        // current base.
        h.grow({value, 0, 0, 0, 0, 0, 0});
        QTEST(h.scaleBase(), "base");
        QTEST(h.percent(value), "percent");
    }

    void histogramLabels()
    {
        DelayHistogram h;
        QCOMPARE(h.label(6), QStringLiteral("4096"));
        h.grow({4096, 0, 0, 0, 0, 0, 0});
        QCOMPARE(h.label(6), QStringLiteral("262144"));
        // The reset goes down to base 2, not to the base 4 of a new histogram, which is why the
        // labels below are powers of two.
        h.resetScale();
        QStringList labels;
        for (int k = 0; k < 7; ++k)
            labels << h.label(k);
        QCOMPARE(labels.join(QLatin1Char(' ')), QStringLiteral("1 2 4 8 16 32 64"));
        // The result tells whether the scale changed: 63 lies below the top of 64 and leaves it
        // alone, while 64 reaches it.
        QVERIFY(!h.grow({63, 0, 0, 0, 0, 0, 0}));
        QVERIFY(h.grow({64, 0, 0, 0, 0, 0, 0}));
    }

    void delayStats()
    {
        const DelayStats s = DelayStats::fromReply(QJsonObject{
            {"out4ms", "5"}, {"notContinue", "0"}, {"exceedDelay", "2"}, {"in125", "abc"}, {"in250", 7}});
        QCOMPARE(s.lateText(1), QStringLiteral("5/0/2"));
        // Mode 0 gives the sum of the three late counters, 5 + 0 + 2, where mode 1 lists them. The
        // last bar holds the same sum.
        QCOMPARE(s.lateText(0), QStringLiteral("7"));
        QCOMPARE(s.bars()[6], qint64(7));
        QCOMPARE(s.texts[1], QStringLiteral("0")); // not a number
        QCOMPARE(s.texts[2], QStringLiteral("0")); // not a JSON string
        QCOMPARE(s.texts[0], QStringLiteral("0")); // missing
    }

    void streamEntries()
    {
        // The first part of the address goes in the top byte. The unsigned suffix matters, since
        // 192 shifted by 24 does not fit a signed int.
        const quint32 src = (192u << 24) | (168u << 16) | (1u << 8) | 20u;
        const quint32 dst = (192u << 24) | (168u << 16) | (1u << 8) | 31u;
        QCOMPARE(delayStreamEntry(true, 3, src, dst), QStringLiteral("ucast:3 192.168.1.20->192.168.1.31"));
        // Starts as the opposite of the expected result, so the check below fails if the call does
        // not write the flag.
        bool ucast = true;
        QCOMPARE(delayStreamSdpId(QStringLiteral("mcast:12 10.0.0.5->239.1.1.2"), &ucast),
                 QStringLiteral("12"));
        QVERIFY(!ucast);
        QCOMPARE(delayStreamSdpId(QStringLiteral("ucast:3 a->b"), &ucast), QStringLiteral("3"));
        QVERIFY(ucast);
        // A list line that is not a stream entry yields an empty id.
        QCOMPARE(delayStreamSdpId(QStringLiteral("暂无活跃通道"), &ucast), QString());
    }

    void clockLog()
    {
        const QString event = QStringLiteral(
            "{\"devId\":\"D1\",\"event\":\"lock\",\"ops\":\"clockEvent\",\"remoteIp\":\"192.0.2.10\"}");
        // The line is logged only when remoteIp matches the given address, and it drops ops and
        // remoteIp.
        QCOMPARE(clockEventLine(event, QStringLiteral("192.0.2.10")),
                 QStringLiteral("{\"devId\":\"D1\",\"event\":\"lock\"}"));
        QCOMPARE(clockEventLine(event, QStringLiteral("192.0.2.11")), QString());
        QCOMPARE(clockEventLine(QStringLiteral("not json"), QStringLiteral("192.0.2.10")), QString());
        // Offline the page has no address: nothing is logged.
        QCOMPARE(clockEventLine(QStringLiteral("{\"ops\":\"clockEvent\"}"), QString()), QString());
    }

    // The strips' fixed captions are made again when the language changes.
    void fixedNames_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("chinese");
        QTest::addColumn<QString>("english");
        // Keys count from zero and captions from one, so In:0 becomes input 1.
        QTest::newRow("analog in") << "In:0" << QStringLiteral("输入1") << "In1";
        QTest::newRow("network in") << "netIn:15" << QStringLiteral("网络输入16") << "NetIn16";
        QTest::newRow("analog out") << "out:1" << QStringLiteral("输出2") << "Out2";
        QTest::newRow("network out") << "netOut:7" << QStringLiteral("网络输出8") << "NetOut8";
        QTest::newRow("unknown kind") << "gainIn:0" << QString() << QString();
        QTest::newRow("no number") << "In:x" << QString() << QString();
        QTest::newRow("negative") << "In:-1" << QString() << QString();
        QTest::newRow("no key") << "" << QString() << QString();
    }

    void fixedNames()
    {
        QFETCH(QString, key);
        QFETCH(QString, chinese);
        QFETCH(QString, english);
        QCOMPARE(VolumeRules::fixedName(key, true), chinese);
        QCOMPARE(VolumeRules::fixedName(key, false), english);
    }

    // Strips come at most a batch at a time, the shown tab's first; a switch of tab turns the
    // building to it; a tab planned with strips keeps its plan when the page is filled again.
    void stripBatches_data()
    {
        QTest::addColumn<int>("batch");
        QTest::addColumn<int>("in");
        QTest::addColumn<int>("out");
        QTest::addColumn<int>("switchAfter"); // steps before the output tab is shown; -1 never
        QTest::addColumn<QString>("steps");   // "i2" = two input strips
        QTest::newRow("inputs first") << 2 << 5 << 3 << -1 << "i2 i2 i1 o2 o1";
        // One step is taken for the inputs, then the tab changes: the outputs are finished as 2
        // and 1, and the 3 inputs left follow as 2 and 1.
        QTest::newRow("output tab shown mid-way") << 2 << 5 << 3 << 1 << "i2 o2 o1 i2 i1";
        QTest::newRow("shown from the start") << 3 << 4 << 4 << 0 << "o3 o1 i3 i1";
        QTest::newRow("no outputs") << 4 << 11 << 0 << -1 << "i4 i4 i3";
        QTest::newRow("nothing") << 2 << 0 << 0 << -1 << "";
        QTest::newRow("negative counts") << 2 << -4 << 1 << -1 << "o1";
        // A batch of 0 is raised to 1; otherwise the first step would be empty and the strips
        // never built.
        QTest::newRow("batch below one builds one") << 0 << 2 << 0 << -1 << "i1 i1";
    }

    void stripBatches()
    {
        QFETCH(int, batch);
        QFETCH(int, in);
        QFETCH(int, out);
        QFETCH(int, switchAfter);
        StripBatches plan(batch);
        plan.plan(false, in);
        plan.plan(true, out);
        QStringList steps;
        // The limit of 50 keeps a plan that never finishes from hanging the test; the done check
        // after the loop then fails instead.
        for (int n = 0; n < 50; ++n) {
            if (n == switchAfter)
                plan.setShownTab(true);
            const StripBatches::Step s = plan.next();
            if (s.count == 0)
                break;
            // Compared with the plan's own batch, not the row's, because a row value of 0 has been
            // raised to 1.
            QVERIFY(s.count <= plan.batch());
            steps << QStringLiteral("%1%2").arg(s.output ? QLatin1Char('o') : QLatin1Char('i')).arg(s.count);
            // Progress is counted here, so each step must be reported before the next one is asked
            // for.
            plan.built(s.output, s.count);
        }
        QTEST(steps.join(QLatin1Char(' ')), "steps");
        QVERIFY(plan.done());
    }

    void stripPlansAreKept()
    {
        StripBatches plan(2);
        plan.plan(false, 0); // a device without channels yet: planned again later
        QVERIFY(!plan.planned(false));
        // The plan of zero above left this side unplanned, so this count is accepted.
        plan.plan(false, 6);
        plan.built(false, 2);
        plan.plan(false, 3); // filled again for another device: the strips stay as planned
        QCOMPARE(plan.wanted(false), 6);
        QCOMPARE(plan.missing(false), 4);
        plan.built(false, 40); // never more than planned
        QCOMPARE(plan.missing(false), 0);
        // A negative count must not bring strips back: nothing is missing before it and the plan
        // is still done after it.
        plan.built(false, -3);
        QVERIFY(plan.done());
    }
};

// Runs the tests without creating an application object, so nothing here may depend on an event
// loop.
QTEST_APPLESS_MAIN(TestVolumeRules)
#include "tst_volumerules.moc"
