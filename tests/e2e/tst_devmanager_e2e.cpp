// The device-manager library fed by a small socket loop in the controller's namespace, against
// simulated devices: announcements, PTP and route events, paged route tables (also from a device
// that answers ids out of range) and SAP stream announcements.

#include "bedfixture.h"
#include "pvo_lib/DevManager.h"
#include "pvo_lib/libhooks.h"
#include "waitlimits.h"

#include <QNetworkDatagram>
#include <QNetworkInterface>
#include <QTimer>
#include <QUdpSocket>
#include <QtTest>

namespace {

// Plays the host program for the device-manager library and checks what the library makes of
// simulated devices. A timer pass empties three UDP sockets into the matching library entries and
// then ticks the library; its requests leave through the send hook on m_unicast, and its
// notifications collect in m_events. The slots run in declaration order on the same library state,
// so later ones build on the devices found by the first. They compare the library's records,
// m_events and the simulator's own log of datagrams in and out. Timer and sockets depend on a
// running event loop, which is why the tests wait for conditions.
QStringList g_warnings;
QtMessageHandler g_previousHandler = nullptr;

// Keeps warnings of the one category for the later per-device counts.
void catchWarnings(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type == QtWarningMsg && context.category && qstrcmp(context.category, "tl.devmanager") == 0)
        g_warnings.append(message);
    // Handing every message on keeps the normal test output, including the warnings collected
    // above.
    if (g_previousHandler)
        g_previousHandler(type, context, message);
}

} // namespace

class TestDevManagerE2e : public QObject
{
    Q_OBJECT

private:
    DevsimRun m_sim;
    QUdpSocket m_mcast;
    QUdpSocket m_sap;
    QUdpSocket m_unicast;
    QTimer m_pass;
    QList<QJsonObject> m_events;

    // One pass of the loop: every pending datagram of each socket to its library entry, then a tick.
    void pass()
    {
        // Takes everything that is pending, so a burst between two timeouts is handled in one
        // pass; receiveDatagram is what removes a datagram and lets the loop end.
        const auto drain = [](QUdpSocket &socket, const std::function<void(const QNetworkDatagram &)> &feed) {
            while (socket.hasPendingDatagrams())
                feed(socket.receiveDatagram());
        };
        drain(m_mcast, [](const QNetworkDatagram &d) {
            userCallLib_handleUdp_mcast(d.data().constData(), int(d.data().size()),
                                        d.senderAddress().toIPv4Address(), quint16(d.senderPort()));
        });
        drain(m_sap, [](const QNetworkDatagram &d) {
            userCallLib_handleUdp_sap(d.data().constData(), int(d.data().size()),
                                      d.senderAddress().toIPv4Address(), quint16(d.senderPort()));
        });
        drain(m_unicast, [](const QNetworkDatagram &d) {
            userCallLib_handleUdp_gui(d.data().constData(), int(d.data().size()),
                                      d.senderAddress().toIPv4Address());
        });
        // The same 20 as the interval m_pass is started with; change the two together.
        userCallLib_tick(20);
    }

    bool joinOn(QUdpSocket &socket, quint16 port, const QStringList &groups)
    {
        QNetworkInterface controllerSide;
        for (const QNetworkInterface &iface : QNetworkInterface::allInterfaces()) {
            for (const QNetworkAddressEntry &e : iface.addressEntries()) {
                if (e.ip() == QHostAddress(QStringLiteral("192.0.2.1")))
                    controllerSide = iface;
            }
        }
        // The bind has to come before joinMulticastGroup, and with an IPv4 address, because the
        // groups are IPv4. The sharing flags let other sockets use the same port.
        if (!socket.bind(QHostAddress::AnyIPv4, port,
                         QUdpSocket::ShareAddress | QUdpSocket::ReuseAddressHint))
            return false;
        for (const QString &g : groups) {
            if (!socket.joinMulticastGroup(QHostAddress(g), controllerSide))
                return false;
        }
        return true;
    }

    // Lists the matching events in order of arrival with duplicates kept, so callers can compare
    // sequences or count repeats. An event without "devId" is represented by its "name", as the
    // stream check in sapStreamsAppear needs.
    QStringList eventTags(const QString &ops) const
    {
        QStringList tags;
        for (const QJsonObject &e : m_events) {
            if (e.value("ops").toString() == ops)
                tags.append(e.value(e.contains("devId") ? "devId" : "name").toString());
        }
        return tags;
    }

    // The extra keys go in last, so they replace a default of the same name. For "D1" the default
    // hostname is "d1".
    static QJsonObject device(const QString &id, const QString &ip, const QJsonObject &extra)
    {
        QJsonObject o{{"devId", id}, {"ip", ip}, {"hostname", id.toLower()}};
        for (auto it = extra.begin(); it != extra.end(); ++it)
            o.insert(it.key(), it.value());
        return o;
    }

private slots:
    // Sockets, hooks and timer are ready before the simulator starts, so the first announcements
    // already find a listener. A skip or failure here keeps the test slots from running.
    void initTestCase()
    {
        if (!DevsimRun::inBed())
            QSKIP("needs the network test bed (tests/bed/netbed.sh)");
        g_previousHandler = qInstallMessageHandler(catchWarnings);
        QVERIFY(joinOn(m_mcast, 9996, {"239.0.0.188", "239.0.0.189"}));
        QVERIFY(joinOn(m_sap, 9875, {"239.255.255.255"}));
        // Port 0 lets the system pick a free port; the fixed address is what the peer check on the
        // poll requests relies on.
        QVERIFY(m_unicast.bind(QHostAddress(QStringLiteral("192.0.2.1")), 0));
        // Requests leave from the socket whose datagrams go to the reply entry.
        setSendUdpHook([this](const char *data, int length, uint32_t ip, uint16_t port) {
            // writeDatagram returns -1 on failure, and the hook passes that on to the library.
            return int(m_unicast.writeDatagram(data, length, QHostAddress(ip), port));
        });
        setNotifyHook([this](QJsonObject event) { m_events.append(event); });
        connect(&m_pass, &QTimer::timeout, this, [this] { pass(); });
        m_pass.start(20);

        const QStringList ips = DevsimRun::deviceAddresses();
        QVERIFY(ips.size() >= 3);
        QString error;
        // D1 sends the periodic PTP, stream and route-change messages, D2 provides the awkward
        // answers, and D3 has all its counts at zero.
        QVERIFY2(m_sim.start({device("D1", ips.at(0),
                                     {{"pageSize", 3},
                                      {"mcastNumTx", 2},
                                      {"announceMs", 300},
                                      {"ptpMs", 300},
                                      {"sapMs", 500},
                                      {"updateRouteMs", 800}}),
                              device("D2", ips.at(1),
                                     {{"pageSize", 5},
                                      {"badIds", true},
                                      {"trailingNul", true}, // every datagram ends in a NUL
                                      {"chNumRx", 12},
                                      {"mcastNumTx", 0},
                                      {"announceMs", 300}}),
                              device("D3", ips.at(2),
                                     {{"chNumRx", 0},
                                      {"chNumTx", 0},
                                      {"ucastNumRx", 0},
                                      {"ucastNumTx", 0},
                                      {"mcastNumRx", 0},
                                      {"mcastNumTx", 0},
                                      {"announceMs", 300},
                                      {"updateRouteMs", 0}})},
                             &error),
                 qPrintable(error));
    }

    // The timer stops first so that no further pass enters the library; the hooks are then cleared
    // because their lambdas hold this object.
    void cleanupTestCase()
    {
        m_pass.stop();
        setSendUdpHook({});
        setNotifyHook({});
        // Still null when initTestCase skipped before installing the handler; there is nothing to
        // restore then.
        if (g_previousHandler)
            qInstallMessageHandler(g_previousHandler);
    }

    void devicesAreFoundAndPolledToCompletion()
    {
        QVERIFY(
            DevsimRun::waitFor([] { return userCallLib_getAllDev().size() == 3; }, WaitLimits::kGenerousMs));
        // Looks the device up again on each call and counts an unknown id as not complete, so it
        // can be polled at any time.
        const auto complete = [](const char *id) {
            const s_lib_dev *d = userCallLib_getDevById(id);
            return d && isRouteComplete(d);
        };
        QVERIFY(DevsimRun::waitFor([&] { return complete("D1") && complete("D2") && complete("D3"); },
                                   WaitLimits::kGenerousMs));
        // Devices announce every 300 ms, so exactly three events also shows that repeated
        // announcements do not add a device again.
        QCOMPARE(eventTags("addDev").size(), 3);
        QVERIFY(eventTags("updateRoute").contains("D1") || eventTags("updateActive").contains("D1"));
        QVERIFY(eventTags("updateRoute").contains("D2") || eventTags("updateActive").contains("D2"));
        // A device without tables is never asked and raises nothing.
        QVERIFY(!eventTags("updateRoute").contains("D3") && !eventTags("updateActive").contains("D3"));
        QVERIFY(m_sim.entries("in", "D3").isEmpty());

        const s_lib_dev *d1 = userCallLib_getDevById("D1");
        QCOMPARE(d1->port, 9991);
        QCOMPARE(d1->chNumRx, 8);
        for (int c = 0; c < 8; ++c) {
            QCOMPARE(d1->rxChMap[c], c);
            QCOMPARE(QByteArray(d1->rtpChTable[c].srcDevId), QByteArray("D1"));
        }
        // Names count from 1 and table indexes from 0, so index 1 holds "tx2".
        QCOMPARE(QByteArray(d1->mcastTxTable[1].name), QByteArray("D1 tx2"));
        QVERIFY(d1->ucastRxTable[0].active && !d1->ucastRxTable[1].active);

        // The device that answers out of range: its in-range data is all there, the rest dropped.
        const s_lib_dev *d2 = userCallLib_getDevById("D2");
        for (int c = 0; c < 12; ++c)
            QCOMPARE(d2->rxChMap[c], c);
        // Slot 7 of stream 1 holds 1 * 8 + 7 = 15, which fits ids running on across streams of
        // eight channels.
        QCOMPARE(d2->ucastRxTable[1].rtpChIdArr[7], 15);
        // The count equals D2's chNumRx of 12, so ids out of range were not counted as valid
        // entries.
        QCOMPARE(d2->validEntries[LibRxCh].load(), 12);
        QStringList d2Warnings = g_warnings.filter(QStringLiteral("device D2:"));
        // With 12 channels and a page size of 5 a table takes several answers, so the exact count
        // also catches a warning repeated for every page.
        QCOMPARE(d2Warnings.size(), 7); // one per polled table (it has no multicast transmit streams)
        QVERIFY(g_warnings.filter(QStringLiteral("device D1:")).isEmpty());

        // Poll requests come from the unicast socket and go to the announced control port.
        const QList<QJsonObject> in = m_sim.entries("in", "D1");
        QVERIFY(!in.isEmpty());
        QVERIFY(in.first().value("peer").toString().startsWith("192.0.2.1:"));
        QCOMPARE(in.first().value("port").toInt(), 9991);
        // Compares the whole text, so key order, spacing and the start id being a string all
        // matter.
        QCOMPARE(in.first().value("text").toString(),
                 QStringLiteral(R"({"idStart":"0","ops":"getAllRxCh"})"));
    }

    void ptpEventsArrive()
    {
        // The lookup does not wait; it relies on the first test slot having found D1.
        const s_lib_dev *d1 = userCallLib_getDevById("D1");
        QVERIFY(d1);
        QVERIFY(
            DevsimRun::waitFor([d1] { return d1->ptpState == 3 && d1->ppm < 0; }, WaitLimits::kGenerousMs));
    }

    void sapStreamsAppear()
    {
        QVERIFY(DevsimRun::waitFor([] { return userCallLib_getAllMcast().size() == 2; },
                                   WaitLimits::kGenerousMs));
        // D1 is the device configured with transmit streams, two of them. Its announcements repeat
        // every 500 ms, so the exact list also shows that a known stream raises no second event.
        QCOMPARE(eventTags("addMcast"), QStringList({"D1 tx1", "D1 tx2"}));
        const s_lib_mcast *m =
            userCallLib_getMcastByIp(QHostAddress(QStringLiteral("239.69.10.2")).toIPv4Address());
        QVERIFY(m);
        QCOMPARE(m->sdp.srcIp, QHostAddress(DevsimRun::deviceAddresses().at(0)).toIPv4Address());
        // The casts give both sides of QCOMPARE the same type, which it requires.
        QCOMPARE(int(m->sdp.chNum), 8);
        QCOMPARE(int(m->sdp.sampleByteNum), 3);
        QCOMPARE(int(m->sdp.dstPort), 5004);
        QCOMPARE(m->pFrameNum, 48);
        QCOMPARE(QByteArray(m->clockId), QByteArray("00-1D-C1-FF-FE-00-00-01"));
    }

    void updateRouteFetchesTheTablesAgain()
    {
        // D1 announces a route change every 800 ms: each one starts a new round from id 0.
        const int before = eventTags("updateRoute").count("D1");
        // Counts requests that start at id 0. Those for following pages carry a higher start id,
        // so one round over the table adds one however many pages it takes.
        const auto rounds = [this] {
            int n = 0;
            for (const QJsonObject &o : m_sim.entries("in", "D1"))
                n += o.value("text").toString() == QLatin1String(R"({"idStart":"0","ops":"getAllRxCh"})") ? 1
                                                                                                          : 0;
            return n;
        };
        const int roundsBefore = rounds();
        // Waits for at least two more events, from 4 to 6 for example, since the first can belong
        // to a round already under way when the count was taken.
        QVERIFY(DevsimRun::waitFor([&] { return eventTags("updateRoute").count("D1") > before + 1; },
                                   WaitLimits::kGenerousMs));
        QVERIFY(rounds() > roundsBefore);
        bool announced = false;
        // Looks in the simulator's log of sent datagrams for the announcement itself, to tie the
        // new rounds to a message that went to the multicast group.
        for (const QJsonObject &o : m_sim.entries("out", "D1"))
            announced |=
                o.value("text").toString() == QLatin1String(R"({"devId":"D1","ops":"updateRoute"})") &&
                o.value("peer").toString() == QLatin1String("239.0.0.188:9996");
        QVERIFY(announced);
        QVERIFY(isRouteComplete(userCallLib_getDevById("D1")));
    }
};

// Needs no GUI: a core application supplies the event loop for the timer and sockets.
QTEST_GUILESS_MAIN(TestDevManagerE2e)
#include "tst_devmanager_e2e.moc"
