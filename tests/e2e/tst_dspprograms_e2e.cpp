// The DSP program page against the stored programs of simulated devices in the network test bed:
// save, load and rename; export of all programs from one device and import into an empty one;
// single export (cancelled and written), conversion of an old-version program, and an import as
// the device's default configuration; a factory load confirmed long after its request; list
// reads answered out of order or lost, and a save answer that names another program.
//
// Screenshots under Xvfb: TL_SCREENSHOT=<png stem> with QT_QPA_PLATFORM=xcb runs
// screenshotProgramPage (Chinese and English), which otherwise skips.

#include "app/appglobals.h"
#include "app/settingskeys.h"
#include "bedfixture.h"
#include "core/deviceregistry.h"
#include "core/mythread.h"
#include "devicewindow/devicewindow.h"
#include "devicewindow/devicewindowform.h"
#include "devicewindow/devwin.h"
#include "dialoganswerer.h"
#include "dsp/programs/dspprogramform.h"
#include "dsp/programs/programitemform.h"
#include "dsp/window/devdspdialog.h"
#include "inputanswerer.h"
#include "mainwindow.h"
#include "modalcatcher.h"
#include "platform/fontsubstitutes.h"
#include "shell/appstartup.h"
#include "shell/managerbt.h"
#include "shell/mysnackbar.h"
#include "shell/topmenuform.h"
#include "waitlimits.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QUdpSocket>
#include <QtTest>

namespace {

const QString kSource = QStringLiteral("PRG-0101");
const QString kEmpty = QStringLiteral("PRG-0202");
// Answers its list reads late and out of order, and its saves late.
const QString kUneven = QStringLiteral("PRG-0303");
// Loses its answer to the second list read.
const QString kLossy = QStringLiteral("PRG-0404");
// Answers label reads late; runs 02_band.
const QString kLateLabel = QStringLiteral("PRG-0505");
constexpr int kLateLabelMs = 5000;
constexpr int kLateMs = 31000;
constexpr int kOlderListMs = 12000;
constexpr int kNewerListMs = 2000;
constexpr int kSaveMs = 3000;

QJsonObject parse(const QString &text)
{
    return QJsonDocument::fromJson(text.toUtf8()).object();
}

QString field(const QJsonObject &logEntry, const char *key)
{
    return parse(logEntry.value(QLatin1String("text")).toString()).value(QLatin1String(key)).toString();
}

QJsonObject readObject(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(f.readAll()).object() : QJsonObject();
}

QJsonObject fixture(const QString &name)
{
    QFile f(QStringLiteral(TL_TEST_DATA_DIR "/dsp/") + name);
    return f.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(f.readAll()).object() : QJsonObject();
}

QJsonObject device(const QString &id, const QString &ip)
{
    return QJsonObject{{"devId", id},
                       {"ip", ip},
                       {"name", id + QStringLiteral(" box")},
                       {"model", "kvr208"},
                       {"firmware", "3.1.10"},
                       {"announce", true},
                       {"announceMs", 1000},
                       {"chNumRx", "8"},
                       {"chNumTx", "8"},
                       {"phyChNumRx", "2"},
                       {"phyChNumTx", "2"}};
}

QJsonObject currentConfig(const QString &custom)
{
    return QJsonObject{{"customStr", custom}, {"sampleRate", "48000"}, {"version", "4"}};
}

bool ready(const QString &devId)
{
    const s_dev_detail d = getDevDetail(devId);
    return d.version == QLatin1String("3.1.10") && d.rxChNameList.size() == 8 && d.txChNameList.size() == 8;
}

QString tx(const char *source)
{
    return QCoreApplication::translate("DspProgramForm", source);
}

} // namespace

class TestDspProgramsE2e : public QObject
{
    Q_OBJECT

private:
    DevsimRun m_sim;
    MainWindow *m_window = nullptr;
    QTemporaryDir m_dir;
    QJsonObject m_seeded; // stored name -> configuration of the source device
    QString m_unevenIp;
    QString m_lossyIp;

    QList<QJsonObject> logged(const QString &dir, const QString &devId, const QString &ops) const
    {
        QList<QJsonObject> result;
        for (const QJsonObject &e : m_sim.entries(dir, devId)) {
            if (field(e, "ops") == ops)
                result << e;
        }
        return result;
    }

    // labelDir "in": returns once the label is asked for, not answered.
    DspProgramForm *openPage(const QString &devId, const char *labelDir = "out")
    {
        // A fresh window each time: its page asks for the list anew.
        for (const QString &other : {kSource, kEmpty, kUneven, kLossy, kLateLabel}) {
            QPointer<DevWin> open = m_window->devWindow(other);
            if (open)
                open->close();
            if (!DevsimRun::waitFor([&] { return open.isNull(); }, WaitLimits::kGenerousMs))
                return nullptr;
        }
        const int labels = logged(labelDir, devId, "getDefaultFile").size();
        m_window->slot_showDevWindow(devId);
        QPointer<DevWin> win = m_window->devWindow(devId);
        if (!win)
            return nullptr;
        DeviceWindow *dw = win->deviceWindow();
        dw->form().dsp_bt->click();
        DevDspDialog *w = dw->dspWindow();
        if (!w)
            return nullptr;
        w->form().pb_program->click();
        DspProgramForm *page = w->form().pg_program;
        // The list arrives after the configuration, the label after the list.
        if (!DevsimRun::waitFor([&] { return logged(labelDir, devId, "getDefaultFile").size() > labels; },
                                WaitLimits::kGenerousMs))
            return nullptr;
        QTest::qWait(200);
        return page;
    }

    static QString toast(DspProgramForm *page) { return page->snackbar()->button()->text(); }
    static void click(DspProgramForm *page, const char *name)
    {
        page->findChild<QPushButton *>(QLatin1String(name))->click();
    }

private slots:
    void initTestCase()
    {
        if (!DevsimRun::inBed())
            QSKIP("needs the network test bed (tests/bed/netbed.sh)");
        QVERIFY(m_dir.isValid());
        QDir::setCurrent(m_dir.path());
        const QStringList ips = DevsimRun::deviceAddresses();
        QVERIFY(ips.size() >= 2);
        const QJsonObject legacy = fixture(QStringLiteral("program_v3.json"));
        QCOMPARE(legacy.value(QLatin1String("version")).toString(), QStringLiteral("3"));
        m_seeded = {
            {"01_speech", currentConfig("speech")}, {"07_band", currentConfig("band")}, {"legacy", legacy}};
        QJsonArray programs;
        for (const QString &name :
             {QStringLiteral("01_speech"), QStringLiteral("legacy"), QStringLiteral("07_band")})
            programs.append(QJsonObject{{"name", name}, {"config", m_seeded.value(name)}});
        QJsonObject source = device(kSource, ips.at(0));
        source.insert(QStringLiteral("dspPrograms"), programs);
        QString error;
        // The second device is slow to confirm a factory load: longer than any wait the page had.
        QJsonObject slow = device(kEmpty, ips.at(1));
        slow.insert(QStringLiteral("dspProgramsAnswerMs"), QJsonObject{{"loadFromFactory", kLateMs}});
        // The first list read (the page's own on opening) is answered at once, the next one late
        // and every later one soon; saves are confirmed late.
        QVERIFY(ips.size() >= 3);
        m_unevenIp = ips.at(2);
        QJsonObject uneven = device(kUneven, m_unevenIp);
        QJsonArray unevenPrograms;
        for (const QString &name : {QStringLiteral("01_speech"), QStringLiteral("07_band")})
            unevenPrograms.append(QJsonObject{{"name", name}, {"config", m_seeded.value(name)}});
        uneven.insert(QStringLiteral("dspPrograms"), unevenPrograms);
        uneven.insert(QStringLiteral("dspProgramsAnswerMs"),
                      QJsonObject{{"getConfigNameArr", QJsonArray{0, kOlderListMs, kNewerListMs}},
                                  {"saveToFile", kSaveMs}});
        QVERIFY(ips.size() >= 4);
        m_lossyIp = ips.at(3);
        QJsonObject lossy = device(kLossy, m_lossyIp);
        lossy.insert(QStringLiteral("dspPrograms"), unevenPrograms);
        lossy.insert(QStringLiteral("dspProgramsLose"), QJsonObject{{"getConfigNameArr", QJsonArray{2}}});
        QVERIFY(ips.size() >= 5);
        QJsonObject lateLabel = device(kLateLabel, ips.at(4));
        QJsonArray lateLabelPrograms;
        for (const QString &name :
             {QStringLiteral("01_speech"), QStringLiteral("02_band"), QStringLiteral("03_hall")})
            lateLabelPrograms.append(QJsonObject{{"name", name}, {"config", currentConfig(name)}});
        lateLabel.insert(QStringLiteral("dspPrograms"), lateLabelPrograms);
        lateLabel.insert(QStringLiteral("dspDefaultFile"), QStringLiteral("02_band"));
        lateLabel.insert(QStringLiteral("dspProgramsAnswerMs"), QJsonObject{{"getDefaultFile", kLateLabelMs}});
        QVERIFY2(m_sim.start({source, slow, uneven, lossy, lateLabel}, &error), qPrintable(error));
        SettingsKeys::writeLanguage(false);
        if (!qEnvironmentVariableIsEmpty("TL_SCREENSHOT")) {
            // Pictures at the size and fonts the program gives itself (TL_SCREEN).
            AppStartup::applyScreenScale();
            installFontSubstitutes();
        }
        m_window = new MainWindow;
        m_window->show();
        QVERIFY(DevsimRun::waitFor(
            [] { return ready(kSource) && ready(kEmpty) && ready(kUneven) && ready(kLossy) && ready(kLateLabel); },
            WaitLimits::kGenerousMs));
    }

    void cleanupTestCase()
    {
        delete m_window;
        m_window = nullptr;
        m_sim.stop();
    }

    void rowsFromTheDevice()
    {
        DspProgramForm *page = openPage(kSource);
        QVERIFY(page);
        QTRY_COMPARE_WITH_TIMEOUT(page->row(1)->getName(), QStringLiteral("speech"),
                                  WaitLimits::generousMs());
        QCOMPARE(page->row(7)->getName(), QStringLiteral("band"));
        QCOMPARE(page->row(2)->getName(), QStringLiteral("legacy"));
        QVERIFY(page->row(2)->isOldVersion());
        // The current program is asked for once the names are in.
        QVERIFY(DevsimRun::waitFor([page] { return !page->currentLabel()->text().isEmpty(); },
                                   WaitLimits::kGenerousMs));
        QCOMPARE(page->currentLabel()->text(), tx("0 系统默认"));
    }

    void saveLoadRename()
    {
        DspProgramForm *page = openPage(kSource);
        QVERIFY(page);
        InputAnswerer input;
        DialogAnswerer answers;

        page->checkIndex(3);
        input.texts = QStringList{QStringLiteral("hall")};
        click(page, "pb_save");
        QVERIFY(DevsimRun::waitFor([&] { return !logged("in", kSource, "saveToFile").isEmpty(); },
                                   WaitLimits::kGenerousMs));
        const QJsonObject save = logged("in", kSource, "saveToFile").first();
        QCOMPARE(field(save, "name"), QStringLiteral("03_hall"));
        QCOMPARE(field(save, "oldName"), QStringLiteral("03_hall"));
        QTRY_COMPARE_WITH_TIMEOUT(page->row(3)->getName(), QStringLiteral("hall"), WaitLimits::generousMs());
        QCOMPARE(toast(page), tx("保存成功"));

        // Load: after its "succ" the label and the whole configuration are asked for again.
        const int configsBefore = logged("tcp-in", kSource, "getConfig").size();
        const int labelsBefore = logged("in", kSource, "getDefaultFile").size();
        click(page, "pb_load");
        QCOMPARE(answers.questions.size(), 1);
        QVERIFY(DevsimRun::waitFor([&] { return !logged("in", kSource, "loadFromFile").isEmpty(); },
                                   WaitLimits::kGenerousMs));
        QCOMPARE(field(logged("in", kSource, "loadFromFile").first(), "name"), QStringLiteral("03_hall"));
        QVERIFY(
            DevsimRun::waitFor([&] { return logged("tcp-in", kSource, "getConfig").size() > configsBefore; },
                               WaitLimits::kGenerousMs));
        QVERIFY(logged("in", kSource, "getDefaultFile").size() > labelsBefore);
        QTRY_COMPARE_WITH_TIMEOUT(page->currentLabel()->text(), QStringLiteral("3 hall"),
                                  WaitLimits::generousMs());

        // A rename stores the new name and deletes the old one itself, quietly.
        input.texts = QStringList{QStringLiteral("stage")};
        click(page, "pb_save");
        QCOMPARE(input.presets.last(), QStringLiteral("hall"));
        QVERIFY(DevsimRun::waitFor([&] { return !logged("in", kSource, "deleteFile").isEmpty(); },
                                   WaitLimits::kGenerousMs));
        const QJsonObject rename = logged("in", kSource, "saveToFile").last();
        QCOMPARE(field(rename, "name"), QStringLiteral("03_stage"));
        QCOMPARE(field(rename, "oldName"), QStringLiteral("03_hall"));
        const QJsonObject deletion = logged("in", kSource, "deleteFile").first();
        QCOMPARE(field(deletion, "name"), QStringLiteral("03_hall"));
        QCOMPARE(field(deletion, "isUser"), QStringLiteral("0"));
        QTRY_COMPARE_WITH_TIMEOUT(page->row(3)->getName(), QStringLiteral("stage"), WaitLimits::generousMs());
        QCOMPARE(toast(page), tx("保存成功"));
    }

    // Export of all slot programs; a second press while it runs starts nothing.
    void exportAllThenImportAllIntoAnEmptyDevice()
    {
        DspProgramForm *page = openPage(kSource);
        QVERIFY(page);
        ModalCatcher modal;
        const QString file = m_dir.filePath(QStringLiteral("all.dtl"));
        modal.onFileDialog = [&](QFileDialog *d) { ModalCatcher::chooseFile(d, file); };
        const QStringList exported = page->table().slotNames();
        QCOMPARE(exported.size(), 3);
        click(page, "pb_export_all");
        click(page, "pb_export_all");
        QCOMPARE(toast(page), tx("正在导出，请稍候"));
        QTRY_COMPARE_WITH_TIMEOUT(toast(page), tx("导出成功"), WaitLimits::generousMs());
        QVERIFY(QFile::exists(file));
        QCOMPARE(logged("tcp-in", kSource, "getConfigByName").size(), 3);
        QJsonObject sourceConfigs;
        for (const QJsonObject &e : logged("tcp-out", kSource, "getConfigByName")) {
            const QJsonObject reply = parse(e.value(QLatin1String("text")).toString());
            sourceConfigs.insert(reply.value(QLatin1String("name")).toString(),
                                 reply.value(QLatin1String("config")));
        }

        page = openPage(kEmpty);
        QVERIFY(page);
        QVERIFY(page->table().slotNames().isEmpty());
        DialogAnswerer answers;
        modal.onFileDialog = [&](QFileDialog *d) { ModalCatcher::chooseFile(d, file); };
        click(page, "pb_import_all");
        QCOMPARE(answers.questions.size(), 1);
        QTRY_COMPARE_WITH_TIMEOUT(toast(page), tx("导入成功"), WaitLimits::generousMs());
        QTRY_COMPARE_WITH_TIMEOUT(page->table().slotNames().size(), exported.size(),
                                  WaitLimits::generousMs());
        QStringList a = exported;
        QStringList b = page->table().slotNames();
        a.sort();
        b.sort();
        QCOMPARE(b, a);
        const QList<QJsonObject> saves = logged("tcp-in", kEmpty, "saveConfigToFile");
        QCOMPARE(saves.size(), exported.size());
        for (const QJsonObject &e : saves) {
            const QJsonObject request = parse(e.value(QLatin1String("text")).toString());
            QCOMPARE(request.value(QLatin1String("subTag")).toString(), QStringLiteral("importAll"));
            QCOMPARE(request.value(QLatin1String("config")),
                     sourceConfigs.value(request.value(QLatin1String("name")).toString()));
        }
    }

    void singleExportAndConversion()
    {
        DspProgramForm *page = openPage(kSource);
        QVERIFY(page);
        ModalCatcher modal;
        DialogAnswerer answers;

        // The save dialog opens with the reply; cancelling it writes nothing.
        const QString band = m_dir.filePath(QStringLiteral("band.dt"));
        page->checkIndex(7);
        const int before = logged("tcp-out", kSource, "getConfigByName").size();
        click(page, "pb_export");
        QVERIFY(
            DevsimRun::waitFor([&] { return logged("tcp-out", kSource, "getConfigByName").size() > before; },
                               WaitLimits::kGenerousMs));
        QTest::qWait(300);
        QVERIFY(!QFile::exists(band));
        modal.onFileDialog = [&](QFileDialog *d) { ModalCatcher::chooseFile(d, band); };
        click(page, "pb_export");
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(band), WaitLimits::generousMs());
        QTRY_COMPARE_WITH_TIMEOUT(toast(page), tx("导出成功"), WaitLimits::generousMs());
        const QJsonObject bandFile = readObject(band);
        QCOMPARE(bandFile.value(QLatin1String("name")).toString(), QStringLiteral("band"));
        QCOMPARE(bandFile.value(QLatin1String("config")).toObject(), currentConfig("band"));

        // The old-version program is fetched unchanged and converted here.
        int legacyRow = -1;
        for (int n = 1; n <= 20 && legacyRow < 0; ++n) {
            if (page->table().isOldVersion(n))
                legacyRow = n;
        }
        QVERIFY(legacyRow > 0);
        page->checkIndex(legacyRow);
        QVERIFY(page->findChild<QPushButton *>(QStringLiteral("pb_convert"))->isVisible());
        const QString legacy = m_dir.filePath(QStringLiteral("legacy.dt"));
        modal.onFileDialog = [&](QFileDialog *d) { ModalCatcher::chooseFile(d, legacy); };
        click(page, "pb_convert");
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(legacy), WaitLimits::generousMs());
        const QJsonObject request = parse(
            logged("tcp-in", kSource, "getConfigByName").last().value(QLatin1String("text")).toString());
        QCOMPARE(request.value(QLatin1String("convert")).toString(), QStringLiteral("1"));
        const QJsonObject converted = readObject(legacy);
        QCOMPARE(converted.value(QLatin1String("name")).toString(), QStringLiteral("legacy"));
        QCOMPARE(
            converted.value(QLatin1String("config")).toObject().value(QLatin1String("version")).toString(),
            QStringLiteral("4"));
        QVERIFY(answers.messages.isEmpty());

        // Program 0 takes a file as the device's default configuration, at its sample rate.
        page->checkIndex(0);
        modal.onFileDialog = [&](QFileDialog *d) { ModalCatcher::chooseFile(d, band); };
        click(page, "pb_import");
        QVERIFY(DevsimRun::waitFor([&] { return !logged("tcp-in", kSource, "setFactoryConfig").isEmpty(); },
                                   WaitLimits::kGenerousMs));
        const QString factory =
            logged("tcp-in", kSource, "setFactoryConfig").first().value(QLatin1String("text")).toString();
        QVERIFY2(factory.contains(QLatin1String("\"sampleRate\":\"48000\"")), qPrintable(factory));
        QVERIFY2(factory.endsWith(QLatin1String(",\"config\":") +
                                  QJsonDocument(currentConfig("band")).toJson(QJsonDocument::Compact) +
                                  QLatin1Char('}')),
                 qPrintable(factory));
        QTRY_COMPARE_WITH_TIMEOUT(toast(page), tx("导入成功"), WaitLimits::generousMs());
    }

    // A factory load confirmed half a minute late still ends with its message and a fresh read
    // of the configuration the device now runs.
    void lateFactoryLoad()
    {
        DspProgramForm *page = openPage(kEmpty);
        QVERIFY(page);
        DialogAnswerer answers;
        const int configsBefore = logged("tcp-in", kEmpty, "getConfig").size();
        page->checkIndex(0);
        click(page, "pb_load");
        QCOMPARE(answers.questions.size(), 1);
        QVERIFY(DevsimRun::waitFor([&] { return !logged("in", kEmpty, "loadFromFactory").isEmpty(); },
                                   WaitLimits::kGenerousMs));
        QVERIFY(DevsimRun::waitFor([&] { return !logged("out", kEmpty, "loadFromFactory").isEmpty(); },
                                   kLateMs + WaitLimits::kGenerousMs));
        QTRY_COMPARE_WITH_TIMEOUT(toast(page), tx("加载成功"), WaitLimits::generousMs());
        QVERIFY(
            DevsimRun::waitFor([&] { return logged("tcp-in", kEmpty, "getConfig").size() > configsBefore; },
                               WaitLimits::kGenerousMs));
    }

    // Two list reads 0.3 s apart while another controller deletes a program: the older is
    // answered at 12 s with the old list, the newer at 2 s with the new one. The rows end on the
    // device's list and stay so; the older answer never brings the deleted program back.
    void listReadsAnsweredOutOfOrder()
    {
        DspProgramForm *page = openPage(kUneven);
        QVERIFY(page);
        // The delays of the device's list answers count from this first read.
        QCOMPARE(logged("in", kUneven, "getConfigNameArr").size(), 1);
        QTRY_COMPARE_WITH_TIMEOUT(page->row(7)->getName(), QStringLiteral("band"), WaitLimits::generousMs());

        // The window reads the list again, as after each read of its configuration.
        page->setDevice(kUneven, page->dspData());
        QVERIFY(QTest::qWaitFor([&] { return logged("in", kUneven, "getConfigNameArr").size() == 2; },
                                WaitLimits::generousMs()));
        QUdpSocket other;
        const QByteArray deletion =
            R"({"isUser":"1","name":"07_band","ops":"deleteFile","uiTag":"dspUiTag"})";
        QCOMPARE(other.writeDatagram(deletion, QHostAddress(m_unevenIp), 8999), qint64(deletion.size()));
        QVERIFY(QTest::qWaitFor([&] { return logged("out", kUneven, "deleteFile").size() == 1; },
                                WaitLimits::generousMs()));
        QTest::qWait(300); // the second read 0.3 s after the first (a lower bound)
        page->setDevice(kUneven, page->dspData());

        // The older answer leaves last, with the list as it was before the deletion.
        QVERIFY(QTest::qWaitFor([&] { return logged("out", kUneven, "getConfigNameArr").size() >= 3; },
                                kOlderListMs + WaitLimits::generousMs()));
        QTRY_COMPARE_WITH_TIMEOUT(page->row(7)->getName(), QString(), WaitLimits::generousMs());
        QCOMPARE(page->row(1)->getName(), QStringLiteral("speech"));
        // And it stays so (a lower bound: longer than the device takes to answer a read).
        QTest::qWait(kNewerListMs + 1000);
        QCOMPARE(page->row(7)->getName(), QString());
    }

    // Two list reads overlap after another controller deleted a program, and the device's
    // answer to the first is lost: the page gives it up, reads again and lists what the device
    // holds, without the window being reopened.
    void lostListAnswer()
    {
        DspProgramForm *page = openPage(kLossy);
        QVERIFY(page);
        QCOMPARE(logged("in", kLossy, "getConfigNameArr").size(), 1);
        QTRY_COMPARE_WITH_TIMEOUT(page->row(7)->getName(), QStringLiteral("band"), WaitLimits::generousMs());
        QUdpSocket other;
        const QByteArray deletion =
            R"({"isUser":"1","name":"07_band","ops":"deleteFile","uiTag":"dspUiTag"})";
        QCOMPARE(other.writeDatagram(deletion, QHostAddress(m_lossyIp), 8999), qint64(deletion.size()));
        QVERIFY(QTest::qWaitFor([&] { return logged("out", kLossy, "deleteFile").size() == 1; },
                                WaitLimits::generousMs()));
        page->setDevice(kLossy, page->dspData());
        page->setDevice(kLossy, page->dspData());
        QVERIFY(QTest::qWaitFor([&] { return logged("in", kLossy, "getConfigNameArr").size() >= 3; },
                                WaitLimits::generousMs()));
        QTRY_COMPARE_WITH_TIMEOUT(page->row(7)->getName(), QString(),
                                  ProgramWaits::kMinGiveUpMs + WaitLimits::generousMs());
        QCOMPARE(page->row(1)->getName(), QStringLiteral("speech"));
        // The device answered every read but the second; the page read once more.
        QVERIFY(logged("in", kLossy, "getConfigNameArr").size() >= 4);
        QTRY_COMPARE_WITH_TIMEOUT(logged("out", kLossy, "getConfigNameArr").size(),
                                  logged("in", kLossy, "getConfigNameArr").size() - 1,
                                  WaitLimits::generousMs());
    }

    // While the user's save into slot 3 waits, a "succ" from the device's address names another
    // program as the one replaced: nothing is deleted on its word. The save's own answer is then
    // taken with its message.
    void saveAnswerNamingAnotherProgram()
    {
        DspProgramForm *page = openPage(kUneven);
        QVERIFY(page);
        QTRY_COMPARE_WITH_TIMEOUT(page->row(1)->getName(), QStringLiteral("speech"),
                                  WaitLimits::generousMs());
        InputAnswerer input;
        page->checkIndex(3);
        input.texts = QStringList{QStringLiteral("hall")};
        click(page, "pb_save");
        QVERIFY(QTest::qWaitFor([&] { return !logged("in", kUneven, "saveToFile").isEmpty(); },
                                WaitLimits::generousMs()));
        const QByteArray stray = R"({"devId":"PRG-0303","name":"03_hall","oldName":"01_speech",)"
                                 R"("ops":"saveToFile","result":"succ","uiTag":"dspUiTag"})";
        QVERIFY(DevsimRun::sendFrom(m_unevenIp, g_myThread->unicastPort(), stray));

        QVERIFY(QTest::qWaitFor([&] { return !logged("out", kUneven, "saveToFile").isEmpty(); },
                                kSaveMs + WaitLimits::generousMs()));
        QTRY_COMPARE_WITH_TIMEOUT(toast(page), tx("保存成功"), WaitLimits::generousMs());
        QTRY_COMPARE_WITH_TIMEOUT(page->row(3)->getName(), QStringLiteral("hall"), WaitLimits::generousMs());
        for (const QJsonObject &e : logged("in", kUneven, "deleteFile"))
            QVERIFY2(field(e, "name") != QLatin1String("01_speech"), qPrintable(field(e, "name")));
        QCOMPARE(page->row(1)->getName(), QStringLiteral("speech"));
    }

    // The device answers label reads 5 s late, and the user loads program 3 right after opening
    // the page, while the label read from before the load is owed. Until a read sent after the
    // load is answered the page does not know which program runs: it never shows the label from
    // before the load, nor asks to delete program 3, the one now running. Then it shows program 3.
    void labelReadFromBeforeALoad()
    {
        DspProgramForm *page = openPage(kLateLabel, "in");
        QVERIFY(page);
        QTRY_COMPARE_WITH_TIMEOUT(page->row(3)->getName(), QStringLiteral("hall"), WaitLimits::generousMs());
        QVERIFY(logged("out", kLateLabel, "getDefaultFile").isEmpty()); // still owed
        DialogAnswerer answers;
        answers.answers << true; // the load; every later question (a deletion) is refused
        for (int i = 0; i < 200; ++i)
            answers.answers << false;
        page->checkIndex(3);
        click(page, "pb_load");
        QCOMPARE(answers.questions.size(), 1);
        QTRY_COMPARE_WITH_TIMEOUT(toast(page), tx("加载成功"), WaitLimits::generousMs());
        const QString running = QStringLiteral("3 hall");
        // The label never shows the program from before the load, and program 3's deletion is
        // never asked.
        const auto check = [&] {
            if (page->currentLabel()->text() == QLatin1String("2 band"))
                return false;
            page->checkIndex(3);
            click(page, "pb_delete");
            return answers.questions.size() == 1;
        };
        QElapsedTimer clock;
        clock.start();
        while (page->currentLabel()->text() != running && clock.elapsed() < 4 * kLateLabelMs + WaitLimits::generousMs()) {
            QVERIFY2(check(), qPrintable(page->currentLabel()->text() + QLatin1Char(' ') +
                                         answers.questions.join(QLatin1Char('|'))));
            QTest::qWait(100);
        }
        QCOMPARE(page->currentLabel()->text(), running);
        // Every label read the page sent is answered, and none of them changes that.
        while (logged("out", kLateLabel, "getDefaultFile").size() < logged("in", kLateLabel, "getDefaultFile").size() &&
               clock.elapsed() < 8 * kLateLabelMs + WaitLimits::generousMs()) {
            QVERIFY2(check(), qPrintable(page->currentLabel()->text() + QLatin1Char(' ') +
                                         answers.questions.join(QLatin1Char('|'))));
            QTest::qWait(100);
        }
        QTest::qWait(500);
        QVERIFY(check());
        QCOMPARE(page->currentLabel()->text(), running);
        QCOMPARE(toast(page), tx("不能删除当前使用的程式"));
        QVERIFY(logged("in", kLateLabel, "deleteFile").isEmpty());
    }

    // The load and delete questions have no default: Enter and Return right after the click
    // answer nothing, the box shows Yes and No, and No (reached by Tab, pressed with Space) sends
    // nothing.
    void programQuestionsHaveNoDefault_data()
    {
        QTest::addColumn<bool>("factory");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("ops");
        QTest::newRow("load the system default") << true << "pb_load" << "loadFromFactory";
        QTest::newRow("load a program") << false << "pb_load" << "loadFromFile";
        QTest::newRow("delete a program") << false << "pb_delete" << "deleteFile";
    }
    void programQuestionsHaveNoDefault()
    {
        QFETCH(bool, factory);
        QFETCH(QString, button);
        QFETCH(QString, ops);
        DspProgramForm *page = openPage(kSource);
        QVERIFY(page);
        int slot = 0;
        for (int i = 1; !factory && i <= 20 && slot == 0; ++i) {
            if (!page->row(i)->getName().isEmpty() && page->row(i)->getName() != tx("系统默认"))
                slot = i;
        }
        QVERIFY(factory || slot > 0);
        QTest::mouseClick(page->row(slot), Qt::LeftButton);
        auto *opener = page->findChild<QPushButton *>(button);
        QVERIFY(opener && opener->isVisible());
        const int before = logged("in", kSource, ops).size();
        bool stayed = false;
        QStringList buttons;
        bool seen = false;
        QTimer::singleShot(0, [&] {
            QWidget *box = QApplication::activeModalWidget();
            QVERIFY(box);
            seen = true;
            QVERIFY(QTest::qWaitForWindowActive(box));
            auto *yes = box->findChild<QPushButton *>(QStringLiteral("ok_bt"));
            auto *no = box->findChild<QPushButton *>(QStringLiteral("cancel_bt"));
            QVERIFY(yes && no);
            buttons << yes->text() << no->text();
            QWidget *to = QApplication::focusWidget() ? QApplication::focusWidget() : box;
            QTest::keyClick(to, Qt::Key_Return);
            QTest::keyClick(to, Qt::Key_Enter);
            stayed = box->isVisible();
            for (int i = 0; i < 4 && box->isVisible() && QApplication::focusWidget() != no; ++i)
                QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : box, Qt::Key_Tab);
            if (box->isVisible() && QApplication::focusWidget() == no)
                QTest::keyClick(no, Qt::Key_Space);
            if (box->isVisible())
                QTest::mouseClick(no, Qt::LeftButton);
        });
        QTest::mouseClick(opener, Qt::LeftButton);
        QVERIFY(seen);
        QVERIFY(stayed);
        QCOMPARE(buttons, (QStringList{QCoreApplication::translate("RebootDialog", "是"),
                                       QCoreApplication::translate("RebootDialog", "否")}));
        // A status read that leaves after the answer has arrived: the answer's request would be there.
        const int reads = logged("in", kSource, "getVersion").size();
        QVERIFY(DevsimRun::waitFor([&] { return logged("in", kSource, "getVersion").size() > reads + 1; },
                                   WaitLimits::kGenerousMs));
        QCOMPARE(logged("in", kSource, ops).size(), before);
    }

    void screenshotProgramPage()
    {
        const QString shot = qEnvironmentVariable("TL_SCREENSHOT");
        if (shot.isEmpty())
            QSKIP("set TL_SCREENSHOT=<png stem> and run under Xvfb with QT_QPA_PLATFORM=xcb");
        CanSwitchLanguage = true;
        const auto grab = grabScreen;
        for (const bool chinese : {true, false}) {
            if (chinese)
                m_window->topMenuForm()->on_chinese_bt_clicked();
            else
                m_window->topMenuForm()->on_english_bt_clicked();
            DspProgramForm *page = openPage(kSource);
            QVERIFY(page);
            page->checkIndex(2);
            QTest::qWait(500);
            QVERIFY(grab(shot + (chinese ? QStringLiteral("-chs.png") : QStringLiteral("-en.png"))));
            // The message after a question whose program another client replaced meanwhile.
            page->snackbar()->showMessage(tx("程式%1已改变，未执行操作").arg(QStringLiteral("2 legacy")),
                                          false, 10);
            QTest::qWait(500);
            QVERIFY(grab(shot +
                         (chinese ? QStringLiteral("-changed-chs.png") : QStringLiteral("-changed-en.png"))));
        }
    }
};

QTEST_MAIN(TestDspProgramsE2e)
#include "tst_dspprograms_e2e.moc"
