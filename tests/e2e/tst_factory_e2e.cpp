// The factory test dialog against a simulated bench in the network test bed: a signal source,
// a good device under test, one with a dead channel 5, one that never answers its level
// requests and one that answers late; a device under test and a second source that leave their
// addresses mid-run, and a dormant device that then starts at the address left. The result logs go to a
// temporary folder; "UserConfig.ini" (in the test process's own settings folder) is saved and put back. The
// provisioning page runs a fixture in place of the maker's tool (a script at tools/qorvex beside
// the test that logs its arguments and process id and prints "succ"; it then hangs while a flag
// file is there).
//
// Screenshots under Xvfb: TL_SCREENSHOT=<png stem> with QT_QPA_PLATFORM=xcb runs
// screenshotFactoryDialog (both languages, both pages), which otherwise skips.

#include "app/appglobals.h"
#include "app/settingskeys.h"
#include "bedfixture.h"
#include "core/deviceaccount.h"
#include "core/deviceaddress.h"
#include "core/deviceregistry.h"
#include "core/devrequests.h"
#include "core/udprequestsync.h"
#include "mainwindow.h"
#include "platform/fontsubstitutes.h"
#include "shell/appstartup.h"
#include "shell/mysnackbar.h"
#include "shell/topmenuform.h"
#include "tools/core/factorytestlog.h"
#include "tools/testsignaldialog.h"
#include "waitlimits.h"

#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QSettings>
#include <QTextEdit>
#include <QTimer>
#include <QtTest>

namespace {

const QString kSrc = QStringLiteral("SRC-0101");
const QString kDut = QStringLiteral("DUT-0202");
const QString kBad = QStringLiteral("BAD-0303");
const QString kMute = QStringLiteral("MUTE-0404");
const QString kSlow = QStringLiteral("SLOW-0505");
const QString kMover = QStringLiteral("MOVE-0606");
const QString kMovingSrc = QStringLiteral("MSRC-0707");
// Dormant: starts at the address a bench device has just left.
const QString kTaker = QStringLiteral("TAKE-0808");
constexpr int kDeviceCount = 7;
// Every answer of the slow device under test to the bench's requests comes this late.
constexpr int kSlowAnswerMs = 300;
// The answer to one level read of the devices that leave comes only after the bench's own 2 s
// limit: the bench is still waiting for it when the device leaves and the other one starts.
constexpr int kHeldAnswerMs = 2500;

QJsonObject parse(const QString &text)
{
    return QJsonDocument::fromJson(text.toUtf8()).object();
}

QString dialogText(const char *source)
{
    return QCoreApplication::translate("TestSignalDialog", source);
}

} // namespace

class TestFactoryE2e : public QObject
{
    Q_OBJECT

private:
    DevsimRun m_sim;
    MainWindow *m_window = nullptr;
    TestSignalDialog *m_dialog = nullptr;
    QTemporaryDir m_work;
    QString m_userConfigBackup;
    QString m_toolPath;
    QString m_toolLog;
    QStringList m_ips;

    template<typename W> W *child(const char *name, TestSignalDialog *dialog = nullptr) const
    {
        W *w = (dialog ? dialog : m_dialog)->findChild<W *>(QLatin1String(name));
        if (!w)
            qWarning() << "no widget" << name;
        return w;
    }

    QString record() const { return child<QTextEdit>("te_record")->toPlainText(); }
    // Lines of the record that report a passed channel.
    int passedLines() const
    {
        const QString tail = dialogText("通道%1=>输入电平:%2dBFS，反相抵消后电平:%3dbFS, 测试通过.")
                                 .section(QStringLiteral("%3"), 1);
        return record().count(tail);
    }
    // The record's report of a channel whose network input level is not on that channel alone.
    QString netInFailure(int channel) const
    {
        return dialogText("通道%1=>测试设备有路由时，网络输入唯一通道电平测试异常%2")
            .section(QStringLiteral("%2"), 0, 0)
            .arg(channel);
    }
    QString calibrated(int dots, int dots2) const
    {
        return dialogText("DelayDots=%1，DelayDots2=%2，校准通过").arg(dots).arg(dots2);
    }
    QString result() const { return child<QLabel>("lab_result")->text(); }
    QString toast() const { return m_dialog->findChild<MySnackbar *>()->button()->text(); }

    // One discovery (from either page's button) to its end; true when every bench device answered.
    static bool discover(TestSignalDialog *d, bool provisioningPage = false)
    {
        if (provisioningPage)
            d->on_pb_tab_mt_refresh_clicked();
        else
            d->on_pb_refreshDev_clicked();
        return DevsimRun::waitFor([d] { return !d->isDiscovering(); }, WaitLimits::generousMs()) &&
               d->devIds().size() == kDeviceCount;
    }

    // Discovery, then the bench: the source and the given device under test.
    void choose(const QString &dut, int testType, int testStep, TestSignalDialog *dialog = nullptr,
                const QString &source = kSrc)
    {
        TestSignalDialog *d = dialog ? dialog : m_dialog;
        QTRY_VERIFY_WITH_TIMEOUT(discover(d), WaitLimits::generousMs());
        auto *src = child<QComboBox>("cb_srcDevId", d);
        auto *test = child<QComboBox>("cb_testDevId", d);
        src->setCurrentIndex(d->devIds().indexOf(source));
        test->setCurrentIndex(d->devIds().indexOf(dut));
        child<QComboBox>("cb_testType", d)->setCurrentIndex(testType);
        child<QComboBox>("cb_testStep", d)->setCurrentIndex(testStep);
        QCOMPARE(d->srcDevId(), source);
        QCOMPARE(d->testDevId(), dut);
    }

    // A calibration or a channel test to its end: the click returns at once with its button
    // disabled, which comes back with the result.
    bool runToEnd(bool channelTest)
    {
        auto *button = child<QPushButton>(channelTest ? "pb_startTest" : "pb_checkSignal");
        if (channelTest)
            m_dialog->on_pb_startTest_clicked();
        else
            m_dialog->on_pb_checkSignal_clicked();
        return DevsimRun::waitFor([button] { return button->isEnabled(); }, WaitLimits::generousMs());
    }
    bool calibrate() { return runToEnd(false); }
    bool runTest() { return runToEnd(true); }

    // The bench's requests (levels, routes, delays) the source and the device under test received
    // so far, as "device ops" lines; the main window's own polls are left out.
    QStringList benchRequests(const QString &dut) const
    {
        static const QStringList benchOps{"getAllVolumeDbRx",    "getAllPhyVolumeDbRx", "getAllVolumeDbTx",
                                          "getAllPhyVolumeDbTx", "setUcastRx",          "clrRxCh",
                                          "setBorderProc"};
        QStringList out;
        for (const QString &id : {kSrc, dut}) {
            for (const QJsonObject &e : m_sim.entries(QStringLiteral("in"), id)) {
                const QString ops =
                    parse(e.value(QLatin1String("text")).toString()).value(QLatin1String("ops")).toString();
                if (benchOps.contains(ops))
                    out << id + QLatin1Char(' ') + ops;
            }
        }
        return out;
    }

    // The bench's requests a device received after sinceMs (ms since the epoch), as "ops" names.
    QStringList benchRequestsSince(const QString &devId, double sinceMs) const
    {
        static const QStringList benchOps{"getAllVolumeDbRx",    "getAllPhyVolumeDbRx", "getAllVolumeDbTx",
                                          "getAllPhyVolumeDbTx", "setUcastRx",          "clrRxCh",
                                          "setBorderProc"};
        QStringList out;
        for (const QJsonObject &e : m_sim.entries(QStringLiteral("in"), devId)) {
            const QString ops =
                parse(e.value(QLatin1String("text")).toString()).value(QLatin1String("ops")).toString();
            if (benchOps.contains(ops) && e.value(QLatin1String("t")).toDouble() > sinceMs)
                out << ops;
        }
        return out;
    }

    QString logFile(int testType, int testStep) const
    {
        return FactoryTestLog::fileName(m_work.path(), QDateTime::currentDateTime(), testType, testStep);
    }

    QByteArray readFile(const QString &path) const
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // Requests a device received on a port, parsed, in order.
    QList<QJsonObject> received(const QString &devId, int port) const
    {
        QList<QJsonObject> out;
        for (const QJsonObject &e : m_sim.entries(QStringLiteral("in"), devId)) {
            if (e.value(QLatin1String("port")).toInt() == port)
                out << parse(e.value(QLatin1String("text")).toString());
        }
        return out;
    }

    bool installFixtureTool()
    {
        QFile::remove(m_toolPath);
        QFile script(m_toolPath);
        if (!script.open(QIODevice::WriteOnly))
            return false;
        script.write("#!/bin/sh\n"
                     "echo $$ >>\"$TL_QORVEX_LOG.pids\"\n"
                     "for a in \"$@\"; do printf '%s|' \"$a\"; done >>\"$TL_QORVEX_LOG\"\n"
                     "printf '\\n' >>\"$TL_QORVEX_LOG\"\n"
                     "echo succ\n"
                     "if [ -e \"$TL_QORVEX_LOG.hang\" ]; then exec sleep 60; fi\n");
        script.close();
        return script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                     QFileDevice::ExeOwner);
    }

    QStringList toolRuns() const
    {
        return QString::fromUtf8(readFile(m_toolLog)).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    QList<qint64> toolPids() const
    {
        QList<qint64> out;
        for (const QByteArray &line : readFile(m_toolLog + QStringLiteral(".pids")).split('\n')) {
            if (!line.isEmpty())
                out << line.toLongLong();
        }
        return out;
    }
    void clearToolLogs()
    {
        QFile::remove(m_toolLog);
        QFile::remove(m_toolLog + QStringLiteral(".pids"));
    }
    static bool processGone(qint64 pid) { return !QFileInfo::exists(QStringLiteral("/proc/%1").arg(pid)); }

    // The provisioning page of a dialog with the device under test and a type chosen.
    void chooseForProvisioning(TestSignalDialog *d)
    {
        child<QPushButton>("pb_tab_modifytype", d)->click();
        QTRY_VERIFY_WITH_TIMEOUT(discover(d, true), WaitLimits::generousMs());
        child<QComboBox>("cb_tab_mt_devices", d)->setCurrentIndex(d->devIds().indexOf(kDut));
        QCOMPARE(child<QLabel>("lab_tab_mt_ip", d)->text(), m_ips.at(1));
        auto *type = child<QComboBox>("cb_tab_mt_type", d);
        type->setCurrentIndex(type->findText(QStringLiteral("pyxb8")));
    }

private slots:
    void initTestCase()
    {
        if (!DevsimRun::inBed())
            QSKIP("needs the network test bed (tests/bed/netbed.sh)");
        if (!qEnvironmentVariableIsEmpty("TL_SCREEN"))
            AppStartup::applyScreenScale();
        installFontSubstitutes();

        // The dialog reads and writes "UserConfig.ini": start from none.
        const QString config = SettingsKeys::userConfigPath();
        if (QFile::exists(config)) {
            m_userConfigBackup = m_work.filePath(QStringLiteral("UserConfig.ini.saved"));
            QVERIFY(QFile::copy(config, m_userConfigBackup));
            QFile::remove(config);
        }
        const QString tools = QCoreApplication::applicationDirPath() + QStringLiteral("/tools");
        QVERIFY(QDir().mkpath(tools));
        m_toolPath = tools + QStringLiteral("/qorvex");
        m_toolLog = m_work.filePath(QStringLiteral("qorvex.log"));
        qputenv("TL_QORVEX_LOG", m_toolLog.toLocal8Bit());
        QVERIFY(installFixtureTool());

        m_ips = DevsimRun::deviceAddresses();
        QVERIFY(m_ips.size() >= kDeviceCount);
        const auto device = [](const QString &id, const QString &ip, const QString &role) {
            return QJsonObject{{"devId", id},         {"ip", ip},
                               {"name", id},          {"model", "kvr208"},
                               {"firmware", "3.1.4"}, {"benchRole", role},
                               {"benchChannels", 16}, {"myClkId", "00-1d-c1-ff-fe-12-34-56"},
                               {"announce", true},    {"announceMs", 1000}};
        };
        // The device under test confirms its restart 12 s late.
        QJsonObject dut = device(kDut, m_ips.at(1), QStringLiteral("dut"));
        dut.insert(QStringLiteral("answerDelayMs"), QJsonObject{{QStringLiteral("reboot"), 12000}});
        QJsonObject bad = device(kBad, m_ips.at(2), QStringLiteral("dut"));
        bad.insert(QStringLiteral("benchFaults"), QJsonArray{5});
        QJsonObject mute = device(kMute, m_ips.at(3), QStringLiteral("dut"));
        mute.insert(QStringLiteral("silent"), QJsonArray{"getAllVolumeDbRx"});
        QJsonObject slow = device(kSlow, m_ips.at(4), QStringLiteral("dut"));
        // Leave mid-run (see benchFindsItsDevicesByIdAsEachRequestLeaves).
        QJsonObject mover = device(kMover, m_ips.at(5), QStringLiteral("dut"));
        mover.insert(QStringLiteral("answerDelayMs"),
                     QJsonObject{{QStringLiteral("getAllPhyVolumeDbRx"), kHeldAnswerMs}});
        QJsonObject movingSrc = device(kMovingSrc, m_ips.at(6), QStringLiteral("source"));
        movingSrc.insert(QStringLiteral("answerDelayMs"),
                         QJsonObject{{QStringLiteral("getAllVolumeDbTx"), kHeldAnswerMs}});
        QJsonObject taker = device(kTaker, m_ips.at(5), QStringLiteral("dut"));
        taker.insert(QStringLiteral("dormant"), true);
        QJsonObject late;
        for (const char *ops : {"getAllVolumeDbRx", "getAllPhyVolumeDbRx", "getAllVolumeDbTx",
                                "getAllPhyVolumeDbTx", "setUcastRx", "clrRxCh"})
            late.insert(QLatin1String(ops), kSlowAnswerMs);
        slow.insert(QStringLiteral("answerDelayMs"), late);
        QString error;
        QVERIFY2(m_sim.start({device(kSrc, m_ips.at(0), QStringLiteral("source")), dut, bad, mute, slow,
                              mover, movingSrc, taker},
                             &error),
                 qPrintable(error));

        SettingsKeys::writeLanguage(false);
        m_window = new MainWindow;
        m_window->show();
        QVERIFY(DevsimRun::waitFor(
            [] {
                for (const QString &id : {kSrc, kDut, kBad, kMute, kSlow, kMover, kMovingSrc}) {
                    if (getDevDetail(id).macAddr.isEmpty())
                        return false;
                }
                return true;
            },
            WaitLimits::kGenerousMs));

        // Wired as the main window wires the dialog it opens for an access code.
        m_dialog = new TestSignalDialog(nullptr);
        connect(m_dialog, &TestSignalDialog::sendChangedata, m_window, &MainWindow::recvChangeData);
        connect(m_window, &MainWindow::sendBackDataSignal, m_dialog, &TestSignalDialog::handleMessage);
        m_dialog->setLogFolder(m_work.path());
        m_dialog->setWaitScale(0.1);
        m_dialog->show();
    }

    void cleanupTestCase()
    {
        delete m_dialog;
        delete m_window;
        m_sim.stop();
        if (!m_toolPath.isEmpty())
            QFile::remove(m_toolPath);
        const QString config = SettingsKeys::userConfigPath();
        QFile::remove(config);
        if (!m_userConfigBackup.isEmpty())
            QFile::copy(m_userConfigBackup, config);
    }

    void firstOpeningWritesOnlyTheSignalThreshold()
    {
        const QSettings ini(SettingsKeys::userConfigPath(), QSettings::IniFormat);
        QCOMPARE(ini.value(QLatin1String(SettingsKeys::TestHasSignalVal)).toString(), QStringLiteral("-60"));
        QVERIFY(!ini.contains(QLatin1String(SettingsKeys::TestReductVal)));
        QVERIFY(!ini.contains(QLatin1String(SettingsKeys::TestDots)));
    }

    void calibrationStoresTheMatchingDelay()
    {
        choose(kDut, 2, 0);
        QVERIFY(calibrate());
        // One line: no check failed on the way.
        QCOMPARE(record(), calibrated(197, SettingsKeys::TestDots2Default));
        const QSettings ini(SettingsKeys::userConfigPath(), QSettings::IniFormat);
        QCOMPARE(ini.value(QLatin1String(SettingsKeys::TestDots)).toString(), QStringLiteral("197"));
        // The loop is opened again on both sides.
        QCOMPARE(received(kDut, 9995).last().value(QLatin1String("ops")).toString(),
                 QStringLiteral("clrRxCh"));
        QCOMPARE(received(kSrc, 9995).last().value(QLatin1String("ops")).toString(),
                 QStringLiteral("clrRxCh"));
    }

    // Enter in a threshold, or in the provisioning page's prefix, ends that field's edit: no
    // calibration starts, on the page in view or behind it.
    void enterInAFieldRunsNoCalibration_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("provisioning");
        QTest::newRow("signal threshold") << "ds_hasSignalValidVal" << "-55" << false;
        QTest::newRow("cancelling threshold") << "ds_reduceValidVal" << "-38" << false;
        QTest::newRow("type prefix") << "le_tab_mt_oemtype" << "TL" << true;
    }
    void enterInAFieldRunsNoCalibration()
    {
        QFETCH(QString, field);
        QFETCH(QString, typed);
        QFETCH(bool, provisioning);
        choose(kDut, 2, 0);
        m_dialog->raise();
        m_dialog->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_dialog));
        auto *calibrateButton = child<QPushButton>("pb_checkSignal");
        QVERIFY(calibrateButton->isEnabled());
        if (provisioning)
            QTest::mouseClick(child<QPushButton>("pb_tab_modifytype"), Qt::LeftButton);
        const auto dots = [] {
            return QSettings(SettingsKeys::userConfigPath(), QSettings::IniFormat)
                .value(QLatin1String(SettingsKeys::TestDots));
        };
        const QVariant dotsBefore = dots();
        const QStringList before = benchRequests(kDut);
        auto *w = child<QWidget>(field.toLatin1().constData());
        QVERIFY(w && w->isVisible());
        QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, QPoint(w->width() / 4, w->height() / 2));
        QWidget *typing = QApplication::focusWidget();
        QVERIFY(typing);
        QTest::keyClick(typing, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(typing, typed);
        QTest::keyClick(typing, Qt::Key_Return);
        QVERIFY(calibrateButton->isEnabled());
        QCOMPARE(benchRequests(kDut), before);
        QCOMPARE(dots(), dotsBefore);
        if (provisioning)
            QTest::mouseClick(child<QPushButton>("pb_tab_test"), Qt::LeftButton);
        if (auto *spin = qobject_cast<QDoubleSpinBox *>(w))
            QCOMPARE(spin->value(), typed.toDouble());
    }

    void failedCalibrationKeepsTheStoredDelays()
    {
        choose(kDut, 2, 0);
        // No delay cancels below -70 dB on this bench.
        child<QDoubleSpinBox>("ds_reduceValidVal")->setValue(-70);
        QVERIFY(calibrate());
        QVERIFY2(record().contains(dialogText("设备校准不正常, 抵消后最低电平: ")), qPrintable(record()));
        {
            const QSettings ini(SettingsKeys::userConfigPath(), QSettings::IniFormat);
            QCOMPARE(ini.value(QLatin1String(SettingsKeys::TestReductVal)).toString(), QStringLiteral("-70"));
            QCOMPARE(ini.value(QLatin1String(SettingsKeys::TestDots)).toString(), QStringLiteral("197"));
        }
        child<QDoubleSpinBox>("ds_reduceValidVal")->setValue(-38);
    }

    void sixteenChannelsUseTheSecondDelay()
    {
        choose(kDut, 3, 0);
        QVERIFY(calibrate());
        QVERIFY2(record().contains(calibrated(197, 197)), qPrintable(record()));
        const QSettings ini(SettingsKeys::userConfigPath(), QSettings::IniFormat);
        QCOMPARE(ini.value(QLatin1String(SettingsKeys::TestDots2)).toString(), QStringLiteral("197"));

        const int before = received(kSrc, 8999).size();
        QVERIFY(runTest());
        QCOMPARE(result(), dialogText("测试通过"));
        QCOMPARE(passedLines(), 16);
        // One delay before channel 1 and one before channel 9.
        QCOMPARE(received(kSrc, 8999).size() - before, 2);
        // The first inspection counts at the end of the passing test.
        QCOMPARE(m_dialog->passedCount(), 1);
        QVERIFY(readFile(logFile(3, 0)).contains(QByteArray("成功: ") + kDut.toUtf8() + "\r\n"));
    }

    void eightChannelsPassAndTheFinishingStepLogsAndReboots()
    {
        choose(kDut, 2, 1);
        QVERIFY(runTest());
        QCOMPARE(result(), dialogText("测试通过"));
        QCOMPARE(passedLines(), 8);
        // The final inspection counts at step ③, not at the test (the device passed the first
        // inspection already and is counted once).
        QCOMPARE(m_dialog->passedCount(), 1);
        QVERIFY(!readFile(logFile(2, 1)).contains("成功: "));
        // The delay went to the source once, before channel 1.
        int delays = 0;
        for (const QJsonObject &o : received(kSrc, 8999))
            delays += o.value(QLatin1String("ops")).toString() == QLatin1String("setBorderProc");
        QVERIFY(delays >= 1);

        auto *restart = child<QPushButton>("pb_restart");
        QVERIFY(restart->isVisible());
        restart->click();
        QCOMPARE(m_dialog->passedCount(), 1);
        QCOMPARE(m_dialog->testState(), 2);
        const QByteArray log = readFile(logFile(2, 1));
        QVERIFY2(log.contains(QByteArray("测试: ") + kDut.toUtf8() + "\r\n"), log.constData());
        QVERIFY2(log.contains(QByteArray("成功: ") + kDut.toUtf8() + "\r\n"), log.constData());
        QVERIFY(DevsimRun::waitFor(
            [&] {
                for (const QJsonObject &o : received(kDut, 9994)) {
                    if (o.value(QLatin1String("ops")).toString() == QLatin1String("reboot"))
                        return true;
                }
                return false;
            },
            WaitLimits::kGenerousMs));
        // Its answer, however late, is shown, also after another device was chosen meanwhile.
        choose(kBad, 2, 1);
        QTRY_COMPARE_WITH_TIMEOUT(toast(), dialogText("重启成功"), WaitLimits::scaledMs(25000));
    }

    void deadChannelFailsAndClearsItsRoutes()
    {
        choose(kBad, 2, 0);
        QVERIFY(runTest());
        QCOMPARE(result(), dialogText("测试失败"));
        QVERIFY2(record().contains(netInFailure(5)), qPrintable(record()));
        QVERIFY(!record().contains(netInFailure(6)));
        QCOMPARE(passedLines(), 4);
        const QJsonObject lastBad = received(kBad, 9995).last();
        QCOMPARE(lastBad.value(QLatin1String("ops")).toString(), QStringLiteral("clrRxCh"));
        QCOMPARE(lastBad.value(QLatin1String("dstChId")).toString(), QStringLiteral("4"));
        const QJsonObject lastSrc = received(kSrc, 9995).last();
        QCOMPARE(lastSrc.value(QLatin1String("ops")).toString(), QStringLiteral("clrRxCh"));
        QCOMPARE(lastSrc.value(QLatin1String("dstChId")).toString(), QStringLiteral("0"));
        // A failed first inspection is not counted.
        QVERIFY(!readFile(logFile(2, 0)).contains(QByteArray("成功: ") + kBad.toUtf8()));
    }

    void silentDeviceGivesTheErrorText()
    {
        choose(kMute, 0, 0);
        QVERIFY(runTest());
        QCOMPARE(result(), dialogText("测试失败"));
        QVERIFY2(record().contains(QStringLiteral("ERR:No Return With 2000ms")), qPrintable(record()));
    }

    void closingMidRunStopsTheBench_data()
    {
        QTest::addColumn<bool>("channelTest");
        QTest::addColumn<bool>("deleted");
        QTest::newRow("calibration, closed") << false << false;
        QTest::newRow("calibration, deleted") << false << true;
        QTest::newRow("channel test, closed") << true << false;
        QTest::newRow("channel test, deleted") << true << true;
    }

    // A run against a device that answers late: the click returns at once, and closing or deleting
    // the dialog meanwhile stops the run: nothing more reaches a device, nothing is shown.
    void closingMidRunStopsTheBench()
    {
        QFETCH(bool, channelTest);
        QFETCH(bool, deleted);
        QPointer<TestSignalDialog> dialog = new TestSignalDialog(nullptr);
        const auto cleanup = qScopeGuard([&] {
            delete dialog;
            // The source's return route of the cut run would close its loop for later cases.
            sendUdpRequestSync(msgClrRxCh(0), QHostAddress(m_ips.at(0)).toIPv4Address(), 9995);
        });
        dialog->setLogFolder(m_work.path());
        dialog->setWaitScale(0.1);
        dialog->show();
        choose(kSlow, 2, 0, dialog);
        const int slowBefore = int(m_sim.entries(QStringLiteral("in"), kSlow).size());

        auto *button = child<QPushButton>(channelTest ? "pb_startTest" : "pb_checkSignal", dialog);
        if (channelTest)
            dialog->on_pb_startTest_clicked();
        else
            dialog->on_pb_checkSignal_clicked();
        QVERIFY(!button->isEnabled());
        const auto runReachedTheDevice = [&] {
            return m_sim.entries(QStringLiteral("in"), kSlow).size() > slowBefore;
        };
        QVERIFY(DevsimRun::waitFor(runReachedTheDevice, WaitLimits::generousMs()));

        const int atClose = benchRequests(kSlow).size();
        if (deleted)
            delete dialog;
        else
            dialog->close();
        // Long enough for many more exchanges with the slow device; the one under way may still
        // arrive.
        QTest::qWait(10 * kSlowAnswerMs);
        const QStringList after = benchRequests(kSlow).mid(atClose);
        QVERIFY2(after.size() <= 1, qPrintable(after.join(QLatin1String(", "))));
        if (deleted) {
            QVERIFY(dialog.isNull());
            return;
        }
        // Closed, not deleted: the buttons come back, without a result or a record line.
        QTRY_VERIFY_WITH_TIMEOUT(button->isEnabled(), WaitLimits::generousMs());
        QVERIFY2(child<QTextEdit>("te_record", dialog)->toPlainText().isEmpty(),
                 qPrintable(child<QTextEdit>("te_record", dialog)->toPlainText()));
        if (channelTest)
            QCOMPARE(child<QLabel>("lab_result", dialog)->text(), QString());
    }

    void benchFindsItsDevicesByIdAsEachRequestLeaves_data()
    {
        QTest::addColumn<bool>("channelTest"); // else a calibration
        QTest::addColumn<QString>("leaver");   // the bench device that leaves its address
        QTest::addColumn<bool>("vanishes");    // else it starts again at a free address
        QTest::addColumn<QString>("heldOps");  // the read it leaves during
        QTest::newRow("channel test, device under test moves")
            << true << kMover << false << "getAllPhyVolumeDbRx";
        QTest::newRow("channel test, device under test vanishes")
            << true << kMover << true << "getAllPhyVolumeDbRx";
        QTest::newRow("calibration, source moves") << false << kMovingSrc << false << "getAllVolumeDbTx";
    }

    // A bench device leaves its address while the bench waits for its answer, and another device
    // starts there at once. Once the controller has heard the newcomer, no route, route clearing,
    // delay or level read of the run reaches it: the bench looks its devices up by id as each
    // request leaves, follows the one that moved, and says a device it cannot find is not
    // connected.
    void benchFindsItsDevicesByIdAsEachRequestLeaves()
    {
        QFETCH(bool, channelTest);
        QFETCH(QString, leaver);
        QFETCH(bool, vanishes);
        QFETCH(QString, heldOps);
        const QString source = channelTest ? kSrc : kMovingSrc;
        const QString dut = channelTest ? kMover : kDut;
        const QString home = m_ips.at(leaver == kMover ? 5 : 6);
        const QString away = m_ips.at(7);
        const uint32_t homeIp = QHostAddress(home).toIPv4Address();

        QPointer<TestSignalDialog> dialog = new TestSignalDialog(nullptr);
        bool left = false;
        const auto cleanup = qScopeGuard([&] {
            delete dialog;
            QString e;
            m_sim.command(QStringLiteral("vanish %1").arg(kTaker), &e);
            if (left)
                m_sim.command(QStringLiteral("%1 %2 %3").arg(vanishes ? "wake" : "move", leaver, home), &e);
            // Back home before the next discovery.
            DevsimRun::waitFor([&] { return DeviceAddress::current(leaver) == homeIp; },
                               WaitLimits::kGenerousMs);
            sendUdpRequestSync(msgClrRxCh(0), QHostAddress(m_ips.at(0)).toIPv4Address(), 9995);
        });
        dialog->setLogFolder(m_work.path());
        dialog->setWaitScale(0.1);
        dialog->show();
        choose(dut, 2, 0, dialog, source);
        const int heldBefore = int(m_sim.entries(QStringLiteral("in"), leaver, heldOps).size());

        auto *button = child<QPushButton>(channelTest ? "pb_startTest" : "pb_checkSignal", dialog);
        if (channelTest)
            dialog->on_pb_startTest_clicked();
        else
            dialog->on_pb_checkSignal_clicked();
        QVERIFY(DevsimRun::waitFor(
            [&] { return m_sim.entries(QStringLiteral("in"), leaver, heldOps).size() > heldBefore; },
            WaitLimits::generousMs()));

        QString error;
        const QString leave = vanishes ? QStringLiteral("vanish %1").arg(leaver)
                                       : QStringLiteral("move %1 %2").arg(leaver, away);
        QVERIFY2(m_sim.command(leave, &error), qPrintable(error));
        left = true;
        QVERIFY2(m_sim.command(QStringLiteral("wake %1 %2").arg(kTaker, home), &error), qPrintable(error));
        // The controller hears the newcomer at that address: from here on the address is not the
        // bench device's.
        QVERIFY(DevsimRun::waitFor([&] { return DeviceAccounts::holderOf(homeIp) == kTaker; },
                                   WaitLimits::generousMs()));
        const double heardAt = double(QDateTime::currentMSecsSinceEpoch());
        QVERIFY2(!button->isEnabled(), "the run ended before the other device was heard");

        const bool ended =
            DevsimRun::waitFor([button] { return button->isEnabled(); }, WaitLimits::generousMs());
        const QStringList reachedTaker = benchRequestsSince(kTaker, heardAt);
        QVERIFY2(reachedTaker.isEmpty(), qPrintable(reachedTaker.join(QLatin1String(", "))));
        QVERIFY(ended);

        const QString record = child<QTextEdit>("te_record", dialog)->toPlainText();
        const bool toldNotConnected = record.contains(dialogText("%1：未连接，未发送").arg(leaver));
        if (vanishes) {
            // Nowhere to be found: the run says so and ends.
            QVERIFY2(toldNotConnected, qPrintable(record));
            QCOMPARE(child<QLabel>("lab_result", dialog)->text(), dialogText("测试失败"));
            // The route it set on the source is cleared; nothing else is sent.
            const QStringList toSource = benchRequestsSince(source, heardAt);
            QVERIFY2(toSource.contains(QStringLiteral("clrRxCh")) &&
                         toSource.count(QStringLiteral("clrRxCh")) == toSource.size(),
                     qPrintable(toSource.join(QLatin1String(", "))));
        } else {
            // Either it was still in question when the bench asked, or the bench followed it.
            QVERIFY2(toldNotConnected || !benchRequestsSince(leaver, heardAt).isEmpty(), qPrintable(record));
        }
    }

    void provisioningRunsTheToolWithArgumentLists()
    {
        clearToolLogs();
        chooseForProvisioning(m_dialog);
        const QString ip = m_ips.at(1);
        QCOMPARE(child<QLineEdit>("le_tab_mt_oemtype")->text(), QStringLiteral("pyxb8"));

        // The click returns at once; the buttons come back with the result.
        auto *modify = child<QPushButton>("pb_tab_mt_modify");
        m_dialog->on_pb_tab_mt_modify_clicked();
        QVERIFY(!modify->isEnabled());
        QVERIFY(!child<QPushButton>("pb_tab_mt_restart")->isEnabled());
        QCOMPARE(child<QLabel>("lab_tab_mt_result")->text(), dialogText("修改中...(约15秒)"));
        QTRY_VERIFY_WITH_TIMEOUT(modify->isEnabled(), WaitLimits::generousMs());
        QCOMPARE(child<QLabel>("lab_tab_mt_result")->text(), dialogText("修改成功"));
        QCOMPARE(toast(), dialogText("修改成功"));
        const QStringList expected{QStringLiteral("1p|2|@|%1|%2|").arg(kDut, ip),
                                   QStringLiteral("7p|2|@|%1|pyxb8|").arg(ip),
                                   QStringLiteral("6p|2|@|%1|pyxb8|123456|").arg(ip)};
        QCOMPARE(toolRuns(), expected);

        // A typed all-zero suffix never reaches the tool.
        clearToolLogs();
        child<QRadioButton>("rb_fixdeviceid")->setChecked(true);
        child<QLineEdit>("le_tab_mt_oemtype_suffix")->setText(QStringLiteral("000000"));
        m_dialog->on_pb_tab_mt_modify_clicked();
        QTRY_VERIFY_WITH_TIMEOUT(modify->isEnabled(), WaitLimits::generousMs());
        QCOMPARE(child<QLabel>("lab_tab_mt_result")->text(), dialogText("修改失败"));
        QCOMPARE(toast(), QCoreApplication::translate("Provisioning", "修改名称失败"));
        for (const QString &run : toolRuns())
            QVERIFY2(!run.startsWith(QLatin1String("6p")), qPrintable(run));
        child<QRadioButton>("rb_fixdeviceid")->setChecked(false);

        // The restart is one run of the tool.
        clearToolLogs();
        m_dialog->on_pb_tab_mt_restart_clicked();
        QTRY_VERIFY_WITH_TIMEOUT(modify->isEnabled(), WaitLimits::generousMs());
        QCOMPARE(toast(), dialogText("重启成功"));
        QCOMPARE(toolRuns(), QStringList{QStringLiteral("5p|2|@|%1|").arg(ip)});
        child<QPushButton>("pb_tab_test")->click();
    }

    void provisioningStopsWithTheDialog_data()
    {
        QTest::addColumn<bool>("restart"); // the restart button, else the modification
        QTest::addColumn<bool>("inPause"); // after the last step, else while the first tool runs
        QTest::addColumn<bool>("deleted"); // else closed
        QTest::newRow("tool running, closed") << false << false << false;
        QTest::newRow("tool running, deleted") << false << false << true;
        QTest::newRow("pause, closed") << false << true << false;
        QTest::newRow("pause, deleted") << false << true << true;
        QTest::newRow("restart running, closed") << true << false << false;
        QTest::newRow("restart running, deleted") << true << false << true;
    }

    // Closing or deleting the dialog while the tool runs or in the pause after the last step:
    // the tool is ended, no later step runs, nothing is shown, and a closed dialog gives its
    // buttons back at once.
    void provisioningStopsWithTheDialog()
    {
        QFETCH(bool, restart);
        QFETCH(bool, inPause);
        QFETCH(bool, deleted);
        const QString hangFlag = m_toolLog + QStringLiteral(".hang");
        QPointer<TestSignalDialog> dialog = new TestSignalDialog(nullptr);
        const auto cleanup = qScopeGuard([&] {
            delete dialog;
            QFile::remove(hangFlag);
        });
        // Limits of a tenth: the tool 0.9 s, the pause 0.4 s.
        dialog->setWaitScale(0.1);
        dialog->show();
        chooseForProvisioning(dialog);
        clearToolLogs();
        if (!inPause)
            QVERIFY(QFile(hangFlag).open(QIODevice::WriteOnly));
        const int steps = restart ? 1 : 3;

        // Polled also from inside a wait of the click, should the click wait.
        bool stopped = false;
        bool toolWasRunning = false;
        QTimer poll;
        connect(&poll, &QTimer::timeout, this, [&] {
            const QList<qint64> pids = toolPids();
            if (inPause ? pids.size() < steps || !processGone(pids.last()) : pids.isEmpty())
                return;
            poll.stop();
            toolWasRunning = !processGone(pids.last());
            stopped = true;
            if (deleted)
                delete dialog;
            else
                dialog->close();
        });
        poll.start(5);
        if (restart)
            dialog->on_pb_tab_mt_restart_clicked();
        else
            dialog->on_pb_tab_mt_modify_clicked();
        QTRY_VERIFY_WITH_TIMEOUT(stopped, WaitLimits::generousMs());
        if (!inPause)
            QVERIFY2(toolWasRunning, "the tool had ended before the dialog was closed");
        QCOMPARE(dialog.isNull(), deleted);
        if (!deleted) {
            QVERIFY(child<QPushButton>("pb_tab_mt_modify", dialog)->isEnabled());
            QVERIFY(child<QPushButton>("pb_tab_mt_restart", dialog)->isEnabled());
        }
        const QList<qint64> pids = toolPids();
        for (const qint64 pid : pids)
            QTRY_VERIFY_WITH_TIMEOUT(processGone(pid), WaitLimits::generousMs());
        // Past the tool's limit and the pause: no later step, no result.
        QTest::qWait(2000);
        QCOMPARE(toolPids(), pids);
        if (!deleted) {
            QCOMPARE(child<QLabel>("lab_tab_mt_result", dialog)->text(), QString());
            const QString shown = dialog->findChild<MySnackbar *>()->button()->text();
            QVERIFY2(shown != dialogText("修改成功") && shown != dialogText("重启成功"), qPrintable(shown));
        }
    }

    void screenshotFactoryDialog()
    {
        const QString shot = qEnvironmentVariable("TL_SCREENSHOT");
        if (shot.isEmpty())
            QSKIP("set TL_SCREENSHOT=<png stem> and run under Xvfb with QT_QPA_PLATFORM=xcb");
        CanSwitchLanguage = true;
        for (const bool chinese : {true, false}) {
            if (chinese)
                m_window->topMenuForm()->on_chinese_bt_clicked();
            else
                m_window->topMenuForm()->on_english_bt_clicked();
            // The record keeps the language of the run that wrote it.
            choose(kDut, 2, 1);
            QVERIFY(calibrate());
            QVERIFY(runTest());
            const QString lang = chinese ? QStringLiteral("-chs") : QStringLiteral("-en");
            child<QPushButton>("pb_tab_test")->click();
            m_dialog->raise();
            m_dialog->activateWindow();
            QTest::qWait(2500);
            QVERIFY(grabScreen(shot + lang + QStringLiteral(".png")));
            child<QPushButton>("pb_tab_modifytype")->click();
            child<QRadioButton>("rb_modifyi2s")->setChecked(true);
            child<QRadioButton>("rb_fixdeviceid")->setChecked(true);
            QTest::qWait(800);
            QVERIFY(grabScreen(shot + lang + QStringLiteral("-provision.png")));
            child<QRadioButton>("rb_modifyi2s")->setChecked(false);
            child<QRadioButton>("rb_fixdeviceid")->setChecked(false);
        }
        child<QPushButton>("pb_tab_test")->click();
    }
};

QTEST_MAIN(TestFactoryE2e)
#include "tst_factory_e2e.moc"
