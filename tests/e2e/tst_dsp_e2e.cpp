// The DSP window against the DSP service of simulated devices in the network test bed: the start
// exchange with the configuration written in pieces and, on another device, joined with the next
// frame; a configuration of the wrong kinds refused; the load label; a link that comes back after
// the device was away; a locally configured model that never opens the link; configuration
// answers that cannot be read; replies from the device that answer no request of ours read no
// configuration; a version answer that comes long after its request is still taken.
//
// Screenshots under Xvfb: TL_SCREENSHOT=<png stem> with QT_QPA_PLATFORM=xcb runs
// screenshotDspWindow (Chinese and English), which otherwise skips.

#include "app/appglobals.h"
#include "app/settingskeys.h"
#include "bedfixture.h"
#include "core/deviceregistry.h"
#include "core/mythread.h"
#include "devicewindow/devicewindow.h"
#include "devicewindow/devicewindowform.h"
#include "devicewindow/devwin.h"
#include "dsp/diagram/dspdiagramform.h"
#include "dsp/mixer/channel.h"
#include "dsp/mixer/dspmatrixform.h"
#include "dsp/model/cdevicedspdata.h"
#include "dsp/programs/dspprogramform.h"
#include "dsp/window/devdspdialog.h"
#include "mainwindow.h"
#include "platform/fontsubstitutes.h"
#include "pvo_lib/DevManager.h"
#include "shell/appstartup.h"
#include "shell/loadingform.h"
#include "shell/managerbt.h"
#include "shell/topmenuform.h"
#include "waitlimits.h"

#include <QElapsedTimer>
#include <QJsonDocument>
#include <QLabel>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

namespace {

const QString kPieces = QStringLiteral("DSP-0101");
const QString kJoined = QStringLiteral("DSP-0202");
const QString kLocal = QStringLiteral("MTX-0303");
const QString kWrongKinds = QStringLiteral("DSP-0404");
// Answers "getVersion" kLateVersionMs late, beyond any time a request once waited.
const QString kLateVersion = QStringLiteral("DSP-0505");
constexpr int kLateVersionMs = 35000;

QJsonObject parse(const QString &text)
{
    return QJsonDocument::fromJson(text.toUtf8()).object();
}

QJsonObject device(const QString &id, const QString &ip, const QString &model)
{
    return QJsonObject{{"devId", id},
                       {"ip", ip},
                       {"name", id + QStringLiteral(" box")},
                       {"model", model},
                       {"firmware", "3.1.10"},
                       {"announce", true},
                       {"announceMs", 1000},
                       {"chNumRx", "8"},
                       {"chNumTx", "8"},
                       {"phyChNumRx", "2"},
                       {"phyChNumTx", "2"}};
}

// The record is complete once every channel name has been read.
bool ready(const QString &devId)
{
    const s_dev_detail d = getDevDetail(devId);
    return d.version == QLatin1String("3.1.10") && d.rxChNameList.size() == 8 && d.txChNameList.size() == 8 &&
           d.phyRxChNameList.size() == 2 && d.phyTxChNameList.size() == 2;
}

QString tx(const char *source)
{
    return QCoreApplication::translate("DevDspDialog", source);
}

} // namespace

class TestDspE2e : public QObject
{
    Q_OBJECT

private:
    DevsimRun m_sim;
    QJsonArray m_devices;
    MainWindow *m_window = nullptr;

    QList<QJsonObject> logged(const QString &dir, const QString &devId, const QString &ops = QString()) const
    {
        QList<QJsonObject> result;
        for (const QJsonObject &e : m_sim.entries(dir, devId)) {
            if (ops.isEmpty() ||
                parse(e.value(QLatin1String("text")).toString()).value(QLatin1String("ops")).toString() ==
                    ops)
                result << e;
        }
        return result;
    }

    // The device's window with its DSP window open.
    DevDspDialog *openDsp(const QString &devId, QPointer<DevWin> *win)
    {
        m_window->slot_showDevWindow(devId);
        *win = m_window->devWindow(devId);
        if (!*win)
            return nullptr;
        DeviceWindow *dw = (*win)->deviceWindow();
        if (!dw->form().dsp_bt->isVisible())
            return nullptr;
        dw->form().dsp_bt->click();
        return dw->dspWindow();
    }

    static bool pagesHold(DevDspDialog *w)
    {
        const DevDspDialogForm &f = w->form();
        return f.pg_diagram->dspData() == w->dspData() && f.pg_matrix->dspData() == w->dspData() &&
               f.pg_channelvoice->dspData() == w->dspData() && f.pg_program->dspData() == w->dspData();
    }

private slots:
    void initTestCase()
    {
        if (!DevsimRun::inBed())
            QSKIP("needs the network test bed (tests/bed/netbed.sh)");
        const QStringList ips = DevsimRun::deviceAddresses();
        QVERIFY(ips.size() >= 6);
        QJsonObject pieces = device(kPieces, ips.at(0), QStringLiteral("kvr208"));
        pieces.insert(QStringLiteral("dspUsbIn"), 2);
        pieces.insert(QStringLiteral("dspTcpPieces"), 3);
        pieces.insert(QStringLiteral("dspTcpPauseMs"), 60);
        QJsonObject joined = device(kJoined, ips.at(1), QStringLiteral("kvr208"));
        joined.insert(QStringLiteral("dspTcpJoin"), true);
        joined.insert(QStringLiteral("dspTcpPieces"), 2);
        // The load arrives only in the frame joined to the configuration.
        joined.insert(QStringLiteral("silent"), QJsonArray{QStringLiteral("getCpuUsage")});
        joined.insert(QStringLiteral("dspCpuUsage"), QJsonArray{"12", "17"});
        // A configuration whose values are of the wrong kinds (it read as an empty one).
        QJsonObject wrongKinds = device(kWrongKinds, ips.at(3), QStringLiteral("kvr208"));
        wrongKinds.insert(QStringLiteral("dspConfig"),
                          QJsonObject{{"nodeArr", QJsonArray{1, 2, 3}},
                                      {"groupArr", "x"},
                                      {"sampleRate", QJsonObject{{"a", 1}}}});
        QJsonObject lateVersion = device(kLateVersion, ips.at(5), QStringLiteral("kvr208"));
        lateVersion.insert(QStringLiteral("dspAnswerDelayMs"), QJsonObject{{"getVersion", kLateVersionMs}});
        m_devices = {pieces, joined, device(kLocal, ips.at(2), QStringLiteral("4917")), wrongKinds,
                     lateVersion};
        QString error;
        QVERIFY2(m_sim.start(m_devices, &error), qPrintable(error));
        SettingsKeys::writeLanguage(false);
        if (!qEnvironmentVariableIsEmpty("TL_SCREENSHOT")) {
            // Pictures at the size and fonts the program gives itself (TL_SCREEN).
            AppStartup::applyScreenScale();
            installFontSubstitutes();
        }
        m_window = new MainWindow;
        m_window->show();
        QVERIFY(DevsimRun::waitFor(
            [] {
                return ready(kPieces) && ready(kJoined) && ready(kLocal) && ready(kWrongKinds) &&
                       ready(kLateVersion);
            },
            WaitLimits::kGenerousMs));
    }

    void cleanupTestCase()
    {
        delete m_window;
        m_window = nullptr;
        m_sim.stop();
    }

    // Version and custom text by UDP, the configuration over the link in three pieces; the pages
    // get it, USB inputs are counted, and the load label follows the device.
    void startExchange()
    {
        QPointer<DevWin> win;
        DevDspDialog *w = openDsp(kPieces, &win);
        QVERIFY(w);
        QVERIFY(DevsimRun::waitFor([&] { return w->dspData()->getInputChannels().size() == 12; },
                                   WaitLimits::kGenerousMs));
        QVERIFY(pagesHold(w));
        QCOMPARE(w->dspData()->getUsbChInNum(), 2);
        QCOMPARE(w->dspData()->getOutputChannels().size(), 10);
        QVERIFY(DevsimRun::waitFor(
            [&] { return w->form().lab_cpuusage->text() == QLatin1String("CPU:35-41(%)"); },
            WaitLimits::kGenerousMs));
        QVERIFY(w->form().lab_cpuusage->isVisible());
        QVERIFY(w->loadingOverlay()->isHidden());

        // The DSP version by UDP on the DSP port (the settings page asks for its own on 9994).
        bool dspVersion = false;
        for (const QJsonObject &e : logged("in", kPieces, "getVersion"))
            dspVersion =
                dspVersion || (e.value(QLatin1String("port")).toInt() == 8999 &&
                               e.value(QLatin1String("text")).toString() == DspRequests::getVersion());
        QVERIFY(dspVersion);
        const QList<QJsonObject> request = logged("tcp-in", kPieces, "getConfig");
        QCOMPARE(request.size(), 1);
        QCOMPARE(
            request.first().value(QLatin1String("text")).toString(),
            QStringLiteral("{\"devId\":\"%1\", \"ops\":\"getConfig\",\"uiTag\":\"dspUiTag\"}").arg(kPieces));
        // The program page asked for its list once the configuration was in.
        QVERIFY(DevsimRun::waitFor([&] { return !logged("in", kPieces, "getConfigNameArr").isEmpty(); },
                                   WaitLimits::kGenerousMs));
        QCOMPARE(logged("tcp-open", kPieces).size(), 1);

        // A stored configuration comes back on the next fetch, in place of the old content.
        CDeviceDspData *shown = w->dspData();
        QJsonObject config = parse(w->dspData()->toJson()).value(QLatin1String("config")).toObject();
        config.insert(QStringLiteral("sampleRate"), QStringLiteral("96000"));
        w->sendTcpRequest(QString::fromUtf8(
            QJsonDocument(QJsonObject{{"config", config}, {"ops", "setConfig"}, {"uiTag", "dspUiTag"}})
                .toJson(QJsonDocument::Compact)));
        QVERIFY(DevsimRun::waitFor([&] { return !logged("tcp-out", kPieces, "setConfig").isEmpty(); },
                                   WaitLimits::kGenerousMs));
        QCOMPARE(
            parse(logged("tcp-out", kPieces, "setConfig").first().value(QLatin1String("text")).toString())
                .value(QLatin1String("result"))
                .toString(),
            QStringLiteral("succ"));
        w->sendTcpRequest(DspRequests::getConfig());
        QVERIFY(DevsimRun::waitFor([&] { return w->dspData()->getSampleRate() == 96000; },
                                   WaitLimits::kGenerousMs));
        QCOMPARE(w->dspData(), shown);
        QVERIFY(pagesHold(w));
    }

    // Stray "getVersion" answers (both forms) and program loads nobody asked for, 100 of each from
    // the device's address: the device is asked for no configuration beyond the window's own.
    void strayRepliesReadNothing()
    {
        QPointer<DevWin> win;
        DevDspDialog *w = openDsp(kPieces, &win);
        QVERIFY(w);
        QVERIFY(DevsimRun::waitFor(
            [&] { return w->dspData()->getInputChannels().size() == 12 && !w->configReadInFlight(); },
            WaitLimits::kGenerousMs));
        QTest::qWait(300); // the program page's own list and label
        const int asked = logged("tcp-in", kPieces, "getConfig").size();
        const int labels = logged("in", kPieces, "getDefaultFile").size();
        QVERIFY(asked >= 1);
        const QString ip = QString::fromLatin1(ipToText(getDevDetail(kPieces).ip));
        const QList<QByteArray> strays = {
            R"({"ops":"getVersion","result":"succ","uiTag":"dspUiTag","chNumIn":"12","chNumOut":"10",)"
            R"("model":"kvr208","dspVer":"1.0","version":"3.1.10","memory":"64","funcList":"fir"})",
            R"({"ops":"getVersion","result":"fail","uiTag":"dspUiTag","reason":"busy"})",
            R"({"ops":"loadFromFile","result":"succ","uiTag":"dspUiTag","name":"01_hall"})",
            R"({"ops":"loadFromFactory","result":"succ","uiTag":"dspUiTag"})"};
        for (const QByteArray &stray : strays)
            QVERIFY(DevsimRun::sendFrom(ip, g_myThread->unicastPort(), stray, 100, 400));
        QTest::qWait(1000); // the last ones through the receive thread and the window
        QCOMPARE(logged("tcp-in", kPieces, "getConfig").size(), asked);
        QVERIFY(!w->configReadInFlight());
        QCOMPARE(logged("in", kPieces, "getDefaultFile").size(), labels);
        QCOMPARE(w->dspData()->getInputChannels().size(), 12);
    }

    // The DSP version is answered long after it was asked for: the window still takes it, reads
    // the configuration and leaves "Connecting".
    void lateVersionAnswerIsTaken()
    {
        QPointer<DevWin> win;
        DevDspDialog *w = openDsp(kLateVersion, &win);
        QVERIFY(w);
        QVERIFY(DevsimRun::waitFor([&] { return !logged("tcp-open", kLateVersion).isEmpty(); },
                                   WaitLimits::kGenerousMs));
        QVERIFY(DevsimRun::waitFor([&] { return !w->form().title_name_le->text().isEmpty(); },
                                   WaitLimits::kGenerousMs));
        // The DSP version's answer on the DSP port (the settings page's own is answered at once).
        const auto dspVersionAnswered = [&] {
            for (const QJsonObject &e : logged("out", kLateVersion, "getVersion")) {
                if (e.value(QLatin1String("port")).toInt() == 8999)
                    return true;
            }
            return false;
        };
        QVERIFY(DevsimRun::waitFor(dspVersionAnswered, kLateVersionMs + WaitLimits::kGenerousMs));
        QVERIFY(DevsimRun::waitFor(
            [&] { return w->dspData()->getInputChannels().size() == 10 && !w->configReadInFlight(); },
            WaitLimits::kGenerousMs));
        QVERIFY(pagesHold(w));
        QVERIFY(w->loadingOverlay()->isHidden());
        QVERIFY(DevsimRun::waitFor([&] { return w->form().title_name_le->text().isEmpty(); },
                                   WaitLimits::kGenerousMs));
        QCOMPARE(logged("tcp-in", kLateVersion, "getConfig").size(), 1);
        win->close();
        QTRY_VERIFY_WITH_TIMEOUT(win.isNull(), WaitLimits::generousMs());
    }

    // The configuration and the next frame arrive in the same writes.
    void configurationJoinedWithTheNextFrame()
    {
        QPointer<DevWin> win;
        DevDspDialog *w = openDsp(kJoined, &win);
        QVERIFY(w);
        QVERIFY(DevsimRun::waitFor([&] { return w->dspData()->getInputChannels().size() == 10; },
                                   WaitLimits::kGenerousMs));
        QVERIFY(pagesHold(w));
        QVERIFY(DevsimRun::waitFor(
            [&] { return w->form().lab_cpuusage->text() == QLatin1String("CPU:12-17(%)"); },
            WaitLimits::kGenerousMs));
        QVERIFY(logged("out", kJoined, "getCpuUsage").isEmpty());
        win->close();
        QTRY_VERIFY_WITH_TIMEOUT(win.isNull(), WaitLimits::generousMs());
    }

    // The device's answer holds lists and records where texts belong: the window refuses it with
    // the illegal-configuration message instead of showing an empty configuration.
    void wrongKindsRefused()
    {
        QPointer<DevWin> win;
        DevDspDialog *w = openDsp(kWrongKinds, &win);
        QVERIFY(w);
        QSignalSpy toast(w, &DevDspDialog::signal_showDialog);
        QSignalSpy accepted(w, &DevDspDialog::signal_getConfigSucc);
        QVERIFY(DevsimRun::waitFor([&] { return !logged("tcp-out", kWrongKinds, "getConfig").isEmpty(); },
                                   WaitLimits::kGenerousMs));
        const QString illegal =
            QStringLiteral("The configuration file is illegal. Please refresh and try again");
        QVERIFY(DevsimRun::waitFor(
            [&] {
                for (const QList<QVariant> &t : toast)
                    if (t.at(0).toString() == illegal && !t.at(1).toBool())
                        return true;
                return false;
            },
            WaitLimits::kGenerousMs));
        QCOMPARE(accepted.size(), 0);
        QVERIFY(w->dspData()->getInputChannels().isEmpty());
        QVERIFY(w->loadingOverlay()->isHidden());
        win->close();
        QTRY_VERIFY_WITH_TIMEOUT(win.isNull(), WaitLimits::generousMs());
    }

    void localModelNeverOpensTheLink()
    {
        QPointer<DevWin> win;
        DevDspDialog *w = openDsp(kLocal, &win);
        QVERIFY(w);
        QVERIFY(!w->linkStarted());
        QCOMPARE(w->dspData()->getInputChannels().size(), 10);
        QVERIFY(w->form().pb_matrix->isVisible());
        QVERIFY(!w->form().pb_diagram->isVisible());
        QVERIFY(DevsimRun::waitFor([&] { return !logged("in", kLocal, "getVolumeDbBatchIn").isEmpty(); },
                                   WaitLimits::kGenerousMs));
        QTest::qWait(1500); // three load periods: still no link and no load poll
        QVERIFY(logged("tcp-open", kLocal).isEmpty());
        QVERIFY(logged("in", kLocal, "getCpuUsage").isEmpty());
        QVERIFY(!logged("in", kLocal, "getVolumeDbBatchIn").isEmpty());
        win->close();
        QTRY_VERIFY_WITH_TIMEOUT(win.isNull(), WaitLimits::generousMs());
    }

    // The device goes away: the link reports it; it is back within about 6 s of the device's
    // return and fetches the configuration again.
    void linkComesBack()
    {
        QPointer<DevWin> win;
        m_window->slot_showDevWindow(kPieces);
        win = m_window->devWindow(kPieces);
        QVERIFY(win);
        DevDspDialog *w = win->deviceWindow()->dspWindow();
        QVERIFY(w);
        m_sim.stop();
        QVERIFY(DevsimRun::waitFor([&] { return w->form().title_name_le->text() == tx("未连接"); },
                                   WaitLimits::kGenerousMs));
        // Two load periods later the link is still down, and says so.
        QTest::qWait(2 * 500 + 100);
        QCOMPARE(w->form().title_name_le->text(), tx("未连接"));

        QString error;
        QVERIFY2(m_sim.start(m_devices, &error), qPrintable(error));
        QElapsedTimer sinceStart;
        sinceStart.start();
        // Within one 5 s retry period (a busy machine may add a little), never a second one (which
        // only the normal build can tell: under the sanitizers the little grows too).
        QVERIFY(DevsimRun::waitFor([&] { return !logged("tcp-open", kPieces).isEmpty(); },
                                   WaitLimits::kGenerousMs));
        // checked limit: the first retry, not the second
        QVERIFY2(sinceStart.elapsed() <= 5000 + DevsimRun::scaledMs(3000),
                 qPrintable(QStringLiteral("%1 ms").arg(sinceStart.elapsed())));
        QVERIFY(DevsimRun::waitFor([&] { return !logged("tcp-out", kPieces, "getConfig").isEmpty(); },
                                   WaitLimits::kGenerousMs));
        QVERIFY(pagesHold(w));
    }

    void unreadableData_data()
    {
        QTest::addColumn<QString>("spoil");
        QTest::newRow("not JSON") << "nonJson";
        QTest::newRow("not UTF-8") << "badUtf8";
        QTest::newRow("config not an object") << "configArray";
        QTest::newRow("frame stalls") << "stall";
        QTest::newRow("length 0") << "length0";
        QTest::newRow("length 2^31") << "length2g";
    }

    // The first configuration answer cannot be read: the user is told once, the link starts again
    // and the configuration asked for after the reconnection is shown.
    void unreadableData()
    {
        QFETCH(QString, spoil);
        // One device on its own address; each row restarts it with another spoiled answer.
        const QString id = QStringLiteral("BAD-0404");
        QJsonObject bad = device(id, DevsimRun::deviceAddresses().at(4), QStringLiteral("kvr208"));
        bad.insert(QStringLiteral("dspConfigReply"), spoil);
        bad.insert(QStringLiteral("dspConfigReplyBad"), 1);
        QJsonArray devices = m_devices;
        devices.append(bad);
        m_sim.stop();
        QString error;
        QVERIFY2(m_sim.start(devices, &error), qPrintable(error));
        QVERIFY(DevsimRun::waitFor([&] { return ready(id); }, WaitLimits::kGenerousMs));

        m_window->slot_showDevWindow(id);
        QPointer<DevWin> win = m_window->devWindow(id);
        QVERIFY(win);
        QVERIFY(DevsimRun::waitFor([&] { return win->deviceWindow()->form().dsp_bt->isVisible(); },
                                   WaitLimits::kGenerousMs));
        win->deviceWindow()->form().dsp_bt->click();
        DevDspDialog *w = win->deviceWindow()->dspWindow();
        QVERIFY(w);
        QSignalSpy toasts(w, &DevDspDialog::signal_showDialog);
        QVERIFY(DevsimRun::waitFor([&] { return w->dspData()->getInputChannels().size() == 10; },
                                   WaitLimits::kGenerousMs));
        QVERIFY(pagesHold(w));
        QVERIFY(logged("tcp-open", id).size() >= 2);
        QVERIFY(logged("tcp-in", id, "getConfig").size() >= 2);
        QStringList texts;
        for (const QList<QVariant> &t : toasts)
            texts << t.first().toString();
        QCOMPARE(texts.count(QStringLiteral("The device answered with data that cannot be read")), 1);
        QVERIFY2(!texts.contains(QStringLiteral("Connection timeout")), qPrintable(texts.join(QLatin1Char('|'))));
        QVERIFY(w->form().title_name_le->text().isEmpty());
        win->close();
        QTRY_VERIFY_WITH_TIMEOUT(win.isNull(), WaitLimits::generousMs());
    }

    void screenshotDspWindow()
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
            QPointer<DevWin> win;
            if (m_window->devWindow(kPieces))
                m_window->devWindow(kPieces)->close();
            QTRY_VERIFY_WITH_TIMEOUT(!m_window->devWindow(kPieces), WaitLimits::generousMs());
            DevDspDialog *w = openDsp(kPieces, &win);
            QVERIFY(w);
            QVERIFY(DevsimRun::waitFor([&] { return !w->form().lab_cpuusage->text().isEmpty(); },
                                       WaitLimits::kGenerousMs));
            QTest::qWait(500);
            QVERIFY(grab(shot + (chinese ? QStringLiteral("-chs.png") : QStringLiteral("-en.png"))));
        }
    }
};

QTEST_MAIN(TestDspE2e)
#include "tst_dsp_e2e.moc"
