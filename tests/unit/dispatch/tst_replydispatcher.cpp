// Device replies: tied to their device, stored in its record, renamed for the pages.

#include "app/appglobals.h"
#include "core/askedreplies.h"
#include "core/coreevents.h"
#include "core/deviceaccount.h"
#include "core/deviceports.h"
#include "core/deviceeventhandler.h"
#include "core/deviceregistry.h"
#include "core/devicewaitscope.h"
#include "core/mythread.h"
#include "core/pendingdevicereplies.h"
#include "core/pendingsetip.h"
#include "core/replydispatcher.h"
#include "core/requestdispatcher.h"
#include "dispatchfixture.h"
#include "pvo_lib/DevManager.h"
#include "pvo_lib/libhooks.h"

#include <QtTest>

namespace {

// The address D1 is registered under in init(). A reply sent from it counts as D1's own, so tests
// that need a stranger, a second device or a companion board pass another address instead.
const QString kDev = QStringLiteral("192.0.2.10");

// Returns D1's record by value, so a copy kept in a local such as "before" stays as it was while
// later replies change the registry. Call it again after each reply to see the new state.
s_dev_detail record()
{
    return getDevDetail(QStringLiteral("D1"));
}

// Filled by captureMessages() while that handler is installed. It sits at file scope because a Qt
// message handler is a plain function pointer and can carry no object of its own. Tests clear it
// just before they install the handler, since it outlives each test.
QStringList captured;

// A reply to a request of ours: the request (the reply's fields but the outcome) went out first.
// The reply as the answer to a request of ours of its kind, sent through sendUdp (a reply
// without "ops" answers a line for the serial bridge).
void answer(const QString &reply)
{
    // Text that is no JSON object parses to an empty object here, which has no "ops" and so takes
    // the serial path: for "OK\r\n" the request sent is "AT\r\n" to the serial port instead of a
    // settings request.
    QJsonObject request = QJsonDocument::fromJson(reply.toUtf8()).object();
    const bool serial = !request.contains(QStringLiteral("ops"));
    // The outcome is what a device adds, so a request must not carry it. All else stays, because
    // the wait is matched on such fields as the id, the name and the tag. A reply with
    // "ops":"setChNameRx", "id":"3", "name":"Mic" and "result":"succ" is preceded by a request
    // with the same ops, id and name and no result.
    request.remove(QStringLiteral("result"));
    request.remove(QStringLiteral("reason"));
    const QByteArray bytes = serial ? QByteArray("AT\r\n") : QJsonDocument(request).toJson(QJsonDocument::Compact);
    sendUdp(bytes.constData(), bytes.size(), ipOf("192.0.2.10"), serial ? DevicePorts::kUart : DevicePorts::kSettings);
    // The reply goes in as the text that was given, not as the parsed copy, so the dispatcher sees
    // the original field order and any malformed or plain text. It must follow the send, which is
    // what makes the reply an awaited one.
    DispatchFixture::reply(reply, kDev);
}

// A request of ours of ops to ip about nothing in particular: its answer is taken whatever it is
// about.
void expectAnswer(const char *ip, const char *ops)
{
    // Registers the wait in both places by hand and sends no datagram, so the fixture's list of
    // sent datagrams stays as it was. The noted request holds nothing but its ops, for instance
    // {"ops":"clrMcastTx"}, which is why the answer may name any group. ops is pasted in without
    // escaping and must therefore be plain text.
    PendingDeviceReplies::expect(ipOf(ip), QLatin1String(ops));
    AskedReplies::noteSent(QByteArray(R"({"ops":")") + ops + "\"}", ipOf(ip), DevicePorts::kSettings);
}

// A request as the program sends it, through sendUdp.
void sendRequest(const QString &text, const char *ip = "192.0.2.10")
{
    // The bytes are held in a named local because sendUdp gets a bare pointer and a length, and
    // the pointer must stay valid for the call. The text is sent exactly as written, so the waits
    // recorded for it come from the same bytes a device would receive.
    const QByteArray bytes = text.toUtf8();
    sendUdp(bytes.constData(), bytes.size(), ipOf(ip), 9998);
}

// One field of the record as text, by name.
QString fieldOf(const s_dev_detail &d, const QString &field)
{
    // Lets the table-driven tests name a record field in a column. The list fields use value(0),
    // which gives an empty string for an empty list where at(0) would assert. An unknown name ends
    // in "?", which no row expects, so a misspelt field fails its comparison.
    if (field == QLatin1String("name"))
        return d.name;
    if (field == QLatin1String("hasPassword"))
        return d.hasPassword ? QStringLiteral("true") : QStringLiteral("false");
    if (field == QLatin1String("rx0"))
        return d.rxChNameList.value(0);
    if (field == QLatin1String("phyTx0"))
        return d.phyTxChNameList.value(0);
    if (field == QLatin1String("sampleByteNum"))
        return QString::number(d.sampleByteNum);
    if (field == QLatin1String("routeLock"))
        return QString::number(d.routeLock);
    if (field == QLatin1String("dspLock"))
        return QString::number(d.dspLock);
    return QStringLiteral("?");
}

// Keeps the text alone and passes nothing on, so log output is silent while this handler is
// installed. The tests put the previous handler back before they compare, otherwise their own
// failure messages would land in the list too.
void captureMessages(QtMsgType, const QMessageLogContext &, const QString &text)
{
    captured << text;
}

} // namespace

// Drives the dispatcher from outside: requests leave through sendUdp or RequestDispatcher, replies
// enter through the fixture, and the results are read from D1's record, from the signals and from
// the datagrams sent. Qt Test runs init() and cleanup() around each data row, so a row starts with
// a new fixture. Process-wide state such as PendingSetIp, the language flag and the log filter is
// set and put back by the tests that use it.
class TestReplyDispatcher : public QObject
{
    Q_OBJECT

private:
    // Owned here and replaced for each data row. Its sent() list grows with each datagram the
    // program sends until clearSent() is called, so a count is only meaningful from the last clear
    // on.
    DispatchFixture *m_fixture = nullptr;
    // Records each text handed to the pages. An entry here means that a reply passed the
    // dispatcher's checks and was forwarded.
    QSignalSpy *m_messages = nullptr;
    // Records each announcement that a device or channel name may have changed. It is counted
    // apart from m_messages because the two differ: a renamed channel raises both, a level reading
    // only the first.
    QSignalSpy *m_names = nullptr;

    // Our read of a page of channel names, as the chain or the start-up queries send it.
    void askPage(const char *ops, const QString &idStart)
    {
        // idStart is text and not a number so that tests can ask for starts at and beyond the
        // range of int. The reply under test must carry the same start, since that is what the
        // wait is matched on. The clear afterwards takes this request out of the list, so sent()
        // then shows only what the paging chain asks for by itself.
        sendRequest(QStringLiteral(R"({"idStart":"%1","ops":"%2"})").arg(idStart, QLatin1String(ops)));
        m_fixture->clearSent();
    }

    QStringList messages() const
    {
        // Gives the forwarded texts in the order they were signalled. Comparing the whole list,
        // and not a single entry, also catches a reply that is forwarded twice.
        QStringList list;
        for (const QList<QVariant> &args : *m_messages)
            list << args.first().toString();
        return list;
    }

private slots:
    // The order matters. D1 has to be registered before a reply can belong to it, and both the
    // clear and the two spies come after that, so that what is sent or signalled while adding the
    // device is not counted by a test.
    void init()
    {
        m_fixture = new DispatchFixture;
        DispatchFixture::addDevice(QStringLiteral("D1"), kDev);
        m_fixture->clearSent();
        m_messages = new QSignalSpy(coreEvents(), &CoreEvents::signal_recv_message);
        m_names = new QSignalSpy(coreEvents(), &CoreEvents::signal_refreshDevAndChName);
    }

    // Undoes init() in reverse: the spies go first, while everything they were connected to under
    // this fixture is still in place, and the fixture last.
    void cleanup()
    {
        delete m_names;
        delete m_messages;
        delete m_fixture;
    }

    // Each row gives a reply, the exact texts the pages should get and the number of name signals.
    // Expected texts are compared character by character, so their keys stand in alphabetical
    // order, the order in which QJsonDocument writes an object. An empty list means that the reply
    // is handed to no page.
    void renames_data()
    {
        QTest::addColumn<QString>("reply");
        QTest::addColumn<QStringList>("forwarded");
        QTest::addColumn<int>("nameSignals");

        // Builds one row from a UTF-8 literal. The reply is passed on untouched, so it may also be
        // plain serial text.
        auto row = [](const char *name, const char *reply, QStringList forwarded, int nameSignals) {
            QTest::newRow(name) << QString::fromUtf8(reply) << forwarded << nameSignals;
        };
        // Wraps a single expected text in a list. Rows that expect nothing pass {} in its place.
        auto one = [](const char *text) { return QStringList{QString::fromUtf8(text)}; };

        // Readings that exist once per direction are merged under one name for the pages, and the
        // direction moves into "inOrOut": "0" for the Rx form and "1" for the Tx form. Here
        // getAllPhyVolumeDbRx becomes getAllPhyLevel with "inOrOut":"0", and the "arr" field
        // travels along unchanged.
        row("getAllPhyVolumeDbRx", R"({"ops":"getAllPhyVolumeDbRx","arr":[]})",
            one(R"({"arr":[],"devId":"D1","inOrOut":"0","ops":"getAllPhyLevel"})"), 0);
        row("getAllPhyVolumeDbTx", R"({"ops":"getAllPhyVolumeDbTx"})",
            one(R"({"devId":"D1","inOrOut":"1","ops":"getAllPhyLevel"})"), 0);
        // The reply names device X but comes from D1's address, so the forwarded text says D1. An
        // existing "devId" is overwritten, not kept beside the new one.
        row("getAllPhyGainDbTx", R"({"ops":"getAllPhyGainDbTx","devId":"X"})",
            one(R"({"devId":"D1","inOrOut":"1","ops":"getAllPhyGain"})"), 0);
        row("setPhyGainDbRx", R"({"ops":"setPhyGainDbRx","id":"1","result":"succ"})",
            one(R"({"devId":"D1","id":"1","inOrOut":"0","ops":"setPhyGain","result":"succ"})"), 0);
        row("getAllPhyMuteTx", R"({"ops":"getAllPhyMuteTx"})",
            one(R"({"devId":"D1","inOrOut":"1","ops":"getAllPhyMute"})"), 0);
        row("setPhyMuteTx", R"({"ops":"setPhyMuteTx"})",
            one(R"({"devId":"D1","inOrOut":"1","ops":"setPhyMute"})"), 0);
        row("getAllVolumeDbRx", R"({"ops":"getAllVolumeDbRx"})",
            one(R"({"devId":"D1","inOrOut":"0","ops":"getAllNetLevel"})"), 0);
        row("getUcastStats", R"({"ops":"getUcastStats"})", one(R"({"devId":"D1","ops":"getDelayStatUcast"})"),
            0);
        row("getMcastStats", R"({"ops":"getMcastStats","devId":"X"})",
            one(R"({"devId":"D1","ops":"getDelayStatMcast"})"), 0);
        row("clrUcastStats", R"({"ops":"clrUcastStats"})", one(R"({"devId":"D1","ops":"clrDelayStatUcast"})"),
            0);
        row("clrMcastStats", R"({"ops":"clrMcastStats"})", one(R"({"devId":"D1","ops":"clrDelayStatMcast"})"),
            0);
        // A channel rename gains "ch", a copy of its id, and keeps "id" as well, so the text holds
        // "3" twice. The field "x", which means nothing to the dispatcher, still passes through.
        // One name signal goes with it.
        row("setChNameRx", R"({"ops":"setChNameRx","id":"3","name":"Mic","result":"succ","x":"1"})",
            one(R"({"ch":"3","devId":"D1","id":"3","inOrOut":"0","name":"Mic","ops":"setChName","result":"succ","x":"1"})"),
            1);
        // A refused rename is forwarded and signalled just like an accepted one, so that a page
        // showing the typed name can go back to the old one. That the record stays unchanged in
        // this case is checked by renameStoredOnlyOnSuccess().
        row("setChNameTx refused", R"({"ops":"setChNameTx","id":"2","name":"","result":"fail"})",
            one(R"({"ch":"2","devId":"D1","id":"2","inOrOut":"1","name":"","ops":"setChName","result":"fail"})"),
            1);
        // Analog channel renames get "ch" and "inOrOut" too but keep their own ops, unlike
        // setChNameTx, which is shortened to setChName.
        row("setPhyChNameTx", R"({"ops":"setPhyChNameTx","id":"1","name":"Out","result":"succ"})",
            one(R"({"ch":"1","devId":"D1","id":"1","inOrOut":"1","name":"Out","ops":"setPhyChNameTx","result":"succ"})"),
            1);
        row("setDevName", R"({"ops":"setDevName","name":"Hall","result":"succ","devId":"X"})",
            one(R"({"devId":"D1","name":"Hall","ops":"setDevName","result":"succ"})"), 1);
        // A reply is its sender's, whatever "devId" it names.
        row("setLock is its sender's", R"({"ops":"setLock","devId":"X","result":"succ"})",
            one(R"({"devId":"D1","ops":"setLock","result":"succ"})"), 0);
        row("DSP setLock is its sender's",
            R"({"ops":"setLock","uiTag":"dspUiTag","devId":"X","result":"succ"})",
            one(R"({"devId":"D1","ops":"setLock","result":"succ","uiTag":"dspUiTag"})"), 0);
        row("setPassword gets a devId", R"({"ops":"setPassword","result":"succ","old":"","new":""})",
            one(R"({"devId":"D1","new":"","old":"","ops":"setPassword","result":"succ"})"), 0);
        row("getGpioInfo is its sender's", R"({"ops":"getGpioInfo","devId":"X"})",
            one(R"({"devId":"D1","ops":"getGpioInfo"})"), 0);
        row("testGpio without devId", R"({"ops":"testGpio"})", one(R"({"devId":"D1","ops":"testGpio"})"), 0);
        row("getOemData", R"({"ops":"getOemData","devId":"X","name":"cpuKHz","val":"1"})",
            one(R"({"devId":"D1","name":"cpuKHz","ops":"getOemData","val":"1"})"), 0);
        row("setSampleRate", R"({"ops":"setSampleRate","devId":"","result":"succ"})",
            one(R"({"devId":"D1","ops":"setSampleRate","result":"succ"})"), 0);
        row("unknown name", R"({"ops":"fooBar","devId":"X"})", one(R"({"devId":"D1","ops":"fooBar"})"), 0);
        // Plain text is wrapped in an object under "back", with its line end escaped, and takes
        // the ops sendUdpToUart. The one-element list also proves that it is not forwarded a
        // second time as an unknown reply.
        row("serial bridge text, once", "OK\r\n",
            one("{\"back\":\"OK\\r\\n\",\"devId\":\"D1\",\"ops\":\"sendUdpToUart\"}"), 0);
        // An object without "ops" is treated as serial text: the whole original goes into "back"
        // as an escaped string, and its fields are kept beside it, so "val" shows up both inside
        // the string and on its own.
        row("JSON without ops", R"({"val":"1"})",
            one("{\"back\":\"{\\\"val\\\":\\\"1\\\"}\",\"devId\":\"D1\",\"ops\":\"sendUdpToUart\",\"val\":"
                "\"1\"}"),
            0);
        row("DSP reply", R"({"ops":"setMute","uiTag":"dspUiTag"})",
            one(R"({"devId":"D1","ops":"setMute","uiTag":"dspUiTag"})"), 0);
        row("DSP getLock", R"({"ops":"getLock","uiTag":"dspUiTag","val":"0x3"})",
            one(R"({"devId":"D1","ops":"getLock","uiTag":"dspUiTag","val":"0x3"})"), 0);
        // The DSP tag switches the renaming off: the ops keeps its Rx ending, and neither "ch" nor
        // "inOrOut" is added. The name signal is still raised, because the stored channel name
        // changes all the same.
        row("DSP channel name",
            R"({"ops":"setChNameRx","uiTag":"dspUiTag","id":"0","name":"A","result":"succ"})",
            one(R"({"devId":"D1","id":"0","name":"A","ops":"setChNameRx","result":"succ","uiTag":"dspUiTag"})"),
            1);
        // A reply with cookie "0" also keeps its ops. Without the cookie, getAllPhyMuteRx would
        // turn into getAllPhyMute with a direction. Only the sender's id is put in.
        row("cookie 0 as it is but its sender", R"({"ops":"getAllPhyMuteRx","cookie":"0","devId":"X"})",
            one(R"({"cookie":"0","devId":"D1","ops":"getAllPhyMuteRx"})"), 0);
        row("setUcastRx succ", R"({"ops":"setUcastRx","result":"succ"})",
            one(R"({"devId":"D1","ops":"setUcastRx","result":"succ"})"), 0);
        row("setMcastRx succ is its sender's", R"({"ops":"setMcastRx","devId":"X","result":"succ"})",
            one(R"({"devId":"D1","ops":"setMcastRx","result":"succ"})"), 0);
        row("setUcastRx succ is its sender's", R"({"ops":"setUcastRx","devId":"X","result":"succ"})",
            one(R"({"devId":"D1","ops":"setUcastRx","result":"succ"})"), 0);
        row("reboot of ours", R"({"ops":"reboot","result":"succ"})",
            one(R"({"devId":"D1","ops":"reboot","result":"succ"})"), 0);
        // A refused route is not forwarded. It shows itself as a message box instead, which
        // routeRefusalTips() checks.
        row("setMcastRx refused", R"({"ops":"setMcastRx","result":"fail","reason":"x"})", {}, 0);
        // The device's windows show the veil it reads.
        row("getLock", R"({"ops":"getLock","val":"0x3"})", one(R"({"devId":"D1","ops":"getLock","val":"0x3"})"), 0);
        // The custom strings go into the record and no further; queriesFillTheRecord() checks what
        // is stored.
        row("getCustomStr", R"({"ops":"getCustomStr","str":"a;b"})", {}, 0);
        // Pages of channel names feed the chain that reads the lists. This one covers all eight
        // outputs in a single step, and no page text or name signal comes of it.
        row("getAllChNameTx", R"({"ops":"getAllChNameTx","idStart":"0","idNext":"8","arr":[]})", {}, 0);
    }

    void renames()
    {
        QFETCH(QString, reply);
        QFETCH(QStringList, forwarded);
        QFETCH(int, nameSignals);
        // answer() first sends the matching request, for without it nearly all of these replies
        // would be held back as unasked and the renaming would never be reached.
        answer(reply);
        QCOMPARE(messages(), forwarded);
        QCOMPARE(m_names->count(), nameSignals);
    }

    // Where a datagram's text ends is one rule on every path: at its first NUL byte.
    void textEndsAtTheFirstNul_data()
    {
        // Three paths with three tails each give nine rows: no tail, a lone NUL, and a NUL
        // followed by more text. The results must be the same in all three, so one set of
        // expectations per path is enough.
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("tail"); // the bytes after the JSON text
        for (const char *path : {"announcement", "table page", "reply"}) {
            QTest::addRow("%s", path) << path << QByteArray();
            QTest::addRow("%s, NUL", path) << path << QByteArray(1, '\0');
            // The length has to be given, since the literal begins with a NUL and would otherwise
            // count as empty. Eleven bytes are the ten characters written here and the literal's
            // own closing NUL. Read past the first NUL, the added text would leave the JSON
            // malformed.
            QTest::addRow("%s, NUL and more", path) << path << QByteArray("\0,\"x\":\"y\"}", 11);
        }
    }

    void textEndsAtTheFirstNul()
    {
        QFETCH(QString, path);
        QFETCH(QByteArray, tail);
        if (path == QLatin1String("announcement")) {
            const QByteArray text =
                R"({"ops":"iAmTambrel","devId":"D9","name":"n","ip":"192.0.2.30","chNumRx":"4"})" + tail;
            // The full size, tail included, is passed, as it would be for a received datagram. The
            // return value 1 and the channel count 4 together show that the text was parsed and
            // that the tail did not spoil it.
            QCOMPARE(userCallLib_handleUdp_mcast(text.constData(), text.size(), ipOf("192.0.2.30"), 9996), 1);
            const s_lib_dev *d = userCallLib_getDevById("D9");
            QVERIFY(d);
            QCOMPARE(d->chNumRx, 4);
        } else if (path == QLatin1String("table page")) {
            const QByteArray text =
                R"({"ops":"getAllRxCh","idStart":"0","idNext":"8","arr":[{"id":"0","rtpChId":"5"}]})" + tail;
            // A table page goes straight to the library and needs no request before it.
            // fetchedRxCh takes the page's "idNext", 8, and entry 0 of the map takes the "rtpChId"
            // 5.
            QCOMPARE(userCallLib_handleUdp_gui(text.constData(), text.size(), ipOf("192.0.2.10")), 1);
            const s_lib_dev *d = userCallLib_getDevById("D1");
            QCOMPARE(d->fetchedRxCh, 8);
            QCOMPARE(d->rxChMap[0], 5);
        } else {
            const QByteArray text = R"({"ops":"getDebugInfo","model":"pyx4d","temp":"1"})" + tail;
            sendRequest(QStringLiteral(R"({"ops":"getDebugInfo"})"));
            // The dispatcher is called directly with bytes and a size, so that the tail arrives as
            // it was built. The request before it is needed here, because an unasked reply would
            // be dropped whatever its ending. Both the record and the forwarded text are checked,
            // since each could be built from the wrong length.
            ReplyDispatcher::handleUdpUnicast(text.constData(), text.size(), ipOf("192.0.2.10"), 9998);
            QCOMPARE(record().model, QStringLiteral("pyx4d"));
            QCOMPARE(messages(), QStringList{QStringLiteral(
                                     R"({"devId":"D1","model":"pyx4d","ops":"getDebugInfo","temp":"1"})")});
        }
    }

    // The library polls the route tables several times a second per device and stores the
    // answers itself: no window waits for them, so none is handed on.
    void routeTableAnswersStayInTheLibrary_data()
    {
        QTest::addColumn<QString>("ops");
        for (const char *ops : {"getAllRxCh", "getAllRtpCh", "getAllUcastRx", "getAllUcastTx", "getAllMcastRx",
                                "getAllMcastTx", "getAllActiveUcastId", "getAllActiveMcastId"})
            QTest::newRow(ops) << QString::fromLatin1(ops);
    }

    void routeTableAnswersStayInTheLibrary()
    {
        QFETCH(QString, ops);
        // One page per table, sent with no request of ours before it. "idNext" is 2 and the array
        // is empty, so nothing but the ops decides the outcome.
        DispatchFixture::reply(QStringLiteral(R"({"ops":"%1","idStart":"0","idNext":"2","arr":[]})").arg(ops), kDev);
        QCOMPARE(messages(), QStringList());
        // A reading that a page asks for is still handed on.
        sendRequest(QStringLiteral(R"({"idStart":"0","ops":"getAllPhyGainDbRx"})"));
        // This half also guards the first one: it shows that messages do get through in this
        // set-up, so the empty list above is due to the kind of reply and not to a spy that hears
        // nothing.
        DispatchFixture::reply(QStringLiteral(R"({"ops":"getAllPhyGainDbRx","idStart":"0","arr":[]})"), kDev);
        QCOMPARE(m_messages->count(), 1);
    }

    // A device's reply that answers nothing we sent stops here: no window parses it, the record
    // keeps what it held. A request of ours lets its answer (and a repeat) through, no more.
    void unaskedRepliesStopHere_data()
    {
        QTest::addColumn<QString>("reply");
        QTest::addColumn<QString>("request"); // what we sent before ("" nothing), to the device
        QTest::addColumn<int>("forwarded");   // of 50 copies of the reply
        // A reading carries no "result", so it cannot be told from a request's echo by its
        // outcome. It is let through by the request that asked for it and by nothing else.
        const char *level = R"({"ops":"getAllPhyVolumeDbRx","idStart":"0","idNext":"2","arr":["-20","-30"]})";
        QTest::newRow("a reading") << level << "" << 0;
        // One request covers two copies, the answer and one repeat, and the other 48 of the 50 are
        // dropped. Setters are stricter: strayAnswersChangeNoRecord() shows that they accept a
        // single answer.
        QTest::newRow("a reading, asked once") << level << R"({"ops":"getAllPhyVolumeDbRx","idStart":"0"})" << 2;
        // The two directions are separate questions. A request for the Tx levels does not open the
        // way for the Rx levels, although both reach the pages under the same name.
        QTest::newRow("a reading, another asked")
            << level << R"({"ops":"getAllPhyVolumeDbTx","idStart":"0"})" << 0;
        QTest::newRow("a change's answer") << R"({"ops":"setPhyMuteRx","id":"0","val":"1","result":"succ"})" << ""
                                           << 0;
        QTest::newRow("version") << R"({"ops":"getVersion","version":"9.9.9-x"})" << "" << 0;
        QTest::newRow("debug information") << R"({"ops":"getDebugInfo","model":"forged","temp":"99"})" << "" << 0;
        QTest::newRow("a DSP page's reply") << R"({"ops":"setMute","uiTag":"dspUiTag","result":"succ"})" << ""
                                            << 0;
        // The tag is part of what is matched. A tagged reply needs a tagged request, so an
        // untagged setMute of ours does not let this one in.
        QTest::newRow("a DSP reply to an untagged request")
            << R"({"ops":"setMute","uiTag":"dspUiTag","result":"succ"})" << R"({"ops":"setMute"})" << 0;
        QTest::newRow("an unknown name") << R"({"ops":"fooBar"})" << "" << 0;
        QTest::newRow("serial bridge text") << "OK\r\n" << "" << 0;
    }

    void unaskedRepliesStopHere()
    {
        QFETCH(QString, reply);
        QFETCH(QString, request);
        QFETCH(int, forwarded);
        // A snapshot taken before the flood. The version, model and temperature are compared with
        // it afterwards, because the rows offer false values for just these fields.
        const s_dev_detail before = record();
        if (!request.isEmpty())
            sendRequest(request);
        for (int i = 0; i < 50; ++i)
            DispatchFixture::reply(reply, kDev);
        // The count is exact, so it fails both when a reply slips through and when the answer to a
        // real request is lost. No row contains a rename, hence no name signal in any of them.
        QCOMPARE(m_messages->count(), forwarded);
        QCOMPARE(m_names->count(), 0);
        QCOMPARE(record().version, before.version);
        QCOMPARE(record().model, before.model);
        QCOMPARE(record().temperature, before.temperature);
    }

    void replyFromNoDeviceIsDropped()
    {
        QSignalSpy tips(coreEvents(), &CoreEvents::signal_showTips);
        const s_dev_detail before = record();
        // Four kinds of reply are tried from an address that belongs to no device: a setter's
        // answer, a query's answer, a route refusal that would open a box, and plain text. None
        // may leave a mark, neither in the record nor on screen, and the last check shows that the
        // program sends nothing back either.
        for (const char *text :
             {R"({"ops":"setDevName","name":"Evil","result":"succ"})",
              R"({"ops":"getVersion","version":"9.9.9-x"})",
              R"({"ops":"setUcastRx","result":"fail","reason":"LOCK_UCAST_MCAST"})", "plain text"})
            DispatchFixture::reply(QString::fromUtf8(text), QStringLiteral("192.0.2.99"));
        QCOMPARE(m_messages->count(), 0);
        QCOMPARE(m_names->count(), 0);
        QCOMPARE(tips.count(), 0);
        QCOMPARE(record().name, before.name);
        QCOMPARE(record().version, before.version);
        QCOMPARE(m_fixture->sent().size(), 0);
    }

    // While its device is heard at another address too, what comes from its address may be another
    // device answering there: it reaches nobody. Heard at its own again (in dispute), its answers
    // do. An address that another device takes keeps nothing owed of the one before.
    void addressInQuestion()
    {
        // The request goes out while the address is still undisputed. D1 is then heard elsewhere,
        // so the reply that follows is not accepted even though a request for it is open and the
        // sender's address is the right one.
        sendRequest(QStringLiteral(R"({"ops":"getDebugInfo"})"));
        DispatchFixture::announce(QStringLiteral("D1"), QStringLiteral("192.0.2.22"));
        DispatchFixture::reply(QStringLiteral(R"({"ops":"getDebugInfo","model":"other"})"), kDev);
        QCOMPARE(m_messages->count(), 0);
        QVERIFY(record().model != QLatin1String("other"));

        // The device is heard at its own address again, and a new request is sent, so this part
        // does not depend on whether the first wait outlived the dispute. Now the answer is stored
        // and forwarded.
        DispatchFixture::announce(QStringLiteral("D1"), kDev);
        sendRequest(QStringLiteral(R"({"ops":"getDebugInfo"})"));
        DispatchFixture::reply(QStringLiteral(R"({"ops":"getDebugInfo","model":"own"})"), kDev);
        QCOMPARE(record().model, QStringLiteral("own"));
        QCOMPARE(m_messages->count(), 1);

        // The request must come before E2's announcement: what is tested is a wait still open when
        // the address changes hands. If it were kept, E2's answer would be written into D1's
        // record as "taker". The message count stays at 1 for the same reason.
        sendRequest(QStringLiteral(R"({"ops":"getDebugInfo"})"));
        DispatchFixture::announce(QStringLiteral("E2"), kDev);
        DispatchFixture::reply(QStringLiteral(R"({"ops":"getDebugInfo","model":"taker"})"), kDev);
        QCOMPARE(m_messages->count(), 1);
        QCOMPARE(record().model, QStringLiteral("own"));
    }

    void companionBoardCountsAsItsDevice()
    {
        {
            // The lock is held just for the insert. The block ends before requests and replies run
            // on this same thread, since code there that takes the registry lock could otherwise
            // wait for a lock its own thread holds.
            QWriteLocker locker(&g_deviceRegistry->lock);
            g_deviceRegistry->companionIpMap.insert(QStringLiteral("D1"), ipOf("192.0.2.200"));
        }
        sendRequest(QStringLiteral(R"({"ops":"getDebugInfo"})"), "192.0.2.200");
        DispatchFixture::reply(QStringLiteral(R"({"ops":"getDebugInfo","model":" pyx4d ","temp":"50"})"),
                               QStringLiteral("192.0.2.200"));
        // The record holds the model trimmed, while the pages get the device's text with its
        // spaces: " pyx4d " is stored as "pyx4d" and forwarded unchanged. The id added is D1, the
        // device the board serves.
        QCOMPARE(record().model, QStringLiteral("pyx4d"));
        QCOMPARE(messages(), QStringList{QStringLiteral(
                                 R"({"devId":"D1","model":" pyx4d ","ops":"getDebugInfo","temp":"50"})")});
    }

    // A request to the companion board is answered by the board: the wait is under the address
    // the request went to, the answer belongs to the device it serves.
    void companionAnswersWhatWasSentToIt_data()
    {
        // Each row pairs the address a rename went to with the address its answer came from.
        // "taken" is true exactly where the two are equal, with or without the DSP tag. Board and
        // device belong together, but neither may answer for the other.
        QTest::addColumn<QString>("request");
        QTest::addColumn<QString>("sentTo");
        QTest::addColumn<QString>("answerFrom");
        QTest::addColumn<bool>("taken");
        const QString dspRename =
            QStringLiteral(R"({"id":"0","name":"Stage","ops":"setChNameRx","uiTag":"dspUiTag"})");
        const QString rename = QStringLiteral(R"({"id":"0","name":"Stage","ops":"setChNameRx"})");
        QTest::newRow("DSP rename, board to board") << dspRename << "192.0.2.200"
                                                    << "192.0.2.200" << true;
        QTest::newRow("rename, board to board") << rename << "192.0.2.200"
                                                << "192.0.2.200" << true;
        QTest::newRow("DSP rename, device to device") << dspRename << "192.0.2.10"
                                                      << "192.0.2.10" << true;
        QTest::newRow("sent to the board, answer from the device") << dspRename << "192.0.2.200"
                                                                   << "192.0.2.10" << false;
        QTest::newRow("sent to the device, answer from the board") << dspRename << "192.0.2.10"
                                                                   << "192.0.2.200" << false;
    }

    void companionAnswersWhatWasSentToIt()
    {
        QFETCH(QString, request);
        QFETCH(QString, sentTo);
        QFETCH(QString, answerFrom);
        QFETCH(bool, taken);
        {
            QWriteLocker locker(&g_deviceRegistry->lock);
            g_deviceRegistry->companionIpMap.insert(QStringLiteral("D1"), ipOf("192.0.2.200"));
        }
        sendRequest(request, sentTo.toLatin1().constData());
        // The reply is the request itself with a success added, so its id, name and tag match by
        // construction and the addresses alone decide the outcome.
        QJsonObject reply = QJsonDocument::fromJson(request.toUtf8()).object();
        reply.insert(QStringLiteral("result"), QStringLiteral("succ"));
        DispatchFixture::reply(QString::fromUtf8(QJsonDocument(reply).toJson(QJsonDocument::Compact)),
                               answerFrom);
        // NetIn1 is the name the first input has when nothing was stored. Record, name signal and
        // page text are all checked, since a reply that is not taken must leave each of the three
        // alone.
        QCOMPARE(record().rxChNameList.value(0), taken ? QStringLiteral("Stage") : QStringLiteral("NetIn1"));
        QCOMPARE(m_names->count(), taken ? 1 : 0);
        QCOMPARE(messages().size(), taken ? 1 : 0);
        if (taken) {
            // The text for the pages must name D1 even when the board sent the reply, because
            // pages look devices up by their id and the board has none of its own here.
            const QJsonObject page = QJsonDocument::fromJson(messages().first().toUtf8()).object();
            QCOMPARE(page.value(QLatin1String("devId")).toString(), QStringLiteral("D1"));
        }
    }

    // A name the device refused does not show as set.
    void renameStoredOnlyOnSuccess()
    {
        answer(QStringLiteral(R"({"ops":"setDevName","name":"Bad/Name","result":"fail"})"));
        answer(
            QStringLiteral(R"({"ops":"setChNameTx","id":"1","name":"Bad","result":"fail"})"));
        answer(
            QStringLiteral(
                R"({"ops":"setPhyChNameRx","id":"0","name":"Bad","uiTag":"dspUiTag","result":"fail"})"));
        // After three refusals the names are still the initial ones. Ids count from 0 and the
        // shown names from 1, so id 1 of the outputs is NetOut2 and id 0 of the analog inputs is
        // AnalogIn1.
        QCOMPARE(record().name, QStringLiteral("name-D1"));
        QCOMPARE(record().txChNameList.at(1), QStringLiteral("NetOut2"));
        QCOMPARE(record().phyRxChNameList.at(0), QStringLiteral("AnalogIn1"));

        answer(QStringLiteral(R"({"ops":"setDevName","name":"Hall","result":"succ"})"));
        answer(
            QStringLiteral(R"({"ops":"setChNameTx","id":"1","name":"Out B","result":"succ"})"));
        // The list holds eight names, ids 0 to 7, so id 8 is the first one past its end. The
        // device reported success, yet the name must be ignored: the list may not grow, nor may
        // the name land in another place.
        answer(
            QStringLiteral(R"({"ops":"setChNameRx","id":"8","name":"Past","result":"succ"})"));
        answer(
            QStringLiteral(
                R"({"ops":"setPhyChNameRx","id":"0","name":"Mic","uiTag":"dspUiTag","result":"succ"})"));
        const s_dev_detail d = record();
        QCOMPARE(d.name, QStringLiteral("Hall"));
        QCOMPARE(d.txChNameList.at(1),
                 QStringLiteral("NetOut2").replace(QStringLiteral("NetOut2"), QStringLiteral("Out B")));
        QCOMPARE(d.rxChNameList.size(), 8);
        QVERIFY(!d.rxChNameList.contains(QStringLiteral("Past")));
        QCOMPARE(d.phyRxChNameList.at(0), QStringLiteral("Mic"));
    }

    void lockWords_data()
    {
        // One word is expected to give three states. In these rows routeLock equals the lowest
        // bit: 1 for 0x10001, 3 and 0x1, and 0 for 0x2. The two words with bit 16 set give devLock
        // 2 and dspLock 3 whatever their lower bits are. Both hexadecimal and decimal text are
        // read, and text that is no number counts as 0.
        QTest::addColumn<QString>("val");
        QTest::addColumn<int>("routeLock");
        QTest::addColumn<int>("devLock");
        QTest::addColumn<int>("dspLock");
        QTest::newRow("0x10001") << "0x10001" << 1 << 2 << 3;
        QTest::newRow("decimal 3") << "3" << 1 << 1 << 1;
        QTest::newRow("0") << "0" << 0 << 0 << 0;
        QTest::newRow("0x1") << "0x1" << 1 << 0 << 2;
        QTest::newRow("0x2") << "0x2" << 0 << 1 << 0;
        QTest::newRow("0x1001f") << "0x1001f" << 1 << 2 << 3;
        QTest::newRow("not a number") << "lock" << 0 << 0 << 0;
    }

    void lockWords()
    {
        QFETCH(QString, val);
        QFETCH(int, routeLock);
        QFETCH(int, devLock);
        QFETCH(int, dspLock);
        // The start values 7, 8 and 9 occur in no row's expectations. If an answer is ignored or a
        // field is skipped, the old value stands out instead of passing for a proper result such
        // as 0.
        updateDevDetail(QStringLiteral("D1"), [](s_dev_detail &d) {
            d.routeLock = 7;
            d.devLock = 8;
            d.dspLock = 9;
        });
        const QString devAnswer = QStringLiteral(R"({"ops":"getLock","val":"%1"})").arg(val);
        const QString dspAnswer =
            QStringLiteral(R"({"ops":"getLock","uiTag":"dspUiTag","val":"%1"})").arg(val);
        // Words nobody asked for change nothing.
        DispatchFixture::reply(devAnswer, kDev);
        DispatchFixture::reply(dspAnswer, kDev);
        QCOMPARE(record().routeLock, 7);
        QCOMPARE(record().devLock, 8);
        QCOMPARE(record().dspLock, 9);

        // The plain word and the DSP word are separate questions, so each gets its own request,
        // and the three states are compared once both answers are in.
        sendRequest(QStringLiteral(R"({"ops":"getLock"})"));
        sendRequest(QStringLiteral(R"({"ops":"getLock","uiTag":"dspUiTag"})"));
        DispatchFixture::reply(devAnswer, kDev);
        DispatchFixture::reply(dspAnswer, kDev);
        QCOMPARE(record().routeLock, routeLock);
        QCOMPARE(record().devLock, devLock);
        QCOMPARE(record().dspLock, dspLock);
    }

    void queriesFillTheRecord()
    {
        // The rate in use is set first because the supported rates depend on it: the first version
        // reply lists only 96000, and the record is expected to end with 44100. The later reply
        // lists 44100 and 48000, and both are stored.
        updateDevDetail(QStringLiteral("D1"), [](s_dev_detail &d) { d.sampleRate = 44100; });
        // All the questions go out before any answer. The second getIp and getVersion answers
        // further down arrive without a new request.
        for (const char *ops : {"getVersion", "getDebugInfo", "getOemData", "getIp", "getCustomStr"})
            sendRequest(QStringLiteral(R"({"ops":"%1"})").arg(QLatin1String(ops)));
        DispatchFixture::reply(
            QStringLiteral(
                R"({"ops":"getVersion","version":" 1.2.3-b7\n","oemCode":"","sampleRateArr":"96000",)"
                R"("packetTimeDivArr":"1000,,4000","ptpPriority":"128","ptpDomain":"1","ptpDscp":"x"})"),
            kDev);
        DispatchFixture::reply(QStringLiteral(R"({"ops":"getDebugInfo","model":" kvr232 ","temp":"41.5"})"),
                               kDev);
        DispatchFixture::reply(
            QStringLiteral(R"({"ops":"getOemData","name":" customOemType ","val":" oemA "})"), kDev);
        DispatchFixture::reply(
            QStringLiteral(
                R"({"ops":"getIp","fixedIp":"1","ip":"192.0.2.50/24","gw":"192.0.2.1","dns":"192.0.2.2"})"),
            kDev);
        DispatchFixture::reply(QStringLiteral(R"({"ops":"getCustomStr","str":"a;;b;"})"), kDev);
        s_dev_detail d = record();
        // " 1.2.3-b7\n" is trimmed and split at the dash into version 1.2.3 and sub-version b7. In
        // the same reply the empty OEM code becomes six zeros, the gap in "1000,,4000" is kept as
        // an empty entry so that positions do not shift, and the "x" given for ptpDscp reads as 0.
        QCOMPARE(d.version, QStringLiteral("1.2.3"));
        QCOMPARE(d.subVersion, QStringLiteral("b7"));
        QCOMPARE(d.oemCode, QStringLiteral("000000"));
        QCOMPARE(d.sampleRateArr, QStringList{QStringLiteral("44100")});
        QCOMPARE(d.packetTimeDivArr,
                 (QStringList{QStringLiteral("1000"), QString(), QStringLiteral("4000")}));
        QCOMPARE(d.ptpPriority, 128);
        QCOMPARE(d.ptpDomain, 1);
        QCOMPARE(d.ptpDscp, 0);
        // The reported model is stored trimmed, and devModel is derived from it: kvr232 gives
        // kvr208. The two fields differ on purpose, so one cannot stand in for the other.
        QCOMPARE(d.model, QStringLiteral("kvr232"));
        QCOMPARE(d.devModel, QStringLiteral("kvr208"));
        QCOMPARE(d.temperature, QStringLiteral("41.5"));
        QCOMPARE(d.customOemType, QStringLiteral("oemA"));
        QCOMPARE(d.isFixedIp, 1);
        QCOMPARE(d.fixedIp.ip, QStringLiteral("192.0.2.50/24"));
        QCOMPARE(d.fixedIp.dns, QStringLiteral("192.0.2.2"));
        // Empty parts count, the one after the last semicolon too: "a;;b;" gives four entries, the
        // second and the fourth of them empty. The position of a string in the list therefore
        // stays that of the device.
        QCOMPARE(d.customStrList,
                 (QStringList{QStringLiteral("a"), QString(), QStringLiteral("b"), QString()}));

        // A later address report without a fixed address keeps the settings.
        DispatchFixture::reply(QStringLiteral(R"({"ops":"getIp","fixedIp":"0","ip":"","gw":"","dns":""})"),
                               kDev);
        DispatchFixture::reply(
            QStringLiteral(R"({"ops":"getVersion","version":"2.0","sampleRateArr":"44100,48000"})"), kDev);
        // With "fixedIp":"0" the flag is cleared, but the empty gateway in that reply does not
        // overwrite the stored one. The version works the other way: "2.0" has no dash, so the old
        // sub-version b7 is replaced by an empty string.
        d = record();
        QCOMPARE(d.isFixedIp, 0);
        QCOMPARE(d.fixedIp.gw, QStringLiteral("192.0.2.1"));
        QCOMPARE(d.subVersion, QString());
        QCOMPARE(d.sampleRateArr, (QStringList{QStringLiteral("44100"), QStringLiteral("48000")}));
    }

    void passwordFlag()
    {
        // The flag is worked out from the outcome and the passwords. A refusal with both passwords
        // empty means that the empty password is wrong, so one is set. After a success the new
        // password decides: empty clears the flag, "b" sets it.
        answer(QStringLiteral(R"({"ops":"setPassword","result":"fail","old":"","new":""})"));
        QCOMPARE(record().hasPassword, true);
        answer(QStringLiteral(R"({"ops":"setPassword","result":"succ","old":"a","new":""})"));
        QCOMPARE(record().hasPassword, false);
        answer(QStringLiteral(R"({"ops":"setPassword","result":"succ","old":"","new":"b"})"));
        QCOMPARE(record().hasPassword, true);
    }

    // The start-up probes ask what the device holds. Their answer, come after the user's own change
    // of the same thing went out, tells of the time before that change and must not undo it.
    void probeAnswersYieldToTheUsersChange_data()
    {
        // Each row holds a start-up question, the answer it gets, the user's change, and the field
        // where the two disagree. The probe's answer is chosen so that, taken late, it would turn
        // the field back: a success with the empty password says there is none, while the user has
        // just set one.
        QTest::addColumn<QString>("probe");
        QTest::addColumn<QString>("probeAnswer");
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("changeAnswer"); // empty: the lock dialog writes the record itself
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("after");
        QTest::newRow("first password")
            << R"({"new":"","old":"","ops":"setPassword"})"
            << R"({"ops":"setPassword","result":"succ","old":"","new":""})"
            << R"({"isByself":"isByself","new":"abc","old":"","ops":"setPassword"})"
            << R"({"ops":"setPassword","result":"succ","isByself":"isByself","old":"","new":"abc"})"
            << "hasPassword"
            << "true";
        // The reverse case: the probe was refused because a password was still set at that time.
        // Believed after the removal, the refusal would put the flag back to true.
        QTest::newRow("password removed")
            << R"({"new":"","old":"","ops":"setPassword"})"
            << R"({"ops":"setPassword","result":"fail","reason":"mismatch","old":"","new":""})"
            << R"({"isByself":"isByself","new":"","old":"abc","ops":"setPassword"})"
            << R"({"ops":"setPassword","result":"succ","isByself":"isByself","old":"abc","new":""})"
            << "hasPassword"
            << "false";
        QTest::newRow("device lock word") << R"({"ops":"getLock"})"
                                          << R"({"ops":"getLock","result":"succ","val":"0x0"})"
                                          << R"({"ops":"setLock","password":"pw","val":"0x1"})"
                                          << ""
                                          << "routeLock"
                                          << "1";
        QTest::newRow("DSP lock word")
            << R"({"ops":"getLock","uiTag":"dspUiTag"})"
            << R"({"ops":"getLock","result":"succ","uiTag":"dspUiTag","val":"0x0"})"
            << R"({"ops":"setLock","password":"pw","uiTag":"dspUiTag","val":"0x1f"})"
            << ""
            << "dspLock"
            << "1";
    }

    void probeAnswersYieldToTheUsersChange()
    {
        QFETCH(QString, probe);
        QFETCH(QString, probeAnswer);
        QFETCH(QString, change);
        QFETCH(QString, changeAnswer);
        QFETCH(QString, field);
        QFETCH(QString, after);
        // The probe goes out first and the change second, while the answers come in the opposite
        // order. It is the sending of the change that makes the older question's answer out of
        // date.
        sendRequest(probe);
        sendRequest(change);
        if (changeAnswer.isEmpty()) {
            // For the lock rows the new state is written by hand and no setLock reply is fed in,
            // so it is the request alone that has to invalidate the probe.
            updateDevDetail(QStringLiteral("D1"), [&](s_dev_detail &d) {
                if (field == QLatin1String("routeLock"))
                    d.routeLock = after.toInt();
                else
                    d.dspLock = after.toInt();
            });
        } else {
            DispatchFixture::reply(changeAnswer, kDev);
        }
        // Checked before the late answer as well. Otherwise a change that never reached the record
        // could not be told from one that the probe undid.
        QCOMPARE(fieldOf(record(), field), after);
        DispatchFixture::reply(probeAnswer, kDev);
        QCOMPARE(fieldOf(record(), field), after);
    }

    // Setter answers that no request of ours awaits change no record and reach no page; once the
    // request went out (through sendUdp, as every request does) its one answer is taken, a repeat
    // of it is not.
    void strayAnswersChangeNoRecord_data()
    {
        // "before" and "after" differ in each row, so a reply taken too early, too late or twice
        // shows up in the field itself. The test walks through four stages: no request, a request
        // to someone else, the proper request, and a repeated answer.
        QTest::addColumn<QString>("request");
        QTest::addColumn<QString>("reply");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");
        QTest::newRow("device name")
            << R"({"name":"Stage box","ops":"setDevName"})"
            << R"({"ops":"setDevName","result":"succ","name":"Stage box"})"
            << "name" << "name-D1" << "Stage box";
        // The reply's "isByself" differs from the one in the request and the answer is still
        // taken, so this field is not part of what is matched.
        QTest::newRow("password set by the dialog")
            << R"({"isByself":"isByself","new":"abc","old":"","ops":"setPassword"})"
            << R"({"ops":"setPassword","result":"succ","isByself":"1","new":"abc","old":""})"
            << "hasPassword" << "false" << "true";
        // The one refusal in this table that changes the record: an empty password that is turned
        // down shows that a password is set, so the flag goes from false to true.
        QTest::newRow("password probe refused")
            << R"({"new":"","old":"","ops":"setPassword"})"
            << R"({"ops":"setPassword","result":"fail","new":"","old":""})"
            << "hasPassword" << "false" << "true";
        QTest::newRow("network channel name")
            << R"({"id":"0","name":"Stage L","ops":"setChNameRx"})"
            << R"({"ops":"setChNameRx","id":"0","name":"Stage L","result":"succ"})"
            << "rx0" << "NetIn1" << "Stage L";
        QTest::newRow("analog output name")
            << R"({"id":"0","name":"Amp","ops":"setPhyChNameTx"})"
            << R"({"ops":"setPhyChNameTx","id":"0","name":"Amp","result":"succ"})"
            << "phyTx0" << "AnalogOut1" << "Amp";
        QTest::newRow("sample width")
            << R"({"ops":"setSampleByteNum","sampleByteNum":"4"})"
            << R"({"ops":"setSampleByteNum","result":"succ","sampleByteNum":"4"})"
            << "sampleByteNum" << "3" << "4";
    }

    void strayAnswersChangeNoRecord()
    {
        QFETCH(QString, request);
        QFETCH(QString, reply);
        QFETCH(QString, field);
        QFETCH(QString, before);
        QFETCH(QString, after);
        // These two fields get known start values, which must agree with the "before" column. The
        // names need no such step, since the fixture's defaults are what the rows expect.
        updateDevDetail(QStringLiteral("D1"), [](s_dev_detail &d) {
            d.hasPassword = false;
            d.sampleByteNum = 3;
        });
        QCOMPARE(fieldOf(record(), field), before);
        DispatchFixture::reply(reply, kDev);
        QCOMPARE(fieldOf(record(), field), before);
        QVERIFY(messages().isEmpty());
        QCOMPARE(m_names->count(), 0);

        // A request to another device awaits nothing from this one.
        const QByteArray text = request.toUtf8();
        // The bytes are the same as in the proper request below, only the address differs. This
        // shows that the wait belongs to the address asked and not to the text alone.
        sendUdp(text.constData(), text.size(), ipOf("192.0.2.99"), 9994);
        DispatchFixture::reply(reply, kDev);
        QCOMPARE(fieldOf(record(), field), before);

        sendUdp(text.constData(), text.size(), ipOf("192.0.2.10"), 9994);
        DispatchFixture::reply(reply, kDev);
        QCOMPARE(fieldOf(record(), field), after);
        QCOMPARE(messages().size(), 1);
        // The old value is put back by hand. Without that, a repeated answer that was wrongly
        // taken would write the same value again and the test could not notice. With it, the field
        // would jump from "before" to "after".
        updateDevDetail(QStringLiteral("D1"), [&](s_dev_detail &d) {
            if (field == QLatin1String("name"))
                d.name = before;
            else if (field == QLatin1String("hasPassword"))
                d.hasPassword = false;
            else if (field == QLatin1String("sampleByteNum"))
                d.sampleByteNum = 3;
            else if (field == QLatin1String("rx0"))
                d.rxChNameList[0] = before;
            else
                d.phyTxChNameList[0] = before;
        });
        DispatchFixture::reply(reply, kDev); // the same answer again
        QCOMPARE(fieldOf(record(), field), before);
        QCOMPARE(messages().size(), 1);
    }

    // The chain walks the four lists page by page, to the device's announced counts.
    void channelNamePaging()
    {
        // Builds a page with one entry for each id from start up to, but not including, next. A
        // comma is put before each entry but the first. page("getAllPhyChNameTx", 0, 2, "line")
        // lists ids 0 and 1 as line0 and line1, and its "idNext" 2 is where the next page would
        // begin.
        auto page = [](const char *ops, int start, int next, const QString &prefix) {
            QString arr;
            for (int i = start; i < next; ++i)
                arr += QStringLiteral(R"(%1{"id":"%2","name":"%3"})")
                           .arg(arr.isEmpty() ? "" : ",")
                           .arg(i)
                           .arg(prefix + QString::number(i));
            return QStringLiteral(R"({"ops":"%1","idStart":"%2","idNext":"%3","arr":[%4]})")
                .arg(QLatin1String(ops))
                .arg(start)
                .arg(next)
                .arg(arr);
        };
        QSignalSpy done(coreEvents(), &CoreEvents::signal_update_chName);
        askPage("getAllChNameRx", "0");
        // D1 has eight inputs, so a page that ends at 5 makes the chain ask from 5. The next two
        // replies arrive while that question is open: one starts at 3, the other at 0, and neither
        // start is the one awaited. Only the page from 5 to 8 completes the list.
        DispatchFixture::reply(page("getAllChNameRx", 0, 5, QStringLiteral("in")), kDev);
        DispatchFixture::reply(page("getAllChNameRx", 3, 5, QStringLiteral("stray")), kDev); // unasked
        DispatchFixture::reply(page("getAllChNameRx", 0, 5, QStringLiteral("again")), kDev); // twice
        DispatchFixture::reply(page("getAllChNameRx", 5, 8, QStringLiteral("in")), kDev);
        DispatchFixture::reply(page("getAllChNameTx", 0, 8, QStringLiteral("out")), kDev);
        DispatchFixture::reply(page("getAllPhyChNameTx", 0, 2, QStringLiteral("line")), kDev);
        // Three of the four lists are in. The end of the chain may be signalled only after the
        // fourth, since listeners would otherwise show names that are still incomplete.
        QCOMPARE(done.count(), 0);
        DispatchFixture::reply(page("getAllPhyChNameRx", 0, 2, QStringLiteral("mic")), kDev);
        QCOMPARE(done.count(), 1);
        QCOMPARE(done.first().first().toInt(), 0);

        // The first read is missing from this list because askPage() cleared it. Exactly four
        // requests remain: the second page of inputs and the start of each of the other three
        // lists. A stray or repeated page that was taken would have added another.
        QStringList requests;
        for (const SentDatagram &d : m_fixture->sent()) {
            QCOMPARE(d.ip, ipOf("192.0.2.10"));
            QCOMPARE(int(d.port), 9998);
            requests << d.text;
        }
        QCOMPARE(requests, (QStringList{QStringLiteral(R"({"idStart":"5","ops":"getAllChNameRx"})"),
                                        QStringLiteral(R"({"idStart":"0","ops":"getAllChNameTx"})"),
                                        QStringLiteral(R"({"idStart":"0","ops":"getAllPhyChNameTx"})"),
                                        QStringLiteral(R"({"idStart":"0","ops":"getAllPhyChNameRx"})")}));
        const s_dev_detail d = record();
        // in0 and in3 are the names that the two false pages tried to replace with "again" and
        // "stray", so these entries prove that the pages were ignored and not merely that the list
        // was filled.
        QCOMPARE(d.rxChNameList.first(), QStringLiteral("in0"));
        QCOMPARE(d.rxChNameList.at(3), QStringLiteral("in3"));
        QCOMPARE(d.rxChNameList.last(), QStringLiteral("in7"));
        QCOMPARE(d.txChNameList.first(), QStringLiteral("out0"));
        QCOMPARE(d.phyTxChNameList, (QStringList{QStringLiteral("line0"), QStringLiteral("line1")}));
        QCOMPARE(d.phyRxChNameList, (QStringList{QStringLiteral("mic0"), QStringLiteral("mic1")}));
        // Name pages stay between the dispatcher and the record. The windows learn of them through
        // the signal at the chain's end.
        QCOMPARE(m_messages->count(), 0);
    }

    // A page whose answer is lost is asked again 2, 4 and 8 s later, then given up; an answer
    // goes on with the chain, whose next page is waited for afresh.
    void lostNamePageIsAskedAgain()
    {
        // Returns what was sent since the last call and empties the list, so each comparison below
        // concerns one single step.
        const auto texts = [this] {
            QStringList list;
            for (const SentDatagram &d : m_fixture->sent())
                list << d.text;
            m_fixture->clearSent();
            return list;
        };
        const QString rx0 = QStringLiteral(R"({"idStart":"0","ops":"getAllChNameRx"})");
        // The times handed to resendLostNamePages() are on this monotonic millisecond clock, so
        // minutes can pass without waiting. askPage() reads the clock itself a moment later, hence
        // the margins of some hundred milliseconds.
        const int64_t t = QDeadlineTimer::current().deadline();
        askPage("getAllChNameRx", "0");
        ReplyDispatcher::resendLostNamePages(t + 1000);
        QCOMPARE(texts(), QStringList());
        // Each wait counts from the last sending. The question at about t is due 2 s later, so
        // 2500 sends it again. The next is due 4 s after that, at 6500: 2600 is too early and 6600
        // is not. The last is due 8 s later, at 14600, and 14700 sends it.
        ReplyDispatcher::resendLostNamePages(t + 2500);
        QCOMPARE(texts(), QStringList{rx0});
        ReplyDispatcher::resendLostNamePages(t + 2600);
        QCOMPARE(texts(), QStringList());
        ReplyDispatcher::resendLostNamePages(t + 6600);
        QCOMPARE(texts(), QStringList{rx0});
        ReplyDispatcher::resendLostNamePages(t + 14700);
        QCOMPARE(texts(), QStringList{rx0});
        // After three repeats the entry is dropped, so however late the next call comes, nothing
        // is sent, and the call after that finds nothing either.
        ReplyDispatcher::resendLostNamePages(t + 100000);
        QCOMPARE(texts(), QStringList()); // given up
        ReplyDispatcher::resendLostNamePages(t + 200000);
        QCOMPARE(texts(), QStringList());

        // Asked again, then answered: the chain asks for the next list, and that read is kept.
        askPage("getAllChNameRx", "0");
        // The page is repeated once before it is answered, which leaves its wait in the middle of
        // the schedule. The next list must not inherit that state.
        ReplyDispatcher::resendLostNamePages(t + 2500);
        QCOMPARE(texts(), QStringList{rx0});
        DispatchFixture::reply(QStringLiteral(R"({"ops":"getAllChNameRx","idStart":"0","idNext":"8","arr":[]})"),
                               kDev);
        const QString tx0 = QStringLiteral(R"({"idStart":"0","ops":"getAllChNameTx"})");
        QCOMPARE(texts(), QStringList{tx0});
        // The new question is long overdue at this time and is repeated, not dropped, so its count
        // of attempts began at zero.
        ReplyDispatcher::resendLostNamePages(t + 300000);
        QCOMPARE(texts(), QStringList{tx0});
        DispatchFixture::reply(QStringLiteral(R"({"ops":"getAllChNameTx","idStart":"0","idNext":"8","arr":[]})"),
                               kDev);
        // Reading the list also empties it. The request just sent, for the analog outputs, is
        // therefore open but no longer counted when the device is reported gone.
        QCOMPARE(texts().size(), 1); // the next list
        // A device that goes is asked nothing more.
        deviceWaitScope()->deviceGone(QStringLiteral("D1"), ipOf("192.0.2.10"), 0);
        // The open page is far past its time here. Nothing is sent, so the device's departure must
        // have ended the wait; otherwise the program would go on asking an address that may have a
        // new owner.
        ReplyDispatcher::resendLostNamePages(t + 400000);
        QCOMPARE(texts(), QStringList());
    }

    // A page that does not move forward ends the chain instead of asking again at once.
    void stuckPagingStops()
    {
        // Two reads are open at once, one per list, each ended by its own kind of standstill: a
        // refusal without any "idNext", and a page whose "idNext" equals its start. Asking again
        // from the same place would loop as fast as the device answers.
        askPage("getAllChNameRx", "0");
        askPage("getAllChNameTx", "4");
        DispatchFixture::reply(QStringLiteral(R"({"ops":"getAllChNameRx","result":"fail","reason":"busy"})"),
                               kDev);
        DispatchFixture::reply(
            QStringLiteral(R"({"ops":"getAllChNameTx","idStart":"4","idNext":"4","arr":[]})"), kDev);
        QCOMPARE(m_fixture->sent().size(), 0);
        // Past the announced count: the list counts as complete.
        askPage("getAllChNameTx", "4");
        // The page moves from 4 to 12 while D1 has eight outputs. It did go forward and it reaches
        // the count, so the chain turns to the next list and does not ask from 12.
        DispatchFixture::reply(
            QStringLiteral(R"({"ops":"getAllChNameTx","idStart":"4","idNext":"12","arr":[]})"), kDev);
        QCOMPARE(m_fixture->sent().size(), 1);
        QCOMPARE(m_fixture->sent().first().text,
                 QStringLiteral(R"({"idStart":"0","ops":"getAllPhyChNameTx"})"));
    }

    // Page numbers at int's ends and past them: compared, never added or subtracted; a number no
    // int holds reads as 0.
    void extremePageNumbers_data()
    {
        // Two comparisons decide each row: the page must end after its start, and an end below the
        // count of 8 is where the next request begins, while one at or above it leads to the next
        // list. INT_MIN to INT_MAX passes both, though the difference of the two would overflow an
        // int.
        QTest::addColumn<QString>("idStart");
        QTest::addColumn<QString>("idNext");
        QTest::addColumn<QString>("request"); // empty: the chain stops
        const QString nextList = QStringLiteral(R"({"idStart":"0","ops":"getAllChNameTx"})");
        QTest::newRow("INT_MIN to INT_MAX") << "-2147483648"
                                            << "2147483647" << nextList;
        QTest::newRow("INT_MIN to 4") << "-2147483648"
                                      << "4"
                                      << R"({"idStart":"4","ops":"getAllChNameRx"})";
        // The page ends before it began, so the chain stops. A subtraction could wrap around here
        // and make the step look like progress.
        QTest::newRow("INT_MAX to 4") << "2147483647"
                                      << "4"
                                      << "";
        QTest::newRow("INT_MIN to INT_MIN") << "-2147483648"
                                            << "-2147483648"
                                            << "";
        // 9999999999 does not fit an int and reads as 0. With the start also 0 there is no
        // progress, so nothing is asked.
        QTest::newRow("ten digits") << "0"
                                    << "9999999999"
                                    << "";
        // "1e30" is no integer text and reads as 0 as well, but the start is -1, so the page
        // counts as a step forward and the chain goes on from 0.
        QTest::newRow("1e30") << "-1"
                              << "1e30"
                              << R"({"idStart":"0","ops":"getAllChNameRx"})";
    }
    void extremePageNumbers()
    {
        QFETCH(QString, idStart);
        QFETCH(QString, idNext);
        QFETCH(QString, request);
        // The question must use the same start as the reply, however odd, or the page would be
        // dropped as unasked and the comparison of its numbers never reached.
        askPage("getAllChNameRx", idStart);
        // The two entries carry the largest and the smallest int as ids. Both lie outside the
        // list, and neither may be stored nor disturb the decision about the next page.
        DispatchFixture::reply(
            QStringLiteral(R"({"ops":"getAllChNameRx","idStart":"%1","idNext":"%2","arr":[)"
                           R"({"id":"2147483647","name":"x"},{"id":"-2147483648","name":"y"}]})")
                .arg(idStart, idNext),
            kDev);
        QCOMPARE(m_fixture->sent().size(), request.isEmpty() ? 0 : 1);
        if (!request.isEmpty())
            QCOMPARE(m_fixture->sent().first().text, request);
        QVERIFY(!record().rxChNameList.contains(QStringLiteral("x")));
        QVERIFY(!record().rxChNameList.contains(QStringLiteral("y")));
    }

    void arrayEntriesOutsideTheListAreSkipped()
    {
        askPage("getAllChNameRx", "0");
        DispatchFixture::reply(
            QStringLiteral(
                R"({"ops":"getAllChNameRx","idStart":"0","idNext":"8","arr":[{"id":"9","name":"x"},)"
                R"({"id":"-1","name":"y"},{"id":8,"name":"z"},{"id":"7","name":"last"}]})"),
            kDev);
        // Of four entries two are skipped: 9 lies past the end and -1 before the start. The 8
        // written as a number is not read as 8, so its name goes to the first place. The list
        // keeps its eight entries throughout.
        const QStringList names = record().rxChNameList;
        QCOMPARE(names.size(), 8);
        QCOMPARE(names.at(0), QStringLiteral("z")); // a JSON number reads as id 0
        QCOMPARE(names.at(7), QStringLiteral("last"));
    }

    // A "setIp" reply names its device itself and may come from any address: it is believed only
    // while a "setIp" of ours for that device waits for its answer.
    void setIpReplies_data()
    {
        // "pendingFor" is the device a setIp of ours is open for, "taken" whether the reply is
        // forwarded, and "expired" whether the library is asked to drop the device. The two
        // results differ in the last row: a refusal is a true answer, but the device has not
        // moved.
        QTest::addColumn<QString>("pendingFor"); // empty: no "setIp" of ours
        QTest::addColumn<int>("waitMs");         // time between our request and the reply
        QTest::addColumn<QString>("reply");
        QTest::addColumn<QString>("from");
        QTest::addColumn<bool>("taken");
        QTest::addColumn<bool>("expired");
        const QString succD2 = QStringLiteral(R"({"devId":"D2","ops":"setIp","result":"succ"})");
        QTest::newRow("forged from an unknown address")
            << "" << 0 << succD2 << "192.0.2.99" << false << false;
        QTest::newRow("forged from a known device") << "" << 0 << succD2 << kDev << false << false;
        // A wait is open, but for D1, while the reply speaks of D2. The device named in the reply
        // has to be the one awaited.
        QTest::newRow("forged for another device") << "D1" << 0 << succD2 << "192.0.2.99" << false << false;
        // The wait is for D2, yet the reply does not say whom it is from. The sender's address
        // cannot fill the gap, since the device may already be answering from its new one.
        QTest::newRow("without devId") << "D2" << 0 << R"({"ops":"setIp","result":"succ"})"
                                       << "192.0.2.99" << false << false;
        QTest::newRow("after the wait")
            << "D2" << PendingSetIp::kWindowMs + 50 << succD2 << "192.0.2.99" << false << false;
        // The device answers from an address the program does not know yet, which is the normal
        // course of a successful change. That is why the open wait, and not the sender's address,
        // has to vouch for the reply.
        QTest::newRow("genuine, from the new address") << "D2" << 0 << succD2 << "192.0.2.99" << true << true;
        QTest::newRow("genuine refusal") << "D2" << 0 << R"({"devId":"D2","ops":"setIp","result":"fail"})"
                                         << "192.0.2.11" << true << false;
    }

    void setIpReplies()
    {
        QFETCH(QString, pendingFor);
        QFETCH(int, waitMs);
        QFETCH(QString, reply);
        QFETCH(QString, from);
        QFETCH(bool, taken);
        QFETCH(bool, expired);
        // The waits are process-wide and not part of what init() builds. They are cleared at both
        // ends so that a wait left by one row or test cannot let a reply through in the next.
        PendingSetIp::clear();
        DispatchFixture::announce(QStringLiteral("D2"), QStringLiteral("192.0.2.11"));
        // The wait runs on a shortened window, so that the test need not sleep for it.
        if (!pendingFor.isEmpty())
            PendingSetIp::expect(pendingFor, waitMs > PendingSetIp::kWindowMs ? 20 : PendingSetIp::kWindowMs);
        // 40 ms is twice the shortened window of 20 ms, so the wait has surely run out when the
        // reply arrives. Rows with waitMs 0 keep the full window and do not sleep.
        if (waitMs > PendingSetIp::kWindowMs)
            QTest::qWait(40);
        captured.clear();
        // The handler is in place for this one reply only, so the captured lines belong to it. The
        // comparisons come after the old handler is back, for their failure messages need it.
        const QtMessageHandler previous = qInstallMessageHandler(captureMessages);
        DispatchFixture::reply(reply, from);
        qInstallMessageHandler(previous);
        // A taken reply is forwarded word for word, because it already names its device and its
        // keys are in alphabetical order. A dropped one must leave exactly one line in the log,
        // which is how a maintainer can tell it from a datagram that never came.
        QCOMPARE(messages(), taken ? QStringList{reply} : QStringList());
        QCOMPARE(userCallLib_getDevById("D2")->dropAsked.load(), expired); // dropped at the next tick
        QCOMPARE(captured.filter(QStringLiteral("setIp reply dropped")).size(), taken ? 0 : 1);
        PendingSetIp::clear();
    }

    // Our request marks the device's reply as awaited; a "succ" ends the wait.
    void setIpRequestAwaitsItsReply()
    {
        PendingSetIp::clear();
        DispatchFixture::announce(QStringLiteral("D2"), QStringLiteral("192.0.2.11"));
        // The wait is opened here by the dispatcher's own handling of the request and not by a
        // direct call as in setIpReplies(), so this test covers the link between the two.
        RequestDispatcher::dispatch(QStringLiteral(
            R"({"devId":"D2","dns":"","gateway":"","ip":"192.0.2.50","isFixedIp":"1","ops":"setIp"})"));
        const QString succ = QStringLiteral(R"({"devId":"D2","ops":"setIp","result":"succ"})");
        DispatchFixture::reply(succ, QStringLiteral("192.0.2.50"));
        QVERIFY(userCallLib_getDevById("D2")->dropAsked.load());
        // The same success once more. The first one ended the wait, so this copy is dropped and
        // the list of messages still holds a single entry.
        DispatchFixture::reply(succ, QStringLiteral("192.0.2.50"));
        QCOMPARE(messages(), QStringList{succ});
    }

    // A fixed address the device refused is expected nowhere: a host that announces its id from
    // there later does not take it at once.
    void refusedSetIpExpectsNothing()
    {
        PendingSetIp::clear();
        DispatchFixture::announce(QStringLiteral("D2"), QStringLiteral("192.0.2.11"));
        RequestDispatcher::dispatch(QStringLiteral(
            R"({"devId":"D2","dns":"","gateway":"","ip":"192.0.2.50","isFixedIp":"1","ops":"setIp"})"));
        // The refusal comes from the device's old address, where it still lives. It has to end the
        // wait and also forget the requested address, or the announcement that follows would be
        // taken for the expected move.
        DispatchFixture::reply(QStringLiteral(R"({"devId":"D2","ops":"setIp","result":"fail"})"),
                               QStringLiteral("192.0.2.11"));
        DispatchFixture::announce(QStringLiteral("D2"), QStringLiteral("192.0.2.50"));
        // The library keeps the old address, and no address is offered for sending to D2 after its
        // id was heard at a second one.
        QCOMPARE(userCallLib_getDevById("D2")->ip, ipOf("192.0.2.11"));
        QCOMPARE(DeviceAccounts::sendAddress(QStringLiteral("D2")), 0u);
        PendingSetIp::clear();
    }

    // A group we know leaves at the next tick after "succ"; a refusal leaves it alone.
    void clrMcastTxExpiresTheStream_data()
    {
        // The device names a group by its address written as one decimal number. A dotted address
        // is not read that way, so it matches no stream. "dropped" tells whether the stream is
        // gone after a tick, "asked" whether a deletion of ours was open.
        QTest::addColumn<QString>("result");
        QTest::addColumn<QString>("dstIp");
        QTest::addColumn<bool>("dropped");
        QTest::addColumn<bool>("asked");
        const QString group = QString::number(ipOf("239.69.1.1"));
        QTest::newRow("succ") << "succ" << group << true << true;
        QTest::newRow("fail") << "fail" << group << false << true;
        QTest::newRow("another group") << "succ" << QString::number(ipOf("239.69.1.2")) << false << true;
        QTest::newRow("dotted group") << "succ"
                                      << "239.69.1.1" << false << true;
        QTest::newRow("succ to no deletion of ours") << "succ" << group << false << false;
    }

    void clrMcastTxExpiresTheStream()
    {
        QFETCH(QString, result);
        QFETCH(QString, dstIp);
        QFETCH(bool, dropped);
        QFETCH(bool, asked);
        // The stream is checked to exist before the reply. Otherwise a row that expects it gone
        // would also pass if it had never been announced.
        DispatchFixture::announceStream(QStringLiteral("S1"), QStringLiteral("239.69.1.1"), kDev);
        QVERIFY(userCallLib_getMcastByIp(ipOf("239.69.1.1")));
        if (asked)
            expectAnswer("192.0.2.10", "clrMcastTx");
        DispatchFixture::reply(
            QStringLiteral(R"({"dstIp":"%1","ops":"clrMcastTx","result":"%2"})").arg(dstIp, result), kDev);
        QCOMPARE(m_messages->count(), asked ? 1 : 0); // an answer of ours reaches the pages either way
        // The reply itself removes nothing; it only makes the stream due, and the next tick
        // carries that out. The lookup must therefore come after the tick.
        userCallLib_tick(20);
        QCOMPARE(userCallLib_getMcastByIp(ipOf("239.69.1.1")) == nullptr, dropped);
    }

    // One library record per group: only the device that sends the stream ends it.
    void clrMcastTxExpiresOnlyTheReplyingDevicesStream()
    {
        DispatchFixture::addDevice(QStringLiteral("D2"), QStringLiteral("192.0.2.11"));
        // SAP header (version 1, IPv4, announcement, origin 192.0.2.11), then the description.
        QByteArray sap("\x20\x00\x12\x34\xc0\x00\x02\x0b", 8);
        // The sixteen bytes are the fifteen letters of the payload type and the closing NUL, which
        // SAP requires between the type and the description. A plain string literal would drop
        // that NUL.
        sap += QByteArray("application/sdp", 16);
        sap += "v=0\r\no=- 1 0 IN IP4 192.0.2.11\r\ns=Stage\r\nc=IN IP4 239.1.1.1/32\r\nt=0 0\r\n"
               "m=audio 5004 RTP/AVP 98\r\na=rtpmap:98 L24/48000/2\r\na=ptime:1\r\n"
               "a=ts-refclk:ptp=IEEE1588-2008:00-1D-C1-FF-FE-12-34-56:0\r\na=mediaclk:direct=0\r\n";
        userCallLib_handleUdp_sap(sap.constData(), sap.size(), ipOf("192.0.2.11"), 9875);
        const s_lib_mcast *stream = userCallLib_getMcastByIp(ipOf("239.1.1.1"));
        QVERIFY(stream);
        // The group is written as a decimal number, the form in which a device names it. The text
        // is shared by both devices, so only the sender differs between the steps below.
        const QString succ =
            QStringLiteral(R"({"ops":"clrMcastTx","dstIp":"%1","result":"succ"})").arg(ipOf("239.1.1.1"));
        const auto asked = [](const char *ip) {
            expectAnswer(ip, "clrMcastTx");
        };
        // D1 was asked and answers with a success, but the stream is announced by D2. The lifetime
        // stays full: an answer to a request of ours is not enough, the sender must also be the
        // stream's own device.
        asked("192.0.2.10");
        DispatchFixture::reply(succ, kDev);
        QCOMPARE(stream->ttl.load(), LIB_TTL_MS);
        asked("192.0.2.11");
        // A copy of the text with the outcome changed. The right device answers, but with a
        // refusal, so the lifetime stays full. The request is used up by this, and a new one is
        // needed before the last step.
        DispatchFixture::reply(QString(succ).replace(QLatin1String("succ"), QLatin1String("fail")),
                               QStringLiteral("192.0.2.11"));
        QCOMPARE(stream->ttl.load(), LIB_TTL_MS);
        DispatchFixture::reply(succ, QStringLiteral("192.0.2.11")); // its request was answered already
        QCOMPARE(stream->ttl.load(), LIB_TTL_MS);
        asked("192.0.2.11");
        DispatchFixture::reply(succ, QStringLiteral("192.0.2.11"));
        // The lifetime is now 0, which makes the stream due at the next tick. No tick runs in this
        // test, so the pointer taken at the beginning still refers to a live entry.
        QCOMPARE(stream->ttl.load(), 0);
        // Every reply still reaches the pages, with its sender's id.
        QCOMPARE(m_messages->count(), 3); // the unasked copy reached none
        QVERIFY(messages().first().contains(QLatin1String(R"("devId":"D1")")));
        QVERIFY(messages().last().contains(QLatin1String(R"("devId":"D2")")));
    }

    void rebootHoldsTheDeviceOff()
    {
        // A refused restart must not hide the device, because it keeps running. The success sets a
        // hold-off of 100 ticks.
        answer(QStringLiteral(R"({"ops":"reboot","result":"fail"})"));
        QVERIFY(!g_holdOffMap.contains(QStringLiteral("D1")));
        answer(QStringLiteral(R"({"ops":"reboot","result":"succ"})"));
        QCOMPARE(g_holdOffMap.value(QStringLiteral("D1")), 100);
        QSignalSpy removed(coreEvents(), &CoreEvents::signal_send_delDev);
        // Each round counts the hold-off down by one, so 99 rounds lead from 100 to 1. The device
        // announces itself at the end of each round, and the next tick must take it away again;
        // this is why at least 99 removals are expected.
        for (int tick = 0; tick < 99; ++tick) {
            MyThread::onTick();
            userCallLib_tick(20);
            DispatchFixture::announce(QStringLiteral("D1"), kDev); // it keeps announcing itself
        }
        QVERIFY(removed.count() >= 99);
        QCOMPARE(g_holdOffMap.value(QStringLiteral("D1")), 1);
        // The hundredth tick brings the count to zero and removes the entry. It is checked apart
        // from the loop so that an error of one tick in either direction shows.
        MyThread::onTick();
        userCallLib_tick(20);
        QVERIFY(!g_holdOffMap.contains(QStringLiteral("D1")));
        // After the hold-off the same announcement is welcome. The number of removals is noted
        // first, and a further tick may not raise it.
        DispatchFixture::announce(QStringLiteral("D1"), kDev);
        const int before = removed.count();
        MyThread::onTick();
        userCallLib_tick(20);
        QCOMPARE(removed.count(), before);
        QVERIFY(userCallLib_getDevById("D1"));
    }

    // A restart's "succ" closes the device's window and hides the device: only the answer to our
    // own restart of that device, from its address, while it is the device we asked.
    void rebootSuccOnlyForOurRestart_data()
    {
        // A restart is believed only when the request, the sender and the device's present
        // registration all fit. Each row after the first breaks one of these. The reply names D1
        // in all of them, so its own claim can never decide.
        QTest::addColumn<QString>("askedOf"); // the device address our reboot went to, or none
        QTest::addColumn<bool>("goneAndBack");
        QTest::addColumn<QString>("from");
        QTest::addColumn<bool>("taken");
        QTest::newRow("ours") << kDev << false << kDev << true;
        QTest::newRow("none of ours") << QString() << false << kDev << false;
        QTest::newRow("ours to another device") << QStringLiteral("192.0.2.11") << false << kDev << false;
        QTest::newRow("another device naming ours") << kDev << false << QStringLiteral("192.0.2.11") << false;
        QTest::newRow("ours, but the device went and came back") << kDev << true << kDev << false;
    }

    void rebootSuccOnlyForOurRestart()
    {
        QFETCH(QString, askedOf);
        QFETCH(bool, goneAndBack);
        QFETCH(QString, from);
        QFETCH(bool, taken);
        DispatchFixture::addDevice(QStringLiteral("D2"), QStringLiteral("192.0.2.11"));
        // An empty address means that no restart was asked for. The request has to go out before
        // the device is removed, since the last row is about a wait that was open at that moment.
        if (!askedOf.isEmpty())
            sendRequest(QStringLiteral(R"({"ops":"reboot"})"), askedOf.toLatin1().constData());
        if (goneAndBack) {
            // D1 comes back with the same id at the same address. Only the removal in between can
            // have ended the wait, so this shows that waits do not pass to a later registration.
            QVERIFY(DeviceEventHandler::removeDevice(QStringLiteral("D1")));
            DispatchFixture::addDevice(QStringLiteral("D1"), kDev);
        }
        DispatchFixture::reply(QStringLiteral(R"({"devId":"D1","ops":"reboot","result":"succ"})"), from);
        QCOMPARE(g_holdOffMap.contains(QStringLiteral("D1")), taken);
        // D2 is never to be held off, not even in the row where it sends the reply: it was not
        // asked to restart, and it speaks of D1.
        QVERIFY(!g_holdOffMap.contains(QStringLiteral("D2")));
        QCOMPARE(m_messages->count(), taken ? 1 : 0);
    }

    // A route refusal shows a box only for a route of ours; a flood of unasked ones opens none.
    void routeRefusalTips()
    {
        QSignalSpy tips(coreEvents(), &CoreEvents::signal_showTips);
        QSignalSpy route(coreEvents(), &CoreEvents::signal_refresh_route);
        const QString locked = QStringLiteral(R"({"ops":"setUcastRx","result":"fail","reason":"LOCK_UCAST_MCAST"})");
        for (int i = 0; i < 50; ++i)
            DispatchFixture::reply(locked, kDev);
        QCOMPARE(tips.count(), 0);
        // Two routes are requested, and the refusals do not say which channel they mean. The waits
        // are therefore counted: two refusals open two boxes, and the third finds no open request.
        sendRequest(QStringLiteral(R"({"ops":"setUcastRx","rxChId":"0"})"));
        sendRequest(QStringLiteral(R"({"ops":"setUcastRx","rxChId":"1"})"));
        DispatchFixture::reply(locked, kDev);
        DispatchFixture::reply(locked, kDev);
        DispatchFixture::reply(locked, kDev); // a third answer to two requests
        QCOMPARE(tips.count(), 2);
        QCOMPARE(route.count(), 2);
        sendRequest(QStringLiteral(R"({"ops":"setMcastRx","rxChId":"0"})"));
        // The refusal is for the right kind of request but comes from another address. It opens no
        // box and must not use up the wait either, as the next reply shows.
        DispatchFixture::reply(QStringLiteral(R"({"ops":"setMcastRx","result":"fail","reason":"no free sdpId"})"),
                               QStringLiteral("192.0.2.11")); // not the device asked
        QCOMPARE(tips.count(), 2);
        DispatchFixture::reply(QStringLiteral(R"({"ops":"setMcastRx","result":"fail","reason":"no free sdpId"})"), kDev);
        QCOMPARE(tips.count(), 3);
        // The device's reason, as the user reads it.
        const QString tip = tips.last().first().toString();
        // The beginning is the same in both languages; the reason after it follows the language
        // flag. Both parts are checked, with the text itself as the failure message.
        QVERIFY2(tip.startsWith(QStringLiteral("路由设置失败")) &&
                     tip.endsWith(g_isChinese ? QStringLiteral("达到组播上限") : QStringLiteral("Reach Stream Limit")),
                 qPrintable(tip));
        // The refresh count is still 2: the two refused unicast routes raised it, and the refused
        // multicast route did not.
        QCOMPARE(route.count(), 2);
        QCOMPARE(m_messages->count(), 0);
    }

    // A refused route tells why, in the language shown: a reason the program knows in its words,
    // another as the device gave it, none as only the failure.
    void routeRefusalTellsTheReason_data()
    {
        // "shown" is what the box must end with. An unknown reason is shown unchanged, so the user
        // can still pass it on, and a refusal without any reason shows the failure alone.
        QTest::addColumn<bool>("chinese");
        QTest::addColumn<QString>("reason");
        QTest::addColumn<QString>("shown");
        QTest::newRow("stream limit") << true << QStringLiteral("no free sdpId") << QStringLiteral("达到组播上限");
        QTest::newRow("stream limit, English")
            << false << QStringLiteral("no free sdpId") << QStringLiteral("Reach Stream Limit");
        QTest::newRow("reason it does not know") << true << QStringLiteral("NO_FREE_UCAST_TX")
                                                 << QStringLiteral("NO_FREE_UCAST_TX");
        QTest::newRow("no reason") << true << QString() << QString();
    }

    void routeRefusalTellsTheReason()
    {
        QFETCH(bool, chinese);
        QFETCH(QString, reason);
        QFETCH(QString, shown);
        // The language is a global that other tests read. It is put back right after the reply and
        // before the first comparison, since a failed QCOMPARE leaves the function at once.
        const bool wasChinese = g_isChinese;
        g_isChinese = chinese;
        QSignalSpy tips(coreEvents(), &CoreEvents::signal_showTips);
        sendRequest(QStringLiteral(R"({"ops":"setMcastRx","rxChId":"0"})"));
        QJsonObject refusal{{"ops", "setMcastRx"}, {"result", "fail"}};
        // A null string means that the field is left out altogether, which is a different reply
        // from one with an empty reason.
        if (!reason.isNull())
            refusal.insert(QStringLiteral("reason"), reason);
        DispatchFixture::reply(QString::fromUtf8(QJsonDocument(refusal).toJson(QJsonDocument::Compact)), kDev);
        g_isChinese = wasChinese;
        QCOMPARE(tips.count(), 1);
        const QString text = tips.first().first().toString();
        QVERIFY2(text.startsWith(QStringLiteral("路由设置失败")), qPrintable(text));
        // Here the whole text is compared, not just its beginning, so that no separator is left
        // hanging behind the message when there is no reason to follow.
        if (shown.isEmpty())
            QCOMPARE(text, QStringLiteral("路由设置失败"));
        else
            QVERIFY2(text.endsWith(shown), qPrintable(text));
    }

    // Tags that send a reply to the DSP pages never take it past the checks of what restarts a
    // device, moves it or opens a box.
    void taggedRepliesPassTheGate_data()
    {
        QTest::addColumn<QString>("reply");
        QTest::addColumn<QString>("from");
        const QString cookie = QStringLiteral(R"(,"cookie":"0")");
        const QString tag = QStringLiteral(R"(,"uiTag":"dspUiTag")");
        // Five replies with two tags each give ten rows. The tag is a fragment that starts with a
        // comma and is put before the closing brace: a restart with the cookie reads
        // {"ops":"reboot","result":"succ","cookie":"0"}. No request goes out in any row.
        for (const QString &t : {cookie, tag}) {
            const QString label = t == cookie ? QStringLiteral("cookie") : QStringLiteral("DSP tag");
            QTest::newRow(qPrintable(label + ": reboot from the device"))
                << QStringLiteral(R"({"ops":"reboot","result":"succ")") + t + QLatin1Char('}') << kDev;
            QTest::newRow(qPrintable(label + ": setIp from no device"))
                << QStringLiteral(R"({"devId":"D1","ops":"setIp","result":"succ")") + t + QLatin1Char('}')
                << QStringLiteral("192.0.2.22");
            QTest::newRow(qPrintable(label + ": setIp from the device"))
                << QStringLiteral(R"({"devId":"D1","ops":"setIp","result":"succ")") + t + QLatin1Char('}') << kDev;
            QTest::newRow(qPrintable(label + ": route refusal"))
                << QStringLiteral(R"({"ops":"setUcastRx","result":"fail","reason":"LOCK_UCAST_MCAST")") + t +
                       QLatin1Char('}')
                << kDev;
            QTest::newRow(qPrintable(label + ": route taken"))
                << QStringLiteral(R"({"ops":"setMcastRx","result":"succ")") + t + QLatin1Char('}') << kDev;
        }
    }

    void taggedRepliesPassTheGate()
    {
        QFETCH(QString, reply);
        QFETCH(QString, from);
        QSignalSpy tips(coreEvents(), &CoreEvents::signal_showTips);
        // Repeated twenty times, so that a check that gives way after some copies is noticed as
        // well. Afterwards nothing has been forwarded, no box is open, D1 is not held off, and its
        // lifetime in the library has not been cut to 0, which is what an accepted setIp would
        // lead to.
        for (int i = 0; i < 20; ++i)
            DispatchFixture::reply(reply, from);
        QCOMPARE(m_messages->count(), 0);
        QCOMPARE(tips.count(), 0);
        QVERIFY(!g_holdOffMap.contains(QStringLiteral("D1")));
        QVERIFY(userCallLib_getDevById("D1")->ttl.load() > 0);
    }

    // An address a device announces itself from is that device's: a companion entry there (a
    // board that moved away) takes none of its replies, and ends once the device is registered.
    void ownAddressIsNeverACompanions()
    {
        {
            // An old companion entry: D1's board is said to be at an address where the device STL
            // is about to announce itself. A reply from there could belong to either.
            QWriteLocker locker(&g_deviceRegistry->lock);
            g_deviceRegistry->companionIpMap.insert(QStringLiteral("D1"), ipOf("192.0.2.13"));
        }
        DispatchFixture::announce(QStringLiteral("STL"), QStringLiteral("192.0.2.13"));
        sendRequest(QStringLiteral(R"({"ops":"getDebugInfo"})"), "192.0.2.13");
        sendRequest(QStringLiteral(R"({"ops":"getDebugInfo"})"), "192.0.2.13");
        // STL has been announced but is not registered yet. Its reply must not fall to D1 in this
        // gap, although the companion entry still points there.
        DispatchFixture::reply(QStringLiteral(R"({"ops":"getDebugInfo","model":"stl1313","temp":"40"})"),
                               QStringLiteral("192.0.2.13"));
        QVERIFY(record().model != QStringLiteral("stl1313"));
        // Registration settles the question. The same reply now goes into STL's record, and the
        // old entry for D1 is gone, which the last line checks under the read lock.
        QVERIFY(DeviceEventHandler::addDevice(QStringLiteral("STL")));
        DispatchFixture::reply(QStringLiteral(R"({"ops":"getDebugInfo","model":"stl1313","temp":"40"})"),
                               QStringLiteral("192.0.2.13"));
        QCOMPARE(getDevDetail(QStringLiteral("STL")).model, QStringLiteral("stl1313"));
        QVERIFY(record().model != QStringLiteral("stl1313"));
        QReadLocker locker(&g_deviceRegistry->lock);
        QVERIFY(!g_deviceRegistry->companionIpMap.contains(QStringLiteral("D1")));
    }

    // The board's address ends with its device, and so do the waits of what was sent to it.
    void companionEndsWithItsDevice()
    {
        {
            QWriteLocker locker(&g_deviceRegistry->lock);
            g_deviceRegistry->companionIpMap.insert(QStringLiteral("D1"), ipOf("192.0.2.200"));
        }
        // The rename is left unanswered on purpose: its wait, kept under the board's address, has
        // to be open when the device is removed.
        sendRequest(QStringLiteral(R"({"id":"0","name":"Choir","ops":"setChNameRx","uiTag":"dspUiTag"})"),
                    "192.0.2.200");
        QVERIFY(DeviceEventHandler::removeDevice(QStringLiteral("D1")));
        {
            QReadLocker locker(&g_deviceRegistry->lock);
            QVERIFY(!g_deviceRegistry->companionIpMap.contains(QStringLiteral("D1")));
        }
        // The device and its board return with the same id and addresses, so the late success fits
        // in every respect but one: its request was sent before the removal. The first input keeps
        // its initial name.
        DispatchFixture::addDevice(QStringLiteral("D1"), kDev);
        {
            QWriteLocker locker(&g_deviceRegistry->lock);
            g_deviceRegistry->companionIpMap.insert(QStringLiteral("D1"), ipOf("192.0.2.200"));
        }
        DispatchFixture::reply(
            QStringLiteral(R"({"id":"0","name":"Choir","ops":"setChNameRx","result":"succ","uiTag":"dspUiTag"})"),
            QStringLiteral("192.0.2.200"));
        QCOMPARE(record().rxChNameList.value(0), QStringLiteral("NetIn1"));
    }

    // What a request is waited for by is read from its parsed fields: a name or password that
    // holds the DSP tag's word is an ordinary one, and its answer is taken.
    void namesHoldingTheTagWordAreWaitedFor_data()
    {
        // A search for the tag's word in the raw text would file these requests with those of the
        // DSP page, and their untagged answers would then find no wait. The rows place the word
        // alone, inside a longer word, and between spaces.
        QTest::addColumn<QString>("request");
        QTest::addColumn<QString>("reply");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("after");
        QTest::newRow("device name") << R"({"name":"UiTag","ops":"setDevName"})"
                                     << R"({"ops":"setDevName","result":"succ","name":"UiTag"})"
                                     << "name" << "UiTag";
        QTest::newRow("device name with spaces")
            << R"({"name":"Room UiTag 2","ops":"setDevName"})"
            << R"({"ops":"setDevName","result":"succ","name":"Room UiTag 2"})"
            << "name" << "Room UiTag 2";
        QTest::newRow("network channel") << R"({"id":"0","name":"chUiTag6","ops":"setChNameRx"})"
                                         << R"({"ops":"setChNameRx","id":"0","name":"chUiTag6","result":"succ"})"
                                         << "rx0" << "chUiTag6";
        QTest::newRow("analog output") << R"({"id":"0","name":"chUiTag18","ops":"setPhyChNameTx"})"
                                       << R"({"ops":"setPhyChNameTx","id":"0","name":"chUiTag18","result":"succ"})"
                                       << "phyTx0" << "chUiTag18";
        QTest::newRow("password") << R"({"isByself":"isByself","new":"xUiTag1","old":"","ops":"setPassword"})"
                                  << R"({"ops":"setPassword","result":"succ","isByself":"isByself","new":"xUiTag1","old":""})"
                                  << "hasPassword" << "true";
        // The name equals the tag's value exactly, and the answer does not repeat it, so the name
        // stored can only have come from the waiting request.
        QTest::newRow("name set, answer without it")
            << R"({"name":"dspUiTag","ops":"setDevName"})" << R"({"ops":"setDevName","result":"succ"})"
            << "name" << "dspUiTag";
    }

    void namesHoldingTheTagWordAreWaitedFor()
    {
        QFETCH(QString, request);
        QFETCH(QString, reply);
        QFETCH(QString, field);
        QFETCH(QString, after);
        // Cleared so that the password row shows a change from false to true. The other rows do
        // not look at this field.
        updateDevDetail(QStringLiteral("D1"), [](s_dev_detail &d) { d.hasPassword = false; });
        sendRequest(request);
        DispatchFixture::reply(reply, kDev);
        QCOMPARE(fieldOf(record(), field), after);
        QCOMPARE(messages().size(), 1);
    }

    // The newest rename is the one waited for, and an answer gives the name it carries (or, when
    // it carries none, the newest sent): a lost answer shifts nothing, and the late answer to the
    // older rename changes nothing.
    void newestRenameIsTheOneAnswered()
    {
        sendRequest(QStringLiteral(R"({"name":"LostA","ops":"setDevName"})"));
        sendRequest(QStringLiteral(R"({"name":"HeldB","ops":"setDevName"})"));
        // The answer names the second rename, so it is taken although the first was never
        // answered. The late answer to the first then finds no wait: the name stays, and the pages
        // hear nothing new.
        DispatchFixture::reply(QStringLiteral(R"({"ops":"setDevName","result":"succ","name":"HeldB"})"), kDev);
        QCOMPARE(record().name, QStringLiteral("HeldB"));
        DispatchFixture::reply(QStringLiteral(R"({"ops":"setDevName","result":"succ","name":"LostA"})"), kDev);
        QCOMPARE(record().name, QStringLiteral("HeldB"));
        QCOMPARE(messages().size(), 1);

        // The older answer comes first and is passed over; the newest still waits.
        sendRequest(QStringLiteral(R"({"name":"C","ops":"setDevName"})"));
        // Now the older answer arrives first. It must not end the wait, because the nameless
        // success after it can only be given a name by the request still open, which is D.
        sendRequest(QStringLiteral(R"({"name":"D","ops":"setDevName"})"));
        DispatchFixture::reply(QStringLiteral(R"({"ops":"setDevName","result":"succ","name":"C"})"), kDev);
        QCOMPARE(record().name, QStringLiteral("HeldB"));
        DispatchFixture::reply(QStringLiteral(R"({"ops":"setDevName","result":"succ"})"), kDev);
        QCOMPARE(record().name, QStringLiteral("D"));
        // The pages get the name the record took.
        QCOMPARE(QJsonDocument::fromJson(messages().last().toUtf8()).object().value(QLatin1String("name")).toString(),
                 QStringLiteral("D"));

        // Channels wait apart: renaming two at once loses neither answer.
        sendRequest(QStringLiteral(R"({"id":"1","name":"One","ops":"setChNameTx"})"));
        sendRequest(QStringLiteral(R"({"id":"2","name":"Two","ops":"setChNameTx"})"));
        // Each channel has a wait of its own, so these nameless answers are told apart by their
        // id: 1 gets "One" and 2 gets "Two". With one shared wait the second rename would have
        // replaced the first.
        DispatchFixture::reply(QStringLiteral(R"({"ops":"setChNameTx","id":"1","result":"succ"})"), kDev);
        DispatchFixture::reply(QStringLiteral(R"({"ops":"setChNameTx","id":"2","result":"succ"})"), kDev);
        QCOMPARE(record().txChNameList.mid(1, 2), (QStringList{QStringLiteral("One"), QStringLiteral("Two")}));

        // Sample width: the value the reply carries, else the newest sent.
        updateDevDetail(QStringLiteral("D1"), [](s_dev_detail &d) { d.sampleByteNum = 3; });
        sendRequest(QStringLiteral(R"({"ops":"setSampleByteNum","sampleByteNum":"2"})"));
        // Width 4 is sent last, and the answer carries no value, so the record moves from 3 to 4.
        // The 2 that was sent before it is never stored.
        sendRequest(QStringLiteral(R"({"ops":"setSampleByteNum","sampleByteNum":"4"})"));
        DispatchFixture::reply(QStringLiteral(R"({"ops":"setSampleByteNum","result":"succ"})"), kDev);
        QCOMPARE(record().sampleByteNum, 4);
    }

    // Renames answered twice, or the newest refused: a repeat of an answer already taken changes
    // nothing and uses up no later rename's place; after the newest is refused the device's name
    // is read back and the record takes what it tells.
    void renamesAnsweredTwiceOrRefused_data()
    {
        // The renames are sent all at once as R1 to Rn, and the answers then follow in the order
        // listed. "reads" counts how often the program had to ask the device for its name because
        // the answers could not settle it.
        QTest::addColumn<int>("renames");         // R1 .. Rn sent
        QTest::addColumn<QStringList>("answers"); // "Rk" a success naming it, "fail:Rk" a refusal,
                                                  // "read:N" the device's name read
        QTest::addColumn<QString>("name");        // the record's name after them
        QTest::addColumn<int>("reads");           // reads of the device's name sent
        // R1 and R2 have been replaced by R3, so their answers and repeats are passed over. The
        // first R3 sets the name, the second finds no wait, and no question to the device is
        // needed.
        QTest::newRow("three renames, each answered twice")
            << 3 << QStringList{"R1", "R1", "R2", "R2", "R3", "R3"} << "R3" << 0;
        QStringList ten;
        for (int i = 1; i <= 10; ++i)
            ten << QStringLiteral("R%1").arg(i) << QStringLiteral("R%1").arg(i);
        QTest::newRow("ten renames, each answered twice") << 10 << ten << "R10" << 0;
        QTest::newRow("answered twice, the repeats late")
            << 3 << QStringList{"R1", "R2", "R1", "R3", "R2", "R3"} << "R3" << 0;
        // The first 49 renames succeed and the newest is refused. The device thus holds R49, but
        // the program waited for R50, so it has to ask; the reading that follows supplies the
        // name.
        QStringList refused;
        for (int i = 1; i < 50; ++i)
            refused << QStringLiteral("R%1").arg(i);
        refused << "fail:R50"
                << "read:R49";
        QTest::newRow("the newest of 50 refused") << 50 << refused << "R49" << 1;
        QTest::newRow("the only rename refused") << 1 << QStringList{"fail:R1", "read:name-D1"} << "name-D1" << 1;
        // More than the taken names kept, answered again while the newest still waits: the early
        // repeats can no longer be told from the newest's answer, and the name is read instead.
        QStringList twice;
        // Two rounds of R1 to R79 and then R80. The second round consists of repeats only, and it
        // leads to one question to the device, while R80's own answer still decides the name.
        for (int round = 0; round < 2; ++round) {
            for (int i = 1; i < 80; ++i)
                twice << QStringLiteral("R%1").arg(i);
        }
        twice << "R80";
        QTest::newRow("80 renames, answered again before the newest") << 80 << twice << "R80" << 1;
    }

    void renamesAnsweredTwiceOrRefused()
    {
        QFETCH(int, renames);
        QFETCH(QStringList, answers);
        QFETCH(QString, name);
        QFETCH(int, reads);
        for (int i = 1; i <= renames; ++i)
            sendRequest(QStringLiteral(R"({"name":"R%1","ops":"setDevName"})").arg(i));
        m_fixture->clearSent();
        for (const QString &a : answers) {
            // The last part after a colon, or the whole text where there is none: "fail:R50" gives
            // R50 and "R1" gives R1. The prefix then selects a reading, a refusal or a success.
            const QString value = a.section(QLatin1Char(':'), -1);
            if (a.startsWith(QLatin1String("read:")))
                DispatchFixture::reply(
                    QStringLiteral(R"({"devId":"D1","model":"m","name":"%1","ops":"iAmTambrel"})").arg(value), kDev);
            else
                DispatchFixture::reply(QStringLiteral(R"({"ops":"setDevName","result":"%1","name":"%2"})")
                                           .arg(a.startsWith(QLatin1String("fail:")) ? "fail" : "succ", value),
                                       kDev);
        }
        QCOMPARE(record().name, name);
        int sentReads = 0;
        // The list was cleared after the renames were sent, so it holds only what the answers set
        // off. Other datagrams may be among them, hence the search for the question's name.
        for (const SentDatagram &d : m_fixture->sent())
            sentReads += d.text.contains(QLatin1String("whoIsTambrel")) ? 1 : 0;
        QCOMPARE(sentReads, reads);
        // The windows hear of the name the record ends on last.
        const QStringList told = messages();
        QVERIFY(!told.isEmpty());
        QCOMPARE(QJsonDocument::fromJson(told.last().toUtf8()).object().value(QLatin1String("name")).toString(),
                 name);
    }

    // More renames than the replaced names kept, each answered late and in order: an answer to a
    // forgotten rename ends nothing and has the device's name read (once), and the newest ends
    // the wait; or the device's reading from its own address does, while our read is out.
    void renamesPastTheKeptNames_data()
    {
        // "told" lists the names in the order they were announced, joined by spaces. R1 is one of
        // the oldest of 4500 renames and no longer remembered, so its answer makes the program ask
        // for the name once.
        QTest::addColumn<QStringList>("answers"); // names answered, "read:N" the device's reading
        QTest::addColumn<QString>("name");        // the record's name after them
        QTest::addColumn<QString>("told");        // names the windows and lists are told
        const int count = 4500;
        QStringList inOrder;
        for (int i = 1; i <= count; ++i)
            inOrder << QStringLiteral("R%1").arg(i);
        QTest::newRow("every answer in order") << inOrder << "R4500"
                                               << "R4500";
        QTest::newRow("the reading tells the name") << QStringList{"R1", "R2", "read:R4500"} << "R4500"
                                                    << "R4500";
        // A reading from D2's address that claims to be D1. Our question went to D1, so this does
        // not answer it; the name stays the initial one and nobody is told anything.
        QTest::newRow("a reading from another device is not ours")
            << QStringList{"R1", "other:Evil", "R2"} << "name-D1"
            << "";
        // The answer to the newest rename closes the matter, even though a question is still on
        // its way. The reading R17 describes an earlier moment and is dropped.
        QTest::newRow("reading after the newest answered changes nothing")
            << QStringList{"R1", "R4500", "read:R17"} << "R4500"
            << "R4500";
        // A device that takes each rename as it answers it reads out the name it holds at once.
        QTest::newRow("a reading ahead of the renames: the newest's own answer decides")
            << QStringList{"R1", "read:R23", "R24", "R25", "R4500"} << "R4500"
            << "R23 R4500";
        // R23 is what the device held when it was asked, and it is shown for the time being. The
        // answer to R24 belongs to a forgotten rename and changes nothing, so the record stays at
        // R23 until R4500 is answered.
        QTest::newRow("a reading ahead of the renames, the newest not answered yet")
            << QStringList{"R1", "read:R23", "R24"} << "R23"
            << "R23";
        QTest::newRow("a second reading is not ours")
            << QStringList{"R1", "read:R23", "read:R24", "R25"} << "R23"
            << "R23";
    }

    void renamesPastTheKeptNames()
    {
        QFETCH(QStringList, answers);
        QFETCH(QString, name);
        QFETCH(QString, told);
        DispatchFixture::addDevice(QStringLiteral("D2"), QStringLiteral("192.0.2.11"));
        // Announced names sent here answer nothing.
        DispatchFixture::reply(QStringLiteral(R"({"ops":"iAmTambrel","devId":"D1","name":"Early"})"), kDev);
        for (int i = 1; i <= 4500; ++i)
            sendRequest(QStringLiteral(R"({"name":"R%1","ops":"setDevName"})").arg(i));
        m_fixture->clearSent();
        for (const QString &a : answers) {
            if (a.startsWith(QLatin1String("read:")) || a.startsWith(QLatin1String("other:"))) {
                // A reading from D1 and a false one from D2 have the same text and differ only in
                // the sender, so the address alone decides whether it is taken.
                const QString reading =
                    QStringLiteral(R"({"devId":"D1","model":"m","name":"%1","ops":"iAmTambrel"})")
                        .arg(a.section(QLatin1Char(':'), 1));
                DispatchFixture::reply(
                    reading, a.startsWith(QLatin1String("read:")) ? kDev : QStringLiteral("192.0.2.11"));
            } else {
                DispatchFixture::reply(
                    QStringLiteral(R"({"ops":"setDevName","result":"succ","name":"%1"})").arg(a), kDev);
            }
        }
        QCOMPARE(record().name, name);
        QCOMPARE(getDevDetail(QStringLiteral("D2")).name, QStringLiteral("name-D2"));
        // One read of the device's name, to its own address, for the forgotten answers.
        QList<SentDatagram> reads;
        for (const SentDatagram &d : m_fixture->sent()) {
            if (d.text.contains(QLatin1String("whoIsTambrel")))
                reads << d;
        }
        // There is one question in each row, however many forgotten answers came in. It is
        // compared as an object, so the order of its keys does not matter, and it goes to D1's own
        // address.
        QCOMPARE(reads.size(), 1);
        QCOMPARE(QJsonDocument::fromJson(reads.first().text.toUtf8()).object(),
                 (QJsonObject{{"ops", "whoIsTambrel"}, {"devId", "D1"}}));
        QCOMPARE(reads.first().ip, ipOf("192.0.2.10"));
        QCOMPARE(reads.first().port, quint16(9996));
        // The pages hear of the names the record took, and of nothing else.
        const auto nameOf = [](const QString &text) {
            return QJsonDocument::fromJson(text.toUtf8()).object().value(QLatin1String("name")).toString();
        };
        // The pages and the lists are told through two different signals. Both must name the same
        // names in the same order, so a name that reached one and not the other fails here.
        QStringList toWindows;
        for (const QString &m : messages())
            toWindows << nameOf(m);
        QCOMPARE(toWindows.join(QLatin1Char(' ')), told);
        QStringList toLists;
        for (const QList<QVariant> &args : qAsConst(*m_names))
            toLists << nameOf(args.value(0).toString());
        QCOMPARE(toLists.join(QLatin1Char(' ')), told);
    }

    // DSP-tagged renames change the record only as answers to the DSP window's own renames; an
    // untagged rename of the same channel waiting is not theirs to end.
    void taggedRenamesNeedTheirOwnRequest_data()
    {
        QTest::addColumn<QString>("ops");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("before");
        QTest::newRow("network input") << "setChNameRx" << "rx0" << "NetIn1";
        QTest::newRow("analog output") << "setPhyChNameTx" << "phyTx0" << "AnalogOut1";
    }

    void taggedRenamesNeedTheirOwnRequest()
    {
        QFETCH(QString, ops);
        QFETCH(QString, field);
        QFETCH(QString, before);
        // The stray reply is sent twice: first with no request at all, then with an untagged
        // rename of the same channel open. Neither lets it in, and the second time the page's wait
        // must survive.
        const QString stray =
            QStringLiteral(R"({"ops":"%1","result":"succ","id":"0","name":"DspStray","uiTag":"dspUiTag"})").arg(ops);
        DispatchFixture::reply(stray, kDev);
        sendRequest(QStringLiteral(R"({"id":"0","name":"Page","ops":"%1"})").arg(ops));
        DispatchFixture::reply(stray, kDev);
        QCOMPARE(fieldOf(record(), field), before);
        QVERIFY(messages().isEmpty());
        QCOMPARE(m_names->count(), 0);

        // The DSP window's own rename is taken, and the page's request still waits.
        sendRequest(QStringLiteral(R"({"id":"0","name":"DspOwn","ops":"%1","uiTag":"dspUiTag"})").arg(ops));
        // The tagged request is now open as well, so two waits exist for one channel. The tagged
        // answer may close only its own.
        DispatchFixture::reply(QString(stray).replace(QLatin1String("DspStray"), QLatin1String("DspOwn")), kDev);
        QCOMPARE(fieldOf(record(), field), QStringLiteral("DspOwn"));
        QCOMPARE(m_names->count(), 1);
        QCOMPARE(messages().size(), 1);
        // The proof that the page's rename was still waiting: its answer, without a tag, is taken
        // after the DSP one and replaces the name again.
        DispatchFixture::reply(QStringLiteral(R"({"ops":"%1","result":"succ","id":"0","name":"Page"})").arg(ops), kDev);
        QCOMPARE(fieldOf(record(), field), QStringLiteral("Page"));
    }

    // Waits end with their device, and a flood of requests keeps only a bounded number.
    void waitsEndWithTheDevice()
    {
        sendRequest(QStringLiteral(R"({"name":"Gone","ops":"setDevName"})"));
        QVERIFY(DeviceEventHandler::removeDevice(QStringLiteral("D1")));
        // The device returns under the same id and address with its initial name, so an old wait
        // that had been kept would show at once as "Gone".
        DispatchFixture::addDevice(QStringLiteral("D1"), kDev);
        DispatchFixture::reply(QStringLiteral(R"({"ops":"setDevName","result":"succ","name":"Gone"})"), kDev);
        QCOMPARE(record().name, QStringLiteral("name-D1"));

        // Renames of many channels: the oldest give way, the newest are still answered.
        for (int ch = 0; ch < 10000; ++ch)
            sendRequest(QStringLiteral(R"({"id":"%1","name":"N%1","ops":"setChNameRx"})").arg(ch));
        // Channel 0 was the first of the ten thousand renames, and its wait has been pushed out by
        // later ones. The success fits in all its fields and is still not taken.
        DispatchFixture::reply(QStringLiteral(R"({"ops":"setChNameRx","id":"0","result":"succ","name":"N0"})"), kDev);
        QCOMPARE(record().rxChNameList.value(0), QStringLiteral("NetIn1"));
        // A rename sent after the flood is waited for as usual, so the limit drops old waits and
        // does not turn new ones away.
        sendRequest(QStringLiteral(R"({"id":"1","name":"Late","ops":"setChNameRx"})"));
        DispatchFixture::reply(QStringLiteral(R"({"ops":"setChNameRx","id":"1","result":"succ"})"), kDev);
        QCOMPARE(record().rxChNameList.value(1), QStringLiteral("Late"));
    }

    // Replies and requests that carry passwords leave no trace of them in any log.
    void passwordsNeverLogged()
    {
        // Debug output is switched on because it is the most talkative level; with it off, a line
        // that shows a password could go unnoticed here.
        QLoggingCategory::setFilterRules(QStringLiteral("*.debug=true"));
        captured.clear();
        const QtMessageHandler previous = qInstallMessageHandler(captureMessages);
        DispatchFixture::reply(
            QStringLiteral(R"({"ops":"setPassword","result":"succ","old":"Hunter2old","new":"Hunter2new"})"),
            kDev);
        DispatchFixture::reply(QStringLiteral(R"({"ops":"setLock","password":"Hunter2lock","val":"0x3"})"),
                               kDev);
        // This text is cut off before its closing brace and does not parse, so single fields
        // cannot be picked out and blanked. The password must stay out of the log even when only
        // the raw text is at hand.
        DispatchFixture::reply(QStringLiteral(R"({"ops":"setPassword","old":"Hunter2cut")"), kDev);
        // These passwords sit in replies that normally carry none. Hiding them may not depend on
        // the kind of reply.
        DispatchFixture::reply(
            QStringLiteral(R"({"ops":"setIp","devId":"D1","result":"succ","password":"Hunter2ip"})"), kDev);
        DispatchFixture::reply(
            QStringLiteral(R"({"ops":"setDevName","name":"n","result":"succ","old":"Hunter2dev"})"), kDev);
        qInstallMessageHandler(previous);
        // The filter rules hold for the whole process, so they are reset before the checks, which
        // could leave the function early.
        QLoggingCategory::setFilterRules(QString());
        // Without this check the loop would also pass if nothing had been logged at all. The
        // passwords used above share one beginning, so a single search covers them, pieces that
        // were cut short included.
        QVERIFY(!captured.isEmpty());
        for (const QString &line : qAsConst(captured))
            QVERIFY2(!line.contains(QLatin1String("Hunter2")), qPrintable(line));
    }
};

// Runs the tests under a QCoreApplication, which gives them an event loop without a display. The
// moc file is included below because the Q_OBJECT class is defined in this source file and not in
// a header.
QTEST_GUILESS_MAIN(TestReplyDispatcher)
#include "tst_replydispatcher.moc"
