/*
 * Exercises a job that sends archived device settings to online devices, and the network exchanges
 * beneath it. Most tests fill an in-memory environment with archived devices, online targets and
 * canned answers, run the job over pairs of archived and online ids, then compare the recorded
 * requests, the red and green lines and the returned outcome. The job reaches devices through the
 * environment's virtual methods, so a test changes behaviour by filling a map before the run or by
 * overriding a method. The last tests use real loopback sockets and, in one case, the shared
 * device registry, which that test must tidy up after itself.
 */
#include "app/jobcancel.h"
#include "core/deviceaccount.h"
#include "core/deviceregistry.h"
#include "dsp/model/cdevicedspdata.h"
#include "dsp/programs/core/programnames.h"
#include "offline/load/core/archiveloadjob.h"
#include "offline/load/core/archiveloadnet.h"
#include "offline/load/core/archiveloadrequests.h"
#include "waitlimits.h"

#include <QHostAddress>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkDatagram>
#include <QSemaphore>
#include <QTcpServer>
#include <QTranslator>
#include <QUdpSocket>
#include <QtConcurrent>
#include <QtTest>

#include <limits>
#include <memory>

namespace {

// Builds canned answers from a JSON object rather than a hand-written literal, so that names taken
// from a test row are quoted and escaped properly.
QString compactText(const QJsonObject &o)
{
    return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact));
}

uint32_t ip(const char *text)
{
    return QHostAddress(QString::fromLatin1(text)).toIPv4Address();
}

struct Sent
{
    // The request exactly as the job built it. json() and ops() parse it anew at each call, and
    // text that is not a JSON object yields empty values instead of an error.
    QString text;
    uint32_t ip = 0;
    quint16 port = 0; // 8999 for TCP
    // Further addresses the job would accept an answer from. FakeEnv fills this for udp() alone;
    // the other two ways of sending leave it empty.
    QList<uint32_t> alsoFrom;
    QJsonObject json() const { return QJsonDocument::fromJson(text.toUtf8()).object(); }
    QString ops() const { return json().value("ops").toString(); }
};

// Answers "succ" to everything unless told otherwise, and records what was sent.
class FakeEnv : public ArchiveLoadEnv
{
public:
    // A std::map because unique_ptr cannot be copied, which QMap would ask of its values. The map
    // owns the devices, so the raw pointer from add() holds until that id is added again or the
    // environment goes.
    std::map<QString, std::unique_ptr<Device_t>> devices;
    QMap<QString, LoadTarget> targets;
    // Kept apart from targets on purpose: a test that takes a device out of targets leaves its id
    // here, so the device is still known although it is no longer online.
    QStringList knownToRegistry;
    QMap<uint32_t, s_sdp> announced;
    // An entry with empty text and a missing entry differ: the first makes the device silent, the
    // second lets answer() report success. The key is the request's ops, so one entry answers each
    // request of that kind in a run.
    QMap<QString, QString> replies; // ops -> answer text ("" = no answer)
    QList<Sent> sent;
    QStringList expectedSetIp;
    QStringList red, green;
    int steps = 0;
    // Starts at -1 so that a run which never announces its number of steps cannot be mistaken for
    // one that announced 0 steps.
    int maxSteps = -1;

    Device_t *add(const QString &id, const QString &model = QStringLiteral("kvr88"))
    {
        auto d = std::make_unique<Device_t>();
        d->devId = id;
        d->devName = QStringLiteral("Archived ") + id;
        d->model = model;
        Device_t *raw = d.get();
        devices[id] = std::move(d);
        return raw;
    }

    // Puts a device online with settings that most tests leave alone: rate 48000 and the name
    // "dev-" plus the id. The returned reference points at the stored target, so a test can alter
    // it before the run; target() hands out copies. The address lives in its own map and therefore
    // outlasts the removal of the target.
    LoadTarget &online(const QString &id, const char *address)
    {
        LoadTarget t;
        t.devId = id;
        t.name = QStringLiteral("dev-") + id;
        addresses.insert(id, ip(address));
        t.port = 9991;
        t.sampleRate = 48000;
        t.pFrameNum = 12;
        targets.insert(id, t);
        knownToRegistry << id;
        return targets[id];
    }

    // Lists the ops in the order sent, for one address or, without an argument, for the whole run.
    // A request to a device without a known address was recorded under 0 and shows up in the
    // unfiltered list but not under a real address.
    QStringList ops(const QString &to = QString()) const
    {
        QStringList out;
        for (const Sent &s : sent) {
            if (to.isEmpty() || s.ip == ip(to.toLatin1().constData()))
                out << s.ops();
        }
        return out;
    }

    QList<Sent> sentOps(const QString &ops) const
    {
        QList<Sent> out;
        for (const Sent &s : sent) {
            if (s.ops() == ops)
                out << s;
        }
        return out;
    }

    // Copied afresh at each call, as the dialog copies before each run; earlier copies stay.
    QList<std::shared_ptr<const ArchivedDevice>> copies;
    const ArchivedDevice *archived(const QString &devId) override
    {
        auto it = devices.find(devId);
        if (it == devices.end())
            return nullptr;
        // The list stores shared pointers, so when it grows it moves the pointers and not the
        // copies. A pointer given to the job earlier in the same run therefore stays valid.
        copies.append(ArchivedDevice::copyOf(*it->second));
        return copies.last().get();
    }
    bool target(const QString &id, LoadTarget *out) override
    {
        if (!targets.contains(id))
            return false;
        *out = targets.value(id);
        return true;
    }
    bool registryKnows(const QString &devId) override { return knownToRegistry.contains(devId); }
    bool announcedStream(uint32_t group, s_sdp *out) override
    {
        if (!announced.contains(group))
            return false;
        *out = announced.value(group);
        return true;
    }
    QMap<QString, uint32_t> addresses; // online devId -> address
    QMap<QString, uint32_t> units;     // "<host id>/<unit>" -> address
    // The board decides which map is read: the host and extension units are looked up as "<id>/2"
    // and "<id>/3", any other board by the bare device id. An id that is not listed gives 0.
    uint32_t addressOf(const DeviceTarget &to) override
    {
        switch (to.board) {
        case DeviceBoard::HostUnit:
            return units.value(to.devId + QStringLiteral("/2"));
        case DeviceBoard::ExtUnit:
            return units.value(to.devId + QStringLiteral("/3"));
        default:
            return addresses.value(to.devId);
        }
    }
    QString answer(const QString &text)
    {
        const QString o = ArchiveLoadRequests::opsOf(text);
        // Asks contains() first instead of testing the text, because an entry with empty text has
        // to come back as empty. udp() and tcp() turn that into the time-out text.
        if (replies.contains(o))
            return replies.value(o);
        return QStringLiteral("{\"ops\":\"%1\",\"result\":\"succ\"}").arg(o);
    }
    QString udp(const QString &text, const DeviceTarget &to, quint16 port, int,
                const QList<uint32_t> &alsoFrom, const QString &) override
    {
        // Recorded before the answer is worked out, so a request that gets no answer or a refusal
        // still counts as sent. The time-out is ignored; a silent device is reported at once.
        sent.append({text, addressOf(to), port, alsoFrom});
        const QString a = answer(text);
        return a.isEmpty() ? QStringLiteral("ERR:No Return With 1000ms") : a;
    }
    QString tcp(const QString &text, const DeviceTarget &to) override
    {
        // tcp() is given no port, so 8999 is written here to let the tests compare ports of both
        // transports in one field.
        sent.append({text, addressOf(to), 8999, {}});
        const QString a = answer(text);
        return a.isEmpty() ? QStringLiteral("ERR:No Return With 10000ms") : a;
    }
    void sendOnly(const QString &text, const DeviceTarget &to, quint16 port) override
    {
        sent.append({text, addressOf(to), port, {}});
    }
    void expectSetIp(const QString &devId) override { expectedSetIp << devId; }
    void wait(int) override {}
    // A constant seed makes whatever the job derives from it the same in each run, so a failing
    // test fails again in the same way.
    uint32_t randomSeed() override { return 7; }
    void clearLog() override {}
    void setMaxProgress(int n) override { maxSteps = n; }
    void progress() override { ++steps; }
    // Sorts the log by its ok flag. The tests count red lines next to the failed entries of the
    // outcome, so a failure that is counted but not shown, or the reverse, is noticed.
    void line(const QString &text, bool ok) override { (ok ? green : red) << text; }
};

// Clears all flags before setting the wanted ones, so the selection does not depend on what a new
// SelectedParams has switched on.
SelectedParams only(std::initializer_list<int> flags)
{
    SelectedParams p;
    for (int f = 0; f < SelectedParams::FlagCount; ++f)
        p.setFlag(f, false);
    for (int f : flags)
        p.setFlag(f, true);
    return p;
}

// Builds a two-channel stream; chNum and srcChIdArr must agree. With fixed at 1 the tests expect
// the address to go out as given, with 0 they expect the job to choose another group that starts
// with 239.69.
OfflineMcast *stream(const QString &name, const QString &address, int fixed, quint16 port)
{
    auto *m = new OfflineMcast;
    m->mcastName = name;
    m->ip = address;
    m->isFixIp = uint32_t(fixed);
    m->port = port;
    m->chNum = 2;
    m->srcChIdArr = {0, 1};
    return m;
}

} // namespace

// A slot with a "_data" partner runs once for each row of it. The job tests build their own
// FakeEnv in the slot, so requests, lines and answers of one case cannot reach the next.
class TestArchiveLoadJob : public QObject
{
    Q_OBJECT

private slots:
    // The verdict has to come from the result field and from an ops equal to the one asked for. A
    // search of the text would go wrong on these rows: "failover" contains "fail" in a good
    // answer, and a bare "succ" is no answer at all.
    void replyJudging_data()
    {
        QTest::addColumn<QString>("reply");
        QTest::addColumn<bool>("ok");
        QTest::newRow("succ") << R"({"ops":"setChNameRx","result":"succ"})" << true;
        QTest::newRow("fail in a name")
            << R"({"name":"failover","ops":"setChNameRx","result":"succ"})" << true;
        QTest::newRow("fail") << R"({"ops":"setChNameRx","result":"fail"})" << false;
        QTest::newRow("no result") << R"({"ops":"setChNameRx"})" << false;
        QTest::newRow("other ops") << R"({"ops":"setChNameTx","result":"succ"})" << false;
        QTest::newRow("succ in text only") << "succ" << false;
        QTest::newRow("transport error") << "ERR:No Return With 1000ms" << false;
    }

    void replyJudging()
    {
        QFETCH(QString, reply);
        QFETCH(bool, ok);
        QCOMPARE(ArchiveLoadRequests::replyOk(reply, QStringLiteral("setChNameRx")), ok);
    }

    // Two devices, all categories but DSP: the order of each device's requests, pass 2 last.
    void requestOrderOfTwoDevices()
    {
        FakeEnv env;
        Device_t *a = env.add("arch-A");
        a->chNumRx = 1;
        a->rxChNameList = QStringList{"In fail 1"};
        a->phyChNumRx = 1;
        a->phyRxChNameList = QStringList{"Mic"};
        a->rxPhyGainList = {-3.5f};
        a->rxPhyMuteArray = {1};
        a->canGpio = 1;
        a->gpioInfoList = {GpioInfo{}};
        a->isFixIp = 1;
        a->ipAndMask = "192.0.2.50/24";
        a->gateway = "192.0.2.1";
        a->mcastList = {stream("S1", "239.1.1.1", 0, 5004), stream("S2", "239.1.1.1", 0, 5006)};
        Device_t *b = env.add("arch-B");
        b->isFixIp = 0;
        auto *route = new OfflineMcastRoute;
        route->mcastName = "S2";
        route->srcDevId = "239.1.1.1"; // the archived group, shared by both streams
        route->srcChId = 1;
        route->dstChId = 3;
        b->mcastRouteList = {route};
        auto *ucast = new OfflineUcastRoute{"arch-A", 2, 5};
        b->ucastRouteList = {ucast};
        LoadTarget &ta = env.online("on-A", "192.0.2.10");
        // Two channels with a route and one stream of its own are what the device holds before the
        // load. They account for the two "clrRxCh" and the single "clrMcastTx" that precede the
        // new streams.
        ta.routedRxChannels = {0, 4};
        ta.ownStreams = {{"old", ip("239.69.9.9")}};
        env.online("on-B", "192.0.2.11");
        // A stream already on the network keeps its group.
        env.announced.insert(ip("239.69.100.100"), s_sdp{});

        SelectedParams p = only({SelectedParams::DevName, SelectedParams::ChName, SelectedParams::ChGain,
                                 SelectedParams::Route, SelectedParams::Ip});
        // The third pair has no online device. It must add no request, no step and no failure,
        // which the checks on out.failed and maxSteps cover.
        ArchiveLoadJob job(&env, {{"arch-A", "on-A"}, {"arch-B", "on-B"}, {"arch-C", ""}}, p);
        const ArchiveLoadOutcome out = job.run();

        QVERIFY(!out.aborted);
        QVERIFY2(out.failed.isEmpty(), qPrintable(out.failed.join(", ")));
        // Filtering by address fixes the order within each device but not how the requests of the
        // two devices interleave. What matters is that old routes and streams are cleared before
        // new ones are set, and that "setIp" closes the list.
        QCOMPARE(env.ops("192.0.2.10"),
                 (QStringList{"setGpioInfo", "setDevName", "setChNameRx", "setPhyChNameRx", "setPhyGainDbRx",
                              "setPhyMuteRx", "clrRxCh", "clrRxCh", "clrMcastTx", "setMcastTx", "setMcastTx",
                              "setIp"}));
        QCOMPARE(env.ops("192.0.2.11"), (QStringList{"setDevName", "setUcastRx", "setMcastRx", "setIp"}));
        // Steps: per device name, names, gains, routes twice, IP and its flag count; A's GPIO.
        QCOMPARE(env.maxSteps, 2 * 6 + 1);
        // Two devices with 6 steps each and one GPIO entry make 13. Reaching the announced number
        // shows that the progress ends full, without a step missing or counted twice.
        QCOMPARE(env.steps, env.maxSteps);

        const QList<Sent> created = env.sentOps("setMcastTx");
        const QString g1 = created.at(0).json().value("sdp").toObject().value("dstIp").toString();
        const QString g2 = created.at(1).json().value("sdp").toObject().value("dstIp").toString();
        QVERIFY(g1.startsWith("239.69.") && g2.startsWith("239.69."));
        // The archived groups were equal, so two different groups here show that each stream is
        // given its own and that the archived value is not carried over.
        QVERIFY(g1 != g2);
        QVERIFY(g1 != "239.69.100.100" && g2 != "239.69.100.100");
        QCOMPARE(created.at(0).json().value("sdp").toObject().value("srcIp").toString(),
                 QStringLiteral("192.0.2.10"));
        // The device id inside a request has to be that of the online device. With the archived id
        // "arch-A" the request would name a device that is not the one addressed.
        QCOMPARE(env.sentOps("setGpioInfo").at(0).json().value("devId").toString(), QStringLiteral("on-A"));
        QCOMPARE(env.sentOps("setGpioInfo").at(0).port, quint16(9992));
        QCOMPARE(env.sentOps("clrMcastTx").at(0).json().value("dstIp").toString(),
                 QString::number(ip("239.69.9.9")));
        QCOMPARE(env.sentOps("setPhyGainDbRx").at(0).json().value("val").toString(), QStringLiteral("-3.5"));
        // The unicast source is the paired online device.
        QCOMPARE(env.sentOps("setUcastRx").at(0).json().value("srcDevId").toString(), QStringLiteral("on-A"));

        // Not announced yet: the route gets the stream just created for S2, not the archived group.
        const QJsonObject sdp = env.sentOps("setMcastRx").at(0).json().value("sdp").toObject();
        QCOMPARE(sdp.value("dstIp").toString(), g2);
        QCOMPARE(sdp.value("dstPort").toString(), QStringLiteral("5006"));
        QCOMPARE(sdp.value("srcIp").toString(), QStringLiteral("192.0.2.10"));
        QCOMPARE(sdp.value("chNum").toString(), QStringLiteral("2"));

        const QList<Sent> setIp = env.sentOps("setIp");
        QCOMPARE(setIp.at(0).json().value("ip").toString(), QStringLiteral("192.0.2.50/24"));
        QCOMPARE(setIp.at(0).port, quint16(9994));
        QCOMPARE(setIp.at(0).alsoFrom, (QList<uint32_t>{ip("192.0.2.50")}));
        QCOMPARE(setIp.at(1).json().value("fixedIp").toString(), QStringLiteral("0"));
        // The ids are announced under their online names, one for each device that gets a "setIp",
        // including B, which is merely told to use no fixed address.
        QCOMPARE(env.expectedSetIp, (QStringList{"on-A", "on-B"}));
        QVERIFY(env.red.isEmpty());
    }

    // A route's stream description has three sources, tried in this order: what is announced on
    // the network, what this run created, what the archive holds. Here the first two compete; the
    // test before covers the second and the next one the third.
    void announcedStreamWinsInPass2()
    {
        FakeEnv env;
        Device_t *a = env.add("A");
        a->mcastList = {stream("S", "239.5.5.5", 1, 5004)};
        // The archived description is left blank and the stream created by this run has port 5004,
        // so port 6000 in the request can come from the announcement alone.
        auto *route = new OfflineMcastRoute{"S", "239.5.5.5", s_sdp{}, 0, 0};
        a->mcastRouteList = {route};
        env.online("on", "192.0.2.10");
        s_sdp live{};
        live.dstIp = ip("239.5.5.5");
        live.dstPort = 6000;
        live.srcIp = ip("192.0.2.99");
        env.announced.insert(live.dstIp, live);
        ArchiveLoadJob job(&env, {{"A", "on"}}, only({SelectedParams::Route}));
        job.run();
        // A fixed address is created as typed; the announced description wins.
        QCOMPARE(env.sentOps("setMcastTx").at(0).json().value("sdp").toObject().value("dstIp").toString(),
                 QStringLiteral("239.5.5.5"));
        QCOMPARE(env.sentOps("setMcastRx").at(0).json().value("sdp").toObject().value("dstPort").toString(),
                 QStringLiteral("6000"));
    }

    // Four failures of different kinds meet in one run: one request without an answer, two refused
    // and one setting that cannot be sent. Each is counted, and none keeps the remaining
    // categories from being sent.
    void failuresAreCountedNotFatal()
    {
        FakeEnv env;
        Device_t *a = env.add("A");
        a->chNumRx = 4;
        a->rxChNameList = QStringList{"a", "b"}; // shorter than its count
        a->isFixIp = 1;
        // 300 does not fit into one byte of an IPv4 address, so the job has to notice this before
        // it sends anything.
        a->ipAndMask = "192.0.2.300/24";
        // Not created by this run and not announced: the archived description.
        auto *route = new OfflineMcastRoute{"S", "239.7.7.7", s_sdp{}, 0, 0};
        route->sdp.dstIp = ip("239.7.7.7");
        route->sdp.dstPort = 5004;
        a->mcastRouteList = {route};
        env.online("on", "192.0.2.10");
        env.replies.insert("setChNameRx", R"({"ops":"setChNameRx","reason":"busy","result":"fail"})");
        env.replies.insert("setDevName", ""); // never answered
        ArchiveLoadJob job(&env, {{"A", "on"}},
                           only({SelectedParams::DevName, SelectedParams::ChName, SelectedParams::Route,
                                 SelectedParams::Ip}));
        const ArchiveLoadOutcome out = job.run();
        QVERIFY(!out.aborted);
        // The channel count says 4 but the list holds two names, so two requests go out. The loop
        // must end with the shorter list or it would read past its end.
        QCOMPARE(env.sentOps("setChNameRx").size(), 2);
        // The malformed address skips the IP step only; the routes went on.
        QVERIFY(env.sentOps("setIp").isEmpty());
        QCOMPARE(env.sentOps("setMcastRx").size(), 1);
        QCOMPARE(env.sentOps("setMcastRx").at(0).json().value("sdp").toObject().value("dstIp").toString(),
                 QStringLiteral("239.7.7.7"));
        QCOMPARE(out.failed.size(), 4); // devName, two names, IP
        QCOMPARE(env.red.size(), 4);
        // The address is set in the last pass, so its line comes last. It quotes the text as
        // typed, which lets the user find the entry to correct.
        QVERIFY(env.red.last().contains("192.0.2.300/24"));
        // A category in which a request failed must not also report success in green, or the log
        // would contradict itself.
        QVERIFY(!env.green.join('\n').contains(QStringLiteral("设置名字成功")));
        QVERIFY(!env.green.join('\n').contains(QStringLiteral("设置通道名字成功")));
    }

    // The archive's delay is in ms, the device's in µs: any ms the file holds goes out as the
    // nearest µs an int has.
    void networkDelayInMicroseconds_data()
    {
        // The factor 1000 leaves the range of int: 3000000 ms would be 3000000000 µs, above
        // 2147483647. The product has to be formed in a wider type and then limited, as a wrapped
        // value could even change its sign.
        QTest::addColumn<int>("delayMs");
        QTest::addColumn<QString>("us");
        QTest::newRow("5 ms") << 5 << "5000";
        QTest::newRow("3000000 ms") << 3000000 << "2147483647";
        QTest::newRow("-3000000 ms") << -3000000 << "-2147483648";
        QTest::newRow("INT_MAX ms") << std::numeric_limits<int>::max() << "2147483647";
    }

    void networkDelayInMicroseconds()
    {
        QFETCH(int, delayMs);
        QFETCH(QString, us);
        FakeEnv env;
        env.add("A")->delayMs = delayMs;
        env.online("on", "192.0.2.10");
        ArchiveLoadJob job(&env, {{"A", "on"}}, only({SelectedParams::NetworkDelay}));
        QVERIFY(!job.run().aborted);
        const QList<Sent> set = env.sentOps("setDelayUs");
        QCOMPARE(set.size(), 1);
        QCOMPARE(set.first().json().value("us").toString(), us);
    }

    // A passes its check and B, archived at 96000 against 48000 online, does not. The run stops
    // there, and what A has already received is not taken back. With the sample rate chosen, the
    // check on B comes after its GPIO lines but before its name.
    void sampleRateCheckAborts()
    {
        FakeEnv env;
        Device_t *first = env.add("A");
        Device_t *a = env.add("B", "kvr208");
        a->sampleRate = 96000;
        a->canGpio = 2;
        a->gpioInfoList = {GpioInfo{}, GpioInfo{}};
        Q_UNUSED(first)
        env.online("on-A", "192.0.2.10");
        env.online("on-B", "192.0.2.11");
        ArchiveLoadJob job(&env, {{"A", "on-A"}, {"B", "on-B"}},
                           only({SelectedParams::SampleRate, SelectedParams::DevName, SelectedParams::Ip}));
        const ArchiveLoadOutcome out = job.run();
        QVERIFY(out.aborted);
        // The message has to give the archived rate and the name of the online device, so that the
        // user knows which device to switch and to what.
        QVERIFY(out.abortMessage.endsWith("96000"));
        QVERIFY(out.abortMessage.contains("dev-on-B"));
        // A got its name; B its GPIO lines, then nothing; no pass 2.
        QCOMPARE(env.ops(), (QStringList{"setDevName", "setGpioInfo", "setGpioInfo"}));
    }

    void dspPrograms()
    {
        FakeEnv env;
        Device_t *a = env.add("A");
        // The four entries cover four cases: the current settings, an entry without a name, a
        // named program without an index and one with index 2. The first goes out as "setConfig",
        // the second is passed over, the last two are saved.
        for (const char *name : {"curConfig", "", "Show", "Talk"}) {
            auto *p = new CDeviceDspData;
            p->setConfigName(QString::fromLatin1(name));
            p->setConfigIndex(QByteArray(name) == "Talk" ? 2 : -1);
            a->dspConfigList.append(p);
        }
        a->currentDspId = 5; // no such program in the archive
        env.online("on", "192.0.2.10");
        env.replies.insert("getConfigNameArr",
                           R"({"nameArr":["old1","old2"],"ops":"getConfigNameArr","result":"succ"})");
        ArchiveLoadJob job(&env, {{"A", "on"}}, only({SelectedParams::Dsp}));
        const ArchiveLoadOutcome out = job.run();
        QVERIFY(!out.aborted);
        // The device's own programs that the archive does not replace stay.
        QCOMPARE(env.ops(), (QStringList{"getConfigNameArr", "saveConfigToFile", "saveConfigToFile", "setConfig"}));
        for (const Sent &s : env.sent)
            QCOMPARE(s.port, quint16(8999));
        // The number in the line is the place in the archived list counted from 1: "Show" is the
        // third entry and "Talk" the fourth. The nameless entry is not sent but still takes up a
        // number.
        QVERIFY(env.green.contains(QStringLiteral("dev-on 保存第3配置成功")));
        QVERIFY(env.green.contains(QStringLiteral("dev-on 保存第4配置成功")));
        // The single failure is the missing program 5. No load request goes out for it, yet the
        // saves and "setConfig" are still sent.
        QCOMPARE(env.red.size(), 1);
        QCOMPARE(out.failed.size(), 1);

        // With index 2 present the program is loaded by name; 0 loads the factory one.
        for (int id : {2, 0, -1}) {
            // Without this the requests of earlier rounds would remain in the list, and the checks
            // with contains() would find a load request from a previous id.
            env.sent.clear();
            // Takes effect because archived() makes a new copy for each run; changing the device
            // does not touch the copies handed out before.
            a->currentDspId = id;
            ArchiveLoadJob again(&env, {{"A", "on"}}, only({SelectedParams::Dsp}));
            QVERIFY(again.run().failed.isEmpty());
            const QStringList ops = env.ops();
            QCOMPARE(ops.contains("loadFromFile"), id == 2);
            QCOMPARE(ops.contains("loadFromFactory"), id == 0);
            // Whether a program, the factory one or nothing is loaded first, the archived current
            // settings are applied afterwards.
            QCOMPARE(ops.last(), QStringLiteral("setConfig"));
        }
        QCOMPARE(env.sentOps("loadFromFile").size(), 0);
    }

    // A program is stored over the one of its name; the device's program that held its slot under
    // another name goes only once the new one is in place, and one already gone is no failure.
    // Nothing else the device holds is deleted.
    void dspDeletesOnlyWhatItReplaces_data()
    {
        QTest::addColumn<QStringList>("held");
        QTest::addColumn<QStringList>("archivedNames");
        QTest::addColumn<QString>("saveReply");
        QTest::addColumn<QString>("deleteReply");
        QTest::addColumn<QStringList>("dspOps");
        QTest::addColumn<QStringList>("deleted");
        QTest::addColumn<int>("failures");
        // Two of the names begin with a slot number and "oldprog" does not. A name without a
        // number holds no slot, so no archived program can push it out.
        const QStringList held{"01_speech", "07_band", "oldprog"};
        const QString ok;
        // The common start of the rows that archive two programs: one question for the names held,
        // then one save for each program.
        const QStringList saves{"getConfigNameArr", "saveConfigToFile", "saveConfigToFile"};
        QTest::newRow("the device's own archive")
            << held << QStringList{"01_speech", "07_band", "oldprog"} << ok << ok
            << QStringList{"getConfigNameArr", "saveConfigToFile", "saveConfigToFile", "saveConfigToFile",
                           "setConfig"}
            << QStringList() << 0;
        QTest::newRow("an archive without the old-version program")
            << held << QStringList{"01_speech", "07_band"} << ok << ok << saves + QStringList{"setConfig"}
            << QStringList() << 0;
        // "03_other" and "03_new" claim the same slot. The new program is saved first and the old
        // one deleted after it, so a failed save cannot leave the slot without either.
        QTest::newRow("a slot held under another name")
            << QStringList{"01_speech", "03_other", "oldprog"} << QStringList{"01_speech", "03_new"} << ok << ok
            << saves + QStringList{"deleteFile", "setConfig"} << QStringList{"03_other"} << 0;
        // The device refuses because the file is not there, which is the state the job wanted.
        // Such a reason counts as done, whereas "busy" in the next row counts as one failure.
        QTest::newRow("that program already gone")
            << QStringList{"01_speech", "03_other"} << QStringList{"01_speech", "03_new"} << ok
            << R"({"isUser":"1","name":"03_other","ops":"deleteFile","reason":"notFound","result":"fail"})"
            << saves + QStringList{"deleteFile", "setConfig"} << QStringList{"03_other"} << 0;
        QTest::newRow("that program refused")
            << QStringList{"01_speech", "03_other"} << QStringList{"01_speech", "03_new"} << ok
            << R"({"isUser":"1","name":"03_other","ops":"deleteFile","reason":"busy","result":"fail"})"
            << saves + QStringList{"deleteFile", "setConfig"} << QStringList{"03_other"} << 1;
        // Both saves are refused, which makes two failures. Since "03_new" is not in place,
        // "03_other" has to stay, while the current settings are still sent.
        QTest::newRow("a store refused deletes nothing")
            << QStringList{"01_speech", "03_other"} << QStringList{"01_speech", "03_new"}
            << R"({"ops":"saveConfigToFile","result":"fail"})" << ok << saves + QStringList{"setConfig"}
            << QStringList() << 2;
    }

    void dspDeletesOnlyWhatItReplaces()
    {
        QFETCH(QStringList, held);
        QFETCH(QStringList, archivedNames);
        QFETCH(QString, saveReply);
        QFETCH(QString, deleteReply);
        QFETCH(QStringList, dspOps);
        QFETCH(QStringList, deleted);
        QFETCH(int, failures);
        FakeEnv env;
        Device_t *a = env.add("A");
        a->dspInArchive = true;
        a->currentDspId = -1;
        for (const QString &name : QStringList{"curConfig"} + archivedNames) {
            auto *p = new CDeviceDspData;
            p->setConfigName(name);
            // The index must agree with the number in the name, as it would for a program from a
            // slot. A name without that form gets -1, the same as the current settings.
            p->setConfigIndex(hasSlotForm(name) ? programSlotNumber(name) : -1);
            a->dspConfigList.append(p);
        }
        env.online("on", "192.0.2.10");
        env.replies.insert("getConfigNameArr",
                           compactText({{"nameArr", QJsonArray::fromStringList(held)},
                                        {"ops", "getConfigNameArr"},
                                        {"result", "succ"}}));
        // Registers a reply only if the row has one. An empty entry would mean a device that never
        // answers, and rows meant to succeed would fail.
        if (!saveReply.isEmpty())
            env.replies.insert("saveConfigToFile", saveReply);
        if (!deleteReply.isEmpty())
            env.replies.insert("deleteFile", deleteReply);
        ArchiveLoadJob job(&env, {{"A", "on"}}, only({SelectedParams::Dsp}));
        const ArchiveLoadOutcome out = job.run();
        QVERIFY(!out.aborted);
        QCOMPARE(env.ops(), dspOps);
        QStringList asked;
        for (const Sent &d : env.sentOps("deleteFile"))
            asked << d.json().value("name").toString();
        QCOMPARE(asked, deleted);
        QCOMPARE(out.failed.size(), failures);
        QCOMPARE(env.red.size(), failures);
    }

    // The DSP category sends what the archive holds for the device and nothing in its place: no
    // DSP part, nothing; a part the reader refused any of (left empty), nothing at all, and the
    // device named as failed. The device's other categories go as ever.
    void dspSentOnlyAsArchived_data()
    {
        QTest::addColumn<bool>("inArchive");
        QTest::addColumn<bool>("withPrograms");
        QTest::addColumn<QStringList>("refused");
        QTest::addColumn<int>("onlineRate");
        QTest::addColumn<QStringList>("dspOps");
        QTest::newRow("no DSP part") << false << false << QStringList() << 48000 << QStringList();
        // With nothing to send, the differing rate is no reason to stop. The rate check must not
        // run before the job knows that there is a DSP part to load.
        QTest::newRow("no DSP part, other rate") << false << false << QStringList() << 96000 << QStringList();
        QTest::newRow("refused program") << true << true << QStringList{"\"01_Show\""} << 48000
                                         << QStringList();
        QTest::newRow("refused program, other rate")
            << true << true << QStringList{"\"01_Show\"", "entry 3"} << 96000 << QStringList();
        // Differs from the next row in its refused entry alone. Without a look at that entry the
        // job would take the empty part at its word and load the factory program on the device.
        QTest::newRow("unreadable part") << true << false << QStringList{"DSP part"} << 48000 << QStringList();
        // An archived part without programs that names the system default: as the archive says.
        QTest::newRow("part without programs")
            << true << false << QStringList() << 48000 << QStringList{"getConfigNameArr", "loadFromFactory"};
        QTest::newRow("programs taken") << true << true << QStringList() << 48000
                                        << QStringList{"getConfigNameArr", "saveConfigToFile", "loadFromFile",
                                                       "setConfig"};
    }

    void dspSentOnlyAsArchived()
    {
        QFETCH(bool, inArchive);
        QFETCH(bool, withPrograms);
        QFETCH(QStringList, refused);
        QFETCH(int, onlineRate);
        QFETCH(QStringList, dspOps);
        FakeEnv env;
        Device_t *a = env.add("A");
        a->dspInArchive = inArchive;
        a->dspRefused = refused;
        // Points to "01_Show", which has index 1, when programs exist, and to the factory program
        // otherwise. This is why the last two rows expect "loadFromFile" and "loadFromFactory".
        a->currentDspId = withPrograms ? 1 : 0;
        if (withPrograms) {
            for (const char *name : {"curConfig", "01_Show"}) {
                auto *p = new CDeviceDspData;
                p->setConfigName(QString::fromLatin1(name));
                p->setConfigIndex(QByteArray(name) == "curConfig" ? -1 : 1);
                a->dspConfigList.append(p);
            }
        }
        env.online("on", "192.0.2.10").sampleRate = onlineRate;
        ArchiveLoadJob job(&env, {{"A", "on"}}, only({SelectedParams::DevName, SelectedParams::Dsp}));
        const ArchiveLoadOutcome out = job.run();
        // Guards the table and not the job: a row that expects DSP requests at a rate other than
        // the archived one would contradict the rule that such a run aborts.
        if (onlineRate != a->sampleRate && !dspOps.isEmpty())
            QFAIL("a row that sends DSP must have the archived rate");
        QVERIFY(!out.aborted);
        QCOMPARE(env.ops(), QStringList{"setDevName"} + dspOps);
        if (refused.isEmpty()) {
            QVERIFY2(out.failed.isEmpty(), qPrintable(out.failed.join(", ")));
            QVERIFY(env.red.isEmpty());
        } else {
            // However many programs were refused, the device is listed once, and the one red line
            // has to name each of them.
            QCOMPARE(out.failed, QStringList{"dev-on: DSP"});
            QCOMPARE(env.red.size(), 1);
            for (const QString &name : refused)
                QVERIFY2(env.red.first().contains(name), qPrintable(env.red.first()));
        }
        // Every chosen category still ends with its step.
        QCOMPARE(env.steps, 2);
        QCOMPARE(env.steps, env.maxSteps);
    }

    // A chosen device that is no longer online when its turn comes, or that goes between the
    // passes, is named as not loaded, once; the run goes on with the others.
    void goneDeviceIsNamed_data()
    {
        // The job must look up the target again in the second pass. Trusting the result of the
        // first would send "setIp" to a device that has left.
        QTest::addColumn<bool>("betweenPasses");
        QTest::newRow("gone before its turn") << false;
        QTest::newRow("gone between the passes") << true;
    }

    void goneDeviceIsNamed()
    {
        QFETCH(bool, betweenPasses);
        struct GoingEnv : FakeEnv
        {
            QString leaving;
            void wait(int ms) override
            {
                // The pause between the passes is recognised by its length, which makes it the one
                // moment to drop the device. Other waits leave the targets alone.
                if (ms == ArchiveLoadJob::kPassWaitMs)
                    targets.remove(leaving);
            }
        } env;
        env.add("A");
        env.add("B");
        env.online("on-A", "192.0.2.10");
        env.online("on-B", "192.0.2.11");
        if (betweenPasses)
            env.leaving = "on-B";
        else
            env.targets.remove("on-B");
        ArchiveLoadJob job(&env, {{"A", "on-A"}, {"B", "on-B"}},
                           only({SelectedParams::DevName, SelectedParams::Route, SelectedParams::Ip}));
        const ArchiveLoadOutcome out = job.run();
        QVERIFY(!out.aborted);
        QCOMPARE(env.ops("192.0.2.10"), (QStringList{"setDevName", "setIp"}));
        QCOMPARE(env.ops("192.0.2.11"), betweenPasses ? QStringList{"setDevName"} : QStringList());
        QCOMPARE(out.failed.size(), 1);
        // The entry begins with the online id rather than the name "dev-on-B", in both rows alike,
        // and it appears once although the job has two passes.
        QVERIFY(out.failed.first().startsWith("on-B: "));
        QCOMPARE(env.red.size(), 1);
        QVERIFY(env.red.first().startsWith("on-B "));
    }

    // Every line of a run reads in the user's language: the summary, the saved programs, a large
    // matrix's units and the transports' reasons for a failure.
    void linesFollowTheLanguage()
    {
        // Used for both languages, so the two runs differ in the installed translator alone. It
        // provokes three failures with different transport reasons: no answer, the device moved,
        // no connection. Saving the program and setting the addresses succeed, which yields green
        // lines as well.
        const auto run = [](FakeEnv &env) {
            Device_t *a = env.add("Q128C32D-0001", "q128c0d");
            a->isFixIp = 1;
            a->ipAndMask = "192.0.2.60/24";
            a->currentDspId = 1;
            for (const char *name : {"curConfig", "01_Show"}) {
                auto *p = new CDeviceDspData;
                p->setConfigName(QString::fromLatin1(name));
                p->setConfigIndex(QByteArray(name) == "curConfig" ? -1 : 1);
                a->dspConfigList.append(p);
            }
            env.online("Q128C32D-0009", "192.0.2.10");
            env.units.insert("Q128C32D-0009/2", ip("192.0.2.31"));
            env.replies.insert("setDevName", "");                      // no answer
            env.replies.insert("loadFromFile", "ERR:device moved");    // the device left
            env.replies.insert("setConfig", "ERR:TCP connect failed"); // no link
            ArchiveLoadJob job(&env, {{"Q128C32D-0001", "Q128C32D-0009"}},
                               only({SelectedParams::DevName, SelectedParams::Ip, SelectedParams::Dsp}));
            return job.run();
        };
        const auto cjk = [](const QString &line) {
            for (const QChar c : line) {
                // Covers punctuation and full-width forms besides the ideographs, so a translated
                // line that kept a full-width colon or comma is caught too.
                if ((c.unicode() >= 0x3000 && c.unicode() <= 0x9fff) || c.unicode() >= 0xff00)
                    return true;
            }
            return false;
        };
        {
            // No translator is installed for this run, so the texts appear as written in the
            // source, which is Chinese. The English time-out and connection texts must not show
            // through even here.
            FakeEnv chinese;
            QCOMPARE(run(chinese).failed.size(), 3);
            QVERIFY(chinese.green.last().startsWith(QStringLiteral("总耗时")));
            // The transports' reasons too.
            for (const QString &line : chinese.red)
                QVERIFY2(!line.contains("No Return") && !line.contains("moved") && !line.contains("connect"),
                         qPrintable(line));
        }
        QTranslator english;
        const QString qm = QCoreApplication::applicationDirPath() + QStringLiteral("/qt_en.qm");
        // The translation file is read from the directory of the test program and has to be there
        // before the test starts; the message shows the path that was tried.
        QVERIFY2(english.load(qm), qPrintable(qm));
        QCoreApplication::installTranslator(&english);
        FakeEnv env;
        const ArchiveLoadOutcome out = run(env);
        QCoreApplication::removeTranslator(&english);
        QCOMPARE(out.failed.size(), 3);
        // Makes sure that there are lines to examine, since the loop below would pass on an empty
        // list.
        QVERIFY(env.green.size() > 5);
        for (const QString &line : env.green + env.red)
            QVERIFY2(!cjk(line), qPrintable(line));
        QVERIFY(env.green.last().startsWith(QStringLiteral("Total time")));
        // The name request is the first to fail. Its raw text says "1000ms" and the line "1000
        // ms", so the space shows that the reason was reworded and the time kept.
        QVERIFY(env.red.first().contains(QStringLiteral("1000 ms")));
    }

    // Without the sample rate category, the rate is checked when the DSP part comes up. The device
    // name has gone out by then, unlike for device B in sampleRateCheckAborts, whose name was
    // never sent.
    void dspSampleRateAbortsAfterOtherCategories()
    {
        FakeEnv env;
        Device_t *a = env.add("A");
        a->sampleRate = 44100;
        a->dspInArchive = true;
        env.online("on", "192.0.2.10");
        ArchiveLoadJob job(&env, {{"A", "on"}}, only({SelectedParams::DevName, SelectedParams::Dsp}));
        const ArchiveLoadOutcome out = job.run();
        QVERIFY(out.aborted);
        QVERIFY(out.abortMessage.endsWith("44100"));
        QCOMPARE(env.ops(), QStringList{"setDevName"});
    }

    // The device name goes only where the device holds another now: the archive's name over a
    // device that was renamed since, never again over the same one (the line says so).
    void deviceNameGoesOnlyWhereItDiffers_data()
    {
        QTest::addColumn<QString>("held");
        QTest::addColumn<bool>("sent");
        // "Archived A" in the rows below is the name that add() gives to the device "A". The
        // comparison has to ignore spaces at either end, or the third row would send the name
        // again.
        QTest::newRow("renamed since") << "Foyer" << true;
        QTest::newRow("holds the archived name") << "Archived A" << false;
        QTest::newRow("same name, spaces round it") << " Archived A " << false;
    }

    void deviceNameGoesOnlyWhereItDiffers()
    {
        QFETCH(QString, held);
        QFETCH(bool, sent);
        FakeEnv env;
        env.add("A");
        env.online("on", "192.0.2.10").name = held;
        ArchiveLoadJob job(&env, {{"A", "on"}}, only({SelectedParams::DevName}));
        job.run();
        QCOMPARE(env.ops(), sent ? QStringList{"setDevName"} : QStringList());
        QCOMPARE(env.red, QStringList());
    }

    void silentTcpIsAFailureNotAnAbort()
    {
        FakeEnv env;
        env.add("A")->dspInArchive = true;
        env.online("on", "192.0.2.10");
        env.replies.insert("getConfigNameArr", "");
        ArchiveLoadJob job(&env, {{"A", "on"}}, only({SelectedParams::Dsp, SelectedParams::Ip}));
        const ArchiveLoadOutcome out = job.run();
        QVERIFY(!out.aborted);
        // The entry names the request that got no answer. No further DSP request follows it, but
        // the address is still set in the second pass.
        QCOMPARE(out.failed, QStringList{"dev-on: getConfigNameArr"});
        QCOMPARE(env.ops(), (QStringList{"getConfigNameArr", "setIp"}));
    }

    // A large matrix: GPIO also to the loaded device's first unit; "setIp" to the host and its two
    // units, each built from its own id, all to the host's address.
    void largeMatrix()
    {
        FakeEnv env;
        Device_t *a = env.add("Q128C32D-0001", "q128c0d");
        a->canGpio = 1;
        // GPIO settings go out although only the address category is chosen; they do not depend on
        // a selected flag here.
        a->gpioInfoList = {GpioInfo{}};
        a->isFixIp = 1;
        a->ipAndMask = "192.0.2.60/24";
        a->gateway = "192.0.2.1";
        env.online("Q128C32D-0009", "192.0.2.10");
        env.units.insert("Q128C32D-0009/2", ip("192.0.2.31"));
        env.units.insert("Q128C32D-0001/2", ip("192.0.2.99")); // the archived id's unit: not ours
        ArchiveLoadJob job(&env, {{"Q128C32D-0001", "Q128C32D-0009"}}, only({SelectedParams::Ip}));
        QVERIFY(job.run().failed.isEmpty());
        // The unit comes first, on port 12000, and the host second, on port 9992. The unit's
        // address is found under the online id; the archived id would lead to 192.0.2.99.
        QCOMPARE(env.sent.at(0).ip, ip("192.0.2.31"));
        QCOMPARE(env.sent.at(0).port, quint16(12000));
        QCOMPARE(env.sent.at(1).port, quint16(9992));
        const QList<Sent> setIp = env.sentOps("setIp");
        QCOMPARE(setIp.size(), 3);
        QStringList ids;
        for (const Sent &s : setIp) {
            ids << s.json().value("devId").toString();
            QCOMPARE(s.ip, ip("192.0.2.10"));
            QCOMPARE(s.json().value("ip").toString(), QStringLiteral("192.0.2.60/24"));
        }
        // The ids of the units are formed from the online id: the part after the dash, 0009, is
        // kept and the part before it replaced. Using the archived id would end them in 0001.
        QCOMPARE(ids, (QStringList{"Q128C32D-0009", "QHB32-0009", "QHU24-0009"}));
        // The request for the unit is sent to the host, yet the unit may answer itself, so its own
        // address has to be among those accepted.
        QVERIFY(setIp.at(1).alsoFrom.contains(ip("192.0.2.31")));
        QCOMPARE(env.expectedSetIp, ids);
    }

    void packetTimeText_data()
    {
        // The value sent is 1000 divided by the packet time in ms, which is the number of packets
        // per second. For 0.333 the division gives about 3003.003, sent as "3003".
        QTest::addColumn<float>("ms");
        QTest::addColumn<QString>("val");
        QTest::newRow("0.25") << 0.25f << "4000";
        QTest::newRow("0.125") << 0.125f << "8000";
        QTest::newRow("1") << 1.0f << "1000";
        QTest::newRow("0.333") << 0.333f << "3003";
    }

    void packetTimeText()
    {
        QFETCH(float, ms);
        QFETCH(QString, val);
        const QJsonObject o =
            QJsonDocument::fromJson(ArchiveLoadRequests::setPacketTimeDiv(ms).toUtf8()).object();
        QCOMPARE(o.value("val").toString(), val);
    }

    // The job reads a copy of each archived device: the project may go while it runs.
    void copyStandsAlone()
    {
        auto dev = std::make_unique<Device_t>();
        dev->devId = "A-1";
        dev->devName = "Stage";
        dev->rxChNameList = QStringList{"in 1", "in 2"};
        dev->mcastList.append(stream("S1", "239.1.1.1", 1, 5004));
        dev->ucastRouteList.append(new OfflineUcastRoute{"B-1", 1, 0});
        auto *route = new OfflineMcastRoute;
        route->mcastName = "S9";
        route->srcDevId = "239.9.9.9";
        dev->mcastRouteList.append(route);
        for (const char *name : {"curConfig", "Show"}) {
            auto *p = new CDeviceDspData;
            p->setConfigName(QString::fromLatin1(name));
            p->setConfigIndex(QByteArray(name) == "Show" ? 3 : -1);
            dev->dspConfigList.append(p);
        }
        dev->currentDspId = 3;
        const std::shared_ptr<const ArchivedDevice> copy = ArchivedDevice::copyOf(*dev);
        // The point of the test: the original is gone before anything is read. Streams and routes
        // are held by pointer, so a copy that took over the pointers instead of the records would
        // not stand on its own.
        dev.reset();
        const Device_t &c = copy->records;
        QCOMPARE(c.devName, QStringLiteral("Stage"));
        QCOMPARE(c.rxChNameList, (QStringList{"in 1", "in 2"}));
        QCOMPARE(c.mcastList.size(), 1);
        QCOMPARE(c.mcastList.first()->ip, QStringLiteral("239.1.1.1"));
        QCOMPARE(c.ucastRouteList.first()->srcDevId, QStringLiteral("B-1"));
        QCOMPARE(c.mcastRouteList.first()->srcDevId, QStringLiteral("239.9.9.9"));
        // The DSP programs are not carried along as objects. The copy keeps them in a list of its
        // own with name, index and configuration, in the archived order.
        QVERIFY(c.dspConfigList.isEmpty());
        QCOMPARE(copy->programs.size(), 2);
        QCOMPARE(copy->programs.at(1).name, QStringLiteral("Show"));
        QCOMPARE(copy->programs.at(1).index, 3);
        QVERIFY(copy->programs.at(0).config.contains("groupArr"));
    }

    // The owner's cancel ends a run that waits for an answer: nothing more is sent or reported,
    // and no summary follows.
    void cancelEndsTheRun()
    {
        // Stands for a device that never answers: the request is recorded, then the call blocks
        // until the cancel arrives or its long limit runs out. The pauses of the job wait on the
        // same cancel, so it can end them as well.
        struct SilentEnv : FakeEnv
        {
            JobCancel::Ptr cancel = JobCancel::make();
            QSemaphore asked;
            QString udp(const QString &text, const DeviceTarget &to, quint16 port, int timeoutMs,
                        const QList<uint32_t> &alsoFrom, const QString &namedDevId) override
            {
                // The success that the base method returns is dropped; it is called for its record
                // of the request.
                FakeEnv::udp(text, to, port, timeoutMs, alsoFrom, namedDevId);
                // Tells the test thread that the job is inside its wait. A cancel before this
                // point would test a run that had not sent anything.
                asked.release();
                cancel->wait(WaitLimits::scaledMs(60000));
                return QStringLiteral("ERR:cancelled");
            }
            void wait(int ms) override { cancel->wait(ms); }
            bool cancelled() override { return cancel->isCancelled(); }
        } env;
        env.add("A");
        env.add("B");
        env.online("on-A", "192.0.2.10");
        env.online("on-B", "192.0.2.11");
        ArchiveLoadJob job(&env, {{"A", "on-A"}, {"B", "on-B"}}, SelectedParams());
        QFuture<ArchiveLoadOutcome> run = QtConcurrent::run([&job] { return job.run(); });
        QVERIFY(env.asked.tryAcquire(1, WaitLimits::generousMs()));
        // The job's thread is blocked in udp() at this moment, so the list can be read here
        // without a lock.
        const int linesBefore = env.green.size();
        QElapsedTimer sinceCancel;
        sinceCancel.start();
        env.cancel->cancel();
        const ArchiveLoadOutcome out = run.result();
        // checked limit: the cancel ends the run instead of letting it read on
        QVERIFY2(sinceCancel.elapsed() < 5000, "the run went on after the cancel");
        QVERIFY(out.cancelled);
        // The text "ERR:cancelled" must not be taken for a failed request, or a run ended by its
        // owner would list failures that no device caused.
        QVERIFY(out.failed.isEmpty());
        // The request the job was waiting on is the only one. Neither the rest of device A's
        // settings nor anything for B follows.
        QCOMPARE(env.sent.size(), 1);
        QCOMPARE(env.green.size(), linesBefore);
        QVERIFY(env.red.isEmpty());
    }

    // The waits for a device's answer end soon after a cancel, whatever their time-out.
    void exchangesWakeOnCancel_data()
    {
        QTest::addColumn<bool>("tcp");
        QTest::newRow("udp") << false;
        QTest::newRow("tcp") << true;
    }

    void exchangesWakeOnCancel()
    {
        QFETCH(bool, tcp);
        // Devices on this machine that take requests and never answer.
        QUdpSocket udpDevice;
        QVERIFY(udpDevice.bind(QHostAddress(QHostAddress::LocalHost), 0));
        QTcpServer tcpDevice;
        // A listening socket is enough: the system completes the connection without an accept, so
        // the exchange gets past connecting and waits for an answer. Port 0 lets the system choose
        // a free port.
        QVERIFY(tcpDevice.listen(QHostAddress(QHostAddress::LocalHost), 0));
        const uint32_t local = QHostAddress(QHostAddress::LocalHost).toIPv4Address();
        const quint16 port = tcp ? tcpDevice.serverPort() : udpDevice.localPort();
        const JobCancel::Ptr cancel = JobCancel::make();
        QFuture<QString> exchange = QtConcurrent::run([tcp, local, port, cancel] {
            if (tcp)
                return ArchiveLoadNet::tcpExchange(QStringLiteral(R"({"ops":"getConfigNameArr"})"), local,
                                                   port, 30000, 30000, cancel.get());
            return ArchiveLoadNet::udpExchange(
                QStringLiteral(R"({"ops":"setDevName"})"), local, port, 30000,
                [](uint32_t, const QString &) { return true; }, cancel.get());
        });
        // Gives the exchange time to reach its wait. That it is still unfinished afterwards rules
        // out an early error, which would otherwise look like a quick end after the cancel.
        QTest::qWait(200);
        QVERIFY(!exchange.isFinished());
        QElapsedTimer sinceCancel;
        sinceCancel.start();
        cancel->cancel();
        QCOMPARE(exchange.result(), QStringLiteral("ERR:cancelled"));
        // checked limit: the cancel ends the wait instead of letting it run on
        QVERIFY2(sinceCancel.elapsed() < 5000, "the wait went on after the cancel");
    }

    // An answer from where the request went counts only while the device still holds that
    // address: once another device is heard there, the next answer (from the address a "setIp"
    // may answer from) is the one taken.
    void answerCountsWhileTheDeviceHoldsItsAddress_data()
    {
        QTest::addColumn<bool>("leaves");
        QTest::newRow("stays") << false;
        QTest::newRow("another device is heard there") << true;
    }

    void answerCountsWhileTheDeviceHoldsItsAddress()
    {
        QFETCH(bool, leaves);
        QUdpSocket device;
        QVERIFY(device.bind(QHostAddress(QStringLiteral("127.0.0.1")), 0));
        QUdpSocket elsewhere;
        QVERIFY(elsewhere.bind(QHostAddress(QStringLiteral("127.0.0.2")), 0));
        const uint32_t own = device.localAddress().toIPv4Address();
        s_dev_detail d;
        d.devId = QStringLiteral("MOV-1");
        d.ip = own;
        // The request below is addressed by device id, so the real environment has to learn the
        // address first. Both the registry entry and the account are shared by the whole process.
        g_deviceRegistry->insertDevDetail(d);
        DeviceAccounts::heard(d.devId, own, 0);
        ArchiveLoadNetEnv env{ArchivedDevices()};
        const QList<uint32_t> alsoFrom{elsewhere.localAddress().toIPv4Address()};
        QFuture<QString> answer = QtConcurrent::run([&] {
            return env.udp(QStringLiteral(R"({"ops":"setDevName"})"), DeviceTarget{d.devId, DeviceBoard::Own},
                           device.localPort(), WaitLimits::generousMs(), alsoFrom, QString());
        });
        // The request has to be out before the address changes hands. If the other device were
        // heard earlier, the test would no longer be about an answer to a request already sent.
        QVERIFY(device.waitForReadyRead(WaitLimits::generousMs()));
        const QNetworkDatagram request = device.receiveDatagram();
        if (leaves)
            DeviceAccounts::heard(QStringLiteral("MOV-2"), own, 10);
        // Sent first in both rows. When the device stays, this answer is taken; when it has left,
        // this one has to be passed over and the wait continued until the second arrives.
        device.writeDatagram(R"({"ops":"setDevName","result":"succ","at":"own"})", request.senderAddress(),
                             quint16(request.senderPort()));
        elsewhere.writeDatagram(R"({"ops":"setDevName","result":"succ","at":"other"})",
                                request.senderAddress(), quint16(request.senderPort()));
        const QJsonObject taken = QJsonDocument::fromJson(answer.result().toUtf8()).object();
        QCOMPARE(taken.value("at").toString(), leaves ? QStringLiteral("other") : QStringLiteral("own"));
        // Removes what the test put into shared state; otherwise the next row would start with
        // "MOV-2" still known at a loopback address.
        DeviceAccounts::clear();
        g_deviceRegistry->removeDevDetail(d.devId);
    }
};

// Creates a QCoreApplication without a GUI, which the sockets, the translator and the application
// path need. The include after it brings in the generated code for the class, as Q_OBJECT is used
// in a source file and not in a header.
QTEST_GUILESS_MAIN(TestArchiveLoadJob)
#include "tst_archiveloadjob.moc"
