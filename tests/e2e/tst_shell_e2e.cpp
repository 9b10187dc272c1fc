// The main window in the network test bed with three announcing simulated devices: the first adapter
// choice, the 5 s adapter check and the chooser with a second address, a confirmed change that drops
// every device until its next announcement, the device and stream window books, the page buttons and
// the hidden keys.

#include "app/accesscodes.h"
#include "app/appglobals.h"
#include "app/settingskeys.h"
#include "bedfixture.h"
#include "core/deviceregistry.h"
#include "core/mythread.h"
#include "devicewindow/devwin.h"
#include "mainwindow.h"
#include "receivedtexts.h"
#include "offline/offlinedata.h"
#include "shell/mcastwin.h"
#include "shell/netitemform.h"
#include "shell/selectnetdialog.h"
#include "shell/topmenuform.h"
#include "tools/testsignaldialog.h"
#include "waitlimits.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QInputDialog>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QScopeGuard>
#include <QSet>
#include <QSettings>
#include <QSignalSpy>
#include <QTextEdit>
#include <QThread>
#include <QtTest>

namespace {

const QStringList kIds = {QStringLiteral("SB-0101"), QStringLiteral("AMP-0202"), QStringLiteral("MIX-0303")};
const QString kSecondAddress = QStringLiteral("192.0.2.2");
constexpr uint32_t kFirstIp = 0xC0000201u;
constexpr uint32_t kSecondIp = 0xC0000202u;

bool allDevicesKnown()
{
    for (const QString &id : kIds) {
        if (getDevDetail(id).devId.isEmpty())
            return false;
    }
    return true;
}

// Adds or removes the second address on the controller's side of the bed.
bool secondAddress(bool add)
{
    QProcess ip;
    ip.start(QStringLiteral("/usr/sbin/ip"),
             {QStringLiteral("addr"), add ? QStringLiteral("add") : QStringLiteral("del"),
              kSecondAddress + QStringLiteral("/24"), QStringLiteral("dev"), QStringLiteral("tl0")});
    return ip.waitForFinished(WaitLimits::generousMs()) && ip.exitStatus() == QProcess::NormalExit &&
           ip.exitCode() == 0;
}

// Answers the next password box: types text and presses OK, or cancels it.
void answerPasswordBox(const QString &text, bool ok)
{
    auto *timer = new QTimer;
    QObject::connect(timer, &QTimer::timeout, timer, [timer, text, ok] {
        auto *box = qobject_cast<QInputDialog *>(QApplication::activeModalWidget());
        if (!box)
            return;
        timer->deleteLater();
        box->setTextValue(text);
        if (ok)
            box->accept();
        else
            box->reject();
    });
    timer->start(20);
}

} // namespace

class TestShellE2e : public QObject
{
    Q_OBJECT

private:
    DevsimRun m_sim;
    MainWindow *m_window = nullptr;
    bool m_secondAdded = false;

private slots:
    void initTestCase()
    {
        if (!DevsimRun::inBed())
            QSKIP("needs the network test bed (tests/bed/netbed.sh)");
        const QStringList ips = DevsimRun::deviceAddresses();
        QVERIFY(ips.size() >= 3);
        QJsonArray devices;
        const QStringList names = {QStringLiteral("Stage box"), QStringLiteral("Amplifier"),
                                   QStringLiteral("Mixer")};
        for (int i = 0; i < 3; ++i) {
            devices.append(QJsonObject{{"devId", kIds.at(i)},
                                       {"ip", ips.at(i)},
                                       {"name", names.at(i)},
                                       {"model", "kvr232"},
                                       {"announce", true},
                                       {"announceMs", 1000}});
        }
        QString error;
        QVERIFY2(m_sim.start(devices, &error), qPrintable(error));
    }

    void cleanupTestCase()
    {
        delete m_window;
        m_window = nullptr;
        if (m_secondAdded)
            secondAddress(false);
        m_sim.stop();
    }

    void oneAddressIsChosenAfter300msWithoutTheChooser()
    {
        // The language switch is off (no "CanSwitchLanguage"): English whatever the file asks for.
        SettingsKeys::writeLanguage(true);

        QElapsedTimer clock;
        clock.start();
        m_window = new MainWindow;
        m_window->show();
        SelectNetDialog *chooser = m_window->adapterChooser();
        QVERIFY(chooser);

        qint64 startedAt = -1;
        qint64 boundAt = -1;
        bool chooserSeen = false;
        // At least 1.5 s to be sure no chooser comes; longer only while a busy machine is still binding.
        // checked limit: past 3 s the address was not taken by the 300 ms choice (checked below)
        while (clock.elapsed() < 1500 || (boundAt < 0 && clock.elapsed() < DevsimRun::scaledMs(3000))) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
            chooserSeen = chooserSeen || chooser->isVisible();
            if (startedAt < 0 && g_myThread->isRunning())
                startedAt = clock.elapsed();
            if (boundAt < 0 && g_myThread->unicastPort() != 0)
                boundAt = clock.elapsed();
            QThread::usleep(500);
        }
        QVERIFY(!chooserSeen);
        QVERIFY2(startedAt >= 300,
                 qPrintable(QStringLiteral("receive thread started at %1 ms").arg(startedAt)));
        // checked limit: bound by the 300 ms choice, not by a later one
        QVERIFY2(boundAt >= 300 && boundAt <= DevsimRun::scaledMs(2500),
                 qPrintable(QStringLiteral("receive thread bound at %1 ms").arg(boundAt)));
        QCOMPARE(g_boundIp.load(), kFirstIp);
        QCOMPARE(chooser->rows().size(), 1);
        QVERIFY(chooser->rows().first()->isChecked());
        QCOMPARE(chooser->rows().first()->ip(), QStringLiteral("192.0.2.1"));

        QCOMPARE(g_isChinese, false);
        QCOMPARE(SettingsKeys::readChinese(), false);

        QVERIFY(DevsimRun::waitFor(allDevicesKnown, WaitLimits::kGenerousMs));
    }

    void deviceWindowsOnePerIdAndDeletedOnClose()
    {
        QVERIFY(m_window);
        const QString id = kIds.at(0);
        m_window->slot_showDevWindow(id);
        QPointer<DevWin> first = m_window->devWindow(id);
        QVERIFY(first);
        QCOMPARE(m_window->openDeviceIds(), QStringList{id});
        QVERIFY(first->isVisible());
        QCOMPARE(first->devId(), id);
        QCOMPARE(first->windowTitle(), QStringLiteral("Stage box"));

        // Asked again: the same window, brought back from the task bar.
        first->showMinimized();
        QTRY_VERIFY_WITH_TIMEOUT(first->windowState() & Qt::WindowMinimized, WaitLimits::generousMs());
        m_window->slot_showDevWindow(id);
        QCOMPARE(m_window->devWindow(id), first.data());
        QCOMPARE(m_window->openDeviceIds().size(), 1);
        QVERIFY(!(first->windowState() & Qt::WindowMinimized));

        // Online, an id the registry does not hold opens nothing.
        m_window->slot_showDevWindow(QStringLiteral("GHOST-9999"));
        QVERIFY(!m_window->devWindow(QStringLiteral("GHOST-9999")));
        QCOMPARE(m_window->openDeviceIds(), QStringList{id});

        // A window that reports closing is forgotten at once and deleted after its close handling.
        first->close();
        QVERIFY(!m_window->devWindow(id));
        QVERIFY(m_window->openDeviceIds().isEmpty());
        QTRY_VERIFY_WITH_TIMEOUT(first.isNull(), WaitLimits::generousMs());

        // Asked again after closing: a new window.
        m_window->slot_showDevWindow(id);
        QPointer<DevWin> second = m_window->devWindow(id);
        QVERIFY(second);

        // The refresh command closes every device window.
        m_window->slot_showDevWindow(kIds.at(1));
        QPointer<DevWin> other = m_window->devWindow(kIds.at(1));
        QCOMPARE(m_window->openDeviceIds().size(), 2);
        emit m_window->sendBackDataSignal(QStringLiteral("closeDev"));
        QVERIFY(m_window->openDeviceIds().isEmpty());
        QTRY_VERIFY_WITH_TIMEOUT(second.isNull() && other.isNull(), WaitLimits::generousMs());
    }

    void streamWindowsOnePerGroup()
    {
        QVERIFY(m_window);
        const uint32_t group = 0xEF010203u; // 239.1.2.3
        const QString key = QStringLiteral("239.1.2.3");
        m_window->slot_showMcastWindow(group);
        m_window->slot_showMcastWindow(group);
        QPointer<McastWin> w = m_window->mcastWindow(key);
        QVERIFY(w);
        QCOMPARE(m_window->openMcastWindowKeys(), QStringList{key});
        QCOMPARE(w->windowTitle(), QStringLiteral("Mcast"));

        m_window->slot_showOfflineMcastWindow(QStringLiteral("239.9.9.9"));
        QCOMPARE(m_window->openMcastWindowKeys().size(), 2);

        w->close();
        QCOMPARE(m_window->openMcastWindowKeys(), QStringList{QStringLiteral("239.9.9.9")});
        QTRY_VERIFY_WITH_TIMEOUT(w.isNull(), WaitLimits::generousMs());
        m_window->mcastWindow(QStringLiteral("239.9.9.9"))->close();
        QVERIFY(m_window->openMcastWindowKeys().isEmpty());
    }

    void pageButtonsShowOnePage()
    {
        QVERIFY(m_window);
        TopMenuForm *menu = m_window->topMenuForm();
        // Page indices: 0 routing grid, 1-2 clock header and page, 3-4 network, 5-6 levels.
        const QList<QPair<int, QList<int>>> cases = {{20, {1, 2}}, {30, {3, 4}}, {40, {5, 6}}, {10, {0}}};
        for (const auto &c : cases) {
            menu->pageButton(c.first)->click();
            for (int page = 0; page < 7; ++page)
                QCOMPARE(m_window->pageWidget(page)->isVisible(), c.second.contains(page));
        }
        // Commands the menu does not send change nothing.
        m_window->on_top_btn_click(1);
        m_window->on_top_btn_click(99);
        QVERIFY(m_window->pageWidget(0)->isVisible());
    }

    void controlZeroTogglesTheLogView()
    {
        QVERIFY(m_window);
        QVERIFY(!m_window->debugLogView());
        QTest::keyClick(m_window, Qt::Key_0, Qt::ControlModifier);
        QVERIFY(m_window->debugLogView());
        QVERIFY(g_logViewShown);
        QTest::keyClick(m_window, Qt::Key_0, Qt::ControlModifier);
        QVERIFY(!m_window->debugLogView());
        QVERIFY(!g_logViewShown);
    }

    void controlAltOneOpensTheFactoryTestByCode()
    {
        QVERIFY(m_window);
        {
            QSettings ini(SettingsKeys::userConfigPath(), QSettings::IniFormat);
            ini.beginGroup(QLatin1String(SettingsKeys::AccessGroup));
            ini.setValue(QLatin1String(SettingsKeys::AccessFactoryTestFull), AccessCodes::makeEntry("1357"));
            ini.setValue(QLatin1String(SettingsKeys::AccessFactoryTestRestricted),
                         AccessCodes::makeEntry("2468"));
        }
        const auto press = [this](const QString &text, bool ok) {
            answerPasswordBox(text, ok);
            QTest::keyClick(m_window, Qt::Key_1, Qt::ControlModifier | Qt::AltModifier);
        };

        press(QStringLiteral("1357"), false); // cancelled
        press(QStringLiteral("0000"), true);  // wrong code
        QVERIFY(!m_window->factoryTestDialog());

        press(QStringLiteral("  1357 "), true);
        QPointer<TestSignalDialog> dialog = m_window->factoryTestDialog();
        QVERIFY(dialog);
        QVERIFY(dialog->isVisible());
        QVERIFY(!dialog->isModifyTypeHidden());

        // The other code reuses the dialog and hides its device-type tab, which then stays hidden.
        press(QStringLiteral("2468"), true);
        QCOMPARE(m_window->factoryTestDialog(), dialog.data());
        QVERIFY(dialog->isModifyTypeHidden());
        press(QStringLiteral("1357"), true);
        QCOMPARE(m_window->factoryTestDialog(), dialog.data());
        QVERIFY(dialog->isModifyTypeHidden());

        dialog->hide();

        QSettings ini(SettingsKeys::userConfigPath(), QSettings::IniFormat);
        ini.remove(QLatin1String(SettingsKeys::AccessGroup));
    }

    // While another program (the upgrade tool) is the one in use, the chooser does not come up
    // over it and take its clicks: it opens when the user comes back to the controller.
    void secondAddressOpensTheChooserWithinFiveSeconds()
    {
        QVERIFY(m_window);
        SelectNetDialog *chooser = m_window->adapterChooser();
        QVERIFY(!chooser->isVisible());
        bool controllerInUse = false;
        chooser->setProgramActiveSource([&controllerInUse] { return controllerInUse; });
        const auto usual = qScopeGuard([chooser] { chooser->setProgramActiveSource({}); });
        QVERIFY(secondAddress(true));
        m_secondAdded = true;
        // The check has seen the second address.
        QVERIFY(
            DevsimRun::waitFor([chooser] { return chooser->waitsForTheUser(); }, WaitLimits::kGenerousMs));
        QVERIFY(!chooser->isVisible());
        controllerInUse = true;
        emit qGuiApp->applicationStateChanged(Qt::ApplicationActive);
        QVERIFY(DevsimRun::waitFor([chooser] { return chooser->isVisible(); }, WaitLimits::kGenerousMs));
        QCOMPARE(chooser->rows().size(), 2);
        // Nothing changes until the user confirms.
        QCOMPARE(g_boundIp.load(), kFirstIp);
        QVERIFY(allDevicesKnown());
    }

    void confirmedChangeExpiresEveryDeviceUntilItAnnouncesAgain()
    {
        QVERIFY(m_window);
        SelectNetDialog *chooser = m_window->adapterChooser();
        QVERIFY(chooser->isVisible());
        QVERIFY(allDevicesKnown());
        const ReceivedTexts removed(m_window, &MainWindow::signal_send_delDev);
        const ReceivedTexts added(m_window, &MainWindow::signal_send_addDev);

        chooser->on_check_changed(kSecondAddress);
        chooser->on_ok_bt_clicked();
        QVERIFY(!chooser->isVisible());
        {
            QReadLocker locker(&g_deviceRegistry->lock);
            QCOMPARE(g_deviceRegistry->curIp, kSecondAddress);
        }

        QVERIFY(DevsimRun::waitFor([&] { return removed.textSet() == QSet<QString>(kIds.begin(), kIds.end()); },
                                   WaitLimits::kGenerousMs));
        QVERIFY(DevsimRun::waitFor([] { return g_boundIp == kSecondIp; }, WaitLimits::kGenerousMs));
        // Each comes back with its next announcement, on the new address.
        QVERIFY(DevsimRun::waitFor(allDevicesKnown, WaitLimits::kGenerousMs));
        // The registry holds a device a batch before the window hears of it.
        QVERIFY(DevsimRun::waitFor([&] { return added.textSet() == QSet<QString>(kIds.begin(), kIds.end()); },
                                   WaitLimits::kGenerousMs));
    }

    void twoAddressesAtStartShowTheChooser()
    {
        QVERIFY(m_secondAdded);
        // The offline project goes with the main window.
        OfflineData::instance();
        QVERIFY(g_offlineData.load());
        delete m_window;
        m_window = nullptr;
        QVERIFY(!g_myThread->isRunning());
        QVERIFY(!g_offlineData.load());

        m_window = new MainWindow;
        m_window->show();
        SelectNetDialog *chooser = m_window->adapterChooser();
        QVERIFY(!chooser->isVisible());
        QVERIFY(DevsimRun::waitFor([chooser] { return chooser->isVisible(); }, WaitLimits::kGenerousMs));
        QCOMPARE(chooser->rows().size(), 2);
        // No address is taken without the user.
        QTest::qWait(300);
        QVERIFY(!g_myThread->isRunning());
    }
};

QTEST_MAIN(TestShellE2e)
#include "tst_shell_e2e.moc"
