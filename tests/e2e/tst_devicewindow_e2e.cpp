// A device's window against simulated devices in the network test bed: a rename, a sample-rate
// change with its restart, a restart the device refuses, a manual address for a device on another
// subnet, a rename, a delay and a fixed address that the lists and windows still show after a
// refresh, and the title's state when the device falls silent.
//
// Screenshots under Xvfb: TL_SCREENSHOT=<png stem> with QT_QPA_PLATFORM=xcb runs
// screenshotSettingsPage (Chinese and English), which otherwise skips.

#include "app/appglobals.h"
#include "app/settingskeys.h"
#include "bedfixture.h"
#include "core/coreevents.h"
#include "core/deviceports.h"
#include "core/deviceregistry.h"
#include "core/mythread.h"
#include "devicewindow/devicewindow.h"
#include "devicewindow/managepasswd.h"
#include "devicewindow/devwin.h"
#include "dialoganswerer.h"
#include "ipaddr.h"
#include "mainwindow.h"
#include "platform/fontsubstitutes.h"
#include "pvo_lib/DevManager.h"
#include "receivedtexts.h"
#include "rediscovery.h"
#include "shell/appstartup.h"
#include "shell/mysnackbar.h"
#include "shell/topmenuform.h"
#include "waitlimits.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDateTime>
#include <QHostAddress>
#include <QJsonDocument>
#include <QLineEdit>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QUdpSocket>
#include <QtTest>

#include "waitlimits.h"

namespace {

const QString kName = QStringLiteral("SB-0101");
const QString kRate = QStringLiteral("RATE-0202");
const QString kRefuse = QStringLiteral("FAIL-0303");
const QString kFar = QStringLiteral("FAR-0404");
// Answers its sample-rate change only when the test says.
const QString kLate = QStringLiteral("LATE-0505");
// Falls silent (switched off) and comes back while its window is open.
const QString kQuiet = QStringLiteral("QUIET-0606");
// A device address outside the controller's subnet, on the devices' side of the bed.
const QString kFarIp = QStringLiteral("198.51.100.10");
// Changed, then found again by a refresh: renamed and given another delay; given a fixed address.
const QString kKeep = QStringLiteral("KN-0707");
const QString kKeepIp = QStringLiteral("KI-0808");

QJsonObject parse(const QString &text)
{
    return QJsonDocument::fromJson(text.toUtf8()).object();
}

bool farAddress(bool add)
{
    QProcess ip;
    ip.start(QStringLiteral("/usr/sbin/ip"),
             {QStringLiteral("netns"), QStringLiteral("exec"), qEnvironmentVariable("TL_NS_DEV"),
              QStringLiteral("/usr/sbin/ip"), QStringLiteral("addr"),
              add ? QStringLiteral("add") : QStringLiteral("del"), kFarIp + QStringLiteral("/24"),
              QStringLiteral("dev"), QStringLiteral("tl1")});
    return ip.waitForFinished(WaitLimits::generousMs()) && ip.exitStatus() == QProcess::NormalExit &&
           ip.exitCode() == 0;
}

bool ready(const QString &devId)
{
    const s_dev_detail d = getDevDetail(devId);
    return !d.devId.isEmpty() && d.version == QLatin1String("3.1.10") && d.model == QLatin1String("kvr232");
}

// A text of the device window in the current language.
QString tx(const char *source)
{
    return QCoreApplication::translate("DeviceWindow", source);
}

QString toastText(DeviceWindow *w)
{
    return w->toastBar()->button()->text();
}

bool toastIsRed(DeviceWindow *w)
{
    return w->toastBar()->button()->styleSheet().contains(QLatin1String("rgb(255,0,0)"));
}

} // namespace

class TestDeviceWindowE2e : public QObject
{
    Q_OBJECT

private:
    DevsimRun m_sim;
    MainWindow *m_window = nullptr;
    bool m_farAdded = false;

    // Entries of the device's log ("in" or "out") whose text has this "ops".
    QList<QJsonObject> logged(const QString &dir, const QString &devId, const QString &ops) const
    {
        QList<QJsonObject> result;
        for (const QJsonObject &e : m_sim.entries(dir, devId)) {
            if (parse(e.value(QLatin1String("text")).toString()).value(QLatin1String("ops")).toString() ==
                ops)
                result << e;
        }
        return result;
    }

    DevWin *open(const QString &devId)
    {
        m_window->slot_showDevWindow(devId);
        return m_window->devWindow(devId);
    }

private slots:
    void initTestCase()
    {
        if (!DevsimRun::inBed())
            QSKIP("needs the network test bed (tests/bed/netbed.sh)");
        QVERIFY(farAddress(true));
        m_farAdded = true;
        const QStringList ips = DevsimRun::deviceAddresses();
        QVERIFY(ips.size() >= 3);
        const auto device = [](const QString &id, const QString &ip, const QString &name) {
            return QJsonObject{
                {"devId", id},          {"ip", ip},         {"name", name},      {"model", "kvr232"},
                {"firmware", "3.1.10"}, {"announce", true}, {"announceMs", 1000}};
        };
        QJsonObject refusing = device(kRefuse, ips.at(2), QStringLiteral("Refusing box"));
        refusing.insert(QStringLiteral("fail"),
                        QJsonArray{QStringLiteral("reboot"), QStringLiteral("setDelayUs")});
        refusing.insert(QStringLiteral("failReason"), QStringLiteral("busy"));
        QVERIFY(ips.size() >= 5);
        QJsonObject late = device(kLate, ips.at(3), QStringLiteral("Late box"));
        late.insert(QStringLiteral("holdAnswers"), QJsonObject{{"setSampleRate", "releaseHeld"}});
        QVERIFY(ips.size() >= 8);
        QString error;
        QVERIFY2(m_sim.start({device(kName, ips.at(0), QStringLiteral("Stage box")),
                              device(kRate, ips.at(1), QStringLiteral("Rate box")), refusing,
                              device(kFar, kFarIp, QStringLiteral("Far box")), late,
                              device(kQuiet, ips.at(4), QStringLiteral("Quiet box")),
                              device(kKeep, ips.at(5), QStringLiteral("Keep box")),
                              device(kKeepIp, ips.at(6), QStringLiteral("Keep address box"))},
                             &error),
                 qPrintable(error));

        SettingsKeys::writeLanguage(false);
        // Pictures are taken at the screen's own scale (or TL_SCREEN's), as the program sizes itself.
        if (!qEnvironmentVariableIsEmpty("TL_SCREENSHOT")) {
            AppStartup::applyScreenScale();
            installFontSubstitutes();
        }
        m_window = new MainWindow;
        m_window->show();
        QVERIFY(
            DevsimRun::waitFor([] { return ready(kName) && ready(kRate) && ready(kRefuse) && ready(kFar) && ready(kQuiet); },
                               WaitLimits::kGenerousMs));
    }

    void cleanupTestCase()
    {
        delete m_window;
        m_window = nullptr;
        m_sim.stop();
        if (m_farAdded)
            farAddress(false);
    }

    void renameSendsTheRequestAndTheReplyUpdatesTitleAndRegistry()
    {
        QPointer<DevWin> w = open(kName);
        QVERIFY(w);
        DeviceWindow *dw = w->deviceWindow();
        QCOMPARE(dw->form().devname_le->text(), QStringLiteral("Stage box"));
        QCOMPARE(w->titleLabel()->text(), QStringLiteral("Device (Stage box)"));

        // The user types a new name and leaves the field.
        dw->form().devname_le->setFocus();
        dw->form().devname_le->setText(QStringLiteral("  Front of house-2 "));
        dw->applyDevName();
        QVERIFY(DevsimRun::waitFor([&] { return !logged("in", kName, "setDevName").isEmpty(); },
                                   WaitLimits::kGenerousMs));
        const QJsonObject sent = logged("in", kName, "setDevName").first();
        QCOMPARE(sent.value(QLatin1String("text")).toString(),
                 QStringLiteral("{\"name\":\"Front of house-2\",\"ops\":\"setDevName\"}"));
        QCOMPARE(sent.value(QLatin1String("port")).toInt(), 9991);

        QVERIFY(DevsimRun::waitFor([&] { return w->windowTitle() == QLatin1String("Front of house-2"); },
                                   WaitLimits::kGenerousMs));
        QCOMPARE(w->titleLabel()->text(), QStringLiteral("Device (Front of house-2)"));
        QCOMPARE(getDevDetail(kName).name, QStringLiteral("Front of house-2"));
        QCOMPARE(toastText(dw), tx("设置成功"));
        QVERIFY(!toastIsRed(dw));

        // A refused name never leaves the window.
        dw->form().devname_le->setText(QStringLiteral("a/b"));
        dw->applyDevName();
        QCOMPARE(dw->form().devname_le->text(), QStringLiteral("Front of house-2"));
        QVERIFY(toastIsRed(dw));
        QTest::qWait(300);
        QCOMPARE(logged("in", kName, "setDevName").size(), 1);
        w->close();
        QTRY_VERIFY_WITH_TIMEOUT(w.isNull(), WaitLimits::generousMs());
    }

    // The device falls silent: its title says so, and a rename the user types and confirms with
    // Return is refused on the page (nothing sent, the message says why, the device's name is
    // back in the field). Back on the network, the window still shows the device's name, and a
    // rename then goes.
    void renameWhileTheDeviceIsSilentIsRefusedOnThePage()
    {
        QPointer<DevWin> w = open(kQuiet);
        QVERIFY(w);
        DeviceWindow *dw = w->deviceWindow();
        QLineEdit *name = dw->form().devname_le;
        const QString title = QStringLiteral("Device (Quiet box)");
        QVERIFY(DevsimRun::waitFor([&] { return w->isOnline(); }, WaitLimits::kGenerousMs));
        QString error;
        QVERIFY2(m_sim.command(QStringLiteral("vanish %1").arg(kQuiet), &error), qPrintable(error));
        QVERIFY(DevsimRun::waitFor([&] { return w->titleLabel()->text() == title + QStringLiteral("  disconnected"); },
                                   WaitLimits::kGenerousMs));

        QSignalSpy sent(dw, &DeviceWindow::sendChangeData);
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w.data(), WaitLimits::generousMs()));
        name->setFocus(Qt::MouseFocusReason);
        name->selectAll();
        QTest::keyClicks(name, QStringLiteral("Quiet box 2"));
        QTest::keyClick(name, Qt::Key_Return);
        QCOMPARE(toastText(dw), QStringLiteral("Not connected, not sent"));
        QVERIFY(toastIsRed(dw));
        QCOMPARE(name->text(), QStringLiteral("Quiet box"));
        QCOMPARE(w->titleLabel()->text(), title + QStringLiteral("  disconnected"));
        for (const QList<QVariant> &args : sent)
            QVERIFY(parse(args.first().toString()).value(QLatin1String("ops")).toString() != QLatin1String("setDevName"));

        QVERIFY2(m_sim.command(QStringLiteral("wake %1").arg(kQuiet), &error), qPrintable(error));
        QVERIFY(DevsimRun::waitFor([&] { return w->titleLabel()->text() == title; }, WaitLimits::kGenerousMs));
        QCOMPARE(name->text(), QStringLiteral("Quiet box"));
        QCOMPARE(getDevDetail(kQuiet).name, QStringLiteral("Quiet box"));
        QVERIFY(logged("in", kQuiet, "setDevName").isEmpty());

        // Back: the same rename goes and is taken.
        name->setFocus(Qt::MouseFocusReason);
        name->selectAll();
        QTest::keyClicks(name, QStringLiteral("Quiet box 2"));
        QTest::keyClick(name, Qt::Key_Return);
        QVERIFY(DevsimRun::waitFor([&] { return w->titleLabel()->text() == QStringLiteral("Device (Quiet box 2)"); },
                                   WaitLimits::kGenerousMs));
        QCOMPARE(logged("in", kQuiet, "setDevName").size(), 1);
        w->close();
        QTRY_VERIFY_WITH_TIMEOUT(w.isNull(), WaitLimits::generousMs());
    }

    void sampleRateChangeRestartsTheDeviceAndClosesTheWindow()
    {
        QPointer<DevWin> w = open(kRate);
        QVERIFY(w);
        DeviceWindow *dw = w->deviceWindow();
        QComboBox *rate = dw->form().samplerate_comb;
        QVERIFY(rate->isEnabled()); // kvr232 may change its rate
        QCOMPARE(rate->currentText(), QStringLiteral("48000"));
        QSignalSpy closed(w.data(), &DevWin::devWinClosed);
        qint64 closedAt = 0;
        connect(w.data(), &DevWin::devWinClosed, this,
                [&closedAt] { closedAt = QDateTime::currentMSecsSinceEpoch(); });

        // First the user cancels: nothing is sent and the choice goes back.
        {
            DialogAnswerer answerer;
            answerer.answers = {false};
            rate->setCurrentIndex(rate->findText(QStringLiteral("96000")));
            emit rate->textActivated(QStringLiteral("96000"));
            QCOMPARE(answerer.questions.size(), 1);
        }
        QCOMPARE(rate->currentText(), QStringLiteral("48000"));
        QTest::qWait(300);
        QVERIFY(logged("in", kRate, "setSampleRate").isEmpty());

        DialogAnswerer answerer;
        rate->setCurrentIndex(rate->findText(QStringLiteral("96000")));
        emit rate->textActivated(QStringLiteral("96000"));
        QCOMPARE(answerer.questions, QStringList{tx("重启设备才可生效，是否修改并重启？")});

        QVERIFY(DevsimRun::waitFor([&] { return !logged("in", kRate, "reboot").isEmpty(); },
                                   WaitLimits::kGenerousMs));
        const QList<QJsonObject> set = logged("in", kRate, "setSampleRate");
        QCOMPARE(set.size(), 1);
        QCOMPARE(set.first().value(QLatin1String("port")).toInt(), 9994);
        QCOMPARE(set.first().value(QLatin1String("text")).toString(),
                 QStringLiteral("{\"ops\":\"setSampleRate\",\"val\":\"96000\"}"));
        const QJsonObject reboot = logged("in", kRate, "reboot").first();
        QCOMPARE(reboot.value(QLatin1String("port")).toInt(), 9994);
        QVERIFY(reboot.value(QLatin1String("t")).toDouble() >=
                set.first().value(QLatin1String("t")).toDouble());

        // The reboot reply arrives; the window closes 2 s later.
        QVERIFY(DevsimRun::waitFor([&] { return !logged("out", kRate, "reboot").isEmpty(); },
                                   WaitLimits::kGenerousMs));
        QVERIFY(DevsimRun::waitFor([&] { return toastText(dw) == tx("设置成功，即将重启"); },
                                   WaitLimits::kGenerousMs));
        QVERIFY(closed.isEmpty());
        QVERIFY(DevsimRun::waitFor([&] { return !closed.isEmpty(); }, WaitLimits::kGenerousMs));
        // Measured from the simulator's own send time, so a slow poll on a busy machine does not count
        // (checked limit: the 2 s close, not a later one).
        const qint64 afterReply =
            closedAt - qint64(logged("out", kRate, "reboot").first().value(QLatin1String("t")).toDouble());
        QVERIFY2(afterReply >= 1900 && afterReply <= DevsimRun::scaledMs(3500),
                 qPrintable(QStringLiteral("closed %1 ms after the reply").arg(afterReply)));
        QTRY_VERIFY_WITH_TIMEOUT(w.isNull(), WaitLimits::generousMs());
    }

    // The user changes the sample rate; the device does not answer, ages out, comes back, and only
    // then its "succ" comes from its address. The window acts on nothing: no restart is sent. A
    // restart "succ" that answers no restart of ours then neither closes the window nor hides the
    // device.
    void lateRateAnswerAfterTheDeviceCameBackRestartsNothing()
    {
        const QString ip = DevsimRun::deviceAddresses().at(3);
        QVERIFY(QTest::qWaitFor([] { return ready(kLate); }, WaitLimits::generousMs()));
        QPointer<DevWin> w = open(kLate);
        QVERIFY(w);
        DeviceWindow *dw = w->deviceWindow();
        QSignalSpy closed(w.data(), &DevWin::devWinClosed);
        QComboBox *rate = dw->form().samplerate_comb;
        {
            DialogAnswerer answerer;
            rate->setCurrentIndex(rate->findText(QStringLiteral("96000")));
            emit rate->textActivated(QStringLiteral("96000"));
            QCOMPARE(answerer.questions.size(), 1);
        }
        QVERIFY(QTest::qWaitFor([&] { return !logged("in", kLate, "setSampleRate").isEmpty(); },
                                WaitLimits::generousMs()));

        // Its hold time runs out (the library's time to live, cut short): the device leaves every
        // list. It keeps announcing itself, so it comes back.
        const ReceivedTexts forwarded(coreEvents(), &CoreEvents::signal_recv_message);
        QVERIFY(QTest::qWaitFor(
            [] {
                if (s_lib_dev *lib = userCallLib_getDevById(kLate.toUtf8().constData()))
                    lib->ttl.store(0);
                return getDevDetail(kLate).devId.isEmpty();
            },
            WaitLimits::generousMs()));
        QVERIFY(
            QTest::qWaitFor([] { return !getDevDetail(kLate).devId.isEmpty(); }, WaitLimits::generousMs()));
        QVERIFY(w);

        // Now the late answer leaves the device.
        QUdpSocket poke;
        QVERIFY(poke.writeDatagram(QByteArrayLiteral(R"({"ops":"releaseHeld"})"), QHostAddress(ip),
                                   DevicePorts::kSettings) > 0);
        QVERIFY(QTest::qWaitFor([&] { return !logged("out", kLate, "setSampleRate").isEmpty(); },
                                WaitLimits::generousMs()));
        // It answers a request of a device that went since: the controller hands it to no window...
        const auto seen = [&forwarded](const char *ops) {
            for (const QString &text : forwarded.texts()) {
                if (parse(text).value(QLatin1String("ops")).toString() == QLatin1String(ops))
                    return true;
            }
            return false;
        };
        // ...and no restart follows (lower bounds: nothing within this time).
        QTest::qWait(1000);
        QVERIFY(!seen("setSampleRate"));
        QVERIFY(logged("in", kLate, "reboot").isEmpty());

        // A restart "succ" from the device's address that answers no restart of ours.
        QVERIFY(DevsimRun::sendFrom(
            ip, g_myThread->unicastPort(),
            QByteArrayLiteral(R"({"devId":"LATE-0505","ops":"reboot","result":"succ"})")));
        QTest::qWait(3000); // longer than the 2 s a restart's answer closes the window after
        QVERIFY(closed.isEmpty());
        QVERIFY(w);
        QVERIFY(!getDevDetail(kLate).devId.isEmpty());
        w->close();
        QVERIFY(QTest::qWaitFor([&] { return w.isNull(); }, WaitLimits::generousMs()));
    }

    void refusedRebootKeepsTheWindowAndSaysWhy()
    {
        QPointer<DevWin> w = open(kRefuse);
        QVERIFY(w);
        DeviceWindow *dw = w->deviceWindow();
        QSignalSpy closed(w.data(), &DevWin::devWinClosed);
        DialogAnswerer answerer;
        QComboBox *rate = dw->form().samplerate_comb;
        rate->setCurrentIndex(rate->findText(QStringLiteral("44100")));
        emit rate->textActivated(QStringLiteral("44100"));
        QVERIFY(DevsimRun::waitFor([&] { return !logged("out", kRefuse, "reboot").isEmpty(); },
                                   WaitLimits::kGenerousMs));
        QVERIFY(DevsimRun::waitFor([&] { return toastText(dw) == QLatin1String("busy"); },
                                   WaitLimits::kGenerousMs));
        QVERIFY(toastIsRed(dw));
        QTest::qWait(3000);
        QVERIFY(closed.isEmpty());
        QVERIFY(w);
        QVERIFY(w->isVisible());
        QCOMPARE(m_window->devWindow(kRefuse), w.data());
        w->close();
        QTRY_VERIFY_WITH_TIMEOUT(w.isNull(), WaitLimits::generousMs());
    }

    void manualAddressIsBroadcastAndTheFarDeviceAnswers()
    {
        QPointer<DevWin> w = open(kFar);
        QVERIFY(w);
        DeviceWindow *dw = w->deviceWindow();
        const DeviceWindowForm &ui = dw->form();
        QCOMPARE(ui.ip_le->text(), kFarIp);
        QSignalSpy closed(w.data(), &DevWin::devWinClosed);

        ui.choose_ip_comb->setCurrentIndex(1); // manual
        QVERIFY(ui.netWidget->isVisible());
        ui.changeIp_bt->click(); // edit
        QVERIFY(!ui.ip_le->isReadOnly());
        ui.ip_le->setText(QStringLiteral("192.0.2.77"));
        ui.netmask_le->setText(QStringLiteral("255.255.255.0"));
        ui.dns_le->setText(QStringLiteral("192.0.2.1"));
        ui.gateway_le->setText(QStringLiteral("192.0.2.1"));
        DialogAnswerer answerer;
        ui.changeIp_bt->click();               // apply
        QVERIFY(answerer.questions.isEmpty()); // a class C address with /24 needs no question

        const QString expected =
            QStringLiteral("{\"devId\":\"FAR-0404\",\"dns\":\"192.0.2.1\",\"fixedIp\":\"1\","
                           "\"gw\":\"192.0.2.1\",\"ip\":\"192.0.2.77/24\",\"ops\":\"setIp\"}");
        QVERIFY(DevsimRun::waitFor([&] { return !logged("out", kFar, "setIp").isEmpty(); },
                                   WaitLimits::kGenerousMs));
        const QList<QJsonObject> in = logged("in", kFar, "setIp");
        QCOMPARE(in.size(), 1);
        QCOMPARE(in.first().value(QLatin1String("text")).toString(), expected);
        QCOMPARE(in.first().value(QLatin1String("port")).toInt(), 9994);
        QVERIFY(in.first().value(QLatin1String("peer")).toString().startsWith(QLatin1String("192.0.2.1:")));
        // A broadcast: every simulated device heard it, only the named one answered.
        for (const QString &other : {kName, kRate, kRefuse}) {
            QCOMPARE(logged("in", other, "setIp").size(), 1);
            QVERIFY(logged("out", other, "setIp").isEmpty());
        }
        // The answer from the other subnet is taken: success, and the window closes 2 s later.
        QVERIFY(DevsimRun::waitFor([&] { return toastText(dw) == tx("设置成功，即将关闭窗口"); },
                                   WaitLimits::kGenerousMs));
        QVERIFY(!toastIsRed(dw));
        QVERIFY(DevsimRun::waitFor([&] { return !closed.isEmpty(); }, WaitLimits::kGenerousMs));
        QTRY_VERIFY_WITH_TIMEOUT(w.isNull(), WaitLimits::generousMs());
    }

    // What the device acknowledged is what it announces: after a refresh, which drops every device
    // and finds it again, the lists and a new window show the new name, delay and fixed address;
    // a delay the device refused is not announced.
    void changesSurviveARefresh()
    {
        const QString fixedIp = DevsimRun::deviceAddresses().at(7);
        QVERIFY(DevsimRun::waitFor([] { return ready(kKeep) && ready(kKeepIp); },
                                   WaitLimits::kGenerousMs));

        QPointer<DevWin> w = open(kKeep);
        QVERIFY(w);
        w->deviceWindow()->form().devname_le->setText(QStringLiteral("Renamed box"));
        w->deviceWindow()->applyDevName();
        QVERIFY(
            DevsimRun::waitFor([&] { return getDevDetail(kKeep).name == QLatin1String("Renamed box"); },
                               WaitLimits::kGenerousMs));
        w->close();

        w = open(kKeep);
        QVERIFY(w);
        DeviceWindow *dw = w->deviceWindow();
        QComboBox *delay = dw->form().netdelay_comb;
        QCOMPARE(delay->currentText(), QStringLiteral("1ms"));
        delay->setCurrentIndex(delay->findText(QStringLiteral("5ms")));
        emit delay->textActivated(QStringLiteral("5ms"));
        QVERIFY(DevsimRun::waitFor([&] { return toastText(dw) == tx("设置成功"); }, WaitLimits::kGenerousMs));
        w->close();
        w = open(kRefuse);
        QVERIFY(w);
        dw = w->deviceWindow();
        delay = dw->form().netdelay_comb;
        delay->setCurrentIndex(delay->findText(QStringLiteral("5ms")));
        emit delay->textActivated(QStringLiteral("5ms"));
        QVERIFY(DevsimRun::waitFor([&] { return toastText(dw) == QLatin1String("busy"); },
                                   WaitLimits::kGenerousMs));
        w->close();

        w = open(kKeepIp);
        QVERIFY(w);
        dw = w->deviceWindow();
        const DeviceWindowForm &ui = dw->form();
        ui.choose_ip_comb->setCurrentIndex(1); // manual
        ui.changeIp_bt->click();               // edit
        ui.ip_le->setText(fixedIp);
        ui.netmask_le->setText(QStringLiteral("255.255.255.0"));
        ui.dns_le->setText(QStringLiteral("192.0.2.1"));
        ui.gateway_le->setText(QStringLiteral("192.0.2.1"));
        const Rediscovery::Return moved(kKeepIp);
        ui.changeIp_bt->click(); // apply
        QVERIFY(DevsimRun::waitFor([&] { return toastText(dw) == tx("设置成功，即将关闭窗口"); },
                                   WaitLimits::kGenerousMs));
        QTRY_VERIFY_WITH_TIMEOUT(w.isNull(), WaitLimits::generousMs());
        // After the accepted change it is listed at its new address: found anew, or moved there at
        // once (its settings are read again by the refresh).
        const QString notMoved =
            moved.wait([&] { return QHostAddress(getDevDetail(kKeepIp).ip).toString() == fixedIp; }, false);
        QVERIFY2(notMoved.isEmpty(), qPrintable(notMoved));

        const QStringList all = {kName, kRate, kRefuse, kFar, kLate, kKeep, kKeepIp};
        const QString notBack = Rediscovery::refresh(m_window, all, [](const QString &id) {
            return ready(id) && (id != kKeepIp || getDevDetail(id).isFixedIp == 1);
        });
        QVERIFY2(notBack.isEmpty(), qPrintable(notBack));
        m_window->on_top_btn_click(30); // the network page
        QString seen;
        QVERIFY2(Rediscovery::waitShown(
                     m_window, kKeep,
                     [](const Rediscovery::Shown &s) {
                         return s.gridName == QLatin1String("Renamed box") && s.netName == s.gridName;
                     },
                     &seen),
                 qPrintable(seen));
        QVERIFY2(Rediscovery::waitShown(
                     m_window, kKeep,
                     [](const Rediscovery::Shown &s) { return s.netLatency == QLatin1String("5ms"); }, &seen),
                 qPrintable(seen));
        QCOMPARE(Rediscovery::shown(m_window, kRefuse).netLatency, QStringLiteral("1ms"));
        QCOMPARE(QHostAddress(getDevDetail(kKeepIp).ip).toString(), fixedIp);
        m_window->on_top_btn_click(10);

        w = open(kKeep);
        QVERIFY(w);
        QCOMPARE(w->deviceWindow()->form().devname_le->text(), QStringLiteral("Renamed box"));
        QCOMPARE(w->titleLabel()->text(), QStringLiteral("Device (Renamed box)"));
        w->close();
        w = open(kKeep);
        QVERIFY(w);
        QCOMPARE(w->deviceWindow()->form().netdelay_comb->currentText(), QStringLiteral("5ms"));
        w->close();
        w = open(kRefuse);
        QVERIFY(w);
        QCOMPARE(w->deviceWindow()->form().netdelay_comb->currentText(), QStringLiteral("1ms"));
        w->close();
        w = open(kKeepIp);
        QVERIFY(w);
        const DeviceWindowForm &fixed = w->deviceWindow()->form();
        QCOMPARE(fixed.choose_ip_comb->currentIndex(), 1);
        QCOMPARE(fixed.ip_le->text(), fixedIp);
        QCOMPARE(fixed.netmask_le->text(), QStringLiteral("255.255.255.0"));
        QCOMPARE(fixed.gateway_le->text(), QStringLiteral("192.0.2.1"));
        QCOMPARE(fixed.dns_le->text(), QStringLiteral("192.0.2.1"));
        w->close();
        QTRY_VERIFY_WITH_TIMEOUT(w.isNull(), WaitLimits::generousMs());
    }

    void screenshotSettingsPage()
    {
        const QString shot = qEnvironmentVariable("TL_SCREENSHOT");
        if (shot.isEmpty())
            QSKIP("set TL_SCREENSHOT=<png stem> and run under Xvfb with QT_QPA_PLATFORM=xcb");
        CanSwitchLanguage = true;
        // A window manager, as on a desktop: restore and focus behave as a user sees them.
        QProcess windowManager;
        if (QFile::exists(QStringLiteral("/usr/bin/openbox"))) {
            windowManager.start(QStringLiteral("/usr/bin/openbox"), QStringList());
            windowManager.waitForStarted(WaitLimits::generousMs());
            QTest::qWait(500);
        }
        const auto grab = grabScreen;
        for (const bool chinese : {true, false}) {
            if (chinese)
                m_window->topMenuForm()->on_chinese_bt_clicked();
            else
                m_window->topMenuForm()->on_english_bt_clicked();
            QPointer<DevWin> w = open(kName);
            QVERIFY(w);
            // The status tick has seen the device answer.
            QVERIFY(DevsimRun::waitFor([&] { return w->isOnline(); }, WaitLimits::kGenerousMs));
            QTest::qWait(800);
            const QString lang = chinese ? QStringLiteral("-chs") : QStringLiteral("-en");
            QVERIFY(grab(shot + lang + QStringLiteral(".png")));
            // The manual address form, being edited.
            const DeviceWindowForm &ui = w->deviceWindow()->form();
            ui.choose_ip_comb->setCurrentIndex(1);
            ui.changeIp_bt->click();
            ui.ip_le->setText(QStringLiteral("192.0.2.10"));
            ui.netmask_le->setText(QStringLiteral("255.255.255.0"));
            QTest::qWait(500);
            QVERIFY(grab(shot + lang + QStringLiteral("-manual.png")));
            if (!chinese) {
                // Read-only by the device's lock: the veil over the page.
                updateDevDetail(kName, [](s_dev_detail &d) { d.devLock = 1; });
                w->deviceWindow()->refreshLock();
                QTest::qWait(300);
                QVERIFY(grab(shot + lang + QStringLiteral("-locked.png")));
                updateDevDetail(kName, [](s_dev_detail &d) { d.devLock = 0; });
                w->deviceWindow()->refreshLock();
            }
            ui.changeIp_bt->click(); // apply: refused (no DNS), the form stays in edit
            // Restored: the window as a user sees it after the restore button, with its scroll
            // bars, then a message while it is scrolled to the far corner.
            w->on_max_min_bt_clicked();
            QTest::qWait(800);
            QVERIFY(grab(shot + lang + QStringLiteral("-restored.png")));
            QScrollArea *scroll = w->findChild<QScrollArea *>(QStringLiteral("scrollArea"));
            QVERIFY(scroll);
            scroll->horizontalScrollBar()->setValue(scroll->horizontalScrollBar()->maximum());
            scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
            ui.devname_le->setFocus();
            ui.devname_le->selectAll();
            QTest::keyClicks(ui.devname_le, QStringLiteral("Stage/box"));
            QTest::keyClick(ui.devname_le, Qt::Key_Return);
            QTest::qWait(700); // the message has slid in
            QVERIFY(grab(shot + lang + QStringLiteral("-restored-message.png")));
            // The password dialog opens in the middle of what shows of the page.
            bool grabbed = false;
            QTimer::singleShot(800, this, [&] {
                grabbed = grab(shot + lang + QStringLiteral("-restored-password.png"));
                w->deviceWindow()->passwdDialog()->parts().cancel->click();
            });
            w->deviceWindow()->form().pb_edit->click();
            QVERIFY(grabbed);
            // The other pages, restored as well.
            scroll->horizontalScrollBar()->setValue(0);
            scroll->verticalScrollBar()->setValue(0);
            for (int page : {1, 5, 6, 7}) {
                QAbstractButton *button = w->deviceWindow()->pageButtons()->button(page);
                if (!button || !button->isVisible())
                    continue;
                button->click();
                QTest::qWait(600);
                QVERIFY(grab(shot + lang + QStringLiteral("-restored-page%1.png").arg(page)));
            }
            w->deviceWindow()->pageButtons()->button(0)->click();
            w->close();
            QTRY_VERIFY_WITH_TIMEOUT(w.isNull(), WaitLimits::generousMs());
        }
    }

    void silentDeviceShowsDisconnectedWithin20s()
    {
        QPointer<DevWin> w = open(kName);
        QVERIFY(w);
        const QString name = getDevDetail(kName).name;
        const QString answering = QStringLiteral("Device (") + name + QLatin1Char(')');
        // The status tick (every 5 s) has seen an answer.
        QVERIFY(DevsimRun::waitFor([&] { return w->isOnline(); }, WaitLimits::kGenerousMs));
        QCOMPARE(w->titleLabel()->text(), answering);
        m_sim.stop();
        // Counted from the device's last answer: the window may have had it a tick before it
        // showed the device online.
        const QList<QJsonObject> answers = logged("out", kName, "getVersion");
        QVERIFY(!answers.isEmpty());
        const qint64 lastAnswer = qint64(answers.last().value(QLatin1String("t")).toDouble());
        QVERIFY(DevsimRun::waitFor(
            [&] { return w->titleLabel()->text() == answering + QStringLiteral("  disconnected"); },
            WaitLimits::kGenerousMs));
        // Silent for more than 10 s, seen by the next tick (checked limit: not a later one).
        const qint64 silent = QDateTime::currentMSecsSinceEpoch() - lastAnswer;
        QVERIFY2(silent > 10000 && silent <= DevsimRun::scaledMs(20000),
                 qPrintable(QStringLiteral("%1 ms").arg(silent)));
        QVERIFY(!w->isOnline());
    }
};

QTEST_MAIN(TestDeviceWindowE2e)
#include "tst_devicewindow_e2e.moc"
