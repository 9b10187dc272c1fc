// The controller's traffic with a simulated device in the network test bed: discovery into the
// registry, the start-up queries and their replies, channel names, a page request and its
// renamed reply, and a new adapter choice.

#include "bedfixture.h"
#include "core/deviceregistry.h"
#include "core/mythread.h"
#include "mainwindow.h"
#include "receivedtexts.h"
#include "waitlimits.h"

#include <QJsonDocument>
#include <QSignalSpy>
#include <QtTest>

#include <algorithm>

namespace {

// Drives a real main window against one simulated device and checks both ends: what the device
// logged as received, and what the controller's registry and signals show. The simulator and
// window are started once and shared by the tests, which run in declaration order and build on
// each other's state. Discovery must succeed first, then a rename is sent through the window, and
// finally the adapter is chosen again so that the device is dropped and found anew. Since the
// controller works asynchronously, each step polls for a condition with a time limit before exact
// values are compared.
const QString kDevId = QStringLiteral("E2E-1");

// Looks the device up again on each call, so the polling lambdas see changes. An empty devId in
// the result means the registry does not hold the device.
s_dev_detail record()
{
    return getDevDetail(kDevId);
}

// Text that is not a JSON object gives an empty object, so its "ops" reads as an empty string
// instead of failing.
QJsonObject parse(const QString &text)
{
    return QJsonDocument::fromJson(text.toUtf8()).object();
}

} // namespace

// The log and the registry carry over from one test to the next, so counts taken from them include
// earlier traffic.
class TestDispatchE2e : public QObject
{
    Q_OBJECT

private:
    // Its log accumulates over the whole run; tests that need fresh traffic compare against an
    // earlier count or an exact total.
    DevsimRun m_sim;
    MainWindow *m_window = nullptr;

    // The device's log entries of one direction whose text has this "ops".
    QList<QJsonObject> requests(const QString &ops) const
    {
        QList<QJsonObject> result;
        for (const QJsonObject &e : m_sim.entries(QStringLiteral("in"), kDevId)) {
            if (parse(e.value(QLatin1String("text")).toString()).value(QLatin1String("ops")).toString() ==
                ops)
                result << e;
        }
        return result;
    }

private slots:
    // A skip or failure here keeps the test functions from running at all.
    void initTestCase()
    {
        if (!DevsimRun::inBed())
            QSKIP("needs the network test bed (tests/bed/netbed.sh)");
        const QString ip = DevsimRun::deviceAddresses().value(0);
        // Later tests compare against these values. Six transmit names with a page size of 4 force
        // a second page, and the repeated announcement lets the device be found again after it has
        // been dropped.
        QJsonObject device{{"devId", kDevId},
                           {"ip", ip},
                           {"name", "Stage box"},
                           {"port", "9998"},
                           {"chNumRx", "6"},
                           {"chNumTx", "6"},
                           {"phyChNumRx", "2"},
                           {"phyChNumTx", "2"},
                           {"namePage", 4},
                           {"txChNames", QJsonArray{"Vox 1", "Vox 2", "Gtr", "Bass", "Kick", "Snare"}},
                           {"firmware", "3.1.4"},
                           {"subVersion", "b7"},
                           {"model", "kvr232"},
                           {"temp", "47.5"},
                           {"lock", "0x10003"},
                           {"dspLock", "0x1"},
                           {"password", "1234"},
                           {"announce", true},
                           {"announceMs", 500}};
        QString error;
        // The device is started before the window exists, so it is there to be discovered once the
        // controller has its port.
        QVERIFY2(m_sim.start({device}, &error), qPrintable(error));
        m_window = new MainWindow;
        m_window->show();
        // The bed's controller side has one usable address: it is chosen without asking.
        QVERIFY(DevsimRun::waitFor([] { return g_myThread->unicastPort() != 0; }, WaitLimits::kGenerousMs));
        QCOMPARE(g_boundIp.load(), 0xC0000201u);
    }

    void cleanupTestCase()
    {
        // Deleting a null pointer does nothing, so this also holds when the setup ended before
        // creating the window.
        delete m_window;
        m_sim.stop();
    }

    void deviceIsFoundQueriedAndFilled()
    {
        // Default channel names first...
        QVERIFY(DevsimRun::waitFor([] { return !record().devId.isEmpty(); }, WaitLimits::kGenerousMs));
        // One copy is taken so that the checks below look at a single state while replies go on
        // changing the registry.
        const s_dev_detail first = record();
        QCOMPARE(first.name, QStringLiteral("Stage box"));
        QCOMPARE(first.txChNameList.value(0), QStringLiteral("NetOut1"));
        QCOMPARE(first.rxChNameList.size(), 6);
        // Default names count from 1 and list positions from 0, so position 1 holds "AnalogIn2".
        QCOMPARE(first.phyRxChNameList.value(1), QStringLiteral("AnalogIn2"));

        // ...then the device's own, page by page through all four lists.
        QVERIFY(DevsimRun::waitFor([] { return record().phyRxChNameList.value(1) == QLatin1String("Mic 2"); },
                                   WaitLimits::kGenerousMs));
        // The checks that follow do not wait, so they rely on the physical receive names awaited
        // above being the last list to fill.
        const s_dev_detail named = record();
        QCOMPARE(named.txChNameList, (QStringList{"Vox 1", "Vox 2", "Gtr", "Bass", "Kick", "Snare"}));
        QCOMPARE(named.rxChNameList.value(5), QStringLiteral("Rx 6"));
        QCOMPARE(named.phyTxChNameList, (QStringList{"Line 1", "Line 2"}));
        QCOMPARE(requests(QStringLiteral("getAllChNameTx")).size(), 2); // 4 + 2 names

        // The nine start-up queries, in order, each on its port, one by one.
        const QList<QPair<QString, int>> expected = {
            {R"({"ops":"getLock"})", 9995},
            {R"({"ops":"getLock","uiTag":"dspUiTag"})", 8999},
            {R"({"new":"","old":"","ops":"setPassword"})", 9994},
            {R"({"idStart":"0","ops":"getAllChNameRx"})", 9998},
            {R"({"ops":"getVersion"})", 9994},
            {R"({"ops":"getDebugInfo"})", 9994},
            {R"({"name":"customOemType","ops":"getOemData"})", 9994},
            {R"({"ops":"getIp"})", 9994},
            {R"({"ops":"getCustomStr"})", 9998},
        };
        // The last of the nine queries is awaited, so the log is not read halfway through the
        // sequence.
        QVERIFY(DevsimRun::waitFor([this] { return !requests(QStringLiteral("getCustomStr")).isEmpty(); },
                                   WaitLimits::kGenerousMs));
        QList<QJsonObject> seen;
        QList<qint64> gaps;
        // Texts are compared whole, key order included. A query sent more than once is collected
        // each time, so there may be more than nine matches.
        for (const QJsonObject &e : m_sim.entries(QStringLiteral("in"), kDevId)) {
            const QString text = e.value(QLatin1String("text")).toString();
            for (const auto &q : expected) {
                if (text == q.first)
                    seen << e;
            }
        }
        // The log is in the order the simulator read its four ports; the kernel's receive times
        // give the order the queries came in.
        std::stable_sort(seen.begin(), seen.end(), [](const QJsonObject &a, const QJsonObject &b) {
            return a.value(QLatin1String("t")).toDouble() < b.value(QLatin1String("t")).toDouble();
        });
        QVERIFY(seen.size() >= expected.size());
        // Only the nine earliest matches count; a repeat among them would shift the rest and fail
        // the comparison by position.
        seen = seen.mid(0, expected.size());
        for (int i = 0; i < expected.size(); ++i) {
            QCOMPARE(seen.at(i).value(QLatin1String("text")).toString(), expected.at(i).first);
            QCOMPARE(seen.at(i).value(QLatin1String("port")).toInt(), expected.at(i).second);
            QVERIFY(
                seen.at(i).value(QLatin1String("peer")).toString().startsWith(QLatin1String("192.0.2.1:")));
            if (i > 0) {
                const qint64 gap = qint64(seen.at(i).value(QLatin1String("t")).toDouble() -
                                          seen.at(i - 1).value(QLatin1String("t")).toDouble());
                // One query sent late on a busy machine shortens the next gap, so single gaps only
                // prove the queries are not a burst (checked limit: nor a stall).
                QVERIFY2(
                    gap >= 5 && gap < DevsimRun::scaledMs(1000),
                    qPrintable(QStringLiteral("query %1 came %2 ms after the one before").arg(i).arg(gap)));
                gaps << gap;
            }
        }
        std::sort(gaps.begin(), gaps.end());
        // Nine queries give eight gaps, so index 8 / 2 = 4 is the fifth smallest. Up to four gaps
        // may fall below 18 ms without failing the test.
        QVERIFY2(gaps.at(gaps.size() / 2) >= 18,
                 qPrintable(QStringLiteral("median gap %1 ms").arg(gaps.at(gaps.size() / 2))));

        // Their replies fill the record.
        QVERIFY(
            DevsimRun::waitFor([] { return !record().temperature.isEmpty() && !record().version.isEmpty(); },
                               WaitLimits::kGenerousMs));
        const s_dev_detail filled = record();
        QCOMPARE(filled.version, QStringLiteral("3.1.4"));
        QCOMPARE(filled.subVersion, QStringLiteral("b7"));
        QCOMPARE(filled.model, QStringLiteral("kvr232"));
        QCOMPARE(filled.temperature, QStringLiteral("47.5"));
        // The record holds states, not the raw words: the device's lock 0x10003 gives routeLock 1
        // and devLock 2, and its dspLock 0x1 gives 2.
        QCOMPARE(filled.routeLock, 1);
        QCOMPARE(filled.devLock, 2);
        QCOMPARE(filled.dspLock, 2);
        QCOMPARE(filled.hasPassword, true); // the empty-password probe was refused
        QCOMPARE(filled.sampleRateArr, (QStringList{"44100", "48000", "96000"}));
        QCOMPARE(filled.ptpPriority, 128);
    }

    // Needs the device found by the test before. The page's "setChName" with inOrOut "1" must
    // reach the device as "setChNameTx", with "ch" turned into "id", and the reply must come back
    // under the page's own name.
    void pageRequestAndRenamedReply()
    {
        QVERIFY(!record().devId.isEmpty());
        // The spy is attached before the request, so a quick reply cannot be missed.
        QSignalSpy back(m_window, &MainWindow::sendBackDataSignal);
        m_window->recvChangeData(
            QStringLiteral(R"({"devId":"%1","ops":"setChName","inOrOut":"1","ch":"2","name":"Keys"})")
                .arg(kDevId));

        QVERIFY(DevsimRun::waitFor([this] { return !requests(QStringLiteral("setChNameTx")).isEmpty(); },
                                   WaitLimits::kGenerousMs));
        const QJsonObject in = requests(QStringLiteral("setChNameTx")).first();
        QCOMPARE(in.value(QLatin1String("port")).toInt(), 9998);
        QCOMPARE(in.value(QLatin1String("text")).toString(),
                 QStringLiteral(R"({"id":"2","name":"Keys","ops":"setChNameTx"})"));

        // The expected reply carries the page's fields next to the device's "id" and "result". It
        // is compared as text, so the alphabetical key order matters.
        const QString renamed =
            QStringLiteral(
                R"({"ch":"2","devId":"%1","id":"2","inOrOut":"1","name":"Keys","ops":"setChName","result":"succ"})")
                .arg(kDevId);
        QVERIFY(DevsimRun::waitFor(
            [&] {
                // Other messages may use the same signal, so all those caught so far are searched.
                for (const QList<QVariant> &args : back) {
                    if (args.first().toString() == renamed)
                        return true;
                }
                return false;
            },
            WaitLimits::kGenerousMs));
        int copies = 0;
        // Each match adds 1, which shows that the reply was passed on once and not repeated.
        for (const QList<QVariant> &args : back)
            copies += args.first().toString() == renamed;
        QCOMPARE(copies, 1);
        // Channel "2" is a position counted from 0: the third name, "Gtr", has become "Keys".
        QCOMPARE(record().txChNameList.value(2), QStringLiteral("Keys"));

        // A name the device refuses (empty) leaves the cached name alone.
        m_window->recvChangeData(
            QStringLiteral(R"({"devId":"%1","ops":"setChName","inOrOut":"1","ch":"2","name":" "})")
                .arg(kDevId));
        // The total is 2 because the log still holds the first rename.
        QVERIFY(DevsimRun::waitFor([this] { return requests(QStringLiteral("setChNameTx")).size() == 2; },
                                   WaitLimits::kGenerousMs));
        // An unchanged name gives no event to wait for, so the refusal gets a fixed time to arrive
        // before the check.
        QTest::qWait(200);
        QCOMPARE(record().txChNameList.value(2), QStringLiteral("Keys"));
    }

    void newAdapterChoiceExpiresAndRediscovers()
    {
        QVERIFY(!record().devId.isEmpty());
        // Both collectors are attached before the new choice, so neither the removal nor the
        // return can slip past them.
        const ReceivedTexts removed(m_window, &MainWindow::signal_send_delDev);
        const ReceivedTexts added(m_window, &MainWindow::signal_send_addDev);
        // Queries from the first discovery stay in the log; only a count above this one proves
        // that the device was asked again.
        const int versionQueries = requests(QStringLiteral("getVersion")).size();
        {
            // The inner block releases the write lock before the confirmation runs. The address is
            // the one already in use, so even an unchanged choice must drop the device.
            QWriteLocker locker(&g_deviceRegistry->lock);
            g_deviceRegistry->curIp = QStringLiteral("192.0.2.1");
        }
        m_window->on_selectIp_confirm();
        QVERIFY(DevsimRun::waitFor([&] { return !removed.texts().isEmpty(); }, WaitLimits::kGenerousMs));
        QCOMPARE(removed.texts().first(), kDevId);
        // Seeing the record empty first matters: otherwise the wait for its return could be met by
        // the old record.
        QVERIFY(DevsimRun::waitFor([] { return record().devId.isEmpty(); }, WaitLimits::kGenerousMs));
        QVERIFY(g_myThread->isRunning());

        // It comes back with its next announcement and is queried again.
        QVERIFY(DevsimRun::waitFor([] { return !record().devId.isEmpty(); }, WaitLimits::kGenerousMs));
        // The registry holds a device a batch before the window hears of it.
        QVERIFY(DevsimRun::waitFor([&] { return !added.texts().isEmpty(); }, WaitLimits::kGenerousMs));
        QCOMPARE(added.texts().last(), kDevId);
        QVERIFY(
            DevsimRun::waitFor([&] { return requests(QStringLiteral("getVersion")).size() > versionQueries; },
                               WaitLimits::kGenerousMs));
        // The old record is gone by now, so this version can only come from a reply after the
        // rediscovery.
        QVERIFY(DevsimRun::waitFor([] { return record().version == QLatin1String("3.1.4"); },
                                   WaitLimits::kGenerousMs));
    }
};

QTEST_MAIN(TestDispatchE2e)
#include "tst_dispatch_e2e.moc"
