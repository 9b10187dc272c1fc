// The export job against a scripted device, and its watchdog: what lands in the file, how refused
// steps show, and that a stalled export stops and discards the project only once the job returned.

#include "core/deviceaccount.h"
#include "core/deviceregistry.h"
#include "core/devmodellists.h"
#include "dsp/model/cdevicedspdata.h"
#include "offline/export/onlineexportjob.h"
#include "offline/export/onlinerecords.h"
#include "offline/offlinedata.h"
#include "waitlimits.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkDatagram>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QUdpSocket>
#include <QtConcurrent>
#include <QtTest>

#include <cstring>
#include <memory>

namespace {

// Channel counts shared by the scripted answers, the records put into the project and the expected
// values. They give a matrix of 3 + 2 + 2 = 7 inputs and 2 + 2 = 4 outputs. Three physical inputs
// with two entries a page also force a second, shorter page.
constexpr int kPhyRx = 3;
constexpr int kPhyTx = 2;
constexpr int kNetRx = 2;
constexpr int kNetTx = 2;
constexpr int kUsbIn = 2;

// Text that is not a JSON object, such as a plain "fail" or an empty string, gives an empty
// object, so later lookups yield empty values instead of stopping the test.
QJsonObject obj(const QString &text)
{
    return QJsonDocument::fromJson(text.toUtf8()).object();
}

QString compact(const QJsonObject &o)
{
    return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact));
}

// A configuration the device could hold, as its DSP service sends it.
QJsonObject configReply(const QString &ops, const QString &name)
{
    CDeviceDspData c;
    c.setI2sChInNum(kPhyRx);
    c.setNetChInNum(kNetRx);
    c.setUsbChInNum(kUsbIn);
    c.setI2sChOutNum(kPhyTx);
    c.setNetChOutNum(kNetTx);
    // The totals have to agree with the parts set above: 7 in and 4 out, the same figures the
    // scripted DSP getVersion reports.
    c.deviceInfo()->chNumIn = kPhyRx + kNetRx + kUsbIn;
    c.deviceInfo()->chNumOut = kPhyTx + kNetTx;
    c.setSampleRate(48000);
    c.buildDefaultChannels();
    // The reply is the serialized configuration itself with the envelope keys added at the same
    // level; insert replaces a key of the same name if toJson already wrote one.
    QJsonObject o = obj(c.toJson());
    o.insert("ops", ops);
    o.insert("result", "succ");
    o.insert("name", name);
    return o;
}

// A device that answers as scripted; every request is recorded by its "ops".
class FakeDevice : public ExportTransport
{
public:
    // Two names carry a two-digit prefix and one does not. The tests tell them apart by the
    // "convert" value they are requested with: "1" for a name without the prefix, "0" for one with
    // it.
    QStringList programs{"01_first one", "old", "02_second"};
    QMap<QString, QJsonObject> configs; // "config" of a program other than configReply's
    QMap<QString, QString> convert;     // "convert" of each getConfigByName, by name
    QString defaultFile = "02_second";
    QStringList refused; // ops answered "fail"
    QStringList silent;  // ops never answered
    bool dspReachable = true;
    int answerMs = 0; // how long each UDP answer takes
    // Borrowed, not owned. The transport is handed over to the job or run and writes here on every
    // request, so the list has to live until the job has returned.
    QStringList *seen;

    explicit FakeDevice(QStringList *log)
        : seen(log)
    {}

    // Every target gets the same non-zero address, so in these tests an address never decides
    // whether a device can be asked.
    uint32_t addressOf(const DeviceTarget &) override { return 0xC000020A; }
    // Answers in a fixed order of checks: log the request, wait, stay silent, refuse, then the
    // scripted reply. Silent and refused requests are therefore logged too, and an op in both
    // lists counts as silent.
    QString udp(const QString &request, const DeviceTarget &, quint16) override
    {
        const QJsonObject r = obj(request);
        const QString ops = r.value("ops").toString();
        *seen << ops;
        if (answerMs > 0)
            QThread::msleep(ulong(answerMs));
        // An unanswered request is reported as text starting with "ERR:" rather than as JSON. It
        // comes back at once, without really waiting the time it names.
        if (silent.contains(ops))
            return QStringLiteral("ERR:No Return With 2000ms");
        if (refused.contains(ops))
            return compact({{"ops", ops}, {"result", "fail"}, {"reason", "busy"}});
        if (ops == "getIp")
            return compact({{"ops", ops},
                            {"result", "succ"},
                            {"fixedIp", "1"},
                            {"ip", "192.0.2.50/24"},
                            {"gw", "192.0.2.1"},
                            {"dns", "192.0.2.2"}});
        if (ops == "getVersion")
            return compact({{"ops", ops}, {"result", "succ"}, {"ptpDscp", "40"}, {"ptpPriority", "7"}});
        // Deliberately uneven for three physical inputs: five gains, so two must be dropped, and
        // two power values, so the third input has none.
        if (ops == "getInfo")
            return compact({{"ops", ops},
                            {"result", "succ"},
                            {"gainArr", QJsonArray{"3", "4", "5", "6", "7"}},
                            {"powerArr", QJsonArray{"1", "0"}}});
        // This has to come before the getAllPhy branch, because getAllPhyChNameRx and
        // getAllPhyChNameTx match both and would otherwise get bare values instead of id and name
        // pairs.
        if (ops.contains("ChName")) {
            // Names held now, two a page: "<ops> <id>".
            const int count = ops.contains("Phy") ? (ops.endsWith("Tx") ? kPhyTx : kPhyRx)
                                                  : (ops.endsWith("Tx") ? kNetTx : kNetRx);
            // A missing or unreadable idStart counts as 0. For the three physical inputs, idStart
            // 0 returns ids 0 and 1 with idNext 2, and idStart 2 returns id 2 with idNext 3, which
            // equals the count and marks the end. A start at or past the count gives an empty
            // page.
            const int start = r.value("idStart").toString().toInt();
            const int end = qMin(count, start + 2);
            QJsonArray arr;
            for (int i = start; i < end; ++i)
                arr.append(QJsonObject{{"id", QString::number(i)}, {"name", QStringLiteral("%1 %2").arg(ops).arg(i)}});
            return compact({{"ops", ops}, {"result", "succ"}, {"arr", arr}, {"idNext", QString::number(end)}});
        }
        if (ops.startsWith("getAllPhy")) {
            const bool tx = ops.endsWith("Tx");
            const int count = tx ? kPhyTx : kPhyRx;
            const int start = r.value("idStart").toString().toInt();
            const int end = qMin(count, start + 2);
            QJsonArray arr;
            // Mutes alternate by channel, 0, 1, 0. Gains are "-inf" for channel 0 and "30" for the
            // rest, two values the record cannot take as they stand, so the stored list shows how
            // the job limits them.
            for (int i = start; i < end; ++i)
                arr.append(ops.contains("Mute") ? QString::number(i % 2) : (i == 0 ? QString("-inf") : "30"));
            return compact(
                {{"ops", ops}, {"result", "succ"}, {"arr", arr}, {"idNext", QString::number(end)}});
        }
        return QString();
    }

    bool openDsp(const DeviceTarget &) override { return dspReachable; }

    // The same ops can exist on both services, getVersion for one, so these are logged with a
    // "tcp:" prefix and, where the request names a program, ":name" after it. Refusals apply here
    // as well; the silent list and the answer delay affect UDP only.
    QString dsp(const QString &request) override
    {
        const QJsonObject r = obj(request);
        const QString ops = r.value("ops").toString();
        *seen << QStringLiteral("tcp:") + ops + (r.contains("name") ? ":" + r.value("name").toString() : "");
        if (refused.contains(ops))
            return compact({{"ops", ops}, {"result", "fail"}});
        if (ops == "getVersion")
            return compact({{"ops", ops},
                            {"result", "succ"},
                            {"chNumIn", QString::number(kPhyRx + kNetRx + kUsbIn)},
                            {"chNumOut", QString::number(kPhyTx + kNetTx)},
                            {"model", "dspModel"},
                            {"dspVer", "3"},
                            {"version", "1.0.3"},
                            {"memory", "1024"},
                            {"funcList", "rtc,fir"}});
        if (ops == "getConfigNameArr")
            return compact(
                {{"ops", ops}, {"result", "succ"}, {"nameArr", QJsonArray::fromStringList(programs)}});
        if (ops == "getConfigByName") {
            const QString name = r.value("name").toString();
            QJsonObject reply = configReply(ops, name);
            // Only the "config" part is swapped; the name and the success result stay, so the job
            // sees a normal answer with unusual content.
            if (configs.contains(name))
                reply.insert("config", configs.value(name));
            // The flag is echoed only when the request carried it, while the map below records an
            // absent one as an empty string. Asking twice for a program keeps the last value.
            if (r.contains("convert"))
                reply.insert("convert", r.value("convert"));
            convert.insert(name, r.value("convert").toString());
            return compact(reply);
        }
        if (ops == "getDefaultFile")
            return compact({{"ops", ops}, {"result", "succ"}, {"name", defaultFile}});
        if (ops == "getConfig")
            return compact(configReply(ops, "curConfig"));
        // Not JSON on purpose: an op without a script parses to an empty object.
        return QStringLiteral("fail");
    }

    void closeDsp() override {}
};

// The two sides the job works on: the project records it fills and the list of devices to read.
// Both are filled together by addDevice, so sources keeps the order of the calls, and seen
// collects the requests made through a FakeDevice that was given its address.
struct Fixture
{
    OfflineData project;
    QList<ExportDeviceSource> sources;
    QStringList seen;

    void addDevice(const QString &devId, const QString &model)
    {
        auto lib = std::make_unique<s_lib_dev>();
        std::strcpy(lib->devId, devId.toUtf8().constData());
        lib->chNumRx = kNetRx;
        lib->chNumTx = kNetTx;
        lib->phyChNumRx = kPhyRx;
        lib->phyChNumTx = kPhyTx;
        lib->sampleRate = 48000;
        lib->pFrameNum = 12;
        lib->dscp = 26;
        for (int &ch : lib->rxChMap)
            ch = -1;
        ExportDeviceSource src;
        src.devId = devId;
        src.detail.devId = devId;
        src.detail.name = devId;
        src.detail.model = model;
        src.detail.version = "3.2.0";
        // Placeholder names and zero gains that differ from everything FakeDevice answers, so a
        // value the job failed to read shows up as a wrong one instead of passing by chance.
        src.detail.phyRxChNameList = QStringList{"a", "b", "c"};
        src.detail.rxPhyGainList = QList<float>{0, 0, 0};
        src.detail.phyTxChNameList = QStringList{"x", "y"};
        src.detail.txPhyGainList = QList<float>{0, 0};
        src.name = devId;
        src.port = 8000;
        src.dscp = 26;
        src.phyChNumRx = kPhyRx;
        src.phyChNumTx = kPhyTx;
        // The record goes into the project before the job exists; the matching source carries the
        // same devId, which is how the tests find the device again afterwards.
        project.insertDevice(OnlineRecords::buildRecord(src.detail, *lib, nullptr, 0, nullptr), 999);
        sources << src;
    }

    // Returns null for an unknown id. The pointer belongs to the project and is good only as long
    // as the project keeps that record.
    Device_t *device(const QString &devId)
    {
        for (Device_t *d : *project.deviceList())
            if (d->devId == devId)
                return d;
        return nullptr;
    }
};

// An empty model list gives an empty string here, which initTestCase turns into a failure.
QString dspModel()
{
    return DevModelLists::list(9).value(0);
}

// A missing or unreadable file and an empty one both give an empty string, so tests that care
// about the difference check QFile::exists or the job's own result.
QString readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// An empty object means the device is not in the archive. A missing file ends the same way, since
// its empty text parses to an object without devArray.
QJsonObject archivedDevice(const QString &archive, const QString &devId)
{
    for (const QJsonValue &v : obj(archive).value("devArray").toArray()) {
        if (v.toObject().value("devDetail").toObject().value("devId").toString() == devId)
            return v.toObject();
    }
    return {};
}

} // namespace

// Most cases call OnlineExportJob::run directly, which returns its result to the test, and then
// compare that result, the log lines, the filled record and the file. The OnlineExportRun cases
// work through signals and need the event loop. The last case leaves the script aside and sends
// real UDP over loopback.
class TestOnlineExportJob : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs none of the other cases if this one fails, so they can rely on a model with a
    // DSP service.
    void initTestCase() { QVERIFY(!dspModel().isEmpty()); }

    void wholeDeviceLandsInTheFile()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("out.odt");
        Fixture f;
        f.addDevice("DEV-1", dspModel());
        auto device = std::make_unique<FakeDevice>(&f.seen);
        OnlineExportJob job(&f.project, f.sources, SelectedParams(), path, std::move(device));
        // No pauses between steps, so the case takes only as long as the scripted answers.
        job.setPauses(0, 0);
        // Attached before run, since a spy records only what is emitted afterwards. Argument 0 is
        // the text and argument 1 is true for a good line, false for a red one.
        QSignalSpy lines(&job, &OnlineExportJob::signal_appendDetailLog);
        const ExportResult result = job.run();
        QCOMPARE(result.failed, 0);
        QVERIFY(result.fileWritten);
        QCOMPARE(result.written, 1);
        for (const QList<QVariant> &l : lines)
            QVERIFY2(l.at(1).toBool(), qPrintable(l.at(0).toString()));

        const Device_t *dev = f.device("DEV-1");
        QCOMPARE(dev->ipAndMask, QStringLiteral("192.0.2.50/24"));
        QCOMPARE(dev->isFixIp, 1);
        // 40 and 7 come from the UDP getVersion answer; the dscp of 26 below is in no answer and
        // must survive from the record.
        QCOMPARE(dev->ptpDscp, 40);
        QCOMPARE(dev->ptpPriority, 7);
        QCOMPARE(dev->dscp, 26);
        // The device sent "-inf", "30" and "30" over two pages: the first is stored as -60 and the
        // others are held at 12.
        QCOMPARE(dev->rxPhyGainList, (QList<float>{-60, 12, 12}));
        QCOMPARE(dev->rxPhyMuteArray, (QList<int>{0, 1, 0}));
        // The channel names as the device holds them, whatever the record held.
        QCOMPARE(dev->rxChNameList, (QStringList{"getAllChNameRx 0", "getAllChNameRx 1"}));
        QCOMPARE(dev->phyRxChNameList,
                 (QStringList{"getAllPhyChNameRx 0", "getAllPhyChNameRx 1", "getAllPhyChNameRx 2"}));
        QCOMPARE(dev->txChNameList.value(1), QStringLiteral("getAllChNameTx 1"));
        QCOMPARE(dev->usbInNum, 2);
        // Follows from the default file, "02_second".
        QCOMPARE(dev->currentDspId, 2);
        // Every program the device holds, the old-version one too (already in the current format).
        QVERIFY(f.seen.contains("tcp:getConfigByName:old"));
        QVERIFY(f.seen.contains("tcp:getConfigByName:01_first one"));
        QStringList names;
        for (const CDeviceDspData *c : dev->dspConfigList)
            names << c->getConfigName();
        // The live configuration comes first, then the programs in the order of the device's name
        // list; the archive below holds the same four.
        QCOMPARE(names, (QStringList{"curConfig", "01_first one", "old", "02_second"}));

        const QJsonObject archived = archivedDevice(readFile(path), "DEV-1");
        QVERIFY(!archived.isEmpty());
        QVERIFY(archived.contains("dsp"));
        QCOMPARE(archived.value("dsp").toObject().value("dspArr").toArray().size(), 4);
    }

    // A program of the old version is asked for to be converted and lands in the file in the
    // current format under its own name; one that cannot be taken is named as left out, in red,
    // and the rest of the device is written.
    void oldVersionProgramsAreKeptOrNamed_data()
    {
        QTest::addColumn<QJsonObject>("config");
        QTest::addColumn<bool>("inFile");
        QTest::addColumn<QString>("configVersion");
        // The nodes an old configuration is judged by: 7 input ports and 4 output ports, matching
        // this device's matrix.
        const QJsonObject input{{"type", "0"}, {"portNum", QString::number(kPhyRx + kNetRx + kUsbIn)}};
        const QJsonObject output{{"type", "0"}, {"portNum", QString::number(kPhyTx + kNetTx)}};
        QTest::newRow("old format") << QJsonObject{{"version", "2"}, {"sampleRate", "48000"},
                                                   {"nodeArr", QJsonArray{input, output}}}
                                    << true << "4";
        QTest::newRow("no version") << QJsonObject{{"sampleRate", "48000"}} << false << "";
        // One input port against the device's 7: the version is an old one, but the program does
        // not fit this matrix and is left out.
        QTest::newRow("old format of other inputs")
            << QJsonObject{{"version", "3"},
                           {"sampleRate", "48000"},
                           {"nodeArr", QJsonArray{QJsonObject{{"type", "0"}, {"portNum", "1"}}, output}}}
            << false << "";
    }

    void oldVersionProgramsAreKeptOrNamed()
    {
        QFETCH(QJsonObject, config);
        QFETCH(bool, inFile);
        QFETCH(QString, configVersion);
        QTemporaryDir dir;
        const QString path = dir.filePath("out.odt");
        Fixture f;
        f.addDevice("DEV-1", dspModel());
        auto device = std::make_unique<FakeDevice>(&f.seen);
        device->programs = QStringList{"01_first one", "oldprog"};
        device->configs.insert("oldprog", config);
        // Kept because the unique_ptr is moved into the job. It is read after run, while the job
        // is still in scope and holds the transport.
        const FakeDevice *fake = device.get();
        OnlineExportJob job(&f.project, f.sources, SelectedParams(), path, std::move(device));
        job.setPauses(0, 0);
        QSignalSpy lines(&job, &OnlineExportJob::signal_appendDetailLog);
        const ExportResult result = job.run();
        QVERIFY(result.fileWritten);
        // A program left out counts as one failure even though the file is written, so fileWritten
        // alone does not mean a complete export.
        QCOMPARE(result.failed, inFile ? 0 : 1);
        QStringList red;
        for (const QList<QVariant> &l : lines) {
            if (!l.at(1).toBool())
                red << l.at(0).toString();
        }
        QCOMPARE(red.size(), inFile ? 0 : 1);
        if (!inFile)
            QVERIFY2(red.first().contains("oldprog"), qPrintable(red.first()));

        QStringList names;
        QString version;
        const QJsonObject archived = archivedDevice(readFile(path), "DEV-1");
        for (const QJsonValue &v : archived.value("dsp").toObject().value("dspArr").toArray()) {
            const QJsonObject e = v.toObject();
            names << e.value("name").toString();
            if (e.value("name").toString() == "oldprog")
                version = e.value("config").toObject().value("version").toString();
        }
        QCOMPARE(names.contains("oldprog"), inFile);
        QVERIFY(names.contains("01_first one"));
        // For a program left out, version was never assigned; a null QString compares equal to the
        // empty string in the data row.
        QCOMPARE(version, configVersion);
        // Asked for as an old-version program, the slot one as it is.
        QCOMPARE(fake->convert.value("oldprog"), QStringLiteral("1"));
        QCOMPARE(fake->convert.value("01_first one"), QStringLiteral("0"));
    }

    // Microphone gains and phantom power land by position; entries past the inputs are dropped.
    void micInfoStaysInsideTheInputs()
    {
        // Models that answer getInfo are taken from this list; without one the gains would never
        // be requested, so the case is skipped rather than failed.
        const QStringList list6 = DevModelLists::list(6);
        if (list6.isEmpty())
            QSKIP("no model answers getInfo");
        QTemporaryDir dir;
        Fixture f;
        f.addDevice("MIC-1", list6.first());
        OnlineExportJob job(&f.project, f.sources, SelectedParams(), dir.filePath("m.odt"),
                            std::make_unique<FakeDevice>(&f.seen));
        job.setPauses(0, 0);
        job.run();
        // Of the gains 3 to 7 the first three stay. The two power values fill positions 0 and 1,
        // and the third input keeps 0.
        QCOMPARE(f.device("MIC-1")->micGainList, (QList<int>{3, 4, 5}));
        QCOMPARE(f.device("MIC-1")->powerList, (QList<int>{1, 0, 0}));
    }

    void refusedStepsShowRed_data()
    {
        // Three degrees of damage. A refused DSP step or an unreachable DSP service keeps the
        // device but drops its "dsp" part; a refused address keeps both; a refused gain page or
        // channel name list drops the device, and as it is the only one, no file is made.
        QTest::addColumn<QString>("refusedOps");
        QTest::addColumn<bool>("reachable");
        QTest::addColumn<bool>("archived");
        QTest::addColumn<bool>("withDsp");
        QTest::newRow("name list") << "getConfigNameArr" << true << true << false;
        QTest::newRow("default file") << "getDefaultFile" << true << true << false;
        QTest::newRow("live configuration") << "getConfig" << true << true << false;
        QTest::newRow("no DSP service") << "" << false << true << false;
        QTest::newRow("address") << "getIp" << true << true << true;
        QTest::newRow("gain page") << "getAllPhyGainDbTx" << true << false << false;
        QTest::newRow("channel names") << "getAllChNameTx" << true << false << false;
    }

    void refusedStepsShowRed()
    {
        QFETCH(QString, refusedOps);
        QFETCH(bool, reachable);
        QFETCH(bool, archived);
        QFETCH(bool, withDsp);
        QTemporaryDir dir;
        const QString path = dir.filePath("out.odt");
        Fixture f;
        f.addDevice("DEV-1", dspModel());
        auto device = std::make_unique<FakeDevice>(&f.seen);
        if (!refusedOps.isEmpty())
            device->refused << refusedOps;
        device->dspReachable = reachable;
        OnlineExportJob job(&f.project, f.sources, SelectedParams(), path, std::move(device));
        job.setPauses(0, 0);
        QSignalSpy lines(&job, &OnlineExportJob::signal_appendDetailLog);
        const ExportResult result = job.run();
        // Exactly one failure in every row, while the number of red lines is only bounded from
        // below, since one failure may be told in more than one line.
        QCOMPARE(result.failed, 1);
        int red = 0;
        for (const QList<QVariant> &l : lines)
            red += l.at(1).toBool() ? 0 : 1;
        QVERIFY(red >= 1);
        const QJsonObject entry = archivedDevice(readFile(path), "DEV-1");
        QCOMPARE(!entry.isEmpty(), archived);
        if (archived)
            QCOMPARE(entry.contains("dsp"), withDsp);
        else
            QVERIFY(!QFile::exists(path)); // nothing succeeded: no file at all
    }

    // A device listed and checked that has left the registry before the start: a red line and a
    // failure, so the toast does not call a file without it a success; the others are written.
    void deviceGoneSinceListingIsAFailure()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("out.odt");
        Fixture f;
        f.addDevice("DEV-1", dspModel());
        f.addDevice("GONE-1", dspModel());
        // Only the detail is blanked. The source keeps its devId, which the red line needs in
        // order to name the device, and the record stays in the project, so its absence from the
        // file is the job's doing.
        f.sources[1].detail = s_dev_detail();
        OnlineExportJob job(&f.project, f.sources, SelectedParams(), path,
                            std::make_unique<FakeDevice>(&f.seen));
        job.setPauses(0, 0);
        QSignalSpy lines(&job, &OnlineExportJob::signal_appendDetailLog);
        const ExportResult result = job.run();
        QCOMPARE(result.failed, 1);
        QCOMPARE(result.written, 1);
        QVERIFY(result.fileWritten);
        bool told = false;
        for (const QList<QVariant> &l : lines)
            told = told || (!l.at(1).toBool() && l.at(0).toString().startsWith("GONE-1"));
        QVERIFY(told);
        QVERIFY(!archivedDevice(readFile(path), "DEV-1").isEmpty());
        QVERIFY(archivedDevice(readFile(path), "GONE-1").isEmpty());
    }

    void watchdogCountsIdleTicks()
    {
        // The first tick only sets the value to compare with. After it, kMaxIdle - 1 unchanged
        // ticks pass quietly and the next one fires, so a stall is reported on the kMaxIdle-th
        // idle tick. The second argument selects the longer limit.
        ExportWatchdog w;
        QVERIFY(!w.tick(0, false));
        for (int i = 1; i < ExportWatchdog::kMaxIdle; ++i)
            QVERIFY(!w.tick(0, false));
        QVERIFY(w.tick(0, false));
        // Progress starts the count again; the file stage with a large matrix waits longer.
        QVERIFY(!w.tick(1, true));
        for (int i = 1; i < ExportWatchdog::kMaxIdleSlowWrite; ++i)
            QVERIFY(!w.tick(1, true));
        QVERIFY(w.tick(1, true));
    }

    // A device silent on gain paging stalls the job; the watchdog stops it, the project is
    // discarded only once the job has returned, and the old file stays as it was.
    void stalledExportStopsBeforeTheProjectGoes()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("old.odt");
        {
            // The inner scope closes the file, so its content is on disk before the export starts.
            QFile old(path);
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write("OLD ARCHIVE");
        }
        // On the heap so that the discard callback can destroy it while the test goes on. The
        // device logs into its seen list, so destroying it before the job has returned would leave
        // the worker writing to freed memory.
        auto f = std::make_unique<Fixture>();
        f->addDevice("DEV-1", dspModel());
        f->addDevice("DEV-2", dspModel());
        auto device = std::make_unique<FakeDevice>(&f->seen);
        // Every gain request now ends in an "ERR:" text, so the job makes no progress and the idle
        // count runs up.
        device->silent << "getAllPhyGainDbRx";

        OnlineExportRun run;
        // Short ticks bring the watchdog's limit, which is counted in ticks, within a fraction of
        // its normal time.
        run.setTickMs(5);
        run.setPauses(1, 1);
        bool discarded = false;
        bool returnedFirst = false;
        QSignalSpy failed(&run, &OnlineExportRun::signal_watchdogFailed);
        QSignalSpy finished(&run, &OnlineExportRun::signal_finished);
        Fixture *fixture = f.get();
        auto records = std::make_unique<OfflineData>();
        // Moves the records out of the project, leaving it empty, so the run works on a set that
        // it owns.
        records->adoptFrom(fixture->project);
        QVERIFY(
            run.start(std::move(records), fixture->sources, SelectedParams(), path, std::move(device), [&] {
                // Read inside the callback, because only the state at the moment of discarding
                // proves the order; after the finished signal it would be true in any case.
                returnedFirst = run.jobReturned();
                discarded = true;
                f.reset();
            }));
        // One export at a time: a second start is turned down while the first is under way.
        QVERIFY(!run.start(std::make_unique<OfflineData>(), {}, SelectedParams(), path, nullptr, nullptr));
        QVERIFY(finished.wait(WaitLimits::generousMs()));
        // The stall is reported once, and the run still ends with its normal finished signal,
        // which carries the stopped result.
        QCOMPARE(failed.size(), 1);
        QVERIFY(discarded);
        QVERIFY(returnedFirst);
        const ExportResult result = finished.at(0).at(0).value<ExportResult>();
        QVERIFY(result.stopped);
        QVERIFY(!result.fileWritten);
        QCOMPARE(readFile(path), QStringLiteral("OLD ARCHIVE"));
        QVERIFY(!run.isRunning());
    }

    // The export fills records of its own: the offline project may go while it runs. Ending the
    // run mid-export returns at once; nothing is written or reported after.
    void projectAndRunGoMidExport()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("never.odt");
        QStringList seen; // outlives the job
        auto f = std::make_unique<Fixture>();
        // Enough work to outlast the waits below: even a single 20 ms answer for each of the 20
        // devices takes 400 ms, against 300 ms of waiting before isRunning is checked.
        for (int i = 1; i <= 20; ++i)
            f->addDevice(QStringLiteral("DEV-%1").arg(i), dspModel());
        auto device = std::make_unique<FakeDevice>(&seen);
        device->answerMs = 20;
        auto run = std::make_unique<OnlineExportRun>();
        run->setPauses(1, 1);
        auto records = std::make_unique<OfflineData>();
        records->adoptFrom(f->project);
        QCOMPARE(f->project.deviceCount(), 0);
        QCOMPARE(records->deviceCount(), 20);
        QSignalSpy finished(run.get(), &OnlineExportRun::signal_finished);
        QVERIFY(run->start(std::move(records), f->sources, SelectedParams(), path, std::move(device), [] {}));
        QTest::qWait(100);
        // Takes away the project and the source list while the worker is busy; the run has to
        // carry on with what it was given at the start.
        f.reset();
        QTest::qWait(200);
        QVERIFY(run->isRunning());
        QElapsedTimer sinceStop;
        sinceStop.start();
        run.reset();
        // checked limit: dropping the run stops its job, which would go on for seconds
        QVERIFY2(sinceStop.elapsed() < 2000, "the job went on after its run was dropped");
        // Delivers whatever was still queued, so a finished signal posted late would be counted by
        // the check that follows.
        QCoreApplication::processEvents();
        QCOMPARE(finished.size(), 0);
        QVERIFY(!QFile::exists(path));
    }

    // A read's answer counts only while its device still holds the address it came from: once
    // another device is heard there, the answer is not the device's (the read fails).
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
        // Port 0 lets the system choose a free port, so parallel test runs do not collide.
        QVERIFY(device.bind(QHostAddress(QStringLiteral("127.0.0.1")), 0));
        const uint32_t own = device.localAddress().toIPv4Address();
        s_dev_detail d;
        d.devId = QStringLiteral("MOV-1");
        d.ip = own;
        // The registry and the accounts are global. Both are filled here, and addressOf then has
        // to resolve the id to this socket's own address.
        g_deviceRegistry->insertDevDetail(d);
        DeviceAccounts::heard(d.devId, own, 0);
        const std::unique_ptr<ExportTransport> transport = makeSocketExportTransport();
        QCOMPARE(transport->addressOf(DeviceTarget{d.devId, DeviceBoard::Own}), own);
        // udp blocks until an answer or a timeout, so it runs on a pool thread while this thread
        // plays the device.
        QFuture<QString> answer = QtConcurrent::run([&] {
            return transport->udp(QStringLiteral(R"({"ops":"getVersion"})"),
                                  DeviceTarget{d.devId, DeviceBoard::Own}, device.localPort());
        });
        QVERIFY(device.waitForReadyRead(WaitLimits::generousMs()));
        const QNetworkDatagram request = device.receiveDatagram();
        // Placed between request and answer: the request went out while MOV-1 held the address,
        // and the answer arrives when MOV-2 does. It must then be refused although its content is
        // valid.
        if (leaves)
            DeviceAccounts::heard(QStringLiteral("MOV-2"), own, 10);
        device.writeDatagram(R"({"ops":"getVersion","result":"succ"})", request.senderAddress(),
                             quint16(request.senderPort()));
        // result() waits for the pool thread, so the read is over before anything below changes or
        // checks the shared state.
        QCOMPARE(answer.result().startsWith(QLatin1String("ERR:")), leaves);
        // Nowhere to send now: nothing goes.
        if (leaves) {
            QVERIFY(transport
                        ->udp(QStringLiteral(R"({"ops":"getVersion"})"),
                              DeviceTarget{d.devId, DeviceBoard::Own}, device.localPort())
                        .startsWith(QLatin1String("ERR:")));
            // The error alone could also come from a timeout; an empty socket shows that the
            // second request was never sent.
            QVERIFY(!device.hasPendingDatagrams());
        }
        // Undoes the global entries, so the next data row starts without the address having
        // changed hands.
        DeviceAccounts::clear();
        g_deviceRegistry->removeDevDetail(d.devId);
    }
};

// Provides a QCoreApplication without a GUI, which the run's signals, the waits and the sockets
// need.
QTEST_GUILESS_MAIN(TestOnlineExportJob)
#include "tst_onlineexportjob.moc"
