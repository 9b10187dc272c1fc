// Export of online devices through the selection dialog, against simulated devices in the
// network test bed: a DSP model with stored programs, the virtual sound card and a model with
// microphone gains; the file is read back offline and compared with what the controller knows.
// A device that never answers its gain pages fails the export by the watchdog and leaves the
// old file as it was.
//
// Screenshots under Xvfb: TL_SCREENSHOT=<png stem> with QT_QPA_PLATFORM=xcb runs
// screenshotDialog (Chinese and English, each also with a check toast showing), which otherwise skips.

#include "app/appglobals.h"
#include "app/settingskeys.h"
#include "bedfixture.h"
#include "core/deviceregistry.h"
#include "dialoganswerer.h"
#include "dsp/model/cdevicedspdata.h"
#include "exportsteps.h"
#include "mainwindow.h"
#include "modalcatcher.h"
#include "offline/contentwidgetform.h"
#include "offline/export/onlinerecords.h"
#include "offline/offlinedata.h"
#include "offline/selectparametersform.h"
#include "platform/fontsubstitutes.h"
#include "shell/appstartup.h"
#include "shell/detaildialog.h"
#include "shell/mysnackbar.h"
#include "shell/topmenuform.h"
#include "waitlimits.h"

#include <QCheckBox>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QListWidget>
#include <QMap>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QtTest>

namespace {

// Four simulated devices, one main window and one selection dialog are set up once and shared by
// all cases. Each exporting case ticks its devices with open(), runs the export with exportTo(),
// which reports only that it ended, and then reads the toast and the file to learn how. Successful
// exports are loaded into a local OfflineData; two cases compare it with records built afresh from
// the live controller, so most expected values come from the controller's state and not from
// literals. The simulator's request log grows over the whole run, so a check on one export
// compares counts taken before and after it.
const QString kDsp = QStringLiteral("EXP-DSP1");
const QString kCard = QStringLiteral("EXP-CARD");
const QString kMic = QStringLiteral("EXP-MIC1");
const QString kSilent = QStringLiteral("EXP-SIL1");

// The name is the id plus " box", so the two always differ; secondExportWritesWhatTheDialogShows
// relies on that to tell an exported name from the id written in its place.
QJsonObject device(const QString &id, const QString &ip, const QString &model)
{
    return QJsonObject{{"devId", id},
                       {"ip", ip},
                       {"name", id + QStringLiteral(" box")},
                       {"model", model},
                       {"firmware", "3.1.10"},
                       {"announce", true},
                       {"announceMs", 1000},
                       {"chNumRx", "4"},
                       {"chNumTx", "4"},
                       {"phyChNumRx", "2"},
                       {"phyChNumTx", "2"}};
}

// initTestCase passes each program's own name as the custom string, so the stored configurations
// differ from each other in that field alone.
QJsonObject program(const QString &custom)
{
    return QJsonObject{{"customStr", custom}, {"sampleRate", "48000"}, {"version", "4"}};
}

bool ready(const QString &devId)
{
    return ExportSteps::fourChannelsReady(devId);
}

QString readFile(const QString &path)
{
    return ExportSteps::readFile(path);
}

// Gives the project's own entry, not a copy, or null when the id is absent. Callers check for null
// before they dereference it and use it only while the project is in scope.
Device_t *find(OfflineData &project, const QString &devId)
{
    for (Device_t *d : *project.deviceList()) {
        if (d->devId == devId)
            return d;
    }
    return nullptr;
}

// Flattens both route lists into text so that QCOMPARE can compare them and name the first
// difference. A unicast route from channel 0 of EXP-MIC1 to channel 1 reads "u EXP-MIC1 0 1";
// multicast lines start with "m". List order is kept, so the same routes in another order count as
// different.
QStringList routes(const Device_t *d)
{
    QStringList out;
    for (const OfflineUcastRoute *r : d->ucastRouteList)
        out << QStringLiteral("u %1 %2 %3").arg(r->srcDevId).arg(r->srcChId).arg(r->dstChId);
    for (const OfflineMcastRoute *r : d->mcastRouteList)
        out << QStringLiteral("m %1 %2 %3 %4")
                   .arg(r->mcastName)
                   .arg(r->sdp.dstIp)
                   .arg(r->srcChId)
                   .arg(r->dstChId);
    return out;
}

// One line per stream with its name, address, port and channel field, in list order; a stream
// missing on one side or listed in another place fails the comparison.
QStringList streams(const Device_t *d)
{
    QStringList out;
    for (const OfflineMcast *m : d->mcastList)
        out << QStringLiteral("%1 %2 %3 %4").arg(m->mcastName, m->ip).arg(m->port).arg(m->chNum);
    return out;
}

QStringList programs(const Device_t *d)
{
    QStringList out;
    for (const CDeviceDspData *c : d->dspConfigList)
        out << c->getConfigName();
    return out;
}

} // namespace

// Qt Test runs the private slots in the order they are declared, on the same devices. What a case
// changes on a device stays for the later ones: after exportWritesTheNamesHeldNow the card keeps
// its new names.
class TestExportE2e : public QObject
{
    Q_OBJECT

private:
    DevsimRun m_sim;
    MainWindow *m_window = nullptr;
    // Made in initTestCase once the devices are ready, and reused by every case, so open() has to
    // reset its selection each time.
    SelectParametersForm *m_form = nullptr;
    // Removed with its contents when the test object goes. Each case writes under its own file
    // names, so no case meets another's output.
    QTemporaryDir m_dir;

    // Opens the dialog as the top menu's export does, with only these devices checked.
    void open(const QStringList &devIds)
    {
        m_form->showMode(m_window, 1);
        // Drops the shared project before the list is filled, so an export does not start from one
        // that an earlier opening left behind.
        OfflineData::destroyInstance();
        m_form->clearSelection();
        m_form->setCheckAllDevices(true);
        m_form->refreshOnlineDevList();
        QListWidget *tree = m_form->deviceTree();
        // Runs after the refresh and sets every device row explicitly, on or off, so the ticks do
        // not depend on what the refresh chose. An id without a row is passed over silently; a
        // caller that needs all its devices has to check the selection itself.
        for (int i = 0; i < tree->count(); ++i) {
            auto *row = qobject_cast<ContentWidgetForm *>(tree->itemWidget(tree->item(i)));
            if (!row)
                continue;
            // The row's check box carries the device id before the first colon of its object name,
            // so "EXP-DSP1:x" gives "EXP-DSP1".
            const QString devId = row->checkBox()->objectName().section(QLatin1Char(':'), 0, 0);
            row->checkBox()->setChecked(devIds.contains(devId));
        }
    }

    // Returns true when the export has ended, whether it worked or not: the silent device's
    // failing export gives true as well. Callers tell the two apart by the toast and the detail
    // dialog.
    bool exportTo(const QString &file)
    {
        ModalCatcher modal;
        modal.onFileDialog = [&](QFileDialog *d) { ModalCatcher::chooseFile(d, file); };
        // The save dialog asks before it replaces a file (inside the catcher's own call).
        DialogAnswerer overwrite;
        // The catcher and the spy both stand before the click: the file dialog has to be answered
        // while the click is being handled, and a finish signal sent that early would otherwise be
        // missed.
        QSignalSpy finished(m_form, &SelectParametersForm::signal_finish);
        m_form->findChild<QPushButton *>(QStringLiteral("export_bt"))->click();
        return DevsimRun::waitFor([&] { return !finished.isEmpty(); }, WaitLimits::kGenerousMs);
    }

    // Counts over the log of the whole run, not of one export. Text that is not JSON parses to an
    // empty object and adds nothing.
    int countOps(const QString &devId, const char *ops) const
    {
        int n = 0;
        for (const QJsonObject &e : m_sim.entries("in", devId)) {
            const QJsonObject r = QJsonDocument::fromJson(e.value("text").toString().toUtf8()).object();
            n += r.value("ops").toString() == QLatin1String(ops) ? 1 : 0;
        }
        return n;
    }

    // Reads the text last set on the toast, whether or not it is still visible, so a check after
    // the export does not race with its hiding.
    QString toast() const { return m_form->findChild<MySnackbar *>()->button()->text(); }

private slots:
    void initTestCase()
    {
        // A skip here skips all the cases, yet cleanupTestCase still runs; the window pointer is
        // then null, which delete accepts.
        if (!DevsimRun::inBed())
            QSKIP("needs the network test bed (tests/bed/netbed.sh)");
        QVERIFY(m_dir.isValid());
        // A relative path used anywhere in the process now resolves inside the temporary folder.
        QDir::setCurrent(m_dir.path());
        const QStringList ips = DevsimRun::deviceAddresses();
        // One address for each of the four devices, indexes 0 to 3 below;
        // exportWritesTheNamesHeldNow uses index 1 again for the card.
        QVERIFY(ips.size() >= 4);
        QJsonObject dsp = device(kDsp, ips.at(0), QStringLiteral("kvr1616"));
        QJsonArray stored;
        for (const QString &name :
             {QStringLiteral("01_speech_a"), QStringLiteral("old"), QStringLiteral("07_band")})
            stored.append(QJsonObject{{"name", name}, {"config", program(name)}});
        dsp.insert(QStringLiteral("dspPrograms"), stored);
        // Names the program the device reports as loaded; the number it begins with is the current
        // program id expected after the export, 7.
        dsp.insert(QStringLiteral("dspDefaultFile"), QStringLiteral("07_band"));
        QJsonObject mic = device(kMic, ips.at(2), QStringLiteral("bridgebox_4i4o"));
        mic.insert(QStringLiteral("micGains"), QJsonArray{"3", "5"});
        // Same model as the DSP device, but it leaves this one request unanswered, so its export
        // stalls at the gain step while discovery and start-up still succeed.
        QJsonObject silent = device(kSilent, ips.at(3), QStringLiteral("kvr1616"));
        silent.insert(QStringLiteral("silent"), QJsonArray{"getAllPhyGainDbRx"});
        QString error;
        QVERIFY2(
            m_sim.start({dsp, device(kCard, ips.at(1), QStringLiteral("vPcmDock")), mic, silent}, &error),
            qPrintable(error));
        // Stored before the main window is built. The toast checks translate their source text
        // when they compare, so they do not depend on which language is loaded.
        SettingsKeys::writeLanguage(true);
        if (!qEnvironmentVariableIsEmpty("TL_SCREENSHOT")) {
            // Pictures at the size and fonts the program gives itself (TL_SCREEN).
            AppStartup::applyScreenScale();
            installFontSubstitutes();
        }
        m_window = new MainWindow;
        m_window->show();
        QVERIFY(DevsimRun::waitFor(
            [] { return ready(kDsp) && ready(kCard) && ready(kMic) && ready(kSilent); }, 30000));
        // The start-up queries are done (they ask for the address too).
        QVERIFY(DevsimRun::waitFor([this] { return countOps(kCard, "getIp") > 0; }, WaitLimits::kGenerousMs));
        // Leaves time for start-up requests still on their way. exportAndReadBack expects the
        // card's getIp count to stay the same over the export, and a late one would be blamed on
        // it.
        QTest::qWait(1000);
        m_form = new SelectParametersForm(m_window);
    }

    void cleanupTestCase()
    {
        // The window goes before the simulator, so the controller does not see its devices
        // disappear while it is still running.
        delete m_window;
        m_window = nullptr;
        m_sim.stop();
    }

    void exportAndReadBack()
    {
        const QString file = m_dir.filePath(QStringLiteral("three.odt"));
        // Routes polled and every device's own streams announced (by SAP, every 3 s) before the
        // export lists them: each stream of its table also known by its announcement.
        QVERIFY(DevsimRun::waitFor(
            [] {
                // Built anew at each poll, from the same live state the later comparison uses, so
                // a half-filled attempt leaves nothing for the next one.
                OfflineData probe;
                OnlineRecords::buildOnlineDevRecords(&probe);
                for (const QString &devId : {kDsp, kCard, kMic}) {
                    const s_lib_dev *lib = userCallLib_getDevById(devId.toUtf8().constData());
                    if (!lib || !isRouteComplete(lib))
                        return false;
                    int own = 0;
                    // The bound keeps the index inside the table whatever count the device
                    // reported, a negative one included. Only entries with a destination address
                    // are counted: with four entries of which two have one, the record has to list
                    // exactly two streams.
                    for (int i = 0; i < qBound(0, lib->mcastNumTx, LIB_TABLE_SIZE); ++i) {
                        const s_lib_tx_stream *tx = libTxStreamAt(lib, true, i);
                        own += tx && tx->sdp.dstIp != 0 ? 1 : 0;
                    }
                    const Device_t *d = find(probe, devId);
                    // An empty stream list counts as not ready, even when the table has no
                    // addressed entry either; otherwise 0 == 0 would end the wait before any
                    // stream was known.
                    if (!d || d->mcastList.isEmpty() || d->mcastList.size() != own)
                        return false;
                }
                return true;
            },
            WaitLimits::kGenerousMs));
        open({kDsp, kCard, kMic});
        // open() ignores ids it finds no row for, so this proves that all three devices are really
        // in the export.
        QCOMPARE(m_form->selectedDevIds().size(), 3);
        const int cardAddressBefore = countOps(kCard, "getIp");
        const int cardGainsBefore = countOps(kCard, "getAllPhyGainDbRx");
        // Typed without its extension: written under the name the load dialog's "*.odt" lists.
        QVERIFY(exportTo(m_dir.filePath(QStringLiteral("three"))));
        QCOMPARE(toast(), QCoreApplication::translate("SelectParametersForm", "导出成功"));
        QVERIFY(!m_form->detailDialog()->hasFailure());
        // The extension is added to the typed name; no second file is left under the bare one.
        QVERIFY(!QFile::exists(m_dir.filePath(QStringLiteral("three"))));

        const QString text = readFile(file);
        QVERIFY(OfflineData::checkFile(text));
        OfflineData loaded;
        loaded.loadDevArray(text);
        QCOMPARE(loaded.deviceCount(), 3);
        // What the controller knows now, built afresh.
        OfflineData known;
        // Built after the export and compared with the file field by field, so the values have to
        // hold still between the two; no case changes the devices before this point.
        OnlineRecords::buildOnlineDevRecords(&known);
        for (const QString &devId : {kDsp, kCard, kMic}) {
            const Device_t *a = find(loaded, devId);
            const Device_t *k = find(known, devId);
            // Guards the dereferences below and the later find(loaded, kDsp) calls that are not
            // checked again: a failed check leaves the test function.
            QVERIFY2(a && k, qPrintable(devId));
            QCOMPARE(a->devName, k->devName);
            QCOMPARE(a->sampleRate, k->sampleRate);
            QCOMPARE(a->sampleByteNum, k->sampleByteNum);
            QCOMPARE(a->packetTime, k->packetTime);
            QCOMPARE(a->rxChNameList, k->rxChNameList);
            QCOMPARE(routes(a), routes(k));
            QCOMPARE(streams(a), streams(k));
        }
        // Two empty route lists would compare equal above, so at least the DSP device must have a
        // route for that comparison to mean something.
        QVERIFY(!routes(find(loaded, kDsp)).isEmpty());

        // Every stored program, the old-version one too, the one loaded last marked current.
        const Device_t *dsp = find(loaded, kDsp);
        const QStringList names = programs(dsp);
        QVERIFY2(names.contains(QStringLiteral("01_speech_a")), qPrintable(names.join(',')));
        QVERIFY(names.contains(QStringLiteral("07_band")));
        QVERIFY(names.contains(QStringLiteral("old")));
        QCOMPARE(dsp->currentDspId, 7);
        // The virtual card: no address or DSP requests from the export, but its levels were read.
        QCOMPARE(countOps(kCard, "getIp"), cardAddressBefore);
        QVERIFY(countOps(kCard, "getAllPhyGainDbRx") > cardGainsBefore);
        // Looks at the whole log, so no TCP connection to the card may have been opened since the
        // simulator started, not just during this export.
        QVERIFY(m_sim.entries("tcp-open", kCard).isEmpty());
    }

    // Two exports from one opening, only "设备路由" ticked for the first: the dialog stays open and
    // the second writes what it shows then, field by field; here both files are the same.
    void secondExportWritesWhatTheDialogShows()
    {
        open({kDsp, kMic});
        QListWidget *params = m_form->parameterTree();
        // Looks the rows up afresh at each call, so no check box pointer is kept across an export.
        // The key is the object name up to ":checkBox", for example "3:0".
        const auto rowsOf = [params] {
            QMap<QString, QCheckBox *> out;
            for (int i = 0; i < params->count(); ++i) {
                if (auto *row = qobject_cast<ContentWidgetForm *>(params->itemWidget(params->item(i))))
                    out.insert(row->checkBox()->objectName().section(QLatin1String(":checkBox"), 0, 0),
                               row->checkBox());
            }
            return out;
        };
        for (QCheckBox *box : rowsOf())
            box->setChecked(false);
        // Row "3:0" has to exist: for an unknown key the map gives a null pointer, which this line
        // would dereference.
        rowsOf().value(QStringLiteral("3:0"))->setChecked(true);
        const QString first = m_dir.filePath(QStringLiteral("first.odt"));
        const QString second = m_dir.filePath(QStringLiteral("second.odt"));
        QVERIFY(exportTo(first));
        QCOMPARE(toast(), QCoreApplication::translate("SelectParametersForm", "导出成功"));
        QVERIFY(m_form->isVisible());
        // What the dialog shows now.
        QMap<QString, bool> shown;
        // Taken after the first export and used for every expectation below, so the case holds
        // whatever ticks the dialog shows by then.
        const auto rows = rowsOf();
        for (auto it = rows.cbegin(); it != rows.cend(); ++it)
            shown.insert(it.key(), it.value()->isChecked());
        // Pins the number of parameter rows; adding or removing one fails here, a reminder to look
        // at the expectations below.
        QCOMPARE(shown.size(), 13);
        // The finish signal can come before the dialog leaves its exporting state, so the second
        // export waits for that state to end.
        QVERIFY(DevsimRun::waitFor([this] { return !m_form->isExporting(); }, WaitLimits::kGenerousMs));
        QVERIFY(exportTo(second));
        QCOMPARE(toast(), QCoreApplication::translate("SelectParametersForm", "导出成功"));

        const QString a = readFile(first);
        const QString b = readFile(second);
        OfflineData loaded;
        loaded.loadDevArray(b);
        QCOMPARE(loaded.deviceCount(), 2);
        OfflineData known;
        OnlineRecords::buildOnlineDevRecords(&known);
        for (const QString &devId : {kDsp, kMic}) {
            const Device_t *d = find(loaded, devId);
            const Device_t *k = find(known, devId);
            QVERIFY2(d && k, qPrintable(devId));
            QCOMPARE(d->devName, shown.value("0:0") ? k->devName : devId);
            QStringList fixedNames;
            for (int i = 1; i <= k->rxChNameList.size(); ++i)
                fixedNames << QStringLiteral("In%1").arg(i);
            QCOMPARE(d->rxChNameList, shown.value("0:1") ? k->rxChNameList : fixedNames);
            QCOMPARE(d->sampleRate, shown.value("1:0") ? k->sampleRate : 48000);
            // This field and the next two are checked only when they are not ticked, against their
            // fixed values; a ticked one is not compared here.
            if (!shown.value("1:2"))
                QCOMPARE(d->delayMs, 5);
            if (!shown.value("1:3"))
                QCOMPARE(d->packetTime, 0.25f);
            if (!shown.value("1:4"))
                QCOMPARE(d->ptpPriority, 128);
            QCOMPARE(routes(d), shown.value("3:0") ? routes(k) : QStringList());
        }
        // One choice shown throughout: the two files agree key by key.
        const QJsonArray fa = QJsonDocument::fromJson(a.toUtf8()).object().value("devArray").toArray();
        const QJsonArray fb = QJsonDocument::fromJson(b.toUtf8()).object().value("devArray").toArray();
        QCOMPARE(fa.size(), fb.size());
        // Pairs the entries by position, so both files must also list the devices in the same
        // order.
        for (int i = 0; i < fa.size(); ++i) {
            const QJsonObject da = fa.at(i).toObject().value("devDetail").toObject();
            const QJsonObject db = fb.at(i).toObject().value("devDetail").toObject();
            for (const QString &key : da.keys())
                QVERIFY2(da.value(key) == db.value(key),
                         qPrintable(da.value("devId").toString() + " " + key));
            QCOMPARE(fa.at(i).toObject().value("devRoute"), fb.at(i).toObject().value("devRoute"));
        }
    }

    void silentDeviceFailsAndKeepsTheOldFile()
    {
        const QString file = m_dir.filePath(QStringLiteral("old.odt"));
        {
            // The inner block closes the file, and so flushes it, before the export runs. The
            // trailing "old" gives the text a mark that no export would write.
            QFile old(file);
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write("{\"devArray\":[]} old");
        }
        open({kSilent});
        QVERIFY(exportTo(file));
        // Taken as soon as the export has ended, so that reading and parsing the log does not add
        // to the measured time.
        const qint64 end = QDateTime::currentMSecsSinceEpoch();
        // The last progress is the first gain request: 15 idle ticks of 500 ms after it. Counted
        // from the request as devsim logged it, so a slow build's earlier steps do not count.
        qint64 asked = 0;
        for (const QJsonObject &e : m_sim.entries("in", kSilent)) {
            const QJsonObject r = QJsonDocument::fromJson(e.value("text").toString().toUtf8()).object();
            if (r.value("ops").toString() == QLatin1String("getAllPhyGainDbRx")) {
                asked = qint64(e.value("t").toDouble());
                break;
            }
        }
        // Without a logged gain request the start would stay 0 and the elapsed time would be
        // meaningless.
        QVERIFY(asked > 0);
        const qint64 ms = end - asked;
        // The first tick falls anywhere up to 500 ms after the request, so the fifteenth comes
        // between 7000 and 7500 ms. With the request 120 ms after a tick, the next tick is 380 ms
        // away and the last comes at 380 + 14 * 500 = 7380 ms. The scaled 2000 ms on top allow for
        // a slow machine.
        QVERIFY2(ms >= 7000 && ms <= 7500 + DevsimRun::scaledMs(2000), qPrintable(QString::number(ms)));
        QCOMPARE(toast(), QCoreApplication::translate("SelectParametersForm", "导出异常，请尝试重新导出"));
        QVERIFY(m_form->detailDialog()->hasFailure());
        QCOMPARE(readFile(file), QStringLiteral("{\"devArray\":[]} old"));
        QVERIFY(!m_form->isExporting());
    }

    // The device and two of its channels renamed by another controller: the export writes the
    // names the device holds then, the device's as it announced it, the channels' read.
    void exportWritesTheNamesHeldNow()
    {
        const QString to = DevsimRun::deviceAddresses().at(1);
        const auto otherControllerSends = [&](const QJsonObject &request) {
            return m_sim.otherControllerSends(kCard, to, request, 9991);
        };
        QVERIFY(otherControllerSends({{"ops", "setDevName"}, {"name", "Card renamed"}}));
        // Channel ids count from 0: id 0 is the first input name and id 1 the second output name
        // in the lists checked at the end.
        QVERIFY(otherControllerSends({{"ops", "setChNameRx"}, {"id", "0"}, {"name", "Lectern"}}));
        QVERIFY(otherControllerSends({{"ops", "setChNameTx"}, {"id", "1"}, {"name", "Stream two"}}));
        // Only the device name is waited for, since the controller learns it from an announcement.
        // The channel names need no wait because the export reads them from the device.
        QVERIFY(DevsimRun::waitFor([] { return getDevDetail(kCard).name == QLatin1String("Card renamed"); },
                                   WaitLimits::kGenerousMs));
        const QString file = m_dir.filePath(QStringLiteral("renamed.odt"));
        open({kCard});
        QVERIFY(exportTo(file));
        QCOMPARE(toast(), QCoreApplication::translate("SelectParametersForm", "导出成功"));
        OfflineData loaded;
        loaded.loadDevArray(readFile(file));
        const Device_t *card = find(loaded, kCard);
        QVERIFY(card);
        QCOMPARE(card->devName, QStringLiteral("Card renamed"));
        // value() gives an empty string when the list is too short, so a missing name fails the
        // comparison instead of reading past the end.
        QCOMPARE(card->rxChNameList.value(0), QStringLiteral("Lectern"));
        QCOMPARE(card->txChNameList.value(1), QStringLiteral("Stream two"));
    }

    void screenshotDialog()
    {
        const QString stem = qEnvironmentVariable("TL_SCREENSHOT");
        if (stem.isEmpty())
            QSKIP("TL_SCREENSHOT not set");
        // Set before the language buttons' handlers are called below.
        CanSwitchLanguage = true;
        for (const bool chinese : {true, false}) {
            if (chinese)
                m_window->topMenuForm()->on_chinese_bt_clicked();
            else
                m_window->topMenuForm()->on_english_bt_clicked();
            // Opened again after each language change, so the rows are filled in the language now
            // in use.
            open({kDsp, kMic});
            m_form->raise();
            QTest::qWait(500);
            QVERIFY(grabScreen(stem + (chinese ? QStringLiteral("-chs.png") : QStringLiteral("-en.png"))));
            // The check toast at rest, in the note's band.
            m_form->clearSelection();
            auto *toastBar = m_form->findChild<MySnackbar *>();
            // Nothing is selected at this point, so the click brings the check toast instead of a
            // file dialog. No catcher is in place here to answer one.
            m_form->findChild<QPushButton *>(QStringLiteral("export_bt"))->click();
            QTest::qWait(700);
            QVERIFY(toastBar->isVisible());
            QVERIFY(grabScreen(
                stem + (chinese ? QStringLiteral("-chs-toast.png") : QStringLiteral("-en-toast.png"))));
            // Waits until the toast has gone, so that it does not show in the next picture.
            QTRY_VERIFY_WITH_TIMEOUT(!toastBar->isVisible(), WaitLimits::generousMs());
            // In the restored window: inside it, its buttons in sight.
            auto *maxMin = m_window->findChild<QPushButton *>(QStringLiteral("max_min_bt"));
            m_form->hide();
            QTest::mouseClick(maxMin, Qt::LeftButton);
            QTest::qWait(500);
            open({kDsp, kMic});
            m_form->raise();
            QTest::qWait(500);
            QVERIFY(grabScreen(
                stem + (chinese ? QStringLiteral("-chs-restored.png") : QStringLiteral("-en-restored.png"))));
            m_form->hide();
            // The second click undoes the first, so the next language starts from the same window
            // state as this one.
            QTest::mouseClick(maxMin, Qt::LeftButton);
            QTest::qWait(500);
        }
    }
};

QTEST_MAIN(TestExportE2e)
#include "tst_export_e2e.moc"
