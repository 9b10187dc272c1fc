// Page requests turned into device requests: name, keys, port and address of each.

#include "core/deviceaccount.h"
#include "core/deviceregistry.h"
#include "core/requestdispatcher.h"
#include "dispatchfixture.h"

#include <QtTest>

// Feeds JSON request texts to RequestDispatcher::dispatch and compares what the fixture recorded
// as sent: how many datagrams, their exact text, port and address. Every test starts from a new
// fixture with one device, D1, so no row depends on an earlier one. The data table holds the
// translation of each request, and one test body runs once per row. A separate test changes D1's
// port and address between requests, to show that both are looked up on each dispatch.
class TestRequestDispatcher : public QObject
{
    Q_OBJECT

private:
    DispatchFixture *m_fixture = nullptr;

private slots:
    // Qt Test calls this before each data row, not just once per test function, so the list of
    // sent datagrams starts afresh for every row.
    void init()
    {
        m_fixture = new DispatchFixture;
        DispatchFixture::addDevice(QStringLiteral("D1"), QStringLiteral("192.0.2.10"));
    }
    // Runs after each row even when a QCOMPARE has failed and returned early, so the fixture is
    // freed on that path too. The next init sets the pointer again before it is used.
    void cleanup() { delete m_fixture; }

    void requestTable_data()
    {
        // The column order and types must match what the row lambda streams in: text, text, int,
        // text. Qt Test checks the types at run time.
        QTest::addColumn<QString>("request");
        QTest::addColumn<QString>("datagram"); // empty: nothing is sent
        QTest::addColumn<int>("port");
        QTest::addColumn<QString>("address");

        const QString dev = QStringLiteral("192.0.2.10");
        const QString all = QStringLiteral("255.255.255.255");
        auto row = [](const char *name, const char *request, const char *datagram, int port,
                      const QString &to) {
            QTest::newRow(name) << QString::fromUtf8(request) << QString::fromUtf8(datagram) << port << to;
        };

        // The expected text is compared character by character. The output is compact JSON with
        // its keys in alphabetical order, whatever their order in the request. devId picks the
        // destination and is left out, and so is a key the request does not define, here x.
        row("setDevName", R"({"devId":"D1","ops":"setDevName","name":"Hall A","x":"y"})",
            R"({"name":"Hall A","ops":"setDevName"})", 9998, dev);
        // inOrOut "1" turns the ops name into its Tx form, and ch travels as id.
        row("setChName tx", R"({"devId":"D1","ops":"setChName","inOrOut":"1","ch":"3","name":"Mic"})",
            R"({"id":"3","name":"Mic","ops":"setChNameTx"})", 9998, dev);
        // A channel that is not a number becomes "0"; the request is still sent.
        row("setChName rx, bad ch", R"({"devId":"D1","ops":"setChName","inOrOut":"0","ch":"x","name":"Mic"})",
            R"({"id":"0","name":"Mic","ops":"setChNameRx"})", 9998, dev);
        // Direction is read as text: the JSON number 1 does not count as "1", so this goes out as
        // Rx.
        row("setChName inOrOut number", R"({"devId":"D1","ops":"setChName","inOrOut":1,"ch":"2","name":"M"})",
            R"({"id":"2","name":"M","ops":"setChNameRx"})", 9998, dev);
        row("setSampleRate", R"({"devId":"D1","ops":"setSampleRate","val":"96000"})",
            R"({"ops":"setSampleRate","val":"96000"})", 9994, dev);
        // A number where text is expected gives an empty val, and the datagram is still sent.
        row("setSampleRate number", R"({"devId":"D1","ops":"setSampleRate","val":96000})",
            R"({"ops":"setSampleRate","val":""})", 9994, dev);
        row("setPacketTimeDiv", R"({"devId":"D1","ops":"setPacketTimeDiv","val":"4000"})",
            R"({"ops":"setPacketTimeDiv","val":"4000"})", 9994, dev);
        row("setDelayUs", R"({"devId":"D1","ops":"setDelayUs","us":"2000"})",
            R"({"ops":"setDelayUs","us":"2000"})", 9998, dev);
        row("setPtpPriority", R"({"devId":"D1","ops":"setPtpPriority","val":"100"})",
            R"({"ops":"setPtpPriority","val":"100"})", 9994, dev);
        row("setPtpDomain", R"({"devId":"D1","ops":"setPtpDomain","val":"1"})",
            R"({"ops":"setPtpDomain","val":"1"})", 9994, dev);
        row("setPtpDscp", R"({"devId":"D1","ops":"setPtpDscp","val":"46"})",
            R"({"ops":"setPtpDscp","val":"46"})", 9994, dev);
        // The value keeps its own key, dscp, and goes to 9998, while setPtpDscp above uses val and
        // 9994.
        row("setDscp", R"({"devId":"D1","ops":"setDscp","dscp":"34"})", R"({"dscp":"34","ops":"setDscp"})",
            9998, dev);
        // This request is forwarded unchanged: the space after the comma, the key order and devId
        // all survive, which a rebuilt object would not show.
        row("setSampleByteNum as written", R"({"ops":"setSampleByteNum", "devId":"D1","sampleByteNum":"4"})",
            R"({"ops":"setSampleByteNum", "devId":"D1","sampleByteNum":"4"})", 9998, dev);
        // ZZ is not registered, so there is no address to look up and the request is broadcast.
        // devId stays in the datagram because the destination no longer tells which device is
        // meant. Three keys are renamed or kept short: isFixedIp to fixedIp, gateway to gw.
        row("setIp unknown device",
            R"({"devId":"ZZ","ops":"setIp","isFixedIp":"1","ip":"192.0.2.50","gateway":"192.0.2.1","dns":"192.0.2.1"})",
            R"({"devId":"ZZ","dns":"192.0.2.1","fixedIp":"1","gw":"192.0.2.1","ip":"192.0.2.50","ops":"setIp"})",
            9994, all);
        row("getAllPhyLevel tx", R"({"devId":"D1","ops":"getAllPhyLevel","inOrOut":"1","idStart":"16"})",
            R"({"idStart":"16","ops":"getAllPhyVolumeDbTx"})", 9998, dev);
        row("getAllPhyGain rx", R"({"devId":"D1","ops":"getAllPhyGain","inOrOut":"0","idStart":"0"})",
            R"({"idStart":"0","ops":"getAllPhyGainDbRx"})", 9998, dev);
        // The value is passed on as text, so the sign and the fraction arrive as typed.
        row("setPhyGain tx", R"({"devId":"D1","ops":"setPhyGain","inOrOut":"1","id":"2","val":"-3.5"})",
            R"({"id":"2","ops":"setPhyGainDbTx","val":"-3.5"})", 9998, dev);
        // Any direction text other than "1" seen in this table, here "abc", ends up as Rx.
        row("getAllPhyMute rx", R"({"devId":"D1","ops":"getAllPhyMute","inOrOut":"abc","idStart":"8"})",
            R"({"idStart":"8","ops":"getAllPhyMuteRx"})", 9998, dev);
        // With inOrOut missing altogether the request is also treated as Rx.
        row("setPhyMute rx", R"({"devId":"D1","ops":"setPhyMute","id":"1","val":"1"})",
            R"({"id":"1","ops":"setPhyMuteRx","val":"1"})", 9998, dev);
        row("getAllNetLevel rx", R"({"devId":"D1","ops":"getAllNetLevel","inOrOut":"0","idStart":"16"})",
            R"({"idStart":"16","ops":"getAllVolumeDbRx"})", 9998, dev);
        row("getDelayStatUcast", R"({"devId":"D1","ops":"getDelayStatUcast","sdpId":"3"})",
            R"({"ops":"getUcastStats","sdpId":"3"})", 9998, dev);
        row("getDelayStatMcast", R"({"devId":"D1","ops":"getDelayStatMcast","sdpId":"3"})",
            R"({"ops":"getMcastStats","sdpId":"3"})", 9998, dev);
        row("clrDelayStatUcast", R"({"devId":"D1","ops":"clrDelayStatUcast","sdpId":"1"})",
            R"({"ops":"clrUcastStats","sdpId":"1"})", 9998, dev);
        row("clrDelayStatMcast", R"({"devId":"D1","ops":"clrDelayStatMcast","sdpId":"1"})",
            R"({"ops":"clrMcastStats","sdpId":"1"})", 9998, dev);
        // Nested objects are written out again with sorted keys, so chNum moves ahead of dstIp,
        // while the array keeps its order.
        row("setMcastTx",
            R"({"devId":"D1","ops":"setMcastTx","name":"S1","sdp":{"dstIp":"239.1.1.1","chNum":"2"},"srcChIdArr":["0","1"]})",
            R"({"name":"S1","ops":"setMcastTx","sdp":{"chNum":"2","dstIp":"239.1.1.1"},"srcChIdArr":["0","1"]})",
            9998, dev);
        row("clrMcastTx", R"({"devId":"D1","ops":"clrMcastTx","name":"S1","dstIp":"239.1.1.1"})",
            R"({"dstIp":"239.1.1.1","name":"S1","ops":"clrMcastTx"})", 9998, dev);
        // Forwarded unchanged like setSampleByteNum. D2 is not registered here, which does not
        // stop the request: the destination depends on devId alone.
        row("setUcastRx as written",
            R"({"devId":"D1","ops":"setUcastRx","srcDevId":"D2","srcChId":"0","dstChId":"1"})",
            R"({"devId":"D1","ops":"setUcastRx","srcDevId":"D2","srcChId":"0","dstChId":"1"})", 9998, dev);
        row("clrRxCh", R"({"devId":"D1","ops":"clrRxCh","dstChId":"5"})",
            R"({"dstChId":"5","ops":"clrRxCh"})", 9998, dev);
        row("clrRxCh not a number", R"({"devId":"D1","ops":"clrRxCh","dstChId":"x"})",
            R"({"dstChId":"0","ops":"clrRxCh"})", 9998, dev);
        row("getIp", R"({"devId":"D1","ops":"getIp"})", R"({"ops":"getIp"})", 9994, dev);
        row("getDebugInfo", R"({"devId":"D1","ops":"getDebugInfo"})", R"({"ops":"getDebugInfo"})", 9994, dev);
        row("getInfo", R"({"devId":"D1","ops":"getInfo"})", R"({"ops":"getInfo"})", 9992, dev);
        row("setGain", R"({"devId":"D1","ops":"setGain","id":"0","val":"12"})",
            R"({"id":"0","ops":"setGain","val":"12"})", 9992, dev);
        row("setPower", R"({"devId":"D1","ops":"setPower","id":"1","val":"1"})",
            R"({"id":"1","ops":"setPower","val":"1"})", 9992, dev);
        row("getVersion", R"({"devId":"D1","ops":"getVersion"})", R"({"ops":"getVersion"})", 9994, dev);
        row("reboot", R"({"devId":"D1","ops":"reboot","now":"1"})", R"({"ops":"reboot"})", 9994, dev);
        // The payload is the bare command, not JSON. In the raw string \r\n is a JSON escape that
        // parsing turns into a real carriage return and line feed; the expected literal holds
        // those two characters directly.
        row("sendUdpToUart", R"({"devId":"D1","ops":"sendUdpToUart","cmd":"AT+GAIN?\r\n"})", "AT+GAIN?\r\n",
            7999, dev);
        row("getCfg", R"({"devId":"D1","ops":"getCfg"})", R"({"ops":"getCfg"})", 9993, dev);
        row("setCfg", R"({"devId":"D1","ops":"setCfg","cfg":"a=1"})", R"({"cfg":"a=1","ops":"setCfg"})", 9993,
            dev);
        row("getGpioInfo", R"({"devId":"D1","ops":"getGpioInfo","index":"2"})",
            R"({"index":"2","ops":"getGpioInfo"})", 9992, dev);
        row("setGpioInfo", R"({"devId":"D1","ops":"setGpioInfo","index":"2","gpioInfo":{"dir":"1"}})",
            R"({"gpioInfo":{"dir":"1"},"index":"2","ops":"setGpioInfo"})", 9992, dev);
        row("testGpio", R"({"devId":"D1","ops":"testGpio","isHigh":"1"})",
            R"({"isHigh":"1","ops":"testGpio"})", 9992, dev);

        // Nothing is sent for these.
        row("name outside the table", R"({"devId":"D1","ops":"getVolumeDb"})", "", 0, dev);
        row("getCpuUsage", R"({"devId":"D1","ops":"getCpuUsage"})", "", 0, dev);
        // Unlike setIp, a request for an unregistered device is dropped, not broadcast.
        row("unknown device", R"({"devId":"D9","ops":"setDevName","name":"A"})", "", 0, dev);
        row("no devId", R"({"ops":"setDevName","name":"A"})", "", 0, dev);
        row("devId of another case", R"({"devId":"d1","ops":"getVersion"})", "", 0, dev);
        row("not JSON", "setDevName D1 A", "", 0, dev);
        // The element would be a valid request by itself, but the top level has to be an object.
        row("JSON array", R"([{"devId":"D1","ops":"getVersion"}])", "", 0, dev);
        row("ops not a text", R"({"devId":"D1","ops":7})", "", 0, dev);
    }

    void requestTable()
    {
        QFETCH(QString, request);
        QFETCH(QString, datagram);
        QFETCH(int, port);
        QFETCH(QString, address);

        // The result is read straight after the call with no event loop in between, so the test
        // relies on dispatch sending before it returns.
        RequestDispatcher::dispatch(request);
        const QList<SentDatagram> sent = m_fixture->sent();
        // Port and address in these rows are placeholders. Returning here also keeps first() from
        // being called on an empty list.
        if (datagram.isEmpty()) {
            QCOMPARE(sent.size(), 0);
            return;
        }
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent.first().text, datagram);
        QCOMPARE(int(sent.first().port), port);
        QCOMPARE(sent.first().ip, ipOf(address.toLatin1().constData()));
    }

    // The device's address is where it is heard at the time of the request, its port the
    // registry's.
    void followsTheRegistry()
    {
        // setDevName goes to 9998 in the table above; with the registry changed to 12000 the same
        // request must follow it.
        updateDevDetail(QStringLiteral("D1"), [](s_dev_detail &d) { d.port = 12000; });
        // The old address falls silent before the new one is announced, so this counts as a move
        // and not as two addresses claiming D1 at once.
        DispatchFixture::silence(QStringLiteral("D1"));
        DispatchFixture::announce(QStringLiteral("D1"), QStringLiteral("192.0.2.77"));
        RequestDispatcher::dispatch(QStringLiteral(R"({"devId":"D1","ops":"setDevName","name":"B"})"));
        QCOMPARE(m_fixture->sent().size(), 1);
        QCOMPARE(m_fixture->sent().first().ip, ipOf("192.0.2.77"));
        QCOMPARE(int(m_fixture->sent().first().port), 12000);

        // Heard at another address while its own still announces: nothing goes until that is
        // settled; then to its own address again.
        DeviceAccounts::establish(QStringLiteral("D1"), 1000); // at .77 a while by then
        // Drops the first request's datagram so that the checks below count later ones only.
        m_fixture->clearSent();
        DispatchFixture::announce(QStringLiteral("D1"), QStringLiteral("192.0.2.78"));
        RequestDispatcher::dispatch(QStringLiteral(R"({"devId":"D1","ops":"setDevName","name":"C"})"));
        QVERIFY(m_fixture->sent().isEmpty());
        DispatchFixture::announce(QStringLiteral("D1"), QStringLiteral("192.0.2.77"));
        RequestDispatcher::dispatch(QStringLiteral(R"({"devId":"D1","ops":"setDevName","name":"C"})"));
        // Exactly one datagram also shows that the request held back above was dropped, not
        // queued: had it been kept, two would be here.
        QCOMPARE(m_fixture->sent().size(), 1);
        QCOMPARE(m_fixture->sent().first().ip, ipOf("192.0.2.77"));
    }
};

// Runs the tests under QCoreApplication, without a display. The moc include after it is needed
// because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestRequestDispatcher)
#include "tst_requestdispatcher.moc"
