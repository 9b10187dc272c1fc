// The archive text: the validator, what the tolerant readers make of missing and mistyped
// values, and what the writers put in place of deselected parameters.

#include "app/jobcancel.h"
#include "dsp/model/cdevicedspdata.h"
#include "dsp/model/dspglobals.h"
#include "dsp/model/dsplimits.h"
#include "offline/offlinedata.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtConcurrent>
#include <QtTest>

namespace {

// Gives one JSON value as compact text, to compare with the literals of the selection rows.
// QJsonDocument takes an object or an array as its root, so a plain value goes through an array of
// one element that is stripped again: the text 96000 becomes ["96000"], then "96000" with its
// quotes. QJsonObject keeps its keys sorted, so an expected object has to list them in that order,
// as the row "ip texts" does.
QString compact(const QJsonValue &v)
{
    if (v.isObject())
        return QString::fromUtf8(QJsonDocument(v.toObject()).toJson(QJsonDocument::Compact));
    if (v.isArray())
        return QString::fromUtf8(QJsonDocument(v.toArray()).toJson(QJsonDocument::Compact));
    // Tested before the wrapping below, because a QJsonArray turns an undefined value into null.
    // Without this a key that is absent would print like one that is there and holds null; the row
    // "dsp" of selection_data waits for exactly this text.
    if (v.isUndefined())
        return QStringLiteral("(none)");
    return QString::fromUtf8(QJsonDocument(QJsonArray{v}).toJson(QJsonDocument::Compact)).mid(1).chopped(1);
}

// One device whose archive object is {"devDetail": detail, "devRoute": route}, plus extras.
QString archiveOf(const QString &deviceFields)
{
    // deviceFields is the inside of the device object, without its braces, and goes in as it is.
    // Nothing is escaped or checked, which is what lets the callers build a device without
    // devRoute or with a devDetail of the wrong kind.
    return QStringLiteral(R"({"devArray":[{%1}],"guiVersion":""})").arg(deviceFields);
}

// A value of the first loaded device (or of the project) by name.
QVariant field(OfflineData *project, const QString &name)
{
    // The two project-wide names are answered before any device is touched, since the rows with an
    // unreadable devArray expect a count of 0 from a project that holds no device.
    if (name == QLatin1String("count"))
        return project->deviceCount();
    if (name == QLatin1String("mcastCount"))
        return project->mcastCount();
    // first() may not be called on an empty list. With this text a row whose device was not loaded
    // fails with a readable value instead of a crash.
    if (project->deviceCount() == 0)
        return QStringLiteral("(no device)");
    const Device_t *d = project->deviceList()->first();
    if (name == QLatin1String("sampleRate"))
        return d->sampleRate;
    if (name == QLatin1String("pFrameNum"))
        return d->pFrameNum;
    // Derived from two fields, so that a row covers the division as well: 48000 at 12 frames gives
    // 4000, and a frame number that was read as 0 has to give 0.
    if (name == QLatin1String("packetsPerSecond"))
        return packetsPerSecond(d->sampleRate, d->pFrameNum);
    // Widened from float, because the rows hold doubles. The comparison works for 0.125, which
    // both types hold exactly; a value such as 0.1 would differ after the widening.
    if (name == QLatin1String("packetTime"))
        return double(d->packetTime);
    if (name == QLatin1String("sampleBitDepth"))
        return d->sampleBitDepth;
    if (name == QLatin1String("ptpPriority"))
        return d->ptpPriority;
    if (name == QLatin1String("devName"))
        return d->devName;
    if (name == QLatin1String("dspCount"))
        return d->dspConfigList.size();
    if (name == QLatin1String("counts"))
        return QStringLiteral("%1 %2 %3").arg(d->chNumRx).arg(d->chNumTx).arg(d->devListInfo.chNumRx);
    // The sum is 0 here only if neither count took anything from the archive, so one row can check
    // both.
    if (name == QLatin1String("listInfoCounts"))
        return d->devListInfo.chNumRx + d->devListInfo.chNumTx;
    const auto joined = [](const QList<int> &list) {
        QStringList out;
        for (int v : list)
            out << QString::number(v);
        return out.join(QLatin1Char(','));
    };
    if (name == QLatin1String("sampleRateList"))
        return joined(d->devListInfo.sampleRateList);
    if (name == QLatin1String("rxChNameList"))
        return d->rxChNameList;
    if (name == QLatin1String("micGainList"))
        return joined(d->micGainList);
    // One entry prints as command/channel, any other number of entries as a count. The slash stays
    // when the command is empty, so "/0" means an entry that exists with nothing in it, which
    // differs from "(0 entries)".
    if (name == QLatin1String("gpio"))
        return d->gpioInfoList.size() == 1 ? d->gpioInfoList.first().customCmd + QLatin1Char('/') +
                                                 QString::number(d->gpioInfoList.first().channelId)
                                           : QStringLiteral("(%1 entries)").arg(d->gpioInfoList.size());
    // The source id stands in brackets so that an empty one shows: "[]0>0" is a route without any
    // values, "[B-1]3>1" goes from channel 3 of B-1 to channel 1. Any number of routes but one
    // prints as a count.
    if (name == QLatin1String("ucast"))
        return d->ucastRouteList.size() == 1 ? QStringLiteral("[%1]%2>%3")
                                                   .arg(d->ucastRouteList.first()->srcDevId)
                                                   .arg(d->ucastRouteList.first()->srcChId)
                                                   .arg(d->ucastRouteList.first()->dstChId)
                                             : QStringLiteral("(%1 routes)").arg(d->ucastRouteList.size());
    // Takes the first multicast route without asking whether there is one. A row that uses this
    // name therefore needs a chNumRx of at least 1 and an element in mcastList, or first() runs on
    // an empty list.
    if (name == QLatin1String("sdp")) {
        const s_sdp &s = d->mcastRouteList.first()->sdp;
        return QStringLiteral("%1 %2 %3 %4 %5 %6")
            .arg(s.srcIp)
            .arg(s.dstIp)
            .arg(s.dstPort)
            .arg(s.chNum)
            .arg(s.sampleByteNum)
            .arg(s.rtpTsOffset);
    }
    // Address, port, rate, channel ids and name of the only stream. The ids and the name go in
    // with one arg() call, which replaces both markers in a single pass, so a percent sign in a
    // name could not be taken for a marker.
    if (name == QLatin1String("ownStream")) {
        if (d->mcastList.size() != 1)
            return QStringLiteral("(%1 streams)").arg(d->mcastList.size());
        const OfflineMcast *m = d->mcastList.first();
        QStringList ids;
        for (int id : m->srcChIdArr)
            ids << QString::number(id);
        return QStringLiteral("%1 %2 %3 [%4] %5")
            .arg(m->ip)
            .arg(m->port)
            .arg(m->sampleRate)
            .arg(ids.join(','), m->mcastName);
    }
    // The units are kept under the device's own id. value() returns a default unit for an id that
    // is not there, and the row "unit address missing" relies on its address being 0.
    if (name == QLatin1String("qhbIp"))
        return d->qhbUnits.value(d->devId).ip;
    // The current id, then name:index:inputs/input channels for each configuration. "3 2_A:2:2/0"
    // reads: current id 3, a configuration 2_A with index 2, two inputs (one chNumRx and one
    // phyChNumRx in that row) and no input channel objects.
    if (name == QLatin1String("dsp")) {
        QStringList out{QString::number(d->currentDspId)};
        for (const CDeviceDspData *c : d->dspConfigList)
            out << QStringLiteral("%1:%2:%3/%4")
                       .arg(c->getConfigName())
                       .arg(c->getConfigIndex())
                       .arg(c->deviceInfo()->chNumIn)
                       .arg(c->getInputChannels().size());
        return out.join(QLatin1Char(' '));
    }
    // A misspelt name in a row comes back as text that holds the name, so the row fails and says
    // why, where an empty QVariant could pass for a missing value.
    return QStringLiteral("(unknown field %1)").arg(name);
}

// A device with a value other than the default in every parameter the selection covers.
Device_t *busyDevice()
{
    // The values have to differ from the fixed ones that the writer puts in for a deselected
    // parameter (96000 against 48000, 16 bits against 24, delay 2 against 5). A value equal to its
    // fixed one would let a row of selection() pass whether or not the selection was applied. The
    // tests hand the returned pointer to insertDevice() and do not delete it themselves.
    auto *d = new Device_t;
    d->devId = QStringLiteral("DB2-1");
    d->devName = QStringLiteral("Stage");
    d->devModel = QStringLiteral("DB2");
    d->model = QStringLiteral("kvr208");
    d->sampleRate = 96000;
    d->delayMs = 2;
    d->ptpDscp = 40;
    d->dscp = 30;
    d->ptpPriority = 10;
    d->sampleBitDepth = 16;
    d->sampleByteNum = 2;
    // Time and frames belong together: 1 ms at 96000 is 96 frames. Change one of them or the rate,
    // and the others should follow, along with the expected texts in selection_data().
    d->packetTime = 1.0f;
    d->pFrameNum = 96;
    d->isFixIp = 1;
    d->ipAndMask = QStringLiteral("192.0.2.60/24");
    d->gateway = QStringLiteral("192.0.2.1");
    d->dns = QStringLiteral("192.0.2.2");
    d->phyChNumRx = d->phyChNumTx = d->chNumRx = d->chNumTx = 2;
    d->phyRxChNameList = QStringList{"Mic", "Line"};
    d->phyTxChNameList = QStringList{"Out L", "Out R"};
    d->rxChNameList = QStringList{"a", "b"};
    // One name for two transmit channels, on purpose different from the count. The row "chName net
    // tx" expects ["Out1"] when names are deselected, so the replacement has as many names as the
    // list and not as many as the device has channels.
    d->txChNameList = QStringList{"c"};
    // Gains are floats written as text. These values are exact in binary, so they come out as
    // "-3.5" and "0.125" without rounding digits.
    d->rxPhyGainList = {-3.5f, 0.125f};
    d->txPhyGainList = {6.0f};
    d->rxPhyMuteArray = {1, 0};
    d->txPhyMuteArray = {1};
    // Only the source device is set. The channel numbers stay as OfflineUcastRoute starts them,
    // and the row "route" expects both as "0".
    auto *r = new OfflineUcastRoute;
    r->srcDevId = QStringLiteral("X-1");
    d->ucastRouteList.append(r);
    auto *own = new OfflineMcast;
    own->ip = QStringLiteral("0.0.0.0"); // not placed yet: never written
    d->mcastList.append(own);
    // With a configuration in the list and the model kvr208 the saved text has a "dsp" part, which
    // exportSelectionStaysWithTheExport() and the first row of dspRule() need.
    auto *config = new CDeviceDspData;
    config->setConfigName(QStringLiteral("curConfig"));
    config->setConfigIndex(-1);
    d->dspConfigList.append(config);
    return d;
}

} // namespace

// The tests work on the one project behind OfflineData::instance(), apart from the pool import,
// which reads into a project of its own first. Qt Test calls init() before each test and again
// before each row of its _data table, so no row sees what an earlier one loaded, and a Device_t
// pointer may not be kept from one row to the next.
class TestOfflineArchive : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        // These two are global and outlive the project, so destroying the instance does not reset
        // them. Left as an earlier test set them, they would make the result depend on the order
        // of the tests.
        g_archiveTransfer = false;
        g_curDevVersion.set(QString());
        OfflineData::destroyInstance();
    }

    // init() clears only what came before it, so the project of the last test is still there at
    // the end and has to be destroyed here.
    void cleanupTestCase() { OfflineData::destroyInstance(); }

    // The rows state the smallest text that passes: an object whose devArray is an array, in which
    // each element is an object with devDetail and devRoute, both objects. An empty devArray
    // passes, and empty objects inside a device do too, since no single field is demanded.
    void checkFile_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::newRow("not JSON") << "devArray" << false;
        QTest::newRow("empty text") << "" << false;
        QTest::newRow("top array") << R"([{"devArray":[]}])" << false;
        QTest::newRow("empty object") << "{}" << false;
        QTest::newRow("devArray object") << R"({"devArray":{}})" << false;
        QTest::newRow("devArray text") << R"({"devArray":"[]"})" << false;
        QTest::newRow("empty devArray") << R"({"devArray":[]})" << true;
        QTest::newRow("one device") << archiveOf(R"("devDetail":{},"devRoute":{})") << true;
        QTest::newRow("no devRoute") << archiveOf(R"("devDetail":{})") << false;
        QTest::newRow("devDetail text") << archiveOf(R"("devDetail":"{}","devRoute":{})") << false;
        QTest::newRow("devRoute array") << archiveOf(R"("devDetail":{},"devRoute":[])") << false;
        QTest::newRow("element not object") << R"({"devArray":[1]})" << false;
        // The first element is good, so this fails only if the check goes on past it.
        QTest::newRow("second element bad")
            << R"({"devArray":[{"devDetail":{},"devRoute":{}},{"devDetail":{}}]})" << false;
    }

    void checkFile()
    {
        QFETCH(QString, text);
        QTEST(OfflineData::checkFile(text), "valid");
    }

    void tolerantLoading_data()
    {
        QTest::addColumn<QString>("archive");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QVariant>("expected");
        // Fills the two objects that an ordinary device has. A row that needs a third member
        // beside them, such as "dsp", calls archiveOf() itself.
        const auto dev = [](const QString &detail, const QString &rest = QString()) {
            return archiveOf(QStringLiteral(R"("devDetail":{%1},"devRoute":{%2})").arg(detail, rest));
        };
        QTest::newRow("not JSON") << "{devArray"
                                  << "count" << QVariant(0);
        QTest::newRow("no devArray") << R"({"dev":[]})"
                                     << "count" << QVariant(0);
        QTest::newRow("devArray not array") << R"({"devArray":{"a":{}}})"
                                            << "count" << QVariant(0);
        // Four elements, one of them an object: only that one becomes a device. It has no
        // devRoute, so checkFile() would refuse this text while the loader takes it; loading does
        // not rest on the validator having been run.
        QTest::newRow("non-objects skipped") << R"({"devArray":[1,"x",{"devDetail":{"devId":"A-1"}},[]]})"
                                             << "count" << QVariant(1);
        // The archive holds its numbers as JSON texts. "96000" in quotes is read; the next row has
        // the same number without quotes and gets 0, just as a missing key does.
        QTest::newRow("rate as text") << dev(R"("sampleRate":"96000")") << "sampleRate" << QVariant(96000);
        QTest::newRow("rate as number") << dev(R"("sampleRate":96000)") << "sampleRate" << QVariant(0);
        QTest::newRow("rate missing") << dev("") << "sampleRate" << QVariant(0);
        QTest::newRow("rate not decimal") << dev(R"("sampleRate":"48k")") << "sampleRate" << QVariant(0);
        QTest::newRow("frames missing") << dev("") << "pFrameNum" << QVariant(0);
        QTest::newRow("frames number")
            << dev(R"("sampleRate":"48000","pFrameNum":12)") << "packetsPerSecond" << QVariant(0);
        QTest::newRow("frames text") << dev(R"("sampleRate":"48000","pFrameNum":"12")") << "packetsPerSecond"
                                     << QVariant(4000);
        QTest::newRow("packet time") << dev(R"("packetTime":"0.125")") << "packetTime" << QVariant(0.125);
        QTest::newRow("packet time bad") << dev(R"("packetTime":"fast")") << "packetTime" << QVariant(0.0);
        QTest::newRow("bit depth 16") << dev(R"("sampleBitDepth":"16")") << "sampleBitDepth" << QVariant(16);
        // A missing value is not a deselected one: the writer puts "128" for a deselected priority
        // (see selection_data), while the reader does not supply that value for an absent key.
        QTest::newRow("priority missing: 0, not 128") << dev("") << "ptpPriority" << QVariant(0);
        QTest::newRow("name not text") << dev(R"("devName":["x"])") << "devName" << QVariant(QString());
        QTest::newRow("devListInfo array")
            << dev(R"("devListInfo":["chNumRx","2"])") << "listInfoCounts" << QVariant(0);
        // In this list an element that cannot be read stays as 0, so three elements remain three.
        // The name list in the next row does the opposite and drops what is not text, which moves
        // "c" up to second place.
        QTest::newRow("rate list mixed") << dev(R"("devListInfo":{"sampleRateList":["48000",96000,"x"]})")
                                         << "sampleRateList" << QVariant("48000,0,0");
        QTest::newRow("names: non-texts skipped")
            << dev(R"("chNumRx":"4","channelData":{"rxChNameList":["a",1,null,"c"]})") << "rxChNameList"
            << QVariant(QStringList{"a", "c"});
        QTest::newRow("channelData text")
            << dev(R"("channelData":"a")") << "rxChNameList" << QVariant(QStringList());
        // Both rules meet here: "x" is text but no number and becomes 0, while the bare 4 is no
        // text and is dropped. phyChNumRx is 3, so the limit on the list is not what shortens it.
        QTest::newRow("preamp list read")
            << dev(R"("phyChNumRx":"3","channelData":{"micGainList":["3","x",4]})") << "micGainList"
            << QVariant("3,0");
        // canGpio of 1 leaves room for one entry. The number takes that place as an entry with an
        // empty command and channel 0.
        QTest::newRow("gpio element number")
            << dev(R"("canGpio":"1","gpioInfoList":[7])") << "gpio" << QVariant("/0");
        QTest::newRow("gpio entry")
            << dev(R"("canGpio":"1","gpioInfoList":[{"customCmd":"go","channelId":"3"}])") << "gpio"
            << QVariant("go/3");
        QTest::newRow("unicast element number")
            << dev(R"("chNumRx":"1")", R"("ucastList":[5])") << "ucast" << QVariant("[]0>0");
        QTest::newRow("unicast route")
            << dev(R"("chNumRx":"2")", R"("ucastList":[{"srcDevId":"B-1","srcChId":"3","dstChId":"1"}])")
            << "ucast" << QVariant("[B-1]3>1");
        QTest::newRow("multicast route widths")
            << dev(R"("chNumRx":"1")",
                   R"("mcastList":[{"sdpInfo":{"srcIp":"192.0.2.10","dstIp":"239.1.2.3","dstPort":"70000",)"
                   R"("chNum":"260","sampleByteNum":"3","rtpTsOffset":"4294967295"}}])")
            << "sdp" << QVariant("3221225994 4009820675 4464 4 3 4294967295");
        // The route stays in the list with zeros, which is why field() can take the first route
        // here.
        QTest::newRow("multicast route no sdpInfo")
            << dev(R"("chNumRx":"1")", R"("mcastList":[{}])") << "sdp" << QVariant("0 0 0 0 0 0");
        // The port wraps at 16 bits (65537 - 65536 = 1). In the channel ids "x" and the bare 2
        // both become 0 and keep their place, as in the rate list and unlike the names.
        QTest::newRow("own stream")
            << dev(R"("chNumTx":"1","mcastList":[{"mcastName":"s","srcChIdArrList":["1","x",2],"sampleRate":"96000",)"
                   R"("fixIpStr":{"ip":"239.0.0.9","port":"65537"}}])")
            << "ownStream" << QVariant("239.0.0.9 1 96000 [1,0,0] s");
        QTest::newRow("own stream not object")
            << dev(R"("mcastList":[3])") << "ownStream" << QVariant("(0 streams)");
        // The second stream has no address at all and still counts. An absent address is no
        // refused one: only text that is there and cannot be read drops the stream, as
        // addressFields() checks.
        QTest::newRow("own streams join the project")
            << dev(R"("chNumTx":"2","mcastList":[{"fixIpStr":{"ip":"239.0.0.9"}},{}])") << "mcastCount"
            << QVariant(2);
        QTest::newRow("unit address") << dev(R"("devId":"Q-1","qServerStr":{"qhbIp":"10.0.0.1"})") << "qhbIp"
                                      << QVariant(0x0A000001u);
        QTest::newRow("unit address missing") << dev(R"("devId":"Q-1")") << "qhbIp" << QVariant(0u);
        QTest::newRow("dsp")
            << archiveOf(
                   R"("devDetail":{"chNumRx":"1","phyChNumRx":"1","chNumTx":"1"},"devRoute":{},)"
                   R"("dsp":{"currentId":"3","dspArr":[{"config":{"nodeArr":[]},"id":"2","name":"2_A"}]})")
            << "dsp" << QVariant("3 2_A:2:2/0");
        // Elements that are no objects are not skipped as in devArray; each leaves an empty
        // configuration, so the positions of those after it do not move.
        QTest::newRow("dsp element not object")
            << archiveOf(R"("devDetail":{},"devRoute":{},"dsp":{"dspArr":[1,"x"]})") << "dsp"
            << QVariant("0 :0:0/0 :0:0/0");
        // Two counts of 2147483647 would overflow an int when added. The expected 512 shows that
        // the inputs are held to a limit, whatever the sum.
        QTest::newRow("dsp absurd counts")
            << archiveOf(R"("devDetail":{"chNumRx":"2147483647","usbInNum":"2147483647"},"devRoute":{},)"
                         R"("dsp":{"dspArr":[{}]})")
            << "dsp" << QVariant("0 :0:512/0");
        // A device's lists hold at most what its counts allow; the rest is dropped.
        QTest::newRow("names beyond the channels")
            << dev(R"("chNumRx":"2","channelData":{"rxChNameList":["a","b","c"]})") << "rxChNameList"
            << QVariant(QStringList{"a", "b"});
        QTest::newRow("names without channels")
            << dev(R"("channelData":{"rxChNameList":["a"]})") << "rxChNameList" << QVariant(QStringList());
        QTest::newRow("preamp list beyond the inputs")
            << dev(R"("phyChNumRx":"1","channelData":{"micGainList":["3","4"]})") << "micGainList"
            << QVariant("3");
        QTest::newRow("gpio beyond its count")
            << dev(R"("canGpio":"1","gpioInfoList":[{},{}])") << "gpio" << QVariant("/0");
        QTest::newRow("routes beyond the receive channels")
            << dev(R"("chNumRx":"1")", R"("ucastList":[{"srcChId":"1"},{"srcChId":"2"}])") << "ucast"
            << QVariant("[]1>0");
        QTest::newRow("stream channels beyond 8")
            << dev(R"("chNumTx":"1","mcastList":[{"srcChIdArrList":["0","1","2","3","4","5","6","7","8"]}])")
            << "ownStream" << QVariant(" 0 0 [0,1,2,3,4,5,6,7] ");
        // Each count is brought into 0 to 4096: 99999 becomes 4096, -4 becomes 0, and the 5000
        // inside devListInfo becomes 4096 too.
        QTest::newRow("counts beyond a device")
            << dev(R"("chNumRx":"99999","chNumTx":"-4","devListInfo":{"chNumRx":"5000"})") << "counts"
            << QVariant("4096 0 4096");
    }

    void tolerantLoading()
    {
        QFETCH(QString, archive);
        QFETCH(QString, field);
        QFETCH(QVariant, expected);
        OfflineData *project = OfflineData::instance();
        project->loadDevArray(archive);
        // The leading :: is needed, because the QString fetched above has the same name as the
        // helper and hides it.
        QCOMPARE(::field(project, field), expected);
    }

    // Every address the archive holds: the dotted text the writers write, or nothing. Anything else
    // is left empty (a stream without its group is left out) and named in the load's report,
    // never read as another address.
    void addressFields_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<bool>("reported");
        struct Case
        {
            const char *name;
            const char *text;
            const char *read; // null: as written; "-": refused
        };
        // Each case is crossed with the eight keys below, so one line here adds eight rows. The
        // leading zeros are refused because readers disagree on them: some C library functions
        // take 010 as octal 8, which would make it another address.
        const Case cases[] = {
            {"good", "192.0.2.7", nullptr},
            {"lowest", "0.0.0.0", nullptr},
            {"highest", "255.255.255.255", nullptr},
            {"blanks around", " 192.0.2.7\t", "192.0.2.7"},
            {"empty", "", ""},
            {"only blanks", "  ", ""},
            {"300 in a byte", "1.2.3.300", "-"},
            {"256 in the top byte", "256.1.2.3", "-"},
            {"two parts", "10.1", "-"},
            {"three parts", "10.0.1", "-"},
            {"five parts", "1.2.3.4.5", "-"},
            {"empty part", "1..2.3", "-"},
            {"trailing dot", "1.2.3.4.", "-"},
            {"blank inside", "192.0.2. 7", "-"},
            {"leading zero", "192.0.2.07", "-"},
            {"leading zeros", "010.000.002.001", "-"},
            {"sign", "+1.2.3.4", "-"},
            {"minus", "-1.2.3.4", "-"},
            {"words after", "1.2.3.4 x.y", "-"},
            {"letters", "7abc.1.2.3", "-"},
            {"hexadecimal", "0x7f.0.0.1", "-"},
            {"full-width digit", "\xef\xbc\x91.2.3.4", "-"},
            {"long part", "0001.2.3.4", "-"},
        };
        const char *keys[] = {"qhbIp", "qhuIp", "srcIp", "dstIp", "ipAndMask", "dns", "gateway", "streamIp"};
        for (const char *key : keys) {
            for (const Case &c : cases) {
                const QString text = QString::fromUtf8(c.text);
                const bool refused = c.read && QByteArray(c.read) == "-";
                // The four keys whose address is kept as a 32-bit number: qhbIp, qhuIp, srcIp and
                // dstIp. streamIp has the same ending but is kept as text, hence the exception.
                const bool numeric = QByteArray(key).endsWith("Ip") && QByteArray(key) != "streamIp";
                // A null read means the text comes back unchanged. Refused cases start from the
                // text here as well and are replaced in the next step.
                QString expected = c.read && !refused ? QString::fromUtf8(c.read) : text;
                if (refused)
                    expected = QByteArray(key) == "streamIp" ? QStringLiteral("(left out)") : QString();
                if (numeric && expected.isEmpty())
                    expected = QStringLiteral("0.0.0.0");
                QTest::addRow("%s: %s", key, c.name) << QString::fromLatin1(key) << text << expected << refused;
            }
        }
        // The device's own address may carry its prefix length; no other address does.
        QTest::newRow("ipAndMask: prefix") << "ipAndMask" << "192.0.2.7/24" << "192.0.2.7/24" << false;
        // 0 and 32 are the ends of the range for a prefix and both pass; 33 does not. A prefix
        // follows the rule of the address parts, so 024 is refused for its leading zero.
        QTest::newRow("ipAndMask: prefix 0") << "ipAndMask" << "192.0.2.7/0" << "192.0.2.7/0" << false;
        QTest::newRow("ipAndMask: prefix 32") << "ipAndMask" << "192.0.2.7/32" << "192.0.2.7/32" << false;
        QTest::newRow("ipAndMask: prefix 33") << "ipAndMask" << "192.0.2.7/33" << "" << true;
        QTest::newRow("ipAndMask: prefix 024") << "ipAndMask" << "192.0.2.7/024" << "" << true;
        QTest::newRow("ipAndMask: no prefix after /") << "ipAndMask" << "192.0.2.7/" << "" << true;
        QTest::newRow("ipAndMask: bad address, prefix") << "ipAndMask" << "192.0.2.300/24" << "" << true;
        QTest::newRow("dns: prefix") << "dns" << "192.0.2.7/24" << "" << true;
    }

    void addressFields()
    {
        QFETCH(QString, key);
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QFETCH(bool, reported);
        // The text goes through the JSON writer to be quoted and escaped. The case "blanks around"
        // holds a tab, which may not stand raw inside a JSON string; the archive would then be
        // broken before the address was even looked at.
        const QString value = QString::fromUtf8(QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact))
                                  .mid(1)
                                  .chopped(1);
        // One receive and one transmit channel make room for one multicast route and one stream of
        // the device's own. With counts of 0 those lists would be cut to nothing, and the address
        // rows would test the limit instead.
        QString detail = QStringLiteral(R"("devId":"Q-1","chNumRx":"1","chNumTx":"1")");
        QString route;
        // Puts the value where its key lives: qServerStr for the unit addresses, sdpInfo of a
        // route for srcIp and dstIp, and the device's fixIpStr for the three in the last branch.
        // streamIp is a name of this test only; in the archive it is the "ip" in the fixIpStr of a
        // stream.
        if (key == QLatin1String("qhbIp") || key == QLatin1String("qhuIp"))
            detail += QStringLiteral(R"(,"qServerStr":{"%1":%2})").arg(key, value);
        else if (key == QLatin1String("srcIp") || key == QLatin1String("dstIp"))
            route = QStringLiteral(R"("mcastList":[{"mcastName":"s","sdpInfo":{"%1":%2}}])").arg(key, value);
        else if (key == QLatin1String("streamIp"))
            detail += QStringLiteral(R"(,"mcastList":[{"mcastName":"s","fixIpStr":{"ip":%1,"port":"5004"}}])")
                          .arg(value);
        else
            detail += QStringLiteral(R"(,"isFixIp":"1","fixIpStr":{"%1":%2})").arg(key, value);
        OfflineData *project = OfflineData::instance();
        project->loadDevArray(archiveOf(QStringLiteral(R"("devDetail":{%1},"devRoute":{%2})").arg(detail, route)));
        QCOMPARE(project->deviceCount(), 1);
        const Device_t *d = project->deviceList()->first();
        const auto dotted = [](uint32_t ip) {
            return QStringLiteral("%1.%2.%3.%4").arg(ip >> 24).arg((ip >> 16) & 0xFF).arg((ip >> 8) & 0xFF).arg(ip & 0xFF);
        };
        QString read;
        // The route lookups use the pointer from value(0) without a check, since a route stays
        // when one of its addresses is refused. An own stream does not, so its list is asked
        // first.
        if (key == QLatin1String("qhbIp"))
            read = dotted(d->qhbUnits.value(d->devId).ip);
        else if (key == QLatin1String("qhuIp"))
            read = dotted(d->qhuUnits.value(d->devId).ip);
        else if (key == QLatin1String("srcIp"))
            read = dotted(d->mcastRouteList.value(0)->sdp.srcIp);
        else if (key == QLatin1String("dstIp"))
            read = dotted(d->mcastRouteList.value(0)->sdp.dstIp);
        else if (key == QLatin1String("ipAndMask"))
            read = d->ipAndMask;
        else if (key == QLatin1String("dns"))
            read = d->dns;
        else if (key == QLatin1String("gateway"))
            read = d->gateway;
        else
            read = d->mcastList.isEmpty() ? QStringLiteral("(left out)") : d->mcastList.first()->ip;
        QCOMPARE(read, expected);
        // The stream left out is not in the project's list either.
        if (key == QLatin1String("streamIp"))
            QCOMPARE(project->mcastCount(), d->mcastList.size());
        // The rest of the device is read all the same.
        QCOMPARE(d->devId, QStringLiteral("Q-1"));
        QCOMPARE(d->chNumRx, 1);
        // badAddresses() has one pair per device concerned: its id, and the keys that were
        // refused. One bad value must give one device with one key, and the text for the user must
        // name that device.
        if (reported) {
            QCOMPARE(project->badAddresses().size(), 1);
            QCOMPARE(project->badAddresses().first().first, QStringLiteral("Q-1"));
            QCOMPARE(project->badAddresses().first().second.size(), 1);
            QVERIFY(project->loadNotes().contains(QLatin1String("Q-1")));
        } else {
            QVERIFY(project->badAddresses().isEmpty());
            QVERIFY(project->loadNotes().isEmpty());
        }
    }

    // What was left empty is saved empty: the next load has nothing to report.
    void refusedAddressesAreNotWrittenBack()
    {
        OfflineData *project = OfflineData::instance();
        project->loadDevArray(archiveOf(
            R"("devDetail":{"devId":"Q-1","chNumRx":"1","isFixIp":"1","qServerStr":{"qhbIp":"1.2.3.300"},)"
            R"("fixIpStr":{"ipAndMask":"10.1/8","gateway":"192.0.2.1","dns":"8.8.8"}},)"
            R"("devRoute":{"mcastList":[{"sdpInfo":{"srcIp":"192.0.2.10","dstIp":"239.1.2.3.4"}}]})"));
        // The order is that of the reader, not of the text: qhbIp stands first in the archive but
        // comes after the device's own addresses. gateway is missing from the list because its
        // value is good, although it sits between two bad ones.
        QCOMPARE(project->badAddresses().value(0).second,
                 (QStringList{"ipAndMask", "dns", "qhbIp", "dstIp"}));
        // The second load goes into a new instance, so an empty report can only come from the
        // saved text. project has to be fetched again after destroyInstance(), as the old pointer
        // is dead.
        const QString saved = project->saveToJson();
        OfflineData::destroyInstance();
        project = OfflineData::instance();
        project->loadDevArray(saved);
        QVERIFY(project->badAddresses().isEmpty());
        const Device_t *d = project->deviceList()->first();
        QCOMPARE(d->gateway, QStringLiteral("192.0.2.1"));
        QCOMPARE(d->ipAndMask, QString());
        QCOMPARE(d->qhbUnits.value(d->devId).ip, 0u);
        QCOMPARE(d->mcastRouteList.first()->sdp.srcIp, 0xC000020Au);
        QCOMPARE(d->mcastRouteList.first()->sdp.dstIp, 0u);
    }

    // Small hostile archives that once asked for hundreds of megabytes or minutes: what a device
    // can hold bounds what they load into and what the next save writes.
    void blownUpArchives_data()
    {
        QTest::addColumn<QString>("archive");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QVariant>("expected");
        // A chNumRx of 4096 is the most a device keeps (see "counts beyond a device"), so clamping
        // the single counts does not help here; the limit has to sit in what is built from them.
        const QString counts = QStringLiteral(
            R"("model":"kvr208","chNumRx":"4096","chNumTx":"4096","phyChNumRx":"4096","phyChNumTx":"4096",)"
            R"("usbInNum":"4096","usbOutNum":"4096")");
        // Channel counts of 4096 and one empty DSP configuration: the save wrote a 4096 x 4096 matrix.
        QTest::newRow("channel counts of 4096")
            << archiveOf(
                   QStringLiteral(R"("devDetail":{%1},"devRoute":{},"dsp":{"dspArr":[{}]})").arg(counts))
            << "dsp" << QVariant(QStringLiteral("0 :0:%1/0").arg(DspLimits::kChannels));
        // 99999 times "{}," and a last "{}" without a comma: 100000 elements in about 300 KB. The
        // text is small, and it is the number of elements that would blow up.
        const QString many = QStringLiteral("{},").repeated(99999) + QStringLiteral("{}");
        QTest::newRow("100000 own streams")
            << archiveOf(
                   QStringLiteral(R"("devDetail":{"chNumTx":"2","mcastList":[%1]},"devRoute":{})").arg(many))
            << "mcastCount" << QVariant(kMaxOwnStreams);
        // The bound is the device's own chNumRx of 3, not a constant as for the streams and the
        // DSP configurations.
        QTest::newRow("100000 routes")
            << archiveOf(
                   QStringLiteral(R"("devDetail":{"chNumRx":"3"},"devRoute":{"ucastList":[%1]})").arg(many))
            << "ucast" << QVariant("(3 routes)");
        QTest::newRow("100000 DSP configurations")
            << archiveOf(
                   QStringLiteral(R"("devDetail":{"model":"kvr208"},"devRoute":{},"dsp":{"dspArr":[%1]})")
                       .arg(many))
            << "dspCount" << QVariant(kMaxDspConfigs);
    }

    // Each of these archives has one device without a devId, so the list of cut devices is
    // expected to hold one empty string. An empty list would mean that the loss went unreported.
    void blownUpArchives()
    {
        QFETCH(QString, archive);
        QFETCH(QString, field);
        QFETCH(QVariant, expected);
        OfflineData *project = OfflineData::instance();
        project->loadDevArray(archive);
        QCOMPARE(::field(project, field), expected);
        // One device, so the next save stays within a few megabytes.
        QVERIFY(project->saveToJson().size() < 4 * 1024 * 1024);
        // The user is told which device lost parts.
        QCOMPARE(project->cutDevices(), QStringList{QString()});
    }

    // Only the devices whose archive held more than they can are named; the next load starts over.
    void cutDevicesAreNamed()
    {
        // One configuration more than the limit: kMaxDspConfigs times "{}," and a last one.
        const QString configs = QStringLiteral("{},").repeated(kMaxDspConfigs) + QStringLiteral("{}");
        const QString text =
            QStringLiteral(
                R"({"devArray":[{"devDetail":{"devId":"A-1","chNumRx":"1"},"devRoute":{}},)"
                R"({"devDetail":{"devId":"B-2","model":"kvr208"},"devRoute":{},"dsp":{"dspArr":[%1]}},)"
                R"({"devDetail":{"devId":"C-3","chNumRx":"1","channelData":{"rxChNameList":["a","b"]}},"devRoute":{}}]})")
                .arg(configs);
        OfflineData *project = OfflineData::instance();
        project->loadDevArray(text);
        QCOMPARE(project->deviceCount(), 3);
        // B-2 lost a DSP configuration and C-3 a name, two names for one channel. A-1 fits its
        // counts and must not appear.
        QCOMPARE(project->cutDevices(), (QStringList{"B-2", "C-3"}));
        project->clear();
        project->loadDevArray(archiveOf(QStringLiteral(R"("devDetail":{"devId":"A-1"},"devRoute":{})")));
        QVERIFY(project->cutDevices().isEmpty());
    }

    // A DSP configuration the reader refuses stays in the device as an empty one under its name,
    // which the next save writes: the report names each such configuration and says it was left
    // empty; it does not call the device cut.
    void refusedDspConfigurationsAreNamed_data()
    {
        QTest::addColumn<QString>("configs");
        QTest::addColumn<QString>("emptied"); // as the report lists them; empty: none
        QTest::addColumn<bool>("cut");
        QTest::addColumn<int>("kept");
        // Repeating 1000 times and adding one gives the 1001 blocks of the first row; the next
        // line makes 600 inputs in the same way.
        const QString blocks = QStringLiteral("{},").repeated(1000) + QStringLiteral("{}");
        const QString inputs = QStringLiteral("{},").repeated(599) + QStringLiteral("{}");
        // A configuration that the reader takes, used alone to show that nothing is reported and
        // beside refused ones to show that they are told apart.
        const QString taken = QStringLiteral(R"({"config":{"nodeArr":[]},"id":"1","name":"01_ok"})");
        QTest::newRow("chain of 1001 blocks")
            << QStringLiteral(
                   R"({"config":{"nodeArr":[{"type":"0","obj":{"portArr":[{"core":"0","procArr":[%1]}]}}]},"id":"1","name":"A"})")
                   .arg(blocks)
            << R"(B-2: "A")" << false << 1;
        QTest::newRow("600 inputs")
            << QStringLiteral(R"({"config":{"nodeArr":[{"type":"0","commArr":[%1]}]},"id":"2","name":"02_big"})")
                   .arg(inputs)
            << R"(B-2: "02_big")" << false << 1;
        QTest::newRow("node list of the wrong kind")
            << R"({"config":{"nodeArr":{}},"id":"1","name":"A"})" << R"(B-2: "A")" << false << 1;
        QTest::newRow("configuration not an object")
            << R"({"config":"x","id":"1","name":"curConfig"})" << R"(B-2: "curConfig")" << false << 1;
        QTest::newRow("element not an object, unnamed") << R"("x")" << "B-2: 第 1 项" << false << 1;
        // A named configuration is listed by its quoted name, an unnamed one by its position ("第 3
        // 项" is item 3). The position counts from 1 over the whole list, with the accepted first
        // element included, so that it leads to the right place in the file.
        QTest::newRow("two refused beside a taken one")
            << taken + QStringLiteral(R"(,{"config":"x","name":"03_a"},{"config":1})")
            << R"(B-2: "03_a", 第 3 项)" << false << 3;
        QTest::newRow("taken") << taken << QString() << false << 1;
        // More configurations than a device keeps: a cut, and the kept ones that are refused.
        QTest::newRow("beyond the limit, refused")
            << QStringLiteral(R"({"config":"x","name":"n"},)").repeated(kMaxDspConfigs) +
                   QStringLiteral(R"({"config":"x","name":"n"})")
            << QStringLiteral(R"(B-2: )") + QStringLiteral(R"("n", )").repeated(kMaxDspConfigs - 1) +
                   QStringLiteral(R"("n")")
            << true << kMaxDspConfigs;
    }

    void refusedDspConfigurationsAreNamed()
    {
        QFETCH(QString, configs);
        QFETCH(QString, emptied);
        QFETCH(bool, cut);
        QFETCH(int, kept);
        // A-1 has an empty list of configurations and serves as the control: the report must not
        // touch it while B-2 beside it is refused.
        const QString text =
            QStringLiteral(
                R"({"devArray":[{"devDetail":{"devId":"A-1","model":"kvr208"},"devRoute":{},"dsp":{"dspArr":[]}},)"
                R"({"devDetail":{"devId":"B-2","model":"kvr208","chNumRx":"2"},"devRoute":{},"dsp":{"dspArr":[%1]}}]})")
                .arg(configs);
        OfflineData *project = OfflineData::instance();
        project->loadDevArray(text);
        QCOMPARE(project->deviceCount(), 2);
        // Refusing does not shorten the list. Two refused beside a taken one still make three;
        // only the limit takes configurations away.
        QCOMPARE(project->deviceList()->at(1)->dspConfigList.size(),
                 kept);
        QCOMPARE(project->cutDevices(), cut ? QStringList{"B-2"} : QStringList());
        // Flattens the pairs of device id and names into one text that can be compared with the
        // row, such as B-2: "03_a", 第 3 项. A second device would show after a semicolon and fail
        // the row.
        QStringList listed;
        for (const auto &e : project->emptiedDspConfigs())
            listed << e.first + QStringLiteral(": ") + e.second.join(QStringLiteral(", "));
        QCOMPARE(listed.join(QStringLiteral("; ")), emptied);
        // The device carries what was refused, for a load to send none of its DSP.
        const Device_t *b = project->deviceList()->at(1);
        QVERIFY(b->dspInArchive);
        // section() from 1 drops the part before the first ": ", the device id, so the same
        // expected text serves for the list kept in the device. For an empty text it stays empty.
        QCOMPARE(b->dspRefused.join(QStringLiteral(", ")), emptied.section(QStringLiteral(": "), 1));
        QVERIFY(project->deviceList()->at(0)->dspRefused.isEmpty());

        // One text for both load paths: the line names them and says they were left empty.
        const QString notes = project->loadNotes();
        // The notes are split into lines and compared by whole line, so extra words or a missing
        // name fail the test. In the row where nothing was emptied the line is only the lead-in,
        // and it must be absent.
        const QString line = QStringLiteral("以下 DSP 配置无法读取，已留为空配置：") + emptied;
        QCOMPARE(notes.split(QLatin1Char('\n')).contains(line), !emptied.isEmpty());
        // The note about cut parts is checked on its own, since both can appear at once: in the
        // last row the device loses a configuration and the kept ones are refused.
        QCOMPARE(notes.contains(QStringLiteral("多出的部分未读入")), cut);

        // Saved and loaded again, the emptied configurations load as they now are.
        const QString saved = project->saveToJson();
        // The project is emptied before the second load. Otherwise the two ids would be there
        // twice, and the device at position 1 could be the one of the first load.
        project->clear();
        project->loadDevArray(saved);
        QVERIFY(project->emptiedDspConfigs().isEmpty());
        QCOMPARE(project->deviceList()->at(1)->dspConfigList.size(),
                 kept);
    }

    // A DSP part that is no object, or whose list of configurations is no list, is refused whole;
    // an entry without a DSP part has none to load.
    void unreadableDspPartIsRefusedWhole_data()
    {
        QTest::addColumn<QString>("dsp"); // the value of "dsp"; empty: no such key
        QTest::addColumn<bool>("refused");
        QTest::newRow("text") << QStringLiteral("\"{dspArr:[\"") << true;
        QTest::newRow("array") << "[]" << true;
        // An object without dspArr counts as unreadable, like one whose dspArr is no array. An
        // empty dspArr is readable and says that the device has no configurations, so it is not
        // refused.
        QTest::newRow("no list") << R"({"currentId":"0"})" << true;
        QTest::newRow("list of the wrong kind") << R"({"currentId":"0","dspArr":{}})" << true;
        QTest::newRow("empty list") << R"({"currentId":"0","dspArr":[]})" << false;
        QTest::newRow("no DSP part") << QString() << false;
    }

    void unreadableDspPartIsRefusedWhole()
    {
        QFETCH(QString, dsp);
        QFETCH(bool, refused);
        // The comma belongs to the part, so a row without DSP leaves valid JSON and no "dsp" key
        // at all.
        const QString part = dsp.isEmpty() ? QString() : QStringLiteral(R"(,"dsp":)") + dsp;
        OfflineData *project = OfflineData::instance();
        project->clear();
        project->loadDevArray(
            QStringLiteral(R"({"devArray":[{"devDetail":{"devId":"A-1","model":"kvr208"},"devRoute":{}%1}]})")
                .arg(part));
        QCOMPARE(project->deviceCount(), 1);
        const Device_t *dev = project->deviceList()->first();
        // dspInArchive tells that the key was there, even if its value was refused. Together with
        // dspRefused it separates three cases that all leave dspConfigList empty: no DSP part, a
        // readable empty one, and one that could not be read.
        QCOMPARE(dev->dspInArchive, !dsp.isEmpty());
        QCOMPARE(dev->dspRefused, refused ? QStringList{QStringLiteral("DSP 部分")} : QStringList());
        QVERIFY(dev->dspConfigList.isEmpty());
        QCOMPARE(project->emptiedDspConfigs().size(), refused ? 1 : 0);
        project->clear();
    }

    // Rows, windows, routes and deletes find a device by id: a repeated id gets a new one under the
    // model's next number, named in the load's report; the routes from the id stay with its first
    // device.
    void repeatedIdsGetNewIds()
    {
        // The %1 stands twice and one arg() fills both. srcDevId is KVR208-1 in every device, also
        // in the fourth, whose own id is KVR208-2; the loop below uses this to see which streams
        // follow a new id.
        const QString own = QStringLiteral(
            R"("chNumTx":"1","mcastList":[{"mcastName":"s%1","srcDevId":"KVR208-1","fixIpStr":{"ip":"239.0.0.%1"}}])");
        const QString route =
            QStringLiteral(R"({"ucastList":[{"srcDevId":"%1","srcChId":"1","dstChId":"1"}]})");
        const QString detail = QStringLiteral(
            R"({"devId":"%1","devName":"%2","devModel":"KVR208","model":"kvr208","chNumRx":"1",%3,)"
            R"("qServerStr":{"qhbIp":"10.0.0.%4"}})");
        // The first arg() fills %1 to %3 in one pass, the second then fills the %4 of the unit
        // address. This works because own.arg(n) has no marker left by then; one left in it could
        // be filled by mistake.
        const auto device = [&](const QString &id, const QString &name, int n, const QString &from) {
            return QStringLiteral(R"({"devDetail":%1,"devRoute":%2})")
                .arg(detail.arg(id, name, own.arg(n)).arg(n), route.arg(from));
        };
        // The order matters. KVR208-2 comes last, after both repeats, so a loader that gave out
        // the next number while reading would hand 2 to the second device and clash with the
        // fourth. The expected ids are 3 and 4, past every id in the text.
        const QString text = QStringLiteral(R"({"devArray":[%1,%2,%3,%4],"guiVersion":""})")
                                 .arg(device("KVR208-1", "KVR208-1", 1, "KVR208-2"),
                                      device("KVR208-1", "Stage", 2, "KVR208-2"),
                                      device("KVR208-1", "KVR208-1", 3, "KVR208-2"),
                                      device("KVR208-2", "KVR208-2", 4, "KVR208-1"));
        OfflineData *project = OfflineData::instance();
        project->loadDevArray(text);
        QCOMPARE(project->deviceCount(), 4);
        QStringList ids;
        QStringList names;
        for (const Device_t *d : *project->deviceList()) {
            ids << d->devId;
            names << d->devName;
            // Each keeps its routes, own stream and unit address, under its new id.
            QCOMPARE(d->ucastRouteList.size(), 1);
            QCOMPARE(d->mcastList.size(), 1);
            // A stream that names its own device as the source gets the new id with it. The last
            // device was not renamed, so its stream keeps KVR208-1 as the archive has it.
            QCOMPARE(d->mcastList.first()->srcDevId,
                     d == project->deviceList()->last() ? QString("KVR208-1") : d->devId);
            QVERIFY(d->qhbUnits.value(d->devId).ip != 0);
        }
        QCOMPARE(ids, (QStringList{"KVR208-1", "KVR208-3", "KVR208-4", "KVR208-2"}));
        // A name that was only the old id changes with it, KVR208-1 to KVR208-4 for the third
        // device. "Stage" was given by someone and stays.
        QCOMPARE(names, (QStringList{"KVR208-1", "Stage", "KVR208-4", "KVR208-2"}));
        // Old and new id of each renamed device, in the order of the archive. The old id stands
        // there twice, which is why this is a list of pairs and not a map.
        QCOMPARE(project->renamedDevices(),
                 (QList<QPair<QString, QString>>{{"KVR208-1", "KVR208-3"}, {"KVR208-1", "KVR208-4"}}));
        QCOMPARE(project->modelCounter("KVR208"), 4u);
        QCOMPARE(project->mcastList()->at(2)->srcDevId, QStringLiteral("KVR208-4"));

        // Deleting the third device deletes that one; the routes from KVR208-1 stay.
        QVERIFY(project->removeDeviceWithRoutes(getOfflineDevice(QStringLiteral("KVR208-4"))));
        // The route of KVR208-2 comes from KVR208-1. Had the deleted device still gone by its old
        // id, that route would have been removed with it and the next line would find 0.
        QCOMPARE(project->deviceList()->first()->devId, QStringLiteral("KVR208-1"));
        QCOMPARE(getOfflineDevice(QStringLiteral("KVR208-2"))->ucastRouteList.size(), 1);
        QCOMPARE(getOfflineDevice(QStringLiteral("KVR208-3"))->ucastRouteList.size(), 1);

        // Saved again, the project loads without new ids.
        const QString saved = project->saveToJson();
        project->clear();
        project->loadDevArray(saved);
        QVERIFY(project->renamedDevices().isEmpty());
        QCOMPARE(project->saveToJson(), saved);

        // An import of the repeated id takes every device of it, each under an id of its own.
        project->clear();
        // The selection is compared with the ids as the text has them, before any is replaced. One
        // id therefore brings three devices, two of them renamed; KVR208-2 is not selected and
        // stays out.
        project->importSelectedDevices(text, {QStringLiteral("KVR208-1")});
        QCOMPARE(project->deviceCount(), 3);
        QCOMPARE(project->renamedDevices().size(), 2);
    }

    // An archive file is refused above the limit before it is read; a missing one cannot be opened.
    void archiveFileRead()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString small = dir.filePath(QStringLiteral("small.odt"));
        const QByteArray text = R"({"devArray":[],"guiVersion":""})";
        {
            // The block ends the life of the QFile, which closes it and writes out what it
            // buffered. Without that the reader could find an empty file.
            QFile f(small);
            QVERIFY(f.open(QIODevice::WriteOnly));
            QCOMPARE(f.write(text), qint64(text.size()));
        }
        QString read;
        QString error;
        QCOMPARE(OfflineData::readArchiveFile(small, &read, &error), OfflineData::FileRead::Ok);
        QCOMPARE(read, QString::fromUtf8(text));

        // Sparse: it takes no room and would take long to read.
        const QString huge = dir.filePath(QStringLiteral("huge.odt"));
        {
            QFile f(huge);
            QVERIFY(f.open(QIODevice::WriteOnly));
            QVERIFY(f.resize(OfflineData::kMaxArchiveFileBytes + 1));
        }
        // Emptied so that the check below shows that the refused read delivered nothing, and does
        // not see the text of the small file.
        read.clear();
        QCOMPARE(OfflineData::readArchiveFile(huge, &read, &error), OfflineData::FileRead::TooLarge);
        QVERIFY(read.isEmpty());
        QVERIFY(!error.isEmpty());
        QCOMPARE(OfflineData::readArchiveFile(dir.filePath(QStringLiteral("none.odt")), &read, &error),
                 OfflineData::FileRead::CannotOpen);
    }

    // An export's selection shapes its own text only: the project's later saves write everything.
    void exportSelectionStaysWithTheExport()
    {
        OfflineData *project = OfflineData::instance();
        project->insertDevice(busyDevice(), 0);
        const QString before = project->saveToJson();
        // Three parameters that are left out in different ways: the name is replaced by the device
        // id, channel names by numbered ones, and the DSP part is not written at all.
        SelectedParams params;
        params.devName = false;
        params.chName = false;
        params.dsp = false;
        const QJsonObject exported =
            QJsonDocument::fromJson(project->exportDevices({QStringLiteral("DB2-1")}, params).toUtf8())
                .object()
                .value("devArray")
                .toArray()
                .first()
                .toObject();
        QCOMPARE(exported.value("devDetail").toObject().value("devName").toString(), QStringLiteral("DB2-1"));
        QVERIFY(!exported.contains("dsp"));
        QCOMPARE(project->saveToJson(), before);
        // Equal texts would prove little if the first save had already lacked the name and the DSP
        // part, so both are looked for in it.
        QVERIFY(before.contains(QLatin1String("\"devName\":\"Stage\"")));
        QVERIFY(before.contains(QLatin1String("\"dsp\":")));
    }

    void emptyProject()
    {
        OfflineData *project = OfflineData::instance();
        const QString empty = QStringLiteral(R"({"devArray":[],"guiVersion":""})");
        QCOMPARE(project->saveToJson(), empty);
        project->insertDevice(busyDevice(), 0);
        // An id that no device has gives the text of an empty project, still a valid archive, and
        // not an empty string.
        QCOMPARE(project->exportOnlineDevices({QStringLiteral("nobody")}), empty);
    }

    // Each deselected parameter is written as its fixed value.
    void selection_data()
    {
        // flag is the number given to setFlag(), path the keys from the device object down,
        // separated by slashes. The two last columns hold compact JSON as compact() prints it, so
        // a text keeps its quotes.
        QTest::addColumn<int>("flag");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("selected");
        QTest::addColumn<QString>("deselected");
        // The replacement is not a constant here but the device's own id, which leaves the device
        // recognisable after an import.
        QTest::newRow("devName") << 0 << "devDetail/devName"
                                 << R"("Stage")"
                                 << R"("DB2-1")";
        QTest::newRow("chName in") << 1 << "devDetail/channelData/phyRxChNameList"
                                   << R"(["Mic","Line"])"
                                   << R"(["AnalogIn1","AnalogIn2"])";
        QTest::newRow("chName out") << 1 << "devDetail/channelData/phyTxChNameList"
                                    << R"(["Out L","Out R"])"
                                    << R"(["AnalogOut1","AnalogOut2"])";
        QTest::newRow("chName net rx") << 1 << "devDetail/channelData/rxChNameList"
                                       << R"(["a","b"])"
                                       << R"(["In1","In2"])";
        QTest::newRow("chName net tx") << 1 << "devDetail/channelData/txChNameList"
                                       << R"(["c"])"
                                       << R"(["Out1"])";
        // One flag covers gains and mutes. A deselected list keeps its length, one "0" per
        // channel, and does not become empty.
        QTest::newRow("chGain") << 2 << "devDetail/channelData/rxPhyGainList"
                                << R"(["-3.5","0.125"])"
                                << R"(["0","0"])";
        QTest::newRow("chGain mute") << 2 << "devDetail/channelData/rxPhyMuteArray"
                                     << R"(["1","0"])"
                                     << R"(["0","0"])";
        QTest::newRow("sampleRate") << 3 << "devDetail/sampleRate"
                                    << R"("96000")"
                                    << R"("48000")";
        QTest::newRow("sampleDepth bits") << 4 << "devDetail/sampleBitDepth"
                                          << R"("16")"
                                          << R"("24")";
        QTest::newRow("sampleDepth bytes") << 4 << "devDetail/sampleByteNum"
                                           << R"("2")"
                                           << R"("3")";
        QTest::newRow("networkDelay") << 5 << "devDetail/delayMs"
                                      << R"("2")"
                                      << R"("5")";
        QTest::newRow("packetSize time") << 6 << "devDetail/packetTime"
                                         << R"("1")"
                                         << R"("0.25")";
        // 12 frames are 0.25 ms at 48000. The device of this test runs at 96000, so the value is
        // fixed and not worked out from the device's rate.
        QTest::newRow("packetSize frames") << 6 << "devDetail/pFrameNum"
                                           << R"("96")"
                                           << R"("12")";
        QTest::newRow("ptpPriority") << 7 << "devDetail/ptpPriority"
                                     << R"("10")"
                                     << R"("128")";
        QTest::newRow("ptpDscp") << 8 << "devDetail/ptpDscp"
                                 << R"("40")"
                                 << R"("46")";
        QTest::newRow("streamDscp") << 9 << "devDetail/dscp"
                                    << R"("30")"
                                    << R"("34")";
        QTest::newRow("ip flag") << 10 << "devDetail/isFixIp"
                                 << R"("1")"
                                 << R"("0")";
        QTest::newRow("ip texts")
            << 10 << "devDetail/fixIpStr"
            << R"({"dns":"192.0.2.2","gateway":"192.0.2.1","ipAndMask":"192.0.2.60/24"})"
            << R"({"dns":"","gateway":"","ipAndMask":""})";
        QTest::newRow("route") << 11 << "devRoute/ucastList"
                               << R"([{"dstChId":"0","srcChId":"0","srcDevId":"X-1"}])"
                               << "[]";
        QTest::newRow("dsp") << 12 << "dsp/currentId"
                             << R"("0")"
                             << "(none)";
        // Always written, whatever the selection.
        QTest::newRow("own streams at 0.0.0.0") << 11 << "devDetail/mcastList"
                                                << "[]"
                                                << "[]";
        QTest::newRow("unit address") << 0 << "devDetail/qServerStr"
                                      << R"({"qhbIp":"0.0.0.0","qhuIp":"0.0.0.0"})"
                                      << R"({"qhbIp":"0.0.0.0","qhuIp":"0.0.0.0"})";
    }

    void selection()
    {
        QFETCH(int, flag);
        QFETCH(QString, path);
        QFETCH(QString, selected);
        QFETCH(QString, deselected);
        OfflineData *project = OfflineData::instance();
        project->insertDevice(busyDevice(), 0);
        // Both rounds use the same project, first selected and then deselected, so the second save
        // must follow the new selection and not what the first one wrote. Each round starts from a
        // new SelectedParams, and only the flag of the row is set.
        for (bool on : {true, false}) {
            SelectedParams params;
            params.setFlag(flag, on);
            project->setSelectedParams(params);
            const QJsonObject top = QJsonDocument::fromJson(project->saveToJson().toUtf8()).object();
            // Walks down the path. Asking a missing key gives an undefined value, and toObject()
            // of that is an empty object, so a path that breaks off early ends as "(none)" without
            // a check at each step.
            QJsonValue v = top.value("devArray").toArray().first();
            for (const QString &key : path.split(QLatin1Char('/')))
                v = v.toObject().value(key);
            QCOMPARE(compact(v), on ? selected : deselected);
        }
    }

    void dspRule_data()
    {
        QTest::addColumn<QString>("model");
        QTest::addColumn<bool>("dspValid");
        QTest::addColumn<bool>("saved");
        QTest::addColumn<bool>("exported");
        // A save looks at the model alone; an export also needs dspValid, as the next row shows
        // with true for saved and false for exported. The last row has the same letters in
        // capitals and gets no DSP: the model is compared with its case.
        QTest::newRow("list 9") << "kvr208" << true << true << true;
        QTest::newRow("list 9, DSP not valid") << "kvr208" << false << true << false;
        QTest::newRow("large matrix in list 9") << "q512c0d" << true << false << false;
        QTest::newRow("not list 9") << "pyx2" << true << false << false;
        QTest::newRow("case differs") << "KVR208" << true << false << false;
    }

    void dspRule()
    {
        QFETCH(QString, model);
        QFETCH(bool, dspValid);
        OfflineData *project = OfflineData::instance();
        Device_t *d = busyDevice();
        d->model = model;
        d->dspValid = dspValid;
        project->insertDevice(d, 0);
        const auto hasDsp = [](const QString &text) {
            return QJsonDocument::fromJson(text.toUtf8())
                .object()
                .value("devArray")
                .toArray()
                .first()
                .toObject()
                .contains("dsp");
        };
        QTEST(hasDsp(project->saveToJson()), "saved");
        // The spies are made after the save, so they count only what the export emits.
        QSignalSpy texts(project, &OfflineData::signal_upDateLoadingText);
        QSignalSpy ticks(project, &OfflineData::signal_upDateProgressBar);
        const bool exported = hasDsp(project->exportOnlineDevices({d->devId}));
        QTEST(exported, "exported");
        // The DSP part has a progress text of its own, hence three with it and two without. The
        // progress bar moves once per device and not once per text.
        QCOMPARE(texts.size(), exported ? 3 : 2);
        QCOMPARE(texts.first().first().toString(), QStringLiteral("Stage 解析设备详情中..."));
        QCOMPARE(ticks.size(), 1);
    }

    void archiveFile()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath(QStringLiteral("config.dt"));
        OfflineData *project = OfflineData::instance();
        project->insertDevice(busyDevice(), 0);
        QString error;
        QVERIFY(project->saveToFile(path, &error));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray saved = file.readAll();
        file.close();
        // The file holds exactly the text in UTF-8, with nothing before or after it.
        QCOMPARE(QString::fromUtf8(saved), project->saveToJson());
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"config.dt"});

        // A save cut short writes nothing over the last good file.
        QVERIFY(!OfflineData::writeArchiveFile(path, QString(), &error));
        QVERIFY(!error.isEmpty());
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), saved);
        file.close();

        // Emptied, so that the message found below belongs to this failure and not to the one
        // before. writeArchiveFile() does not make a missing folder; it fails and leaves no file.
        error.clear();
        QVERIFY(!OfflineData::writeArchiveFile(dir.filePath("none/config.dt"), saved, &error));
        QVERIFY(!error.isEmpty());
        QVERIFY(!QFile::exists(dir.filePath("none/config.dt")));
    }

    // An archive as this program saved it (two devices of a model without DSP, one with a name
    // that looks like markup): it loads and saves again byte for byte, through the file reader.
    void savedArchiveRoundTrips()
    {
        // The macro is a string literal, joined with the rest by the preprocessor rules for
        // adjacent literals. Equality at the end holds only while the stored file is in the
        // writer's own form, compact and with sorted keys, so an editor that reformats it breaks
        // this test.
        const QString path = QStringLiteral(TL_TEST_DATA_DIR "/offline/archive/two-devices.odt");
        QString text;
        QCOMPARE(OfflineData::readArchiveFile(path, &text), OfflineData::FileRead::Ok);
        QVERIFY(OfflineData::checkFile(text));
        OfflineData *project = OfflineData::instance();
        project->loadDevArray(text);
        QCOMPARE(project->deviceCount(), 2);
        QVERIFY(project->cutDevices().isEmpty());
        const Device_t *second = project->deviceList()->at(1);
        // The umlaut shows that the file is read as UTF-8, and the angle brackets that the name is
        // not treated as markup on the way.
        QCOMPARE(second->devName, QStringLiteral("Bühne <2>"));
        QCOMPARE(second->sampleRate, 96000);
        QCOMPARE(second->rxChNameList, (QStringList{"a", "b"}));
        QCOMPARE(second->ucastRouteList.size(), 1);
        QCOMPARE(project->saveToJson(), text);
    }

    void listAndImport()
    {
        const QString text =
            QStringLiteral(R"({"devArray":[{"devDetail":{"devId":"A-1","devModel":"A","devName":"one",)"
                           R"("devListInfo":{"type":"2"}},"devRoute":{}},7,)"
                           R"({"devDetail":{"devId":"B-4","devModel":"B","devName":"two"},"devRoute":{}}]})");
        // The 7 between the devices is passed over, so B-4 is entry 1 and not 2. The type is read
        // from text, "2" to 2, and is 0 for the device that has no devListInfo.
        const QList<ArchiveDeviceEntry> entries = OfflineData::listArchiveDevices(text);
        QCOMPARE(entries.size(), 2);
        QCOMPARE(entries.at(0).devName, QStringLiteral("one"));
        QCOMPARE(entries.at(0).type, 2);
        QCOMPARE(entries.at(1).devModel, QStringLiteral("B"));
        QCOMPARE(entries.at(1).type, 0);
        QVERIFY(OfflineData::listArchiveDevices(QStringLiteral("{}")).isEmpty());

        OfflineData *project = OfflineData::instance();
        // An empty selection imports nothing; it does not mean everything. The next call has an
        // unknown id and one that differs only in case, and neither matches.
        project->importSelectedDevices(text, {});
        project->importSelectedDevices(text, {QStringLiteral("C-1"), QStringLiteral("a-1")});
        QCOMPARE(project->deviceCount(), 0);
        project->importSelectedDevices(text, {QStringLiteral("B-4")});
        QCOMPARE(project->deviceCount(), 1);
        QCOMPARE(project->deviceList()->first()->devName, QStringLiteral("two"));
        // The number at the end of the imported id moves the counter of its model, B-4 to 4. A-1
        // was in the text but not taken, so the counter of A stays at 0.
        QCOMPARE(project->modelCounter(QStringLiteral("B")), 4u);
        QCOMPARE(project->modelCounter(QStringLiteral("A")), 0u);
    }

    // An import job reads into a project of its own on a pool thread; the live project takes the
    // devices afterwards. A cancel ends the read inside its pauses and leaves nothing behind.
    void importOnThePoolIntoOwnProject_data()
    {
        QTest::addColumn<bool>("cancelMidway");
        QTest::newRow("runs to the end") << false;
        QTest::newRow("cancelled midway") << true;
    }

    void importOnThePoolIntoOwnProject()
    {
        QFETCH(bool, cancelMidway);
        // 30 ms of pauses per device: 200 devices read for about 6 s unless cancelled.
        const int count = cancelMidway ? 200 : 5;
        QJsonArray devArray;
        QStringList ids;
        for (int i = 1; i <= count; ++i) {
            const QString id = QStringLiteral("IM-%1").arg(i);
            ids << id;
            devArray.append(QJsonObject{{"devDetail", QJsonObject{{"devId", id}, {"devModel", "IM"}}},
                                        {"devRoute", QJsonObject()}});
        }
        const QString text = compact(QJsonObject{{"devArray", devArray}});
        // The job gets a plain pointer, because a unique_ptr cannot be copied into the lambda.
        // staged keeps the ownership and has to outlive the job, so both ways through the test
        // wait for the job to finish before staged goes.
        auto staged = std::make_unique<OfflineData>();
        OfflineData *target = staged.get();
        const JobCancel::Ptr cancel = JobCancel::make();
        QFuture<void> job = QtConcurrent::run(
            [target, cancel, text, ids] { target->importSelectedDevices(text, ids, cancel.get()); });
        if (cancelMidway) {
            // About three devices of 30 ms each are read in this time, out of 200, so the cancel
            // comes while the read is under way. A read that ignored it would go on for nearly 6
            // s, well past the 2 s allowed below.
            QTest::qWait(100);
            QElapsedTimer sinceCancel;
            sinceCancel.start();
            cancel->cancel();
            job.waitForFinished();
            // checked limit: the cancel ends the read instead of letting it go on
            QVERIFY2(sinceCancel.elapsed() < 2000, "the read went on after the cancel");
            // The devices read before the cancel are dropped as well: a cancelled import leaves 0,
            // not the three or so it had reached.
            QCOMPARE(staged->deviceCount(), 0);
            return;
        }
        job.waitForFinished();
        QCOMPARE(staged->deviceCount(), count);

        OfflineData *project = OfflineData::instance();
        // The live project already holds a device, so the test sees that adoptFrom() adds behind
        // it and replaces nothing: 5 + 1 devices, IM-1 at position 1 and IM-5 last.
        project->insertDevice(new Device_t, 0);
        project->adoptFrom(*staged);
        QCOMPARE(staged->deviceCount(), 0);
        QCOMPARE(project->deviceCount(), count + 1);
        QCOMPARE(project->deviceList()->last()->devId, QStringLiteral("IM-5"));
        QCOMPARE(project->modelCounter(QStringLiteral("IM")), 5u);
        // Destroyed before the last look at a device. If staged still owned what it gave away, the
        // devices would be deleted here and the next line would read freed memory.
        staged.reset();
        QCOMPARE(project->deviceList()->at(1)->devId, QStringLiteral("IM-1"));
    }
};

// Gives the tests a QCoreApplication and no GUI. The moc file is included below because the class
// with Q_OBJECT is declared in this source and not in a header.
QTEST_GUILESS_MAIN(TestOfflineArchive)
#include "tst_offlinearchive.moc"
