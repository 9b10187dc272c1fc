// The offline project: devices built from a small catalogue, copies, the store's list
// operations, the per-model numbering, and a whole project through its archive and back.

#include "core/devmodellists.h"
#include "dsp/model/cdevicedspdata.h"
#include "dsp/model/cfiritem.h"
#include "dsp/model/cinputchannel.h"
#include "dsp/model/dspglobals.h"
#include "dsp/model/dsplimits.h"
#include "dsp/model/matrixnodedata.h"
#include "offline/offlinecatalogue.h"
#include "offline/offlinedata.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimer>
#include <QtTest>

namespace {

// Adjacent string literals are joined at compile time here, so TL_TEST_DATA_DIR must expand to a
// quoted literal; QStringLiteral does not take a runtime string.
const QString kCatalogue = QStringLiteral(TL_TEST_DATA_DIR "/offline/catalogue");

// Warnings of the offline project's log category, as a test collects them.
QStringList g_offlineWarnings;
// Qt takes a plain function pointer as message handler, so the texts go to a file-level list
// instead of a test member. Anything that does not match is dropped, not passed on, so the handler
// should stay installed only around the call under test.
void keepOfflineWarnings(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    if (type == QtWarningMsg && qstrcmp(context.category, "tl.offline") == 0)
        g_offlineWarnings << text;
}

// Each model of the test catalogue by its devModel.
QMap<QString, CatalogueModel> catalogueModels()
{
    // The catalogue is read on the first call and kept for later tests, which init() does not
    // reset. Tests therefore share these entries and must treat them as read-only. If two entries
    // had the same devModel, the one read later would replace the earlier one.
    static QMap<QString, CatalogueModel> models;
    if (models.isEmpty()) {
        for (const CatalogueType &type : OfflineCatalogue(kCatalogue).loadCatalogue()) {
            for (const CatalogueModel &model : type.models)
                models.insert(model.devModel, model);
        }
    }
    return models;
}

// Creating a device gives it its id but does not put it in the project; the separate insert at
// deviceCount() appends it. Once inserted it belongs to the project, whereas tests delete the
// devices they create and do not insert.
Device_t *addFromCatalogue(OfflineData *project, const CatalogueModel &model)
{
    Device_t *dev = project->createOfflineDevice(model.handOnText, model.dspTexts);
    project->insertDevice(dev, project->deviceCount());
    return dev;
}

// Returns the first configuration with exactly this name, or null. Tests also use the null result
// as a finding, to show that a device has no live configuration.
CDeviceDspData *configNamed(const Device_t *dev, const QString &name)
{
    for (CDeviceDspData *config : dev->dspConfigList) {
        if (config->getConfigName() == name)
            return config;
    }
    return nullptr;
}

// name:index:rate of each configuration, in list order.
QStringList configSummary(const Device_t *dev)
{
    // A program "2_Speech" at 48000 Hz with index 2 gives "2_Speech:2:48000". A configuration
    // without a name leaves the first field empty, as in ":0:48000". List order is kept, so
    // comparing summaries checks the order too.
    QStringList out;
    for (const CDeviceDspData *config : dev->dspConfigList)
        out << QStringLiteral("%1:%2:%3")
                   .arg(config->getConfigName())
                   .arg(config->getConfigIndex())
                   .arg(config->getSampleRate());
    return out;
}

int indexOf(OfflineData *project, const Device_t *dev)
{
    // The list holds non-const pointers and indexOf() wants the same type, hence the cast. Only
    // the address is compared; the device is not changed. A device outside the list gives -1.
    return project->deviceList()->indexOf(const_cast<Device_t *>(dev));
}

// Builds the smallest archive the numbering tests need: an id and a model for each device, with an
// empty route. The devices appear in the order given, so a test can place the largest number
// anywhere in the list.
QString archiveWith(const QStringList &devIds, const QString &devModel)
{
    QJsonArray devArray;
    for (const QString &id : devIds) {
        QJsonObject detail{{"devId", id}, {"devModel", devModel}};
        devArray.append(QJsonObject{{"devDetail", detail}, {"devRoute", QJsonObject()}});
    }
    return QString::fromUtf8(QJsonDocument(QJsonObject{{"devArray", devArray}, {"guiVersion", ""}})
                                 .toJson(QJsonDocument::Compact));
}

} // namespace

// Qt Test runs the private slots in order of declaration, and a slot ending in _data supplies the
// rows for the test of the same name. The tests work on one global project, so they stay
// independent only because init() drops it each time.
class TestOfflineProject : public QObject
{
    Q_OBJECT

private slots:
    // Runs before each test function and before each row of a data-driven one. Destroying the
    // project also restarts the per-model numbering, which is why tests can expect fixed ids such
    // as "DB2-1".
    void init()
    {
        // As after a fresh start: no device seen, no archive job running.
        g_archiveTransfer = false;
        // saveLoadSave() depends on this empty version: it expects gainArr in the archive text but
        // not in a configuration's own toJson(). A version left by another test could change the
        // second result.
        g_curDevVersion.set(QString());
        OfflineData::destroyInstance();
    }

    // init() clears up before a test, not after it, so the project left by the last test has to be
    // destroyed here.
    void cleanupTestCase() { OfflineData::destroyInstance(); }

    void newProject()
    {
        OfflineData *project = OfflineData::instance();
        // The second call must hand back the same object; a new one for each call would lose what
        // earlier calls had stored.
        QCOMPARE(OfflineData::instance(), project);
        QCOMPARE(project->deviceCount(), 0);
        QCOMPARE(project->mcastCount(), 0);
        QVERIFY(project->guiVersion().isEmpty());
        // In a new selection the flags up to and including Dsp are on and those after it are off.
        for (int i = 0; i < SelectedParams::FlagCount; ++i)
            QCOMPARE(project->selectedParams().flag(i), i <= SelectedParams::Dsp);
        // Only flags from MicGain upwards are set here, and anyParamSelected() must still say no:
        // these flags alone do not count as a selection. Turning on Dsp as well is enough to make
        // it say yes.
        SelectedParams onlyPreamp;
        for (int i = 0; i < SelectedParams::FlagCount; ++i)
            onlyPreamp.setFlag(i, i >= SelectedParams::MicGain);
        QVERIFY(!OfflineData::anyParamSelected(onlyPreamp));
        onlyPreamp.setFlag(SelectedParams::Dsp, true);
        QVERIFY(OfflineData::anyParamSelected(onlyPreamp));
        QCOMPARE(getOfflineDevice(QStringLiteral("x")), nullptr);

        // The defaults have to agree with each other: 48000 samples a second for 0.25 ms is 12
        // samples, and 3 bytes are 24 bits. Changing one of them means changing its partner.
        const Device_t dev;
        QCOMPARE(dev.sampleRate, 48000);
        QCOMPARE(dev.sampleByteNum, 3);
        QCOMPARE(dev.packetTime, 0.25f);
        QCOMPARE(dev.pFrameNum, 12);
        QCOMPARE(dev.delayMs, 5);
        QCOMPARE(dev.sampleBitDepth, 24);
        QCOMPARE(dev.ptpDscp, 46);
        QCOMPARE(dev.dscp, 34);
        QCOMPARE(dev.ptpPriority, 128);
        QCOMPARE(dev.currentDspId, 0);
        QVERIFY(dev.dspValid);
        const OfflineMcast mcast;
        QCOMPARE(mcast.sampleRate, 48000u);
        // The three fields are added so that one comparison covers them.
        QCOMPARE(mcast.chNum + mcast.isFixIp + mcast.port, 0u);
    }

    void storeLists()
    {
        // Devices a and b get the same id on purpose, to show that the store accepts duplicates
        // and how lookup and removal then behave.
        OfflineData *project = OfflineData::instance();
        auto *a = new Device_t;
        a->devId = QStringLiteral("A-1");
        auto *b = new Device_t;
        b->devId = QStringLiteral("A-1");
        auto *c = new Device_t;
        c->devId = QStringLiteral("C-1");
        // The list grows from [a] to [c, a] and, with index 99 treated as the end, to [c, a, b].
        project->insertDevice(a, 0);
        project->insertDevice(c, 0);
        project->insertDevice(b, 99); // past the end appends
        QCOMPARE(*project->deviceList(), (QList<Device_t *>{c, a, b}));
        // With two devices of the same id the first in list order wins, here a at position 1
        // before b at position 2. The lookup is case-sensitive, so "a-1" finds nothing.
        QCOMPARE(getOfflineDevice(QStringLiteral("A-1")), a);
        QCOMPARE(getOfflineDevice(QStringLiteral("a-1")), nullptr);

        // This device lives on the stack and was not inserted. Removing it must neither delete it
        // nor touch the list; a delete would hit memory that does not come from the heap. Null
        // must be ignored in the same way.
        Device_t stranger;
        project->removeDevice(&stranger);
        project->removeDevice(nullptr);
        QCOMPARE(project->deviceCount(), 3);
        // Removal goes by pointer and not by id: a goes, and b with the same id stays and is now
        // the one the lookup finds.
        project->removeDevice(a);
        QCOMPARE(getOfflineDevice(QStringLiteral("A-1")), b);

        OfflineMcast m;
        m.ip = QStringLiteral("239.1.1.1");
        m.chNum = 2;
        m.srcChIdArr = {1, 2};
        m.port = 5004;
        // The stream list does not filter duplicates, so the same stream added twice counts twice.
        project->addMcast(m);
        project->addMcast(m);
        OfflineMcast reversed = m;
        reversed.srcChIdArr = {2, 1};
        project->addMcast(reversed);
        // Of three entries only the reversed one goes, leaving two, so the order of the source
        // channels is part of what identifies a stream.
        project->removeMcast(reversed);
        QCOMPARE(project->mcastCount(), 2);
        // Name, sample rate and source device differ from m, yet the removal must still match. One
        // call takes out both equal entries, bringing the count from 2 to 0.
        OfflineMcast sameStream = m;
        sameStream.mcastName = QStringLiteral("other");
        sameStream.sampleRate = 96000;
        sameStream.srcDevId = QStringLiteral("x");
        project->removeMcast(sameStream);
        QCOMPARE(project->mcastCount(), 0);

        // Clearing empties the lists but keeps the numbering: the counter for Z stays at 1
        // although no Z device is left, so a number that was given out is not used again.
        project->insertDevice(project->createOfflineDevice(QStringLiteral(R"({"devModel":"Z"})"), {}), 0);
        project->clear();
        QCOMPARE(project->deviceCount(), 0);
        QCOMPARE(project->modelCounter(QStringLiteral("Z")), 1u);
    }

    void devicesFromCatalogue()
    {
        const auto models = catalogueModels();
        // QMap returns its keys sorted, so this comparison does not depend on the order in which
        // the catalogue is read.
        QCOMPARE(models.keys(), (QStringList{"DB2", "PL2", "Q128C32D"}));
        OfflineData *project = OfflineData::instance();

        // A model of list 9: its "Config-" programs, and a live copy of the default at 48000 Hz
        // (the 96000 Hz default does not qualify).
        // "2_Speech" keeps its number as the configuration's index, but no program row takes
        // a name without the slot's two digits: the catalogue's author is told.
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression(QStringLiteral("^catalogue program \"2_Speech\" of DB2 has no slot")));
        // The expected warning has to be registered before this call, because the call produces
        // it. Qt Test also fails the test if a registered message does not arrive.
        Device_t *db = addFromCatalogue(project, models.value("DB2"));
        QCOMPARE(db->devId, QStringLiteral("DB2-1"));
        QCOMPARE(db->devName, db->devId);
        QCOMPARE(db->model, QStringLiteral("kvr208"));
        // DB2 ends up with its model as the OEM model, whereas PL2 below has an OEM name of its
        // own.
        QCOMPARE(db->oemModel, QStringLiteral("kvr208"));
        QCOMPARE(db->version, QStringLiteral("3.1.6"));
        QCOMPARE(db->devListInfo.type, QStringLiteral("0"));
        QCOMPARE(db->devListInfo.sampleRateList, (QList<int>{44100, 48000, 96000}));
        QCOMPARE(db->devListInfo.packetTimeList, (QList<float>{0.125f, 0.25f, 1.0f}));
        QCOMPARE(db->phyRxChNameList, (QStringList{"AnalogIn1", "AnalogIn2"}));
        QCOMPARE(db->rxChNameList, (QStringList{"in1", "in2"}));
        QCOMPARE(db->txChNameList, (QStringList{"out1", "out2"}));
        QCOMPARE(db->micGainList, (QList<int>{0, 0}));
        QCOMPARE(db->powerList, (QList<int>{0, 0}));
        QCOMPARE(db->rxPhyMuteArray, (QList<int>{0, 0}));
        QCOMPARE(db->gpioInfoList.size(), 2);
        QCOMPARE(db->packetTime, 0.25f);
        // The programs come first in catalogue order and the live copy is added last. The index is
        // the number in front of the underscore, 0 without a name and -1 for the live
        // configuration.
        QCOMPARE(configSummary(db),
                 (QStringList{"2_Speech:2:48000", ":0:96000", ":0:48000", "curConfig:-1:48000"}));
        const CDeviceDspData *live = configNamed(db, QStringLiteral("curConfig"));
        QCOMPARE(live->deviceInfo()->chNumIn, 4);
        QCOMPARE(live->deviceInfo()->model, QStringLiteral("kvr208"));
        // The default's crosspoint gains came along.
        QCOMPARE(live->getMatrix()->rows().at(1).at(1).getGainDb(), -6.0f);
        QVERIFY(live->getMatrix()->rows().at(1).at(1).isOn());

        // Not a DSP model: the default pair. A JSON number where text belongs reads 0.
        Device_t *pl = addFromCatalogue(project, models.value("PL2"));
        QCOMPARE(pl->oemModel, QStringLiteral("pyx2-oem"));
        QCOMPARE(pl->phyChNumRx, 0);
        QCOMPARE(pl->phyChNumTx, 1);
        QVERIFY(pl->gpioInfoList.isEmpty());
        QCOMPARE(configSummary(pl), (QStringList{":0:48000", "curConfig:-1:48000"}));
        QCOMPARE(configNamed(pl, "curConfig")->getInputChannels().size(), 2);

        // A large-matrix host: 0.5 ms, the default pair although it is in list 9, and its units.
        Device_t *q = addFromCatalogue(project, models.value("Q128C32D"));
        QCOMPARE(q->devId, QStringLiteral("Q128C32D-1"));
        QCOMPARE(q->devListInfo.type, QStringLiteral("1"));
        QCOMPARE(q->packetTime, 0.5f);
        QCOMPARE(configSummary(q), (QStringList{":0:48000", "curConfig:-1:48000"}));
        // The units are stored under the device's own id, so whatever gives a device a new id must
        // also move this key. The copy below checks that.
        QCOMPARE(q->qhbUnits.value(q->devId).chNumRx, 8u);
        QCOMPARE(q->qhuUnits.value(q->devId).chNumTx, 8u);
        QCOMPARE(q->qhbUnits.value(q->devId).ip, 0u);

        // Copies: the model's next number, lists and programs by position, settings by default.
        db->phyRxChNameList[1] = QStringLiteral("Mic");
        db->micGainList = {5};
        db->sampleRate = 96000;
        // The three changes just made to the source show what a copy takes over. The names and the
        // one-entry gain list arrive as they are, without being filled up to two channels, while
        // the 96000 Hz rate falls back to the default 48000.
        Device_t *dbCopy = project->copyDevice(db);
        QCOMPARE(dbCopy->devId, QStringLiteral("DB2-2"));
        QCOMPARE(dbCopy->phyRxChNameList, (QStringList{"AnalogIn1", "Mic"}));
        QCOMPARE(dbCopy->micGainList, (QList<int>{5}));
        QCOMPARE(dbCopy->sampleRate, 48000);
        QCOMPARE(configSummary(dbCopy), configSummary(db));
        QCOMPARE(configNamed(dbCopy, "curConfig")->getMatrix()->rows().at(1).at(1).getGainDb(), -6.0f);
        QCOMPARE(dbCopy->gpioInfoList.size(), 2);
        // The copy was not inserted into the project, so the test has to delete it itself.
        delete dbCopy;
        Device_t *qCopy = project->copyDevice(q);
        QCOMPARE(qCopy->devId, QStringLiteral("Q128C32D-2"));
        // The source runs at 0.5 ms; the copy gets the general default and not the value special
        // to its model.
        QCOMPARE(qCopy->packetTime, 0.25f);
        QCOMPARE(qCopy->qhbUnits.value(qCopy->devId).chNumRx, 8u);
        QCOMPARE(qCopy->oemModel, QString()); // no fallback to the model in a copy
        delete qCopy;
        // The deleted copy had number 2 and the counter stays there. Numbers are given out at
        // creation, whether or not the device is ever inserted.
        QCOMPARE(project->modelCounter(QStringLiteral("DB2")), 2u);
    }

    void catalogueProgramForms_data()
    {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QString>("summary");
        // In this form the object itself is the configuration; the other forms wrap it in "config"
        // next to a "name". Without a wrapper there is no name, so the index is 0.
        QTest::newRow("bare, no name") << R"({"sampleRate":"48000","nodeArr":[]})"
                                       << ":0:48000";
        QTest::newRow("index before _") << R"({"config":{"sampleRate":"48000"},"name":"3_Hall"})"
                                        << "3_Hall:3:48000";
        // No number can be read from this name, so the index is 0 as well. Index 0 therefore does
        // not prove that a configuration is nameless.
        QTest::newRow("no _") << R"({"config":{"sampleRate":"44100"},"name":"Hall"})"
                              << "Hall:0:44100";
        // Read as an empty configuration: no rate either.
        QTest::newRow("not JSON") << "garbage"
                                  << ":0:0";
    }

    void catalogueProgramForms()
    {
        QFETCH(QString, program);
        QFETCH(QString, summary);
        Device_t *dev = OfflineData::instance()->createOfflineDevice(
            QStringLiteral(R"({"devModel":"K","model":"kvr208","chNumRx":"1","chNumTx":"1"})"), {program});
        // Configuration index 0 and the live copy only when a nameless one runs at 48000 Hz.
        QStringList expected{summary};
        // An empty first field marks a nameless configuration. ":0:48000" gets a live copy, while
        // ":0:0" fails on the rate and "3_Hall:3:48000" on the name.
        if (summary.startsWith(QLatin1Char(':')) && summary.endsWith(QLatin1String("48000")))
            expected << QStringLiteral("curConfig:-1:48000");
        QCOMPARE(configSummary(dev), expected);
        delete dev;
    }

    // A catalogue program that no program row takes is logged for the catalogue's author: a name
    // without the slot's two digits, a slot outside 1 to 20, the earlier of two for one slot.
    void catalogueProgramsWithoutASlotAreLogged_data()
    {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QStringList>("logged");
        // These are the two ends of the permitted range, 1 and 20, and must produce no warning.
        // The rows for slots 0 and 21 lie just outside it.
        QTest::newRow("slot names") << QStringList{"01_Speech", "20_Music"} << QStringList();
        QTest::newRow("one digit") << QStringList{"1_Speech"} << QStringList{"\"1_Speech\" of K has no slot"};
        QTest::newRow("slot 0") << QStringList{"00_Speech"} << QStringList{"\"00_Speech\" of K has no slot"};
        QTest::newRow("slot 21") << QStringList{"21_Speech"} << QStringList{"\"21_Speech\" of K has no slot"};
        QTest::newRow("no underscore") << QStringList{"Speech"} << QStringList{"\"Speech\" of K has no slot"};
        // For one slot the later program wins, and the warning names both, so the author can see
        // which one was dropped.
        QTest::newRow("two for slot 3") << QStringList{"03_a", "03_b"}
                                        << QStringList{"\"03_a\" of K loses slot 3 to \"03_b\""};
    }

    void catalogueProgramsWithoutASlotAreLogged()
    {
        QFETCH(QStringList, names);
        QFETCH(QStringList, logged);
        QStringList programs;
        for (const QString &name : names)
            programs << QStringLiteral(R"({"config":{"sampleRate":"48000"},"name":"%1"})").arg(name);
        // The list is global and init() does not clear it, so warnings from an earlier row would
        // otherwise be counted again.
        g_offlineWarnings.clear();
        // The handler is active only while the device is created, which is when the programs are
        // assigned to slots. Qt Test's own messages keep their normal way out.
        const QtMessageHandler previous = qInstallMessageHandler(keepOfflineWarnings);
        Device_t *dev = OfflineData::instance()->createOfflineDevice(
            QStringLiteral(R"({"devModel":"K","model":"kvr208","chNumRx":"1","chNumTx":"1"})"), programs);
        // The old handler must be back before the first check: a failing QCOMPARE returns from the
        // function at once and would leave the collecting handler in place for later tests.
        qInstallMessageHandler(previous);
        delete dev;
        // The count is compared first, so the loop below cannot index past the end of the
        // collected warnings.
        QCOMPARE(g_offlineWarnings.size(), logged.size());
        for (int i = 0; i < logged.size(); ++i)
            QVERIFY2(g_offlineWarnings.at(i).contains(logged.at(i)), qPrintable(g_offlineWarnings.at(i)));
    }

    // Catalogue entries with counts past any device: lists as long as a device's tables, DSP
    // configurations only as wide as the model's family holds.
    void entriesBeyondAnyDevice_data()
    {
        QTest::addColumn<QString>("model");
        QTest::addColumn<int>("dspChannels");
        QTest::newRow("interface without DSP") << "pyx2" << DspLimits::kChannels;
        QTest::newRow("interface with DSP") << "kvr208" << DspLimits::kChannels;
    }

    void entriesBeyondAnyDevice()
    {
        QFETCH(QString, model);
        QFETCH(int, dspChannels);
        // The number still fits a 32-bit int, whose largest value is 2147483647, so the text
        // converts normally and the short lists come from a real limit. Two such counts added
        // together would no longer fit.
        const QString huge = QStringLiteral("2000000000");
        const QString entry = QStringLiteral(R"({"devModel":"K","model":"%1","chNumRx":"%2","chNumTx":"%2",)"
                                             R"("phyChNumRx":"%2","phyChNumTx":"%2","canGpio":"%2"})")
                                  .arg(model, huge);
        Device_t *dev = OfflineData::instance()->createOfflineDevice(
            entry, {QStringLiteral(R"({"sampleRate":"48000","nodeArr":[]})")});
        // Two different limits apply: the device's lists stop at kMaxChannelCount, while the DSP
        // configurations below stop at DspLimits::kChannels.
        QCOMPARE(dev->rxChNameList.size(), kMaxChannelCount);
        QCOMPARE(dev->phyTxChNameList.size(), kMaxChannelCount);
        QCOMPARE(dev->gpioInfoList.size(), kMaxChannelCount);
        // Without this check an empty list would pass, since the loop below would then compare
        // nothing.
        QVERIFY(!dev->dspConfigList.isEmpty());
        for (const CDeviceDspData *c : dev->dspConfigList) {
            QCOMPARE(c->deviceInfo()->chNumIn, dspChannels);
            QCOMPARE(c->deviceInfo()->chNumOut, dspChannels);
        }
        delete dev;
    }

    // The whole project through its archive in a fresh start of the program.
    void saveLoadSave()
    {
        const auto models = catalogueModels();
        OfflineData *project = OfflineData::instance();
        Device_t *db = addFromCatalogue(project, models.value("DB2"));
        addFromCatalogue(project, models.value("PL2"));
        Device_t *q = addFromCatalogue(project, models.value("Q128C32D"));
        Device_t *dbCopy = project->copyDevice(db);
        // The copy goes directly after its source, so position and order of creation differ. After
        // loading, DB2-2 must again stand before PL2-1, which shows that the archive keeps the
        // list order.
        project->insertDevice(dbCopy, indexOf(project, db) + 1);

        CDeviceDspData *live = configNamed(dbCopy, "curConfig");
        // A reference into the live matrix, so the two setters change the copied device's
        // configuration. The cell gets both a state and a gain because the two are checked
        // separately after loading.
        MatrixCell &cell = live->getMatrix()->rows()[0][3];
        cell.setOn(true);
        cell.setGainDb(-7.5f);
        live->getMatrix()->rows()[2][1].setGainDb(11.75f);
        dbCopy->devName = QStringLiteral("Stage left");
        // The very small second gain would come back as 0 if the archive wrote gains with a few
        // fixed decimals.
        dbCopy->rxPhyGainList = {-3.5f, 1e-05f};
        dbCopy->txPhyMuteArray = {1, 0};
        dbCopy->isFixIp = 1;
        dbCopy->ipAndMask = QStringLiteral("192.0.2.50/24");
        dbCopy->currentDspId = 2;
        dbCopy->gpioInfoList[1].customCmd = QStringLiteral("go");
        dbCopy->gpioInfoList[1].gainStepIndex = 4;
        // Routes and streams are created on the heap and handed over with the append; the test
        // does not delete them.
        auto *route = new OfflineUcastRoute;
        route->srcDevId = db->devId;
        route->srcChId = 1;
        dbCopy->ucastRouteList.append(route);
        auto *mroute = new OfflineMcastRoute;
        mroute->mcastName = QStringLiteral("Q out");
        mroute->srcDevId = q->devId;
        // The last value is the largest an unsigned 32-bit number can hold. It would come back
        // changed if the archive passed it through a signed int.
        mroute->sdp = {0xC0000232, 0xEF010203, 5004, 2, 3, 4294967295u};
        dbCopy->mcastRouteList.append(mroute);
        auto *own = new OfflineMcast;
        own->mcastName = QStringLiteral("Q out");
        own->srcChIdArr = {0, 1};
        own->chNum = 2;
        own->ip = QStringLiteral("239.1.2.3");
        own->port = 5004;
        own->srcDevId = q->devId;
        q->mcastList.append(own);
        // The stream has to be entered twice: in the device's own list above and in the project's
        // list, which is the one mcastCount() counts. After loading that count must be 1, so the
        // stream must not be counted twice.
        project->addMcast(*own);

        const QString first = project->saveToJson();
        QVERIFY(OfflineData::checkFile(first));
        QVERIFY(first.contains(QLatin1String("gainArr")));

        // From here on db, q, dbCopy, live and cell point to destroyed objects. What follows may
        // use only the text and devices fetched anew.
        OfflineData::destroyInstance();
        project = OfflineData::instance();
        project->loadDevArray(first);
        QCOMPARE(project->deviceCount(), 4);
        QStringList ids;
        for (const Device_t *dev : *project->deviceList())
            ids << dev->devId;
        QCOMPARE(ids, (QStringList{"DB2-1", "DB2-2", "PL2-1", "Q128C32D-1"}));
        QCOMPARE(project->mcastCount(), 1);

        const Device_t *back = getOfflineDevice(QStringLiteral("DB2-2"));
        // The live configuration is found by name again, and the null check has to come before its
        // matrix is read.
        const CDeviceDspData *liveBack = configNamed(back, "curConfig");
        QVERIFY(liveBack);
        QCOMPARE(liveBack->getMatrix()->rows().at(0).at(3).getGainDb(), -7.5f);
        QVERIFY(liveBack->getMatrix()->rows().at(0).at(3).isOn());
        QCOMPARE(liveBack->getMatrix()->rows().at(2).at(1).getGainDb(), 11.75f);
        QCOMPARE(configNamed(back, "2_Speech")->getInputChannels().at(0)->getItems().size(), 1);
        QCOMPARE(back->mcastRouteList.at(0)->sdp.rtpTsOffset, 4294967295u);
        QCOMPARE(back->rxPhyGainList, (QList<float>{-3.5f, 1e-05f}));
        QCOMPARE(back->currentDspId, 2);
        // Archives carry no preamp or phantom lists; readers of them see the defaults.
        QVERIFY(back->micGainList.isEmpty() && back->powerList.isEmpty());
        // The lists are empty after loading, so these accessors must cope with an index beyond the
        // end and return 0.
        QCOMPARE(back->micGainAt(1), 0);
        QCOMPARE(back->powerAt(0), 0);
        // PL2 had a live configuration before saving, but it is not a DSP model and the
        // configuration does not come back from the archive.
        QVERIFY(configNamed(getOfflineDevice("PL2-1"), "curConfig") == nullptr);

        // Saving again must give the same text character for character. This covers fields not
        // checked one by one above, and it requires the writer to put things in a fixed order.
        QCOMPARE(project->saveToJson(), first);
        // Device-facing conversions still follow the device that was seen last.
        QVERIFY(!liveBack->toJson().contains(QLatin1String("gainArr")));
    }

    void counterIsLargestNumberRead()
    {
        OfflineData *project = OfflineData::instance();
        // The largest number stands first here. Neither the number of devices plus one nor the
        // last number plus one would give 8; both would give 3.
        project->loadDevArray(archiveWith({"m-7", "m-2"}, "m"));
        QCOMPARE(project->deviceCount(), 2);
        Device_t *next = project->createOfflineDevice(QStringLiteral(R"({"devModel":"m"})"), {});
        QCOMPARE(next->devId, QStringLiteral("m-8"));
        delete next;

        // A copy inserted after its source, saved and loaded: the next device does not repeat it.
        OfflineData::destroyInstance();
        project = OfflineData::instance();
        // Here the largest number is in the middle, so taking the last device's 3 plus one would
        // repeat m-4.
        project->loadDevArray(archiveWith({"m-1", "m-4", "m-2", "m-3"}, "m"));
        Device_t *fifth = project->copyDevice(getOfflineDevice(QStringLiteral("m-1")));
        QCOMPARE(fifth->devId, QStringLiteral("m-5"));
        delete fifth;
    }

    // A new id is one no device of the project has, whatever that device's model: here a PYX2
    // device carries the id KVR208-2 (hand-edited, or from an older program).
    void newIdsAreFreeAcrossModels_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("expected");
        // In each case the expected number is the same: going by the KVR208 device alone the next
        // would be 2, but the PYX2 device holds that id, so the search must go on to 3.
        QTest::newRow("copy") << "copy" << "KVR208-3";
        QTest::newRow("catalogue add") << "add" << "KVR208-3";
        QTest::newRow("import beside the project") << "import" << "KVR208-3";
    }

    void newIdsAreFreeAcrossModels()
    {
        QFETCH(QString, how);
        QFETCH(QString, expected);
        const QString text = QStringLiteral(
            R"({"devArray":[{"devDetail":{"devId":"KVR208-1","devModel":"KVR208"},"devRoute":{}},)"
            R"({"devDetail":{"devId":"KVR208-2","devModel":"PYX2"},"devRoute":{}}],"guiVersion":""})");
        OfflineData *project = OfflineData::instance();
        project->loadDevArray(text);
        QCOMPARE(project->deviceCount(), 2);
        QString id;
        if (how == QLatin1String("copy")) {
            Device_t *copy = project->copyDevice(getOfflineDevice(QStringLiteral("KVR208-1")));
            id = copy->devId;
            QCOMPARE(copy->devName, id);
            project->insertDevice(copy, 1);
        } else if (how == QLatin1String("add")) {
            Device_t *dev = project->createOfflineDevice(QStringLiteral(R"({"devModel":"KVR208"})"), {});
            id = dev->devId;
            project->insertDevice(dev, 1);
        } else {
            // A second project read on its own (as the import job does), then taken over.
            OfflineData staged;
            // The staged project is separate from the global one and numbers its devices without
            // knowing it. It may therefore keep KVR208-2; the clash arises only when the main
            // project takes the device over.
            staged.importSelectedDevices(
                QStringLiteral(R"({"devArray":[{"devDetail":{"devId":"KVR208-2","devModel":"KVR208",)"
                               R"("chNumTx":"1","mcastList":[{"mcastName":"s","srcDevId":"KVR208-2",)"
                               R"("fixIpStr":{"ip":"239.1.1.1"}}]},"devRoute":{}}],"guiVersion":""})"),
                {QStringLiteral("KVR208-2")});
            QCOMPARE(staged.deviceCount(), 1);
            project->adoptFrom(staged);
            // Devices taken over go to the end of the list, so the newcomer is the last one.
            id = project->deviceList()->last()->devId;
            // Each pair holds the old id and then the new one.
            QCOMPARE(project->renamedDevices(), (QList<QPair<QString, QString>>{{"KVR208-2", id}}));
            // Its stream follows it, in the project's list too.
            QCOMPARE(project->deviceList()->last()->mcastList.first()->srcDevId, id);
            QCOMPARE(project->mcastList()->last()->srcDevId, id);
        }
        QCOMPARE(id, expected);
        QStringList ids;
        for (const Device_t *dev : *project->deviceList())
            ids << dev->devId;
        QCOMPARE(ids.size(), 3);
        // A set drops repeated ids, so three entries here mean that all three ids differ.
        QCOMPARE(QSet<QString>(ids.begin(), ids.end()).size(), 3);
        // The device that already had the id keeps it; only the new one has to give way.
        QCOMPARE(getOfflineDevice(QStringLiteral("KVR208-2"))->devModel, QStringLiteral("PYX2"));
    }

    void setupChannelsAfterImport()
    {
        const auto models = catalogueModels();
        OfflineData *project = OfflineData::instance();
        Device_t *db = addFromCatalogue(project, models.value("DB2"));
        Device_t *pl = addFromCatalogue(project, models.value("PL2"));
        // The starting values differ from the defaults throughout, since otherwise a reset could
        // not be told from a value left alone.
        db->micGainList = {7, 7};
        db->powerList = {1, 1};
        pl->micGainList = {3};
        db->phyRxChNameList = QStringList{"Mic", "Line"};
        db->rxPhyGainList = {4.0f, 5.0f};
        db->sampleRate = 96000;
        db->dspConfigList.first()->setConfigName(QStringLiteral("9_Kept"));

        // The defaults of a new selection: only the preamp and phantom lists of list 6 models.
        project->setupChannels();
        // Both lists go back to one zero for each of the two analogue inputs. PL2 is not in list 6
        // and keeps its 3.
        QCOMPARE(db->micGainList, (QList<int>{0, 0}));
        QCOMPARE(db->powerList, (QList<int>{0, 0}));
        QCOMPARE(pl->micGainList, (QList<int>{3}));
        QCOMPARE(db->phyRxChNameList, (QStringList{"Mic", "Line"}));
        // Flags that are on keep what was imported. The rate flag is on by default, so 96000
        // stays.
        QCOMPARE(db->sampleRate, 96000);

        auto *own = new OfflineMcast;
        own->ip = QStringLiteral("239.9.9.9");
        db->mcastList.append(own);
        project->addMcast(*own);
        db->ucastRouteList.append(new OfflineUcastRoute);
        // With every flag off nothing imported is kept: names, gains, rate, streams, routes and
        // DSP programs return to their defaults in the second pass.
        SelectedParams none;
        for (int i = 0; i < SelectedParams::FlagCount; ++i)
            none.setFlag(i, false);
        db->devName = QStringLiteral("Named");
        project->setSelectedParams(none);
        project->setupChannels();
        QCOMPARE(db->devName, db->devId);
        QCOMPARE(db->phyRxChNameList, (QStringList{"AnalogIn1", "AnalogIn2"}));
        QCOMPARE(db->rxPhyGainList, (QList<float>{0.0f, 0.0f}));
        QCOMPARE(db->sampleRate, 48000);
        QVERIFY(db->mcastList.isEmpty() && db->ucastRouteList.isEmpty());
        // Dropping the device's streams must also take them out of the project's list, or that
        // list would name a stream no device sends.
        QCOMPARE(project->mcastCount(), 0);
        // The renamed program "9_Kept" and the other catalogue programs are gone, replaced by the
        // default pair.
        QCOMPARE(configSummary(db), (QStringList{":0:48000", "curConfig:-1:48000"}));
        QVERIFY(pl->dspConfigList.isEmpty()); // not a DSP model: no configuration at all
    }

    // The sample catalogue shipped in the program folder fits the model lists and its programs
    // fit its devices.
    void shippedSample()
    {
        const QString root = QStringLiteral(TL_TEST_DATA_DIR "/../../resources/programdir/offlineConfig");
        const QList<CatalogueType> types = OfflineCatalogue(root).loadCatalogue();
        QCOMPARE(types.size(), 2);
        OfflineData *project = OfflineData::instance();
        // Collects the kinds of device the sample covers. Being a set it counts each kind once,
        // and the check for 3 at the end fails if the sample loses one of them.
        QSet<QString> features;
        for (const CatalogueType &type : types) {
            QVERIFY(QFile::exists(type.iconPath));
            for (const CatalogueModel &model : type.models) {
                QVERIFY2(QFile::exists(model.picturePath), qPrintable(model.devModel));
                Device_t *dev = project->createOfflineDevice(model.handOnText, model.dspTexts);
                const QString tag = dev->devId + QLatin1Char(' ') + dev->model;
                // The type is given twice, by the catalogue's grouping and in the model's own
                // entry, and the two must agree.
                QCOMPARE(dev->devListInfo.type.toInt(), type.type);
                QVERIFY2(dev->devListInfo.sampleRateList.contains(48000), qPrintable(tag));
                QVERIFY2(dev->devListInfo.packetTimeList.contains(dev->packetTime), qPrintable(tag));
                // Only models whose rate can change offer more than one.
                QCOMPARE(dev->devListInfo.sampleRateList.size() > 1, DevModelLists::contains(3, dev->model));
                // Read as a condition: a model outside list 5 must offer exactly one packet time.
                QVERIFY2(DevModelLists::contains(5, dev->model) ||
                             dev->devListInfo.packetTimeList.size() == 1,
                         qPrintable(tag));
                // List 6 models have preamp settings, so they need at least one analogue input for
                // them.
                QVERIFY2(!DevModelLists::contains(6, dev->model) || dev->phyChNumRx > 0, qPrintable(tag));
                // Must come before the loop, which uses this configuration to check each program
                // and would otherwise go through a null pointer.
                QVERIFY2(configNamed(dev, QStringLiteral("curConfig")), qPrintable(tag));
                for (const QString &text : model.dspTexts) {
                    QJsonObject program = QJsonDocument::fromJson(text.toUtf8()).object();
                    // A program may come without its "config" wrapper, as in
                    // catalogueProgramForms(). It is wrapped here so that both forms reach the
                    // check in the same shape.
                    if (!program.contains(QLatin1String("config")))
                        program = QJsonObject{{"config", program}};
                    QVERIFY2(configNamed(dev, "curConfig")
                                 ->checkConfigJson(QString::fromUtf8(QJsonDocument(program).toJson())),
                             qPrintable(tag));
                }
                if (DevModelLists::isLargeMatrixCode(dev->model))
                    features << QStringLiteral("large matrix");
                if (OfflineData::modelKeepsDsp(dev->model) && !model.dspTexts.isEmpty())
                    features << QStringLiteral("DSP programs");
                if (!DevModelLists::contains(9, dev->model))
                    features << QStringLiteral("no DSP");
                delete dev;
            }
        }
        QCOMPARE(features.size(), 3);
    }

    // The event loop runs while a project is written or read; what happens meanwhile must not
    // break the job.
    void eventsDuringJobs()
    {
        const auto models = catalogueModels();
        OfflineData *project = OfflineData::instance();
        Device_t *first = addFromCatalogue(project, models.value("PL2"));
        // The middle one of three devices is to disappear during the save, leaving PL2-1 and
        // PL2-3.
        Device_t *second = addFromCatalogue(project, models.value("PL2"));
        addFromCatalogue(project, models.value("PL2"));
        // A zero timer fires only once events are processed, which first happens inside
        // saveToJson(). The removal thus falls in the middle of the job, and the writer must not
        // go on using the deleted device. With project as context, the timer is dropped if the
        // project goes first.
        QTimer::singleShot(0, project, [project, second] { project->removeDevice(second); });
        const QString text = project->saveToJson();
        const QList<ArchiveDeviceEntry> saved = OfflineData::listArchiveDevices(text);
        QCOMPARE(saved.size(), 2);
        QCOMPARE(saved.at(0).devId, first->devId);
        QCOMPARE(saved.at(1).devId, QStringLiteral("PL2-3"));

        // The loader does not hold the project's lock while other code runs.
        OfflineData::destroyInstance();
        project = OfflineData::instance();
        bool lockFree = false;
        // The try happens inside the load, on the same thread, and would fail on an ordinary mutex
        // the loader was still holding. As lockFree starts as false, the test also fails if no
        // events are processed at all.
        QTimer::singleShot(0, [&lockFree] {
            lockFree = g_devListMutex.tryLock();
            if (lockFree)
                g_devListMutex.unlock();
        });
        project->loadDevArray(text);
        QVERIFY(lockFree);
        QCOMPARE(project->deviceCount(), 2);

        // The project deleted in the middle of a load or a save.
        QTimer::singleShot(0, [] { OfflineData::destroyInstance(); });
        project->loadDevArray(text);
        // The loader must notice that its project is gone and must not create a new one. The local
        // pointer is invalid now, so it is fetched again below.
        QCOMPARE(g_offlineData.load(), nullptr);
        project = OfflineData::instance();
        // Loads the devices again so that the following save has something to write when the
        // project is destroyed.
        project->loadDevArray(text);
        QTimer::singleShot(0, [] { OfflineData::destroyInstance(); });
        // An interrupted save returns an empty text, not a partial archive that a caller could
        // take for a complete one.
        QCOMPARE(project->saveToJson(), QString());
        // instance() creates a new, empty project here; nothing of the destroyed one may turn up
        // in it.
        QCOMPARE(OfflineData::instance()->deviceCount(), 0);
    }
};

// This main function sets up an application object without a GUI, which is enough for the zero
// timers and lets the tests run without a display.
QTEST_GUILESS_MAIN(TestOfflineProject)
#include "tst_offlineproject.moc"
