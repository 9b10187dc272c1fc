// The channel volume page, its poller, the delay statistics page, the clock log and the shared
// combo box filter, with a recording sendUdp in place of the receive thread.

#include "app/appglobals.h"
#include "core/appmode.h"
#include "core/coreevents.h"
#include "core/deviceregistry.h"
#include "dialoganswerer.h"
#include "dispatchfixture.h"
#include "offline/offlinedata.h"
#include "offline/offlinedevice.h"
#include "overview/clock.h"
#include "overview/comboboxeventfilter.h"
#include "overview/newdelaycounter.h"
#include "platform/fontsubstitutes.h"
#include "pvo_lib/libhooks.h"
#include "shell/cappedlogview.h"
#include "shell/informationdialog.h"
#include "shell/myslider.h"
#include "shell/mysnackbar.h"
#include "screenscales.h"
#include "stylechanges.h"
#include "volume/core/stripbatches.h"
#include "volume/channelvoice.h"
#include "volume/formchannelvoice.h"
#include "voicestrips.h"
#include "waitlimits.h"

#include <QComboBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QTranslator>
#include <QPushButton>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <QWheelEvent>
#include <QtTest>

#include <cmath>
#include <limits>

namespace {

// Device id shared by the online tests. The delay page's request is compared as a whole string
// containing this id, so changing it here means changing that literal too.
const QString kId = QStringLiteral("VOL-0101");

// Text that is not a JSON object gives an empty object, so a later value() lookup yields an empty
// string and the comparison fails instead of crashing.
QJsonObject parse(const QString &text)
{
    return QJsonDocument::fromJson(text.toUtf8()).object();
}

// Takes the first argument of each recorded emission, which for the page's send signals is the
// request text.
QStringList requests(const QSignalSpy &spy)
{
    QStringList texts;
    for (const QList<QVariant> &args : spy)
        texts << args.first().toString();
    return texts;
}

// Keeps the order of sending, so first() is the earliest request with that ops. Other requests in
// the spy are ignored, which lets a test count one kind while the page sends several.
QList<QJsonObject> requestsOf(const QSignalSpy &spy, const QString &ops)
{
    QList<QJsonObject> result;
    for (const QList<QVariant> &args : spy) {
        const QJsonObject o = parse(args.first().toString());
        if (o.value(QLatin1String("ops")).toString() == ops)
            result << o;
    }
    return result;
}

// Builds a successful reply for the lists that come in pages. idNext is the row after the last
// value, so the first row is idNext minus the size of arr: idNext 20 with 4 values covers rows 16
// to 19.
QString page(const char *ops, const char *inOrOut, int idNext, const QJsonArray &arr)
{
    const QJsonObject o{{"ops", ops},
                        {"inOrOut", inOrOut},
                        {"result", "succ"},
                        {"idNext", QString::number(idNext)},
                        {"arr", arr}};
    return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact));
}

// Entries are strings, not JSON numbers, because the replies in these tests carry their figures as
// text, "-inf" among them.
QJsonArray values(int n, const QString &v)
{
    QJsonArray a;
    for (int i = 0; i < n; ++i)
        a.append(v);
    return a;
}

// What the volume page shows of its rows and what the record holds of names, gains, mutes and
// phantom power.
QStringList pageState(const channelVoice &voice)
{
    // One line per row, inputs before outputs, then two lines for the record: the joined names and
    // the four number lists. Comparing two such lists shows a change in a row or in the record at
    // once, and the failing index tells which row.
    QStringList rows;
    for (const QList<DataItem *> *list : {&voice.inputItems(), &voice.outputItems()}) {
        for (const DataItem *d : *list)
            rows << QStringLiteral("%1|%2|%3|%4|%5|%6|%7|%8|%9")
                        .arg(d->name, d->dbText, d->gainIndex)
                        .arg(d->faderValue)
                        .arg(d->meterLevel)
                        .arg(d->levelValue)
                        .arg(d->muted)
                        .arg(d->powerOn)
                        .arg(d->muteKnown || d->powerKnown);
    }
    // Read once, so that both record lines describe the same moment. For a device that has been
    // removed the lists come back empty and only the rows carry information.
    const s_dev_detail r = getDevDetail(kId);
    rows << (r.rxChNameList + r.txChNameList + r.phyRxChNameList + r.phyTxChNameList).join(QLatin1Char(','));
    const auto ints = [](const QList<int> &l) {
        QStringList t;
        for (int v : l)
            t << QString::number(v);
        return t.join(QLatin1Char(','));
    };
    // The bars keep the four lists apart. Without them a value moving from the end of one list to
    // the start of the next would give the same text.
    rows << ints(r.rxPhyMuteArray) + QLatin1Char('|') + ints(r.txPhyMuteArray) + QLatin1Char('|') +
                ints(r.micGainList) + QLatin1Char('|') + ints(r.powerList);
    return rows;
}

// Puts a device with 20 analog and 8 network inputs and 2 + 2 outputs in the registry, so the page
// has 28 input rows and 4 output rows. Most expected numbers in the tests below follow from these
// counts.
void addDevice(const QString &model, const QString &announced = QString())
{
    DispatchFixture::addDevice(kId, QStringLiteral("192.0.2.10"),
                               {{"phyChNumRx", "20"},
                                {"phyChNumTx", "2"},
                                {"chNumRx", "8"},
                                {"chNumTx", "2"},
                                {"model", announced.isEmpty() ? model : announced}});
    // The announced model and the model in the record can differ: a kvr0808p is announced as such
    // but recorded as kvr0808. Setting the record after the announcement makes sure the wanted
    // model stands there.
    updateDevDetail(kId, [&](s_dev_detail &d) {
        d.model = model;
        d.version = QStringLiteral("3.1.0");
    });
}

// A project's kvr208 with this many analog inputs and outputs, named "In n" and "Out n".
Device_t *offlineKvr208(int analog)
{
    // Callers hand the pointer to OfflineData::insertDevice, and no test deletes it. They keep it
    // to read the page's edits straight from the device. The network channel counts and the gain,
    // mute, preamp and phantom lists are left to the caller.
    auto *dev = new Device_t;
    dev->devId = QStringLiteral("KVR208-1");
    dev->model = QStringLiteral("kvr208");
    dev->oemModel = QStringLiteral("kvr208");
    dev->phyChNumRx = analog;
    dev->phyChNumTx = analog;
    for (int i = 1; i <= analog; ++i) {
        dev->phyRxChNameList << QStringLiteral("In %1").arg(i);
        dev->phyTxChNameList << QStringLiteral("Out %1").arg(i);
    }
    return dev;
}

} // namespace

class TestVolumePages : public QObject
{
    Q_OBJECT

private:
    // Created anew for each test function and data row. It keeps the datagrams passed to sendUdp,
    // so a test that counts them calls clearSent() first.
    DispatchFixture *m_fixture = nullptr;

private slots:
    void init()
    {
        // Mode 0 is what the tests with a registered device run in, while the offline tests switch
        // to 3. Mode and language are globals, so they are set here even if an earlier test left
        // them changed.
        g_workMode = 0;
        g_isChinese = false;
        m_fixture = new DispatchFixture;
    }

    void cleanup()
    {
        delete m_fixture;
        m_fixture = nullptr;
        g_workMode = 0;
        // Drops the devices the offline tests inserted, so the next test starts without a project.
        OfflineData::destroyInstance();
        // The registry is used after the fixture is gone, so it must outlive the fixture. Second
        // addresses are removed because companionModelsAskTheSecondAddress starts from a registry
        // that knows none.
        QWriteLocker locker(&g_deviceRegistry->lock);
        g_deviceRegistry->companionIpMap.clear();
    }

    // Follows the chain of paged reads. Each page that advances triggers the request for the next
    // one, and the record gets the list only when the last page has arrived. A page that does not
    // advance must end the chain, or page and device would ask and answer for ever.
    void gainsArriveInPagesAndAStalledChainStops()
    {
        addDevice(QStringLiteral("pyx2"));
        channelVoice voice;
        QSignalSpy spy(&voice, &channelVoice::sendChangeData);
        voice.copyData(kId);
        // No level poll runs on its own from here on, so the spies hold only what the test itself
        // sets off.
        voice.stopLevelPolling();
        QCOMPARE(requestsOf(spy, QStringLiteral("getAllPhyGain")).size(), 2); // inputs and outputs
        spy.clear();

        // Two odd values at the front: "-inf" has to end at the fader's bottom, -600 in tenths of
        // a dB, and "15" has to be cut to the upper limit of 12 dB.
        QJsonArray first = values(8, QStringLiteral("-3"));
        first[0] = QStringLiteral("-inf");
        first[1] = QStringLiteral("15");
        voice.handleMessage(page("getAllPhyGain", "0", 8, first));
        QList<QJsonObject> next = requestsOf(spy, QStringLiteral("getAllPhyGain"));
        QCOMPARE(next.size(), 1);
        // The first page covered rows 0 to 7, so the next request starts at its idNext, 8.
        QCOMPARE(next.first().value(QLatin1String("idStart")).toString(), QStringLiteral("8"));
        QCOMPARE(voice.inputItems().at(0)->faderValue, -600.0);
        QCOMPARE(voice.inputItems().at(1)->dbText, QStringLiteral("12"));

        // The same page again does not advance: the chain ends, nothing more is asked.
        spy.clear();
        voice.handleMessage(page("getAllPhyGain", "0", 8, values(8, QStringLiteral("-3"))));
        QVERIFY(requestsOf(spy, QStringLiteral("getAllPhyGain")).isEmpty());
        // value(2) gives 0 for a missing entry as well. Had a partial list been stored, row 2
        // would read -3 here.
        QCOMPARE(getDevDetail(kId).rxPhyGainList.value(2), 0.0f);

        // Past the count: dropped the same way; rows beyond the analog inputs are never written.
        voice.handleMessage(page("getAllPhyGain", "0", 40, values(40, QStringLiteral("-5"))));
        // With idNext 40 and 40 values the page would start at row 0 and run over all 28 input
        // rows, though only 20 of them are analog.
        QVERIFY(requestsOf(spy, QStringLiteral("getAllPhyGain")).isEmpty());
        QCOMPARE(voice.inputItems().at(20)->dbText, QString()); // network input 0

        // The last page completes the list in the cached record.
        voice.handleMessage(page("getAllPhyGain", "0", 20, values(4, QStringLiteral("-7"))));
        // idNext 20 with 4 values fills rows 16 to 19 and reaches the analog count, which is the
        // moment the whole list goes into the record.
        QCOMPARE(getDevDetail(kId).rxPhyGainList.value(19), -7.0f);

        // A mute page asks for exactly one next page.
        spy.clear();
        voice.handleMessage(page("getAllPhyMute", "0", 8, values(8, QStringLiteral("1"))));
        QCOMPARE(requestsOf(spy, QStringLiteral("getAllPhyMute")).size(), 1);
        QVERIFY(voice.inputItems().at(7)->muted);
    }

    // Replies naming a channel the page has no row for: negative, past the rows, and numbers near
    // INT_MAX whose sum with the analog count wraps. Nothing changes and nothing crashes; the
    // device's own datagrams go through the reply dispatcher as the receive thread hands them on.
    void outOfRangeReplyRowsAreSkipped_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("fromDevice");
        // Rows default to being handed straight to the page. With fromDevice set, the text is in
        // the device's own form and has to pass the reply dispatcher first.
        const auto row = [](const char *name, const char *text, bool fromDevice = false) {
            QTest::newRow(name) << QString::fromLatin1(text) << fromDevice;
        };
        row("device tx name INT_MAX", R"({"ops":"setChNameTx","result":"succ","id":"2147483647","name":"x"})",
            true);
        row("device rx name fail INT_MAX-1", R"({"ops":"setChNameRx","result":"fail","id":"2147483646"})",
            true);
        row("device rx name -1", R"({"ops":"setChNameRx","result":"succ","id":"-1","name":"x"})", true);
        // With 2 network outputs the valid ids are 0 and 1, so id 2 is the first one past the end.
        // The page would look for it at row 2 + 2 = 4, and its output rows end at 3.
        row("device tx name past rows", R"({"ops":"setChNameTx","result":"succ","id":"2","name":"x"})", true);
        row("name in INT_MAX",
            R"({"ops":"setChName","inOrOut":"0","result":"succ","ch":"2147483647","name":"x"})");
        row("name out past rows", R"({"ops":"setChName","inOrOut":"1","result":"fail","ch":"2"})");
        row("analog name in INT_MAX",
            R"({"ops":"setPhyChNameRx","inOrOut":"0","result":"succ","ch":"2147483647","name":"x"})");
        row("analog name in past rows",
            R"({"ops":"setPhyChNameRx","inOrOut":"0","result":"fail","ch":"20"})");
        row("analog name out -1",
            R"({"ops":"setPhyChNameTx","inOrOut":"1","result":"succ","ch":"-1","name":"x"})");
        row("analog name out INT_MIN",
            R"({"ops":"setPhyChNameTx","inOrOut":"1","result":"fail","ch":"-2147483648"})");
        row("levels in INT_MAX",
            R"({"ops":"getAllPhyLevel","inOrOut":"0","result":"succ","idStart":"2147483647","arr":["-1","-2"]})");
        row("levels in -1",
            R"({"ops":"getAllPhyLevel","inOrOut":"0","result":"succ","idStart":"-2","arr":["-1"]})");
        // Network rows follow the analog ones, so the row is the analog count plus idStart.
        // INT_MAX + 2 does not fit an int, and a range check made after the addition would see a
        // wrapped number.
        row("net levels out INT_MAX",
            R"({"ops":"getAllNetLevel","inOrOut":"1","result":"succ","idStart":"2147483647","arr":["-1","-2"]})");
        // 20 analog inputs plus idStart 8 is row 28, one past the last input row, 27.
        row("net levels in past rows",
            R"({"ops":"getAllNetLevel","inOrOut":"0","result":"succ","idStart":"8","arr":["-1"]})");
        row("net levels in INT_MIN",
            R"({"ops":"getAllNetLevel","inOrOut":"0","result":"succ","idStart":"-2147483648","arr":["-1"]})");
        // The start row comes from a subtraction here: INT_MIN minus the 2 values leaves the range
        // of int on the lower side.
        row("gains in INT_MIN",
            R"({"ops":"getAllPhyGain","inOrOut":"0","result":"succ","idNext":"-2147483648","arr":["-1","-2"]})");
        row("gains out INT_MAX",
            R"({"ops":"getAllPhyGain","inOrOut":"1","result":"succ","idNext":"2147483647","arr":["-1"]})");
        row("mutes in INT_MIN",
            R"({"ops":"getAllPhyMute","inOrOut":"0","result":"succ","idNext":"-2147483648","arr":["1"]})");
        // idNext 40 minus 2 values starts at row 38, far past the 4 output rows, although the
        // number itself is an ordinary one.
        row("mutes out past rows",
            R"({"ops":"getAllPhyMute","inOrOut":"1","result":"succ","idNext":"40","arr":["1","1"]})");
        row("mute in INT_MAX",
            R"({"ops":"setPhyMute","inOrOut":"0","result":"succ","id":"2147483647","val":"1"})");
        row("mute out -1", R"({"ops":"setPhyMute","inOrOut":"1","result":"succ","id":"-1","val":"1"})");
        row("power INT_MAX", R"({"ops":"setPower","result":"succ","id":"2147483647","val":"1"})");
        // Row 20 does exist, but it is network input 0, which has no phantom power. A check
        // against the number of rows alone would let this one through.
        row("power past analog inputs", R"({"ops":"setPower","result":"succ","id":"20","val":"1"})");
        row("preamp gain -1", R"({"ops":"setGain","result":"succ","id":"-1","val":"2"})");
        row("preamp gain INT_MAX", R"({"ops":"setGain","result":"succ","id":"2147483647","val":"2"})");
    }

    void outOfRangeReplyRowsAreSkipped()
    {
        QFETCH(QString, message);
        QFETCH(bool, fromDevice);
        addDevice(QStringLiteral("pyx2"));
        channelVoice voice;
        voice.copyData(kId);
        voice.stopLevelPolling();
        const auto snapshot = [&voice] { return pageState(voice); };
        const QStringList before = snapshot();
        // 20 + 8 input rows, 2 + 2 output rows and the two record lines. The count shows that the
        // page really has rows, since comparing two empty snapshots would prove nothing.
        QCOMPARE(before.size(), 28 + 4 + 2);
        if (fromDevice) {
            // Stands in for the connection through which the page normally gets its messages. It
            // is made only for this call and removed afterwards.
            const QMetaObject::Connection c =
                connect(coreEvents(), &CoreEvents::signal_recv_message, &voice, &channelVoice::handleMessage);
            DispatchFixture::reply(message, QStringLiteral("192.0.2.10"));
            disconnect(c);
        } else {
            voice.handleMessage(message);
        }
        // Rows and record are compared together, so a value written into a wrong but existing row
        // is noticed as well as one written to the record.
        QCOMPARE(snapshot(), before);
    }

    // Successes of gain, mute, phantom power and name changes that answer no change of this page
    // change neither the page nor the record and show no toast; the page's own change is still
    // taken, once.
    void straySuccessesChangeNothing_data()
    {
        // reply is the stray message. change names the edit that makes the very same text a proper
        // answer in the second half of the test.
        QTest::addColumn<QString>("reply");
        QTest::addColumn<QString>("change");
        QTest::newRow("network name")
            << R"({"ops":"setChName","inOrOut":"0","result":"succ","ch":"0","name":"Stray"})" << "netName";
        QTest::newRow("analog input name")
            << R"({"ops":"setPhyChNameRx","inOrOut":"0","result":"succ","ch":"0","name":"Stray"})" << "inName";
        QTest::newRow("analog output name")
            << R"({"ops":"setPhyChNameTx","inOrOut":"1","result":"succ","ch":"0","name":"Stray"})"
            << "outName";
        QTest::newRow("mute") << R"({"ops":"setPhyMute","inOrOut":"0","result":"succ","id":"0","val":"1"})"
                              << "mute";
        QTest::newRow("preamp gain") << R"({"ops":"setGain","result":"succ","id":"0","val":"2"})" << "gain";
        QTest::newRow("phantom power") << R"({"ops":"setPower","result":"succ","id":"0","val":"1"})"
                                       << "power";
    }

    // The same reply is handed over three times: with nothing waiting, with a matching change
    // waiting, and once more after it was taken. Only the second may have an effect.
    void straySuccessesChangeNothing()
    {
        QFETCH(QString, reply);
        QFETCH(QString, change);
        // Preamp gain and phantom power belong to the models with a preamp board.
        if (change == QLatin1String("gain") || change == QLatin1String("power"))
            addDevice(QStringLiteral("kvr0808"), QStringLiteral("kvr0808p"));
        else
            addDevice(QStringLiteral("pyx2"));
        // Known zeros at channel 0 make a wrongly accepted reply visible, since the stray mute and
        // phantom values are 1 and the stray gain is 2.
        updateDevDetail(kId, [](s_dev_detail &d) {
            d.rxPhyMuteArray = QList<int>{0, 0};
            d.micGainList = QList<int>{0, 0};
            d.powerList = QList<int>{0, 0};
        });
        {
            // Preamp requests of this model go to its second address.
            QWriteLocker locker(&g_deviceRegistry->lock);
            g_deviceRegistry->companionIpMap.insert(kId, ipOf("192.0.2.20"));
        }
        channelVoice voice;
        QSignalSpy sent(&voice, &channelVoice::sendChangeData);
        voice.copyData(kId);
        QVERIFY(waitForStrips(voice));
        voice.stopLevelPolling();
        voice.show(); // strips are drawn while in view
        QVERIFY(QTest::qWaitForWindowExposed(&voice, WaitLimits::generousMs()));
        voice.handleMessage(QStringLiteral(
            R"({"ops":"getInfo","result":"succ","gainArr":["0","0"],"powerArr":["0","0"]})"));
        // Runs the event loop for 200 ms, so events and short timers left over from the reply are
        // done before the snapshot. Otherwise a late update could look like an effect of the stray
        // reply.
        QTest::qWait(200);
        const QStringList before = pageState(voice);
        voice.handleMessage(reply);
        QCOMPARE(pageState(voice), before);
        // An empty toast text means that no toast has been shown so far.
        QVERIFY(voice.findChild<MySnackbar *>()->button()->text().isEmpty());

        // Both recorders are emptied together, since the sum taken after the change must not
        // include requests from setting up the page.
        m_fixture->clearSent();
        sent.clear();
        FormChannelVoice *strip = voice.strip(false, 0);
        QVERIFY(strip);
        // Names go in through recvEditName, whose key carries side, kind and channel, as in
        // "ChannelName:netIn:0". The other changes work the strip's own controls.
        if (change == QLatin1String("netName"))
            voice.recvEditName(QStringLiteral("Stray"), QStringLiteral("ChannelName:netIn:0"));
        else if (change == QLatin1String("inName"))
            voice.recvEditName(QStringLiteral("Stray"), QStringLiteral("ChannelName:In:0"));
        else if (change == QLatin1String("outName"))
            voice.recvEditName(QStringLiteral("Stray"), QStringLiteral("ChannelName:out:0"));
        else if (change == QLatin1String("mute"))
            strip->muteButton()->click();
        else if (change == QLatin1String("gain"))
            strip->gainList()->setCurrentIndex(2);
        else
            strip->powerButton()->click();
        // A change leaves either through the page's signal or directly through sendUdp, depending
        // on kind and model. The sum is 1 whichever way it takes and would be 2 if it took both.
        QCOMPARE(sent.size() + m_fixture->sent().size(), 1);
        voice.handleMessage(reply);
        const QStringList after = pageState(voice);
        // Shows that the reply was ignored earlier for want of a waiting change and not because
        // the page cannot read it.
        QVERIFY(after != before);
        voice.handleMessage(reply); // a repeat of the answer finds nothing waiting
        QCOMPARE(pageState(voice), after);
    }

    // With the device gone (no address) a change made on the page is not sent anywhere: the
    // page says so where the change was made and keeps showing what it showed before.
    void changesWhileGoneAreToldOnThePage_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("model"); // as announced
        for (const char *c : {"mute", "fader", "zero", "dbEdit", "inName", "netName"})
            QTest::newRow(c) << c << "pyx2";
        QTest::newRow("preamp gain") << "gain" << "kvr0808";
        QTest::newRow("preamp gain, second board") << "gain" << "kvr0808p";
        QTest::newRow("phantom power") << "power" << "kvr0808";
        QTest::newRow("phantom power, second board") << "power" << "kvr0808p";
    }

    // Strips are built and filled while the device is present, then the device is removed and one
    // change is made. What is sent, the toast, the rows and the strip's controls are all checked,
    // because a control can move by itself even when the row behind it stays as it was.
    void changesWhileGoneAreToldOnThePage()
    {
        QFETCH(QString, change);
        QFETCH(QString, model);
        // Both preamp boards share the recorded model kvr0808. Only the announced name, with or
        // without the p, tells which one is meant.
        addDevice(model.startsWith(QLatin1String("kvr")) ? QStringLiteral("kvr0808") : model, model);
        updateDevDetail(kId, [](s_dev_detail &d) {
            d.rxPhyMuteArray = QList<int>{0, 0};
            d.micGainList = QList<int>{0, 0};
            d.powerList = QList<int>{0, 0};
        });
        {
            QWriteLocker locker(&g_deviceRegistry->lock);
            g_deviceRegistry->companionIpMap.insert(kId, ipOf("192.0.2.20"));
        }
        channelVoice voice;
        QSignalSpy sent(&voice, &channelVoice::sendChangeData);
        // Watched because a change that is never sent gets no answer, and a loading display
        // waiting for that answer would have nothing to end it.
        QSignalSpy loading(&voice, &channelVoice::signal_showLoading);
        voice.copyData(kId);
        QVERIFY(waitForStrips(voice));
        voice.stopLevelPolling();
        voice.show();
        QVERIFY(QTest::qWaitForWindowExposed(&voice, WaitLimits::generousMs()));
        voice.handleMessage(QStringLiteral(
            R"({"ops":"getInfo","result":"succ","gainArr":["0","0"],"powerArr":["0","0"]})"));
        voice.handleMessage(page("getAllPhyMute", "0", -1, values(20, QStringLiteral("0"))));
        FormChannelVoice *strip = voice.strip(false, 0);
        QVERIFY(strip);
        // Reads the controls themselves, which pageState() does not cover. A combo box or slider
        // takes the user's value at once, so the page has to put the old one back after refusing
        // the change.
        const auto shown = [strip] {
            return QStringList{strip->muteButton()->styleSheet(), strip->powerButton()->styleSheet(),
                               QString::number(strip->fader()->value()),
                               QString::number(strip->gainList()->currentIndex()), strip->nameEdit()->text()};
        };

        // The address goes with the record. The snapshots are taken after this and after
        // refreshLists(), so they show the state with the device already gone, not the effect of
        // losing it.
        QVERIFY(g_deviceRegistry->removeDevDetail(kId));
        voice.refreshLists();
        const QStringList before = pageState(voice);
        const QStringList stripBefore = shown();
        m_fixture->clearSent();
        sent.clear();
        if (change == QLatin1String("mute"))
            strip->muteButton()->click();
        else if (change == QLatin1String("fader"))
            strip->fader()->setValue(strip->fader()->value() - 50);
        else if (change == QLatin1String("zero"))
            strip->zeroButton()->click();
        else if (change == QLatin1String("dbEdit"))
            voice.recvEditDbValue(0, 0, -7);
        else if (change == QLatin1String("inName"))
            voice.recvEditName(QStringLiteral("Gone"), QStringLiteral("ChannelName:In:0"));
        else if (change == QLatin1String("netName"))
            voice.recvEditName(QStringLiteral("Gone"), QStringLiteral("ChannelName:netIn:0"));
        else if (change == QLatin1String("gain"))
            strip->gainList()->setCurrentIndex(2);
        else
            strip->powerButton()->click();

        // Counts both ways out again, so a preamp request sent directly to a second address would
        // show here too.
        QCOMPARE(requests(sent).size() + m_fixture->sent().size(), 0);
        QCOMPARE(voice.findChild<MySnackbar *>()->button()->text(), QStringLiteral("Not connected, not sent"));
        QVERIFY(voice.findChild<MySnackbar *>()->button()->styleSheet().contains(QLatin1String("rgb(255,0,0)")));
        QCOMPARE(loading.size(), 0);
        QCOMPARE(pageState(voice), before);
        QCOMPARE(shown(), stripBefore);

        // The language changes while the page is open. The toast text must be picked when it is
        // shown, because a text kept from building the page would still be English.
        g_isChinese = true;
        strip->muteButton()->click();
        QCOMPARE(voice.findChild<MySnackbar *>()->button()->text(), QStringLiteral("连接已断开，未发送"));
    }

    // Enter in a strip's gain field sends only what the user typed: nothing for the value the
    // device gave, a typed value once, nothing more for Enter on it again.
    void gainFieldSendsOnlyAChange()
    {
        addDevice(QStringLiteral("kvr0808"), QStringLiteral("kvr0808"));
        channelVoice voice;
        QSignalSpy sent(&voice, &channelVoice::sendChangeData);
        voice.copyData(kId);
        QVERIFY(waitForStrips(voice));
        voice.stopLevelPolling();
        voice.show();
        // A widget reports focus only while its window is active, so being exposed is not enough
        // for this test.
        voice.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&voice, WaitLimits::generousMs()));
        voice.handleMessage(QStringLiteral(
            R"({"ops":"getInfo","result":"succ","gainArr":["0","0"],"powerArr":["0","0"]})"));
        QTest::mouseClick(voice.outputTab(), Qt::LeftButton);
        FormChannelVoice *strip = voice.strip(true, 0); // the inputs' strips here set preamps only
        QVERIFY(strip);
        QLineEdit *field = strip->dbEdit();
        QVERIFY(field->isVisible());
        // Clicks into the field, optionally types, and presses Enter. An empty argument means
        // Enter on the value already there.
        const auto enterIn = [field](const QString &typed) {
            QTest::mouseClick(field, Qt::LeftButton);
            QVERIFY(field->hasFocus());
            if (!typed.isEmpty()) {
                // Selects the present text, so that the typed digits replace it instead of being
                // inserted into it.
                QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
                QTest::keyClicks(field, typed);
            }
            QTest::keyClick(field, Qt::Key_Return);
            // Enter has to give the focus up. The next call depends on it, since its click is
            // meant to enter the field afresh.
            QVERIFY(!field->hasFocus());
        };
        m_fixture->clearSent();
        sent.clear();
        enterIn(QString());
        // The recorders are not cleared between the steps, so the expected totals run 0, 1, 1: the
        // last Enter on -7 adds nothing.
        QCOMPARE(requests(sent).size() + m_fixture->sent().size(), 0);
        enterIn(QStringLiteral("-7"));
        QCOMPARE(requests(sent).size() + m_fixture->sent().size(), 1);
        enterIn(QString());
        QCOMPARE(requests(sent).size() + m_fixture->sent().size(), 1);
    }

    void aRefusedReadIsAskedOnceAndOfferedOnThePage_data()
    {
        QTest::addColumn<QString>("ops");
        // The question's text as it appears. It is Chinese although init() sets g_isChinese to
        // false, so this text does not depend on that flag here.
        QTest::addColumn<QString>("prompt");
        QTest::newRow("mutes") << "getAllPhyMute" << QStringLiteral("获取静音失败，是否重新获取？");
        QTest::newRow("gains") << "getAllPhyGain" << QStringLiteral("获取物理通道增益失败，是否重新获取？");
        QTest::newRow("analog levels") << "getAllPhyLevel" << QStringLiteral("获取物理通道电平失败，是否重新获取？");
        QTest::newRow("network levels") << "getAllNetLevel" << QStringLiteral("获取网络通道电平失败，是否重新获取？");
    }

    // A device that refuses a read the page makes every few seconds: the user is asked once (not
    // again with each re-read, whatever page of the window is open) and the page offers the read
    // again until one succeeds; a refusal after that is asked about anew.
    void aRefusedReadIsAskedOnceAndOfferedOnThePage()
    {
        QFETCH(QString, ops);
        QFETCH(QString, prompt);
        addDevice(QStringLiteral("pyx2"));
        DialogAnswerer answerer;
        // One prepared answer for each of the two questions expected, both declining to read
        // again. An answer is used up by each question, so the number left tells how many were
        // asked.
        answerer.answers = {false, false};
        channelVoice voice;
        voice.copyData(kId);
        QVERIFY(waitForStrips(voice));
        voice.show();
        QVERIFY(QTest::qWaitForWindowExposed(&voice, WaitLimits::generousMs()));
        QSignalSpy sent(&voice, &channelVoice::sendChangeData);
        // inOrOut 0 makes it a refusal for the inputs. The successes for the outputs sent later
        // must therefore not count as the end of it.
        const QString refused =
            QStringLiteral(R"({"ops":"%1","result":"fail","inOrOut":"0","idStart":"0"})").arg(ops);

        voice.handleMessage(refused);
        QTRY_COMPARE_WITH_TIMEOUT(answerer.questions, QStringList{prompt}, WaitLimits::generousMs());
        // Waits until the question is closed and its answer used. While a modal dialog is open the
        // page would not get the clicks made further down.
        QTRY_VERIFY_WITH_TIMEOUT(!QApplication::activeModalWidget() &&
                                     !QApplication::topLevelWidgets().isEmpty() &&
                                     answerer.answers.size() == 1,
                                 WaitLimits::generousMs());
        QVERIFY(voice.retryButton()->isVisible());
        // The page's re-reads are refused too, while the other tab's reads succeed: no further
        // question, and the offer stays.
        voice.handleMessage(refused);
        // Level replies give the first row as idStart, while mutes and gains come as pages with
        // idNext, hence two forms. Two values are a whole list for the 2 analog outputs.
        if (ops.endsWith(QLatin1String("Level")))
            voice.handleMessage(
                QStringLiteral(R"({"ops":"%1","result":"succ","inOrOut":"1","idStart":"0","arr":["-20"]})").arg(ops));
        else
            voice.handleMessage(page(ops.toLatin1().constData(), "1", 2, values(2, QStringLiteral("0"))));
        QVERIFY(voice.retryButton()->isVisible());
        voice.handleMessage(refused);
        // A question opens as the refusal is handled: none is open now.
        const QWidgetList open = QApplication::topLevelWidgets();
        // Looks for an open dialog as well as at the recorded questions, because a question not
        // yet answered may not be in the list.
        QVERIFY(std::none_of(open.begin(), open.end(),
                             [](QWidget *w) { return qobject_cast<RebootDialog *>(w) && w->isVisible(); }));
        QCOMPARE(answerer.questions, QStringList{prompt});

        // The offer on the page reads again.
        sent.clear();
        QSignalSpy polled(&voice, &channelVoice::sendDevInfo);
        QTest::mouseClick(voice.retryButton(), Qt::LeftButton);
        QCOMPARE(polled.size(), 1); // the level poll starts again
        // Mutes and gains are asked for directly and have to start again from row 0. For the two
        // level reads the restarted poll is itself the new read.
        if (ops == QLatin1String("getAllPhyMute") || ops == QLatin1String("getAllPhyGain")) {
            const QList<QJsonObject> again = requestsOf(sent, ops);
            QVERIFY(!again.isEmpty());
            QCOMPARE(again.first().value(QLatin1String("idStart")).toString(), QStringLiteral("0"));
        }
        // Stopped again at once, so that the restarted poll does not go on beside the replies
        // handed in below.
        voice.stopLevelPolling();
        // Read at last: the offer goes, and a later refusal is news.
        if (ops.endsWith(QLatin1String("Level")))
            voice.handleMessage(QStringLiteral(R"({"ops":"%1","result":"succ","inOrOut":"0","idStart":"0","arr":["-20"]})")
                                    .arg(ops));
        else
            voice.handleMessage(page(ops.toLatin1().constData(), "0", 20, values(20, QStringLiteral("0"))));
        QVERIFY(!voice.retryButton()->isVisible());
        voice.handleMessage(refused);
        // The prompt appears a second time because the success in between ended the first refusal.
        // Without it the repeated refusals above stayed silent.
        QTRY_COMPARE_WITH_TIMEOUT(answerer.questions, (QStringList{prompt, prompt}), WaitLimits::generousMs());
    }

    // The newest preamp gain change of a channel is the one waited for: the answer to the older
    // one, come after it, changes neither the choice nor the record; another channel's wait is
    // its own.
    void olderPreampAnswerComesAfterTheNewest()
    {
        addDevice(QStringLiteral("kvr0808"));
        channelVoice voice;
        voice.copyData(kId);
        QVERIFY(waitForStrips(voice));
        voice.stopLevelPolling();
        voice.show();
        QVERIFY(QTest::qWaitForWindowExposed(&voice, WaitLimits::generousMs()));
        voice.handleMessage(QStringLiteral(
            R"({"ops":"getInfo","result":"succ","gainArr":["0","0","0"],"powerArr":["0","0","0"]})"));
        QTest::qWait(200);
        // The answer names only channel and value, so these two are all the page has to tell a
        // late answer from the awaited one.
        const auto answer = [&voice](int id, int val) {
            voice.handleMessage(
                QStringLiteral(R"({"ops":"setGain","result":"succ","id":"%1","val":"%2"})").arg(id).arg(val));
        };
        QComboBox *gain = voice.strip(false, 0)->gainList();
        // Two choices in a row on channel 0 without an answer between them: 2 replaces 1 as the
        // awaited value. The choice on channel 1 follows while channel 0 still waits.
        gain->setCurrentIndex(1);
        gain->setCurrentIndex(2);
        voice.strip(false, 1)->gainList()->setCurrentIndex(3);
        answer(0, 2);
        QCOMPARE(getDevDetail(kId).micGainList.value(0), 2);
        // Entry 2 of the list reads "20", so the record keeps the index and the strip shows the
        // gain that belongs to it.
        QCOMPARE(gain->currentText(), QStringLiteral("20"));
        answer(0, 1); // the older change's answer
        QCOMPARE(getDevDetail(kId).micGainList.value(0), 2);
        QCOMPARE(gain->currentText(), QStringLiteral("20"));
        // Channel 1 is answered last and still gets its value, so settling channel 0 and the late
        // answer to it did not end this wait.
        answer(1, 3);
        QCOMPARE(getDevDetail(kId).micGainList.value(1), 3);
    }

    // Renames of the page wait per channel, the newest of each: a lost answer shifts no name,
    // the late answer to an older rename changes nothing, and an answer without its name gives
    // the newest sent.
    void channelRenamesFollowTheirAnswers_data()
    {
        QTest::addColumn<QString>("key");       // the strip edited
        QTest::addColumn<QString>("ops");       // the answer's name as the page gets it
        QTest::addColumn<QString>("inOrOut");
        QTest::addColumn<QString>("list");      // the record's list: rx, tx, phyRx, phyTx
        QTest::newRow("network input") << "ChannelName:netIn:1" << "setChName" << "0" << "rx";
        QTest::newRow("network output") << "ChannelName:netOut:1" << "setChName" << "1" << "tx";
        QTest::newRow("analog input") << "ChannelName:In:1" << "setPhyChNameRx" << "0" << "phyRx";
        QTest::newRow("analog output") << "ChannelName:out:1" << "setPhyChNameTx" << "1" << "phyTx";
    }

    void channelRenamesFollowTheirAnswers()
    {
        QFETCH(QString, key);
        QFETCH(QString, ops);
        QFETCH(QString, inOrOut);
        QFETCH(QString, list);
        addDevice(QStringLiteral("pyx2"));
        channelVoice voice;
        voice.copyData(kId);
        voice.stopLevelPolling();
        // Reads the record afresh with each call and picks the list the row is about. A missing
        // entry gives an empty string, which matches none of the names expected below.
        const auto name = [&list](int ch) {
            const s_dev_detail r = getDevDetail(kId);
            const QStringList &l = list == QLatin1String("rx")      ? r.rxChNameList
                                   : list == QLatin1String("tx")    ? r.txChNameList
                                   : list == QLatin1String("phyRx") ? r.phyRxChNameList
                                                                    : r.phyTxChNameList;
            return l.value(ch);
        };
        // An empty name leaves the field out altogether, which is how a device that only confirms
        // the channel is imitated.
        const auto answer = [&](int ch, const QString &carried) {
            QJsonObject o{{"ops", ops}, {"inOrOut", inOrOut}, {"result", "succ"}, {"ch", QString::number(ch)}};
            if (!carried.isEmpty())
                o.insert(QStringLiteral("name"), carried);
            voice.handleMessage(QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact)));
        };
        // Swaps the last digit of the key, so "ChannelName:netIn:1" becomes "ChannelName:netIn:0".
        // This relies on one-digit channel numbers in the data rows.
        QString otherKey = key;
        otherKey.chop(1);
        otherKey += QLatin1Char('0');
        const QString first = name(0);

        // Three renames wait before the first answer comes. Were answers matched simply in order
        // of sending, the first one would be taken for LostA and each name would land one step
        // off.
        voice.recvEditName(QStringLiteral("LostA"), key);
        voice.recvEditName(QStringLiteral("HeldB"), key);
        voice.recvEditName(QStringLiteral("Zero"), otherKey);
        answer(1, QStringLiteral("HeldB"));
        QCOMPARE(name(1), QStringLiteral("HeldB"));
        answer(1, QStringLiteral("LostA")); // the older rename's answer, late
        QCOMPARE(name(1), QStringLiteral("HeldB"));
        // Channel 0 still has its old name although its rename was sent, as the record changes
        // with the answer and not with the request.
        QCOMPARE(name(0), first);
        answer(0, QString()); // without the name: the one sent
        QCOMPARE(name(0), QStringLiteral("Zero"));
        answer(0, QStringLiteral("Again")); // a repeat finds nothing waiting
        QCOMPARE(name(0), QStringLiteral("Zero"));
    }

    // A rename taken elsewhere (the DSP window's) reaches the page's strips when it is told the
    // names changed; a strip with a rename of its own under way keeps waiting for its answer.
    void namesTakenElsewhereReachTheStrips()
    {
        addDevice(QStringLiteral("pyx2"));
        channelVoice voice;
        voice.copyData(kId);
        voice.stopLevelPolling();
        // Network input n stands at row phyIn + n, after the analog inputs. The row checks at the
        // end use this offset.
        const int phyIn = getDevDetail(kId).phyRxChNameList.size();
        // Plays a rename made by another window. The request goes out through sendUdp first, and
        // the reply then comes through the dispatcher under the same uiTag, which updates the
        // record without the page taking part.
        const auto dspRename = [](const QString &ops, int id, const QString &name) {
            const QByteArray request =
                QStringLiteral(R"({"id":"%1","name":"%2","ops":"%3","uiTag":"dspUiTag"})")
                    .arg(id)
                    .arg(name, ops)
                    .toUtf8();
            sendUdp(request.constData(), request.size(), ipOf("192.0.2.10"), 9998);
            DispatchFixture::reply(
                QStringLiteral(R"({"id":"%1","name":"%2","ops":"%3","result":"succ","uiTag":"dspUiTag"})")
                    .arg(id)
                    .arg(name, ops),
                QStringLiteral("192.0.2.10"));
        };
        // Starts a rename of network input 2 that gets no answer in this test, so its strip is
        // still waiting when refreshNames() runs.
        voice.recvEditName(QStringLiteral("Mine"), QStringLiteral("ChannelName:netIn:2"));
        dspRename(QStringLiteral("setChNameRx"), 1, QStringLiteral("T20"));
        dspRename(QStringLiteral("setPhyChNameTx"), 0, QStringLiteral("T21"));
        // Changes the record under the waiting rename. refreshNames() would put "Other" in the row
        // if it copied the names without looking at what is waiting.
        updateDevDetail(kId,
                        [](s_dev_detail &d) { setListEntry(d.rxChNameList, 2, QStringLiteral("Other")); });
        QCOMPARE(getDevDetail(kId).rxChNameList.value(1), QStringLiteral("T20"));
        voice.refreshNames(kId);
        QCOMPARE(voice.inputItems().at(phyIn + 1)->name, QStringLiteral("T20"));
        QCOMPARE(voice.outputItems().at(0)->name, QStringLiteral("T21"));
        QVERIFY(voice.inputItems().at(phyIn + 2)->name != QStringLiteral("Other"));
    }

    // Covers how the scroll position ties strips, poll requests and replies together. The page
    // asks only from the first row in view, and levels find their row by idStart, not by the
    // strip's position.
    void scrollingMovesStripsAndPolls()
    {
        addDevice(QStringLiteral("pyx2"));
        channelVoice voice;
        voice.show(); // strips are drawn while in view
        voice.copyData(kId);
        QVERIFY(waitForStrips(voice));
        voice.stopLevelPolling();
        // 28 input rows less the 11 strips of a tab leave 17 scroll positions past the first.
        QVERIFY(voice.inputScrollBar()->maximum() == 17);
        voice.inputScrollBar()->setValue(15);
        voice.refreshLists();
        // Strip i shows row scroll position + i: strip 0 shows row 15, an analog input, and strip
        // 5 shows row 20, the first network input.
        QCOMPARE(voice.strip(false, 0)->objectName(), QStringLiteral("In:15"));
        QCOMPARE(voice.strip(false, 5)->objectName(), QStringLiteral("netIn:0"));

        // poller() gives a const reference. The cast allows cycle(), which makes one round of
        // requests right away, without a timer.
        auto *poller = const_cast<ShowDataThread *>(&voice.poller());
        QSignalSpy polls(poller, &ShowDataThread::sendRequest);
        poller->cycle();
        QCOMPARE(polls.size(), 4); // analog in, analog out, network in, network out
        const QJsonObject in = parse(polls.at(0).first().toString());
        QCOMPARE(in.value(QLatin1String("ops")).toString(), QStringLiteral("getAllPhyLevel"));
        // Analog and network inputs are asked for separately, each from its own first visible
        // channel: 15 for the analog ones and 0 for the network ones, which start within view.
        QCOMPARE(in.value(QLatin1String("idStart")).toString(), QStringLiteral("15"));
        const QJsonObject net = parse(polls.at(2).first().toString());
        QCOMPARE(net.value(QLatin1String("ops")).toString(), QStringLiteral("getAllNetLevel"));
        QCOMPARE(net.value(QLatin1String("idStart")).toString(), QStringLiteral("0"));

        // Levels land on the rows the strips show; analog inputs go down to -90.
        voice.handleMessage(QStringLiteral("{\"ops\":\"getAllPhyLevel\",\"inOrOut\":\"0\",\"result\":"
                                           "\"succ\",\"idStart\":\"15\",\"arr\":[\"-inf\",\"-1\"]}"));
        // "-inf" has no number to show, so it becomes the bottom of the analog input meter.
        QCOMPARE(voice.inputItems().at(15)->meterLevel, -90);
        QCOMPARE(voice.inputItems().at(16)->meterLevel, -1);
        // The reply starts at row 15, so its second value is for row 16, which strip 1 shows at
        // this scroll position.
        QCOMPARE(voice.strip(false, 1)->meter()->value(), -1);

        // Jumps: network input 3 is row 22; a number outside the range changes nothing.
        voice.jumpEdit(false, true)->setText(QStringLiteral("3"));
        emit voice.jumpEdit(false, true)->returnPressed();
        QCOMPARE(voice.inputScrollBar()->value(), 17); // clamped: the last 11 strips
        voice.jumpEdit(false, true)->setText(QStringLiteral("9"));
        emit voice.jumpEdit(false, true)->returnPressed();
        // With 8 network inputs 9 is out of range. The typed text stays in the field.
        QCOMPARE(voice.jumpEdit(false, true)->text(), QStringLiteral("9"));
    }

    // Meter replies for strips out of sight (another page of the window in front, the other tab)
    // change the rows only; the strips show the latest values once they come into view. In view,
    // a reply that leaves a strip's look as it is restyles nothing.
    void stripsOutOfSightWaitUntilShown()
    {
        addDevice(QStringLiteral("pyx2"));
        QStackedWidget pages;
        auto *voice = new channelVoice;
        // The stack takes ownership of the page, so it goes away with pages and needs no delete.
        pages.addWidget(voice);
        pages.addWidget(new QWidget);
        pages.show();
        QVERIFY(QTest::qWaitForWindowExposed(&pages, WaitLimits::generousMs()));
        voice->copyData(kId);
        QVERIFY(waitForStrips(*voice));
        voice->stopLevelPolling();
        // Channel 0 always gets -30 and channel 1 the level under test, so the strip looked at is
        // the second and not the one at index 0.
        const auto levels = [voice](const char *inOrOut, const char *second) {
            voice->handleMessage(QStringLiteral("{\"ops\":\"getAllPhyLevel\",\"inOrOut\":\"%1\",\"result\":"
                                                "\"succ\",\"idStart\":\"0\",\"arr\":[\"-30\",\"%2\"]}")
                                     .arg(QLatin1String(inOrOut), QLatin1String(second)));
        };
        FormChannelVoice *strip = voice->strip(false, 1);
        MySlider *meter = strip->meter();
        // Brings the strip to its look for ordinary levels before the watching starts, as this
        // first restyling is expected.
        levels("0", "-20");
        QCOMPARE(meter->value(), -20);
        StyleChanges restyled;
        for (QWidget *w : {static_cast<QWidget *>(meter), static_cast<QWidget *>(strip->muteButton()),
                           static_cast<QWidget *>(strip)})
            restyled.watch(w);
        // Once the same level and once another within the same colour range. Number and meter may
        // change, but a new style sheet would cost a restyle with each meter reply.
        levels("0", "-20");
        levels("0", "-25");
        QCOMPARE(meter->value(), -25);
        QCOMPARE(strip->levelLabel()->text(), QStringLiteral("-25.0"));
        QCOMPARE(restyled.count, 0);

        // Another page in front: only the rows follow.
        pages.setCurrentIndex(1);
        levels("0", "0");
        QCOMPARE(voice->inputItems().at(1)->meterLevel, 0);
        // The row above already holds 0 while the meter still shows -25, so drawing is held back
        // and data is not.
        QCOMPARE(meter->value(), -25);
        QCOMPARE(strip->levelLabel()->text(), QStringLiteral("-25.0"));
        QCOMPARE(restyled.count, 0);
        pages.setCurrentIndex(0);
        // No new reply came since the page was hidden. Coming into view alone must redraw the
        // strip from its row.
        QCOMPARE(meter->value(), 0);
        QCOMPARE(strip->levelLabel()->text(), QStringLiteral("0.0"));
        // The red belongs to the top of the scale, so the look has caught up along with the
        // number.
        QVERIFY(meter->styleSheet().contains(QLatin1String("205, 0, 0")));

        // The output tab is drawn when it is chosen, with the levels that came meanwhile.
        FormChannelVoice *out = voice->strip(true, 1);
        levels("1", "-7");
        QCOMPARE(voice->outputItems().at(1)->meterLevel, -7);
        // The output strip has not been given its channel yet. Its name is set when the tab is
        // first drawn, so before that it cannot be used to find the channel.
        QVERIFY(out->objectName() != QLatin1String("out:1"));
        QVERIFY(out->meter()->value() != -7);
        voice->outputTab()->click();
        QCOMPARE(out->objectName(), QStringLiteral("out:1"));
        QCOMPARE(out->meter()->value(), -7);
        QCOMPARE(out->levelLabel()->text(), QStringLiteral("-7.0"));
    }

    // A device with many channels: no single call into the page builds more than a batch of
    // strips, and what the device told before a strip existed shows on it once built.
    void stripsComeInBatchesAndShowWhatCameBefore()
    {
        // 64 channels of each kind give more rows than strips on both tabs, so every strip has a
        // row and the full number gets built.
        DispatchFixture::addDevice(kId, QStringLiteral("192.0.2.10"),
                                   {{"phyChNumRx", "64"},
                                    {"phyChNumTx", "64"},
                                    {"chNumRx", "64"},
                                    {"chNumTx", "64"},
                                    {"model", "pyx2"}});
        updateDevDetail(kId, [](s_dev_detail &d) {
            d.model = QStringLiteral("pyx2");
            d.version = QStringLiteral("3.1.0");
        });
        const int batch = StripBatches::DefaultBatch;
        // Both tabs count, since the output strips are built even while the input tab is in front.
        const int all = 2 * channelVoice::StripsPerTab;
        channelVoice voice;
        voice.show();
        QVERIFY(QTest::qWaitForWindowExposed(&voice, WaitLimits::generousMs()));
        voice.copyData(kId);
        voice.stopLevelPolling();
        // Checked before the event loop runs, so this is what the call to copyData() built by
        // itself.
        QVERIFY2(builtStrips(voice) <= batch, qPrintable(QString::number(builtStrips(voice))));

        // Levels, gains and mutes of the output tab, whose strips come last.
        voice.handleMessage(page("getAllPhyGain", "1", 11, values(11, QStringLiteral("-12"))));
        voice.handleMessage(page("getAllPhyMute", "1", 11, values(11, QStringLiteral("1"))));
        // Only the last of the 11 levels is -7. The last strip can show it only if it was filled
        // from its own row.
        voice.handleMessage(QStringLiteral(R"({"ops":"getAllPhyLevel","inOrOut":"1","result":"succ",)"
                                           R"("idStart":"0","arr":["-9","-9","-9","-9","-9","-9","-9","-9",)"
                                           R"("-9","-9","-7"]})"));

        QDeadlineTimer deadline(WaitLimits::generousMs());
        // The rest is built from the event loop. Each pass is measured by itself, and the deadline
        // ends the loop if building stops, leaving the count after it to fail.
        while (builtStrips(voice) < all && !deadline.hasExpired()) {
            const int before = builtStrips(voice);
            QCoreApplication::processEvents();
            QVERIFY2(builtStrips(voice) - before <= batch,
                     qPrintable(QStringLiteral("%1 strips in one go").arg(builtStrips(voice) - before)));
        }
        QCOMPARE(builtStrips(voice), all);

        voice.outputTab()->click();
        FormChannelVoice *last = voice.strip(true, channelVoice::StripsPerTab - 1);
        QVERIFY(last);
        QCOMPARE(last->objectName(), QStringLiteral("out:10"));
        QCOMPARE(last->meter()->value(), -7);
        QCOMPARE(last->levelLabel()->text(), QStringLiteral("-7.0"));
        // The fader counts in tenths of a dB, so the gain of -12 is position -120.
        QCOMPARE(last->fader()->value(), -120);
        QVERIFY(last->muteButton()->styleSheet().contains(QLatin1String("211, 20, 27")));
    }

    void companionModelsAskTheSecondAddress()
    {
        addDevice(QStringLiteral("kvr0808"), QStringLiteral("kvr0808p"));
        channelVoice voice;
        voice.show();
        voice.copyData(kId);
        QVERIFY(waitForStrips(voice));
        voice.stopLevelPolling();
        auto *poller = const_cast<ShowDataThread *>(&voice.poller());
        // Keeps only the requests to port 8999, where the second board is asked for its levels.
        // Other datagrams of the page do not disturb the counts.
        const auto direct = [&] {
            QList<SentDatagram> list;
            for (const SentDatagram &d : m_fixture->sent()) {
                if (d.port == 8999)
                    list << d;
            }
            return list;
        };
        // Without a known second address nothing goes out (never to 0.0.0.0).
        m_fixture->clearSent();
        poller->cycle();
        QVERIFY(direct().isEmpty());
        {
            QWriteLocker locker(&g_deviceRegistry->lock);
            g_deviceRegistry->companionIpMap.insert(kId, ipOf("192.0.2.20"));
        }
        poller->cycle();
        // Two datagrams for one round, the first of which asks for the input levels.
        QCOMPARE(direct().size(), 2);
        QCOMPARE(direct().at(0).ip, ipOf("192.0.2.20"));
        QCOMPARE(direct().at(0).port, quint16(8999));
        QCOMPARE(parse(direct().at(0).text).value(QLatin1String("ops")).toString(),
                 QStringLiteral("getVolumeDbBatchIn"));

        // The preamp gain goes to port 12002 of the second address.
        m_fixture->clearSent();
        // Choosing an entry sends the request directly and not through the page's signal, which is
        // why the fixture's record is examined here.
        voice.strip(false, 0)->gainList()->setCurrentIndex(2);
        const QList<SentDatagram> sent = m_fixture->sent();
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent.first().ip, ipOf("192.0.2.20"));
        QCOMPARE(sent.first().port, quint16(12002));
        voice.handleMessage(
            QStringLiteral("{\"ops\":\"setGain\",\"result\":\"succ\",\"id\":\"0\",\"val\":\"2\"}"));
        QCOMPARE(voice.strip(false, 0)->gainList()->currentText(), QStringLiteral("20"));
    }

    void offlineEditsFillEmptyLists()
    {
        // In mode 3 there is no device to answer. Each edit goes straight into the project's
        // Device_t, so the checks can follow the click without a reply in between.
        g_workMode = 3;
        Device_t *dev = offlineKvr208(4);
        dev->chNumRx = 2;
        dev->chNumTx = 2;
        dev->rxChNameList = QStringList{QStringLiteral("N1"), QStringLiteral("N2")};
        dev->txChNameList = QStringList{QStringLiteral("M1"), QStringLiteral("M2")};
        // The page works on this very object, as the edits below are read back through dev.
        OfflineData::instance()->insertDevice(dev, 0);
        channelVoice voice;
        voice.show();
        QSignalSpy spy(&voice, &channelVoice::sendChangeData);
        voice.copyData(dev->devId);
        QVERIFY(waitForStrips(voice));
        FormChannelVoice *s = voice.strip(false, 2);
        s->muteButton()->click();
        QCOMPARE(dev->rxPhyMuteArray.value(2), 1);
        QVERIFY(s->muteButton()->styleSheet().contains(QLatin1String("211, 20, 27")));
        // Archives never carry preamp and phantom lists: editing one grows it in memory.
        s->powerButton()->click();
        // Editing channel 2 of an empty list makes it 3 long. The entries before it must be filled
        // in, or the value would land on channel 0.
        QCOMPARE(dev->powerList.size(), 3);
        QCOMPARE(dev->powerList.value(2), 1);
        s->gainList()->setCurrentIndex(3);
        QCOMPARE(dev->micGainList.value(2), 3);
        voice.recvEditDbValue(1, 1, 20);
        // 20 is above the upper limit and is stored as 12, the same limit that applies to gains
        // reported by a device.
        QCOMPARE(dev->txPhyGainList.value(1), 12.0f);
        voice.recvEditName(QStringLiteral("  Stage left "), QStringLiteral("ChannelName:netIn:1"));
        // Spaces at both ends are cut from a name the user enters.
        QCOMPARE(dev->rxChNameList.value(1), QStringLiteral("Stage left"));
        voice.recvEditName(QStringLiteral("bad.name"), QStringLiteral("ChannelName:In:0"));
        // A name with a dot is refused as a whole and the old one stays. The dot is not cut out to
        // make the rest fit.
        QCOMPARE(dev->phyRxChNameList.value(0), QStringLiteral("In 1"));
        // Holds for all edits above at once: offline nothing is sent.
        QCOMPARE(spy.size(), 0);
    }

    // A project file's gain can be any float: the fader shows the nearest position it has and the
    // project keeps what the file said.
    void offlineGainsBeyondTheFader_data()
    {
        QTest::addColumn<float>("gain");
        QTest::addColumn<int>("fader");
        const float inf = std::numeric_limits<float>::infinity();
        QTest::newRow("-3.5 dB") << -3.5f << -35;
        QTest::newRow("NaN") << std::numeric_limits<float>::quiet_NaN() << 0;
        QTest::newRow("inf") << inf << 120;
        QTest::newRow("-inf") << -inf << -600;
        // 9.3e18 lies just above the largest 64-bit integer, about 9.22e18. Converting such a
        // float to an integer is undefined in C++, so the value has to be limited to the fader's
        // range before the conversion.
        QTest::newRow("9.3e18") << 9.3e18f << 120;
        QTest::newRow("-9.3e18") << -9.3e18f << -600;
        // Multiplying this by 10 overflows a float to infinity, so the step to tenths of a dB must
        // cope with that as well.
        QTest::newRow("largest float") << std::numeric_limits<float>::max() << 120;
    }

    void offlineGainsBeyondTheFader()
    {
        QFETCH(float, gain);
        QFETCH(int, fader);
        g_workMode = 3;
        Device_t *dev = offlineKvr208(2);
        dev->rxPhyGainList = {gain, 0.0f};
        OfflineData::instance()->insertDevice(dev, 0);
        channelVoice voice;
        voice.show();
        voice.copyData(dev->devId);
        QVERIFY(waitForStrips(voice));
        QCOMPARE(voice.strip(false, 0)->fader()->value(), fader);
        // The size is checked too, so that showing the page neither lengthens nor rebuilds the
        // project's list.
        QCOMPARE(dev->rxPhyGainList.size(), 2);
        const float kept = dev->rxPhyGainList.first();
        // NaN is unequal to itself, so that row needs the isnan() branch. For the others the value
        // must be exactly the one put in.
        QVERIFY(kept == gain || (std::isnan(kept) && std::isnan(gain)));
    }

    // Takes the page through a reply, the clearing of a multicast flow, and the change to a
    // unicast flow. The chosen entry decides which request the poller makes and which clearing the
    // button sends.
    void delayPageShowsTheHistogram()
    {
        addDevice(QStringLiteral("pyx2"));
        NewDelayCounter delay;
        delay.refreshChannels(kId);
        QCOMPARE(delay.axisLabel(6)->text(), QStringLiteral("4096"));
        delay.handleMessage(
            QStringLiteral("{\"ops\":\"getDelayStatUcast\",\"result\":\"succ\",\"in125\":\"5000\","
                           "\"out4ms\":\"5\",\"notContinue\":\"0\",\"exceedDelay\":\"2\"}"));
        // The numbers fit a logarithmic axis: log2(5000) is about 12.3, too much for the first
        // range with 4096 = 2^12 at label 6. The next one has 262144 = 2^18 there, and 12.3 of 18
        // is 68 percent.
        QCOMPARE(delay.bar(0)->value(), 68);
        QCOMPARE(delay.axisLabel(6)->text(), QStringLiteral("262144"));
        // 7 is the sum of out4ms 5, notContinue 0 and exceedDelay 2. The 5000 that arrived in time
        // are not part of it.
        QCOMPARE(delay.valueField(9)->text(), QStringLiteral("7"));
        // The answer to the page's own clearing empties the figures.
        delay.on_comboBox_activated(QStringLiteral("mcast:12 10.0.0.5->239.1.1.2"));
        delay.clearButton()->click();
        // The button alone empties nothing. The figures stay until the device confirms, so a
        // refused clearing does not lose them.
        QCOMPARE(delay.valueField(9)->text(), QStringLiteral("7"));
        delay.handleMessage(QStringLiteral("{\"ops\":\"clrDelayStatMcast\",\"result\":\"succ\"}"));
        for (int k = 0; k < 10; ++k)
            QCOMPARE(delay.valueField(k)->text(), QStringLiteral("0"));
        QCOMPARE(delay.bar(0)->value(), 0);

        delay.on_comboBox_activated(QStringLiteral("mcast:12 10.0.0.5->239.1.1.2"));
        // Compared as a whole string, so nothing may be added and the order of the fields counts.
        // The sdpId is the number after "mcast:" in the chosen entry.
        QCOMPARE(delay.poller().nextRequest(),
                 QStringLiteral("{\"devId\":\"VOL-0101\",\"ops\":\"getDelayStatMcast\",\"sdpId\":\"12\"}"));
        delay.on_comboBox_activated(QStringLiteral("ucast:3 192.168.1.20->192.168.1.31"));
        // Choosing a unicast flow clears the multicast id. If both stayed set, the poller could
        // not tell which statistics to ask for.
        QVERIFY(delay.poller().mcastSdpId().isEmpty());
        QCOMPARE(delay.poller().ucastSdpId(), QStringLiteral("3"));
        QSignalSpy spy(&delay, &NewDelayCounter::sendChangeData);
        delay.clearButton()->click();
        QCOMPARE(spy.size(), 1);
        QCOMPARE(parse(spy.first().first().toString()).value(QLatin1String("ops")).toString(),
                 QStringLiteral("clrDelayStatUcast"));
        QCOMPARE(delay.axisLabel(6)->text(), QStringLiteral("64"));
        delay.stopPolling();
        QVERIFY(!delay.isPolling());
    }

    // A clearing's failure is told only for a clearing of this page, once.
    void delayClearFailureAnswersOurClearing()
    {
        addDevice(QStringLiteral("pyx2"));
        NewDelayCounter delay;
        delay.refreshChannels(kId);
        delay.on_comboBox_activated(QStringLiteral("ucast:3 192.168.1.20->192.168.1.31"));
        // Goes through translate() like a text of the page, so the comparison holds whether or not
        // a translation is loaded.
        const QString text = QCoreApplication::translate("NewDelayCounter", "清除失败");
        // Counts the visible boxes with exactly this text. Other dialogs, and boxes already closed
        // but not yet deleted, are left out.
        const auto boxes = [&text] {
            int n = 0;
            for (QWidget *w : QApplication::topLevelWidgets()) {
                auto *box = qobject_cast<InformationDialog *>(w);
                n += box && box->isVisible() && box->label()->text() == text;
            }
            return n;
        };
        const QString failed = QStringLiteral(R"({"ops":"clrDelayStatUcast","result":"fail"})");
        delay.handleMessage(failed); // nothing of ours waits
        QCOMPARE(boxes(), 0);
        delay.clearButton()->click();
        delay.handleMessage(failed);
        // Polled, because the box may open only once the event loop runs.
        QTRY_COMPARE_WITH_TIMEOUT(boxes(), 1, WaitLimits::generousMs());
        // Closes the box before the repeat, since the count after it would otherwise still find
        // this one.
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (auto *box = qobject_cast<InformationDialog *>(w))
                box->close();
        }
        QTRY_COMPARE_WITH_TIMEOUT(boxes(), 0, WaitLimits::generousMs());
        delay.handleMessage(failed); // a repeat finds nothing waiting
        QCOMPARE(boxes(), 0);
    }

    void clockLogKeepsItsOwnDevicesEvents()
    {
        Clock clock;
        clock.setDevIp(QStringLiteral("192.0.2.10"));
        clock.show(); // drawn only while on screen, once a frame
        // The address in remoteIp decides whether the event belongs to this log. The line shown
        // has neither remoteIp nor ops, only devId and event.
        const QString own = QStringLiteral("{\"devId\":\"D1\",\"event\":\"masterOffset\",\"ops\":"
                                           "\"clockEvent\",\"remoteIp\":\"192.0.2.10\"}");
        clock.handleMessage(own);
        clock.handleMessage(QStringLiteral("{\"devId\":\"D2\",\"event\":\"masterOffset\",\"ops\":"
                                           "\"clockEvent\",\"remoteIp\":\"192.0.2.11\"}"));
        // Writes the waiting lines at once, so the test need not wait for the next frame.
        clock.log()->flush();
        QCOMPARE(clock.view()->toPlainText(),
                 QStringLiteral("{\"devId\":\"D1\",\"event\":\"masterOffset\"}"));
        // Setting the same address again must not empty the log. Only another address does, as the
        // end of this test shows.
        clock.setDevIp(QStringLiteral("192.0.2.10"));
        QVERIFY(!clock.view()->toPlainText().isEmpty());
        // Past the cap the oldest characters go and, for a view at its end, the cursor stands at
        // the end.
        clock.view()->setPlainText(QString(Clock::MaxLogLength - 10, QLatin1Char('x')));
        clock.view()->verticalScrollBar()->setValue(clock.view()->verticalScrollBar()->maximum());
        clock.handleMessage(own);
        clock.log()->flush();
        QCOMPARE(clock.view()->toPlainText().size(), Clock::MaxLogLength);
        QCOMPARE(clock.view()->textCursor().position(), Clock::MaxLogLength);
        QVERIFY(clock.view()->toPlainText().endsWith(QLatin1String("\"masterOffset\"}")));
        clock.setDevIp(QStringLiteral("192.0.2.12"));
        QVERIFY(clock.view()->toPlainText().isEmpty());
    }

    // Device text in the clock log and in a channel's tool tip shows exactly as the device wrote
    // it: never as markup, never loading what it names.
    void deviceTextShowsAsWritten_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("markup and a local image")
            << QStringLiteral("<b>bold</b> <img src=\"file:///etc/hostname\">");
        QTest::newRow("entity") << QStringLiteral("a &lt; b");
        QTest::newRow("spaces and a tag") << QStringLiteral("  two  spaces <br> ");
    }

    void deviceTextShowsAsWritten()
    {
        QFETCH(QString, text);
        Clock clock;
        clock.setDevIp(QStringLiteral("192.0.2.10"));
        clock.show();
        // The part that is shown is built first, and the message is a copy with ops and remoteIp
        // added. The expected line therefore comes from the same data and escaping as the message.
        const QJsonObject event{{"devId", "D1"}, {"event", text}};
        QJsonObject message = event;
        message.insert(QStringLiteral("ops"), QStringLiteral("clockEvent"));
        message.insert(QStringLiteral("remoteIp"), QStringLiteral("192.0.2.10"));
        const QString line = QString::fromUtf8(QJsonDocument(event).toJson(QJsonDocument::Compact));
        clock.handleMessage(QString::fromUtf8(QJsonDocument(message).toJson(QJsonDocument::Compact)));
        // Sent twice to show that each event takes exactly one block. Text read as markup could
        // add a block, for instance through its <br>.
        clock.handleMessage(QString::fromUtf8(QJsonDocument(message).toJson(QJsonDocument::Compact)));
        clock.log()->flush();
        QCOMPARE(clock.view()->toPlainText(), line + QLatin1Char('\n') + line);
        QCOMPARE(clock.view()->document()->blockCount(), 2);
        // Plain text alone could hide formatting that was applied, so each fragment's format is
        // checked for images and for bold type.
        for (QTextBlock b = clock.view()->document()->begin(); b.isValid(); b = b.next()) {
            for (auto it = b.begin(); !it.atEnd(); ++it) {
                QVERIFY(!it.fragment().charFormat().isImageFormat());
                QVERIFY(it.fragment().charFormat().fontWeight() <= QFont::Normal);
            }
        }

        // The same text as a channel name: its tool tip reads back as the name itself.
        addDevice(QStringLiteral("pyx2"));
        channelVoice voice;
        voice.show();
        voice.copyData(kId);
        QVERIFY(waitForStrips(voice));
        voice.stopLevelPolling();
        // Opens a rename to be answered, as a success nobody waits for is ignored. The answer
        // carries another name than "Stage", and the page takes the device's version.
        voice.recvEditName(QStringLiteral("Stage"), QStringLiteral("ChannelName:netIn:0"));
        voice.handleMessage(QString::fromUtf8(
            QJsonDocument(
                QJsonObject{
                    {"ops", "setChName"}, {"inOrOut", "0"}, {"result", "succ"}, {"ch", "0"}, {"name", text}})
                .toJson(QJsonDocument::Compact)));
        // Network input 0 is row 20. At the last scroll position, 17, it is in view on strip 3,
        // and the loop finds it by its object name, not by a fixed index.
        voice.inputScrollBar()->setValue(voice.inputScrollBar()->maximum());
        voice.refreshLists();
        FormChannelVoice *strip = nullptr;
        for (int i = 0; i < 12 && !strip; ++i) {
            FormChannelVoice *s = voice.strip(false, i);
            if (s && s->objectName() == QLatin1String("netIn:0"))
                strip = s;
        }
        QVERIFY(strip);
        QCOMPARE(strip->nameEdit()->text(), text);
        const QString tip = strip->nameEdit()->toolTip();
        // Qt decides with this same function whether a tool tip is read as HTML. The tip must pass
        // for rich text in every row, so that its escapes are decoded and not shown.
        QVERIFY(Qt::mightBeRichText(tip));
        QTextDocument shown;
        shown.setHtml(tip);
        // HTML folds runs of spaces into one, so for the row with double spaces escaping the tags
        // alone would not bring the name back unchanged.
        QCOMPARE(shown.toPlainText(), text);
        QVERIFY(!tip.contains(QLatin1String("<b>")) && !tip.contains(QLatin1String("<img")));
    }

    void comboFilter_data()
    {
        QTest::addColumn<QString>("steps");
        QTest::addColumn<bool>("consumed");
        QTest::addColumn<bool>("popup");
        // Steps: f = focus-in of A, o = focus-out of A, g = focus-in of B, p = focus-out of B,
        // d = A disabled; then the last letter is the event looked at: R release on A's line
        // edit, P press on it, W wheel on A, E wheel on A's line edit, B release on B's line edit.
        QTest::newRow("release on the remembered combo opens it") << "fR" << true << true;
        QTest::newRow("release on another combo is consumed, opens nothing") << "gB" << true << true;
        QTest::newRow("release when not remembered") << "R" << true << false;
        QTest::newRow("release on a disabled combo") << "fdR" << true << false;
        QTest::newRow("press is not consumed") << "fP" << false << false;
        QTest::newRow("focus moves: the second is remembered") << "fogR" << true << false;
        QTest::newRow("second's focus-out clears") << "fpR" << true << false;
        QTest::newRow("wheel on a plain combo passes") << "fW" << false << false;
        QTest::newRow("wheel on its line edit passes") << "fE" << false << false;
    }

    void comboFilter()
    {
        QFETCH(QString, steps);
        QWidget host;
        QComboBox a(&host);
        QComboBox b(&host);
        for (QComboBox *c : {&a, &b}) {
            c->addItems({QStringLiteral("1"), QStringLiteral("2")});
            // Makes the combo box editable, and it takes over the line edit. The filter is called
            // directly in the steps below, so no real focus or mouse is needed.
            c->setLineEdit(new QLineEdit(c));
        }
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host, WaitLimits::generousMs()));
        QFocusEvent in(QEvent::FocusIn);
        QFocusEvent out(QEvent::FocusOut);
        // The pointer is global and outlives a row, while the combo boxes do not. Clearing it
        // after the window is shown also removes what showing it may have set.
        g_focusedComboBox = nullptr;
        bool consumed = false;
        // The combo box whose list is examined at the end. The B step changes it to the second
        // one.
        QComboBox *looked = &a;
        for (const QChar c : steps) {
            const QPointF at(2, 2);
            // The buttons argument of a release is empty because the left button is already up,
            // while the press below lists it as held.
            QMouseEvent release(QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
            QMouseEvent press(QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
            QWheelEvent wheel(at, at, QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                              Qt::NoScrollPhase, false);
            switch (c.toLatin1()) {
            case 'f':
                comboBoxEventFilter(&a, &in);
                break;
            case 'o':
                comboBoxEventFilter(&a, &out);
                break;
            case 'g':
                comboBoxEventFilter(&b, &in);
                break;
            case 'p':
                comboBoxEventFilter(&b, &out);
                break;
            case 'd':
                a.setEnabled(false);
                break;
            case 'R':
                consumed = comboBoxEventFilter(a.lineEdit(), &release);
                break;
            case 'P':
                consumed = comboBoxEventFilter(a.lineEdit(), &press);
                break;
            case 'W':
                consumed = comboBoxEventFilter(&a, &wheel);
                break;
            case 'E':
                consumed = comboBoxEventFilter(a.lineEdit(), &wheel);
                break;
            case 'B':
                looked = &b;
                consumed = comboBoxEventFilter(b.lineEdit(), &release);
                break;
            default:
                QFAIL("unknown step");
            }
        }
        QTEST(consumed, "consumed");
        // Checked besides the return value, as the two are independent: a release can be consumed
        // without opening the list.
        QTEST(looked->view()->isVisible(), "popup");
        // Closes a list that was opened before the combo boxes go, so no popup is left on screen
        // for the next row.
        looked->hidePopup();
    }
    // A channel strip's captions show whole at the 1920 x 1080 and 1366 x 768 scalings, in both
    // languages ("Phantom power" is wider than the strip's 80 px at 8 pt).
    void stripCaptionsShowWhole_data()
    {
        ScreenScales::addRows();
    }

    void stripCaptionsShowWhole()
    {
        QFETCH(double, scale);
        QFETCH(bool, chinese);
        // Made before the strip, so that scaling and language are in force while the strip is
        // built, and destroyed after it.
        const ScaledScreen screen(scale, chinese);
        QVERIFY(screen.textsLoaded());
        QStringList cut;
        {
            FormChannelVoice strip;
            strip.show();
            QVERIFY(QTest::qWaitForWindowExposed(&strip));
            // Compares the width the text needs with the room inside the label. Labels that wrap
            // are left out because their text may take several lines. The cut captions are
            // collected, so a failure names them all.
            for (QLabel *l : strip.findChildren<QLabel *>()) {
                if (l->isVisible() && !l->text().isEmpty() && !l->wordWrap() &&
                    l->fontMetrics().horizontalAdvance(l->text()) > l->contentsRect().width())
                    cut << l->text();
            }
        }
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QLatin1Char('|'))));
    }

};

// Creates the QApplication that widgets need and runs the private slots. The moc file is included
// after the class because the Q_OBJECT class is defined in this .cpp and not in a header.
QTEST_MAIN(TestVolumePages)
#include "tst_volumepages.moc"
