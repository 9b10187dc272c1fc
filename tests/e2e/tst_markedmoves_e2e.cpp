// Devices the user restarts or readdresses, and ids two hosts announce from the start, against
// simulated devices in the network test bed: a device back at a new address with nobody else
// naming it is in the lists and gets its requests at once, and is followed when it moves on once
// more; a device that announces on after its restart's answer (or at the fixed address it was
// given) and only then falls silent is not taken by another host naming it meanwhile; an id
// announced by two hosts when the program starts goes to neither, whichever was heard first, its
// window names both and the user may say which address is the device.

#include "app/appglobals.h"
#include "app/settingskeys.h"
#include "bedfixture.h"
#include "core/deviceaccount.h"
#include "core/deviceeventhandler.h"
#include "core/deviceregistry.h"
#include "core/requestdispatcher.h"
#include "devicewindow/addresschoicebar.h"
#include "devicewindow/devicewindow.h"
#include "devicewindow/devicewindowform.h"
#include "devicewindow/devwin.h"
#include "devicewindowsteps.h"
#include "dialoganswerer.h"
#include "ipaddr.h"
#include "mainwindow.h"
#include "pvo_lib/DevManager.h"
#include "shell/mysnackbar.h"
#include "shell/topmenuform.h"
#include "waitlimits.h"

#include <QComboBox>
#include <QDateTime>
#include <QJsonArray>
#include <QLabel>
#include <QJsonDocument>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QtTest>

namespace {

// Announced by another host as well from before the program starts.
const QString kS = QStringLiteral("TWIN-1301");
// Restarted by the user; comes back at a new address.
const QString kN = QStringLiteral("LEASE-1302");
// Restarted by the user; announces on after its answer, then another host names it.
const QString kL = QStringLiteral("LONG-1303");
// Switched on a few periods after the program started, beside another host already naming it.
const QString kF = QStringLiteral("FIRST-1304");
// Restarted by the user; back at a new address, it moves on once more (link-local, then its lease).
const QString kM = QStringLiteral("MOVES-1305");
// Given a fixed address by the user: heard there at once, then silent while it restarts.
const QString kX = QStringLiteral("FIXED-1306");
constexpr int kPeriodMs = 1000;

uint32_t u32(const QString &ip)
{
    return ipStringToU32(ip.toLatin1().constData());
}

QJsonObject device(const QString &id, const QString &ip, bool dormant)
{
    return QJsonObject{{"devId", id},         {"ip", ip},           {"name", id + QStringLiteral(" box")},
                       {"model", "kvr208"},   {"firmware", "3.1.10"}, {"announce", true},
                       {"announceMs", kPeriodMs}, {"chNumRx", 4},   {"chNumTx", 4},
                       {"phyChNumRx", 2},     {"phyChNumTx", 2},    {"dormant", dormant}};
}

bool ready(const QString &devId)
{
    const s_dev_detail d = getDevDetail(devId);
    return d.version == QLatin1String("3.1.10") && d.rxChNameList.size() == 4 && d.phyTxChNameList.size() == 2;
}

} // namespace

class TestMarkedMovesE2e : public QObject
{
    Q_OBJECT

private:
    DevsimRun m_sim;
    MainWindow *m_window = nullptr;
    QStringList m_added;

    QList<QJsonObject> loggedSince(qint64 atMs, const QString &who, const QString &ops = QString()) const
    {
        QList<QJsonObject> result;
        for (const QJsonObject &e : m_sim.entries(QStringLiteral("in"), who, ops)) {
            if (qint64(e.value(QLatin1String("t")).toDouble()) >= atMs)
                result << e;
        }
        return result;
    }

    bool addAddresses(const QStringList &ips)
    {
        for (const QString &a : ips) {
            if (!DevsimRun::bedAddress(a + QStringLiteral("/32"), true))
                return false;
            m_added << a + QStringLiteral("/32");
        }
        return true;
    }

    QPointer<DevWin> openWindow(const QString &devId)
    {
        return DeviceWindowSteps::openWindow(m_window, devId);
    }

    static bool renameByKeys(DevWin *win, const QString &name)
    {
        return DeviceWindowSteps::renameByKeys(win, name);
    }

    // The user's restart, answered: the program keeps the device out of its lists for a while.
    bool restart(const QString &devId)
    {
        const qint64 askedAt = QDateTime::currentMSecsSinceEpoch();
        RequestDispatcher::dispatch(QStringLiteral(R"({"devId":"%1","ops":"reboot"})").arg(devId));
        return DevsimRun::waitFor([&] { return !loggedSince(askedAt, devId, QStringLiteral("reboot")).isEmpty(); },
                                  WaitLimits::kGenerousMs) &&
               DevsimRun::waitFor([&] { return !findDevRecordByDevId(devId); }, WaitLimits::kGenerousMs);
    }

private slots:
    void initTestCase()
    {
        if (!DevsimRun::inBed())
            QSKIP("needs the network test bed (tests/bed/netbed.sh)");
        QStringList addresses;
        for (int last = 50; last <= 64; ++last)
            addresses << QStringLiteral("192.0.2.%1").arg(last);
        QVERIFY(addAddresses(addresses));
        const QJsonArray devices{device(kS, QStringLiteral("192.0.2.50"), false),
                                 device(kN, QStringLiteral("192.0.2.52"), false),
                                 device(kL, QStringLiteral("192.0.2.54"), false),
                                 device(kF, QStringLiteral("192.0.2.57"), true),
                                 device(kX, QStringLiteral("192.0.2.59"), false),
                                 device(kM, QStringLiteral("192.0.2.62"), false)};
        QString error;
        QVERIFY2(m_sim.start(devices, &error), qPrintable(error));
        // Both announce before the program hears either.
        QVERIFY2(m_sim.command(QStringLiteral("impersonate %1 192.0.2.51").arg(kS), &error), qPrintable(error));
        // Only the other host, as the program starts.
        QVERIFY2(m_sim.command(QStringLiteral("impersonate %1 192.0.2.58").arg(kF), &error), qPrintable(error));
        SettingsKeys::writeLanguage(false);
        m_window = new MainWindow;
        m_window->show();
        QVERIFY(DevsimRun::waitFor([] { return ready(kN) && ready(kL) && ready(kX) && ready(kM); },
                                   WaitLimits::kGenerousMs));
    }

    void cleanupTestCase()
    {
        delete m_window;
        m_window = nullptr;
        m_sim.stop();
        for (const QString &cidr : qAsConst(m_added))
            DevsimRun::bedAddress(cidr, false);
    }

    // Another host already names the id as the program starts; the device is switched on a few
    // periods later. Being heard first tells nothing: once both are heard, neither gets anything,
    // and the window says so and offers both. The user says which is the device: its requests go
    // there (the user's rename among them), never to the other host.
    void deviceSwitchedOnBesideAHostAtStartUp()
    {
        const QString own = QStringLiteral("192.0.2.57");
        const QString other = QStringLiteral("192.0.2.58");
        const QString host = kF + QLatin1Char('@') + other;
        QVERIFY(DevsimRun::waitFor([] { return findDevRecordByDevId(kF); }, WaitLimits::kGenerousMs));
        QCOMPARE(DeviceAccounts::heldAddress(kF), u32(other));
        // Switched on more than a period later (a lower bound).
        QTest::qWait(2 * kPeriodMs);
        QString error;
        QVERIFY2(m_sim.command(QStringLiteral("wake %1").arg(kF), &error), qPrintable(error));
        QVERIFY(DevsimRun::waitFor(
            [] {
                return DeviceAccounts::otherAddress(kF) != 0 && DeviceAccounts::state(kF) != DeviceAccounts::State::Questioned;
            },
            WaitLimits::kGenerousMs));
        QCOMPARE(int(DeviceAccounts::state(kF)), int(DeviceAccounts::State::Unclear));
        const qint64 unclearAt = QDateTime::currentMSecsSinceEpoch();
        QCOMPARE(DeviceAccounts::sendAddress(kF), 0u);

        QPointer<DevWin> win = openWindow(kF);
        QVERIFY(win);
        const QString title = win->titleLabel()->text();
        QVERIFY2(title.contains(own) && title.contains(other), qPrintable(title));
        AddressChoiceBar *bar = win->addressChoice();
        QTRY_VERIFY_WITH_TIMEOUT(bar->isVisible(), WaitLimits::generousMs());
        // Neither host is known to be the device: the address field names neither.
        const DeviceWindowForm &form = win->deviceWindow()->form();
        QCOMPARE(form.ip_le->text(), QString());
        // The version is not known yet: the buttons that need it wait for it.
        QVERIFY(getDevDetail(kF).version.isEmpty());
        QVERIFY(form.pb_manage->isHidden());
        QVERIFY(form.pb_edit->isHidden());
        QVERIFY2(bar->textLabel()->text().contains(QLatin1String("stops announcing")),
                 qPrintable(bar->textLabel()->text()));
        QPushButton *pick = nullptr;
        for (int i = 0; i < 2; ++i) {
            if (bar->choiceButton(i)->text() == own + QStringLiteral(" is the device"))
                pick = bar->choiceButton(i);
        }
        QVERIFY(pick);
        // A few periods (a lower bound): nothing reached either meanwhile.
        QTest::qWait(3 * kPeriodMs);
        QVERIFY2(loggedSince(unclearAt, host).isEmpty(),
                 qPrintable(QJsonDocument(loggedSince(unclearAt, host).value(0)).toJson()));
        QVERIFY(loggedSince(unclearAt, kF, QStringLiteral("getVersion")).isEmpty());

        // A picture of the window with the choice (TL_SCREENSHOT=<png stem> under Xvfb).
        const QString shot = qEnvironmentVariable("TL_SCREENSHOT");
        if (!shot.isEmpty()) {
            win->raise();
            QTest::qWait(500);
            QVERIFY(grabScreen(shot + QStringLiteral("-twohosts-en.png")));
            // Restored to its smaller size, and maximised again.
            auto *resize = win->findChild<QPushButton *>(QStringLiteral("max_min_bt"));
            QVERIFY(resize);
            QTest::mouseClick(resize, Qt::LeftButton);
            QTest::qWait(500);
            QVERIFY(grabScreen(shot + QStringLiteral("-twohosts-restored-en.png")));
            QTest::mouseClick(resize, Qt::LeftButton);
            QTest::qWait(300);
            CanSwitchLanguage = true;
            m_window->topMenuForm()->on_chinese_bt_clicked();
            QTest::qWait(500);
            QVERIFY(grabScreen(shot + QStringLiteral("-twohosts-chs.png")));
            m_window->topMenuForm()->on_english_bt_clicked();
            QTest::qWait(300);
        }

        QTest::mouseClick(pick, Qt::LeftButton);
        QVERIFY(DevsimRun::waitFor(
            [&] {
                return DeviceAccounts::sendAddress(kF) == u32(own) &&
                       DeviceAccounts::state(kF) == DeviceAccounts::State::Disputed &&
                       bar->textLabel()->text().startsWith(QStringLiteral("You chose ") + own) &&
                       win->titleLabel()->text().contains(QStringLiteral("also announced from ") + other);
            },
            WaitLimits::kGenerousMs));
        QCOMPARE(getDevDetail(kF).ip, u32(own));
        QTRY_COMPARE_WITH_TIMEOUT(form.ip_le->text(), own, WaitLimits::generousMs());
        // Its version arrives: the window shows what it allows without being opened again.
        QVERIFY(DevsimRun::waitFor([] { return getDevDetail(kF).version == QLatin1String("3.1.10"); },
                                   WaitLimits::kGenerousMs));
        QTRY_VERIFY_WITH_TIMEOUT(!form.pb_manage->isHidden(), WaitLimits::generousMs());
        QVERIFY(!form.pb_edit->isHidden());
        const bool typeShown = !form.pb_edit_type->isHidden();
        if (!shot.isEmpty()) {
            // The bar after the choice, which offers the other host instead.
            win->raise();
            QTest::qWait(500);
            QVERIFY(grabScreen(shot + QStringLiteral("-chosen-en.png")));
            CanSwitchLanguage = true;
            m_window->topMenuForm()->on_chinese_bt_clicked();
            QTest::qWait(500);
            QVERIFY(grabScreen(shot + QStringLiteral("-chosen-chs.png")));
            m_window->topMenuForm()->on_english_bt_clicked();
            QTest::qWait(300);
        }
        const qint64 chosenAt = QDateTime::currentMSecsSinceEpoch();
        QVERIFY(renameByKeys(win, QStringLiteral("First F")));
        QVERIFY(DevsimRun::waitFor(
            [&] {
                return !loggedSince(chosenAt, kF, QStringLiteral("setDevName")).isEmpty() &&
                       getDevDetail(kF).name == QLatin1String("First F");
            },
            WaitLimits::kGenerousMs));
        QVERIFY2(loggedSince(unclearAt, host).isEmpty(),
                 qPrintable(loggedSince(unclearAt, host).value(0).value(QLatin1String("text")).toString()));
        // Opened again, the window shows the same buttons.
        win->close();
        QTRY_VERIFY_WITH_TIMEOUT(!m_window->devWindow(kF), WaitLimits::generousMs());
        win = openWindow(kF);
        QVERIFY(win);
        QVERIFY(!win->deviceWindow()->form().pb_manage->isHidden());
        QCOMPARE(!win->deviceWindow()->form().pb_edit_type->isHidden(), typeShown);
        QCOMPARE(win->deviceWindow()->form().ip_le->text(), own);
        QVERIFY2(m_sim.command(QStringLiteral("unimpersonate %1 %2").arg(kF, other), &error), qPrintable(error));
        win->close();
        QTRY_VERIFY_WITH_TIMEOUT(!m_window->devWindow(kF), WaitLimits::generousMs());
    }

    // Heard from two hosts as the program starts, the id goes to neither: its window names both
    // and the user's rename is not sent. Once the other host stops, the device is itself.
    void twoHostsAtStartUp()
    {
        const QString own = QStringLiteral("192.0.2.50");
        const QString other = QStringLiteral("192.0.2.51");
        QVERIFY(DevsimRun::waitFor([] { return DeviceAccounts::state(kS) == DeviceAccounts::State::Unclear; },
                                   WaitLimits::kGenerousMs));
        QCOMPARE(DeviceAccounts::sendAddress(kS), 0u);
        const qint64 unclearAt = QDateTime::currentMSecsSinceEpoch();
        QVERIFY(DevsimRun::waitFor([] { return !getDevDetail(kS).devId.isEmpty(); }, WaitLimits::kGenerousMs));
        m_window->slot_showDevWindow(kS);
        QPointer<DevWin> win = m_window->devWindow(kS);
        QVERIFY(win);
        const QString title = win->titleLabel()->text();
        QVERIFY2(title.contains(own) && title.contains(other), qPrintable(title));
        DeviceWindow *dw = win->deviceWindow();
        dw->toastBar()->button()->setText(QString());
        dw->form().devname_le->setText(QStringLiteral("Twin S"));
        dw->applyDevName();
        QCOMPARE(dw->toastBar()->button()->text(), QStringLiteral("Not connected, not sent"));
        // A few periods (a lower bound): nothing reached either meanwhile.
        QTest::qWait(3 * kPeriodMs);
        const QString host = kS + QLatin1Char('@') + other;
        QVERIFY(loggedSince(unclearAt, host).isEmpty());
        QVERIFY(loggedSince(unclearAt, kS, QStringLiteral("setDevName")).isEmpty());
        QVERIFY(loggedSince(unclearAt, kS, QStringLiteral("getVersion")).isEmpty());

        QString error;
        QVERIFY2(m_sim.command(QStringLiteral("unimpersonate %1 %2").arg(kS, other), &error), qPrintable(error));
        const qint64 stoppedAt = QDateTime::currentMSecsSinceEpoch();
        QVERIFY(DevsimRun::waitFor(
            [&] {
                return DeviceAccounts::sendAddress(kS) == u32(own) && getDevDetail(kS).ip == u32(own) &&
                       !loggedSince(stoppedAt, kS, QStringLiteral("getVersion")).isEmpty();
            },
            WaitLimits::kGenerousMs));
        win->close();
        QTRY_VERIFY_WITH_TIMEOUT(!m_window->devWindow(kS), WaitLimits::generousMs());
    }

    // Restarted with nobody else naming it, it comes back at a new address (a new lease): it is
    // in the lists at that address and its requests go there, not a minute later.
    void restartBackAtANewAddress()
    {
        const QString fresh = QStringLiteral("192.0.2.53");
        QVERIFY(restart(kN));
        QString error;
        QVERIFY2(m_sim.command(QStringLiteral("vanish %1").arg(kN), &error), qPrintable(error));
        QVERIFY(DevsimRun::waitFor([] { return !findDevRecordByDevId(kN); }, WaitLimits::kGenerousMs));
        // Silent for a few periods, as a restart is (a lower bound).
        QTest::qWait(4 * kPeriodMs);
        QVERIFY2(m_sim.command(QStringLiteral("wake %1 %2").arg(kN, fresh), &error), qPrintable(error));
        const qint64 wokenAt = QDateTime::currentMSecsSinceEpoch();
        QVERIFY(DevsimRun::waitFor(
            [&] {
                return getDevDetail(kN).ip == u32(fresh) && DeviceAccounts::sendAddress(kN) == u32(fresh) &&
                       !loggedSince(wokenAt, kN, QStringLiteral("getVersion")).isEmpty();
            },
            WaitLimits::kGenerousMs));
        QCOMPARE(DeviceAccounts::state(kN), DeviceAccounts::State::Heard);
    }

    // Restarted, it announces on past the 2 s the program keeps it out, then falls silent; only
    // then does another host name it. Nothing goes to that host; back at a new address while the
    // host still announces, neither can be told for it.
    void restartAnnouncingOnThenAnotherHost()
    {
        const QString other = QStringLiteral("192.0.2.55");
        const QString fresh = QStringLiteral("192.0.2.56");
        const QString host = kL + QLatin1Char('@') + other;
        QVERIFY(restart(kL));
        // It announces on for longer than the program keeps it out (a lower bound), and is back
        // in the lists at its own address.
        QTest::qWait(4 * kPeriodMs);
        QVERIFY(DevsimRun::waitFor([] { return findDevRecordByDevId(kL) && DeviceAccounts::sendAddress(kL) != 0; },
                                   WaitLimits::kGenerousMs));
        QString error;
        QVERIFY2(m_sim.command(QStringLiteral("vanish %1").arg(kL), &error), qPrintable(error));
        QVERIFY2(m_sim.command(QStringLiteral("impersonate %1 %2").arg(kL, other), &error), qPrintable(error));
        QVERIFY(DevsimRun::waitFor([&] { return DeviceAccounts::otherAddress(kL) == u32(other); },
                                   WaitLimits::kGenerousMs));
        // A few periods (a lower bound): its requests wait for it.
        QTest::qWait(4 * kPeriodMs);
        QVERIFY(m_sim.entries(QStringLiteral("in"), host).isEmpty());
        QVERIFY(DeviceAccounts::sendAddress(kL) != u32(other));

        QVERIFY2(m_sim.command(QStringLiteral("wake %1 %2").arg(kL, fresh), &error), qPrintable(error));
        QVERIFY(DevsimRun::waitFor(
            [&] {
                return DeviceAccounts::state(kL) == DeviceAccounts::State::Unclear &&
                       DeviceAccounts::heldAddress(kL) == u32(fresh);
            },
            WaitLimits::kGenerousMs));
        QTest::qWait(2 * kPeriodMs);
        QVERIFY(m_sim.entries(QStringLiteral("in"), host).isEmpty());
        QVERIFY2(m_sim.command(QStringLiteral("unimpersonate %1 %2").arg(kL, other), &error), qPrintable(error));
    }

    // Restarted by the user, the device comes back at a new address and moves on once more
    // while that one still announced (a link-local address, then its lease); nobody else names
    // it. It is followed there: the window never says two addresses, and the user's rename
    // reaches it where it is.
    void restartBackThenMovedOnOnceMore()
    {
        const QString first = QStringLiteral("192.0.2.63");
        const QString lease = QStringLiteral("192.0.2.64");
        // Heard for a few periods first (a lower bound), so that its period is known.
        QTest::qWait(3 * kPeriodMs);
        QVERIFY(restart(kM));
        QString error;
        QVERIFY2(m_sim.command(QStringLiteral("vanish %1").arg(kM), &error), qPrintable(error));
        QVERIFY(DevsimRun::waitFor([] { return !findDevRecordByDevId(kM); }, WaitLimits::kGenerousMs));
        // Silent for a few periods, as a restart is (a lower bound).
        QTest::qWait(4 * kPeriodMs);
        QVERIFY2(m_sim.command(QStringLiteral("wake %1 %2").arg(kM, first), &error), qPrintable(error));
        QVERIFY(DevsimRun::waitFor(
            [&] { return DeviceAccounts::sendAddress(kM) == u32(first) && getDevDetail(kM).ip == u32(first); },
            WaitLimits::kGenerousMs));
        QPointer<DevWin> win = openWindow(kM);
        QVERIFY(win);
        QVERIFY2(m_sim.command(QStringLiteral("move %1 %2").arg(kM, lease), &error), qPrintable(error));
        const qint64 movedAt = QDateTime::currentMSecsSinceEpoch();
        const QString two = QStringLiteral("two addresses");
        QStringList seen;
        QVERIFY(DevsimRun::waitFor(
            [&] {
                if (DeviceAccounts::state(kM) == DeviceAccounts::State::Unclear)
                    seen << QStringLiteral("unclear");
                if (win->titleLabel()->text().contains(two))
                    seen << win->titleLabel()->text();
                return DeviceAccounts::sendAddress(kM) == u32(lease) && getDevDetail(kM).ip == u32(lease) &&
                       !win->titleLabel()->text().contains(QLatin1String("in question"));
            },
            WaitLimits::kGenerousMs));
        const qint64 followedAt = QDateTime::currentMSecsSinceEpoch();
        qInfo("moved on once more: followed after %lld ms", followedAt - movedAt);
        seen.removeDuplicates();
        QVERIFY2(seen.isEmpty(), qPrintable(seen.join(QLatin1String(", "))));
        QVERIFY(renameByKeys(win, QStringLiteral("Moved M")));
        QVERIFY(DevsimRun::waitFor(
            [&] {
                return !loggedSince(followedAt, kM, QStringLiteral("setDevName")).isEmpty() &&
                       getDevDetail(kM).name == QLatin1String("Moved M");
            },
            WaitLimits::kGenerousMs));
        win->close();
        QTRY_VERIFY_WITH_TIMEOUT(!m_window->devWindow(kM), WaitLimits::generousMs());
    }

    // The user gives the device a fixed address on its IP settings page; it says yes, is heard
    // there at once, then falls silent while it restarts; meanwhile another host names it from a
    // third address. Nothing goes to that host; back at its fixed address, the device gets its
    // requests (the user's rename among them).
    void fixedAddressThenSilentWhileAnotherHostNamesIt()
    {
        const QString fixed = QStringLiteral("192.0.2.60");
        const QString other = QStringLiteral("192.0.2.61");
        const QString host = kX + QLatin1Char('@') + other;
        QPointer<DevWin> win = openWindow(kX);
        QVERIFY(win);
        const DeviceWindowForm &ui = win->deviceWindow()->form();
        ui.choose_ip_comb->setCurrentIndex(1); // manual
        QTest::mouseClick(ui.changeIp_bt, Qt::LeftButton); // edit
        ui.ip_le->setText(fixed);
        ui.netmask_le->setText(QStringLiteral("255.255.255.0"));
        ui.dns_le->setText(QStringLiteral("192.0.2.1"));
        ui.gateway_le->setText(QStringLiteral("192.0.2.1"));
        {
            DialogAnswerer answerer;
            QTest::mouseClick(ui.changeIp_bt, Qt::LeftButton); // apply
            QVERIFY2(answerer.questions.isEmpty(), qPrintable(answerer.questions.join(QLatin1Char('\n'))));
        }
        // Its answer closes the window; the device is heard at its fixed address at once.
        QVERIFY(DevsimRun::waitFor(
            [&] { return !win && DeviceAccounts::heldAddress(kX) == u32(fixed) && findDevRecordByDevId(kX); },
            WaitLimits::kGenerousMs));
        QString error;
        // It restarts: silent past two periods (a lower bound), then another host names it.
        QVERIFY2(m_sim.command(QStringLiteral("vanish %1").arg(kX), &error), qPrintable(error));
        QTest::qWait(3 * kPeriodMs);
        QVERIFY2(m_sim.command(QStringLiteral("impersonate %1 %2").arg(kX, other), &error), qPrintable(error));
        const qint64 namedAt = QDateTime::currentMSecsSinceEpoch();
        QVERIFY(DevsimRun::waitFor(
            [&] {
                return DeviceAccounts::otherAddress(kX) == u32(other) || DeviceAccounts::heldAddress(kX) == u32(other);
            },
            WaitLimits::kGenerousMs));
        // A few periods (a lower bound): its requests wait for it.
        QTest::qWait(3 * kPeriodMs);
        QVERIFY2(loggedSince(namedAt, host).isEmpty(),
                 qPrintable(QStringLiteral("%1 datagrams to the other host, the first: %2")
                                .arg(loggedSince(namedAt, host).size())
                                .arg(loggedSince(namedAt, host).value(0).value(QLatin1String("text")).toString())));
        QVERIFY(DeviceAccounts::sendAddress(kX) != u32(other));
        QVERIFY(getDevDetail(kX).ip != u32(other));

        // Back after its restart, at its fixed address.
        QVERIFY2(m_sim.command(QStringLiteral("wake %1").arg(kX), &error), qPrintable(error));
        QVERIFY(DevsimRun::waitFor([&] { return DeviceAccounts::sendAddress(kX) == u32(fixed); },
                                   WaitLimits::kGenerousMs));
        win = openWindow(kX);
        QVERIFY(win);
        const qint64 backAt = QDateTime::currentMSecsSinceEpoch();
        QVERIFY(renameByKeys(win, QStringLiteral("Fixed X")));
        QVERIFY(DevsimRun::waitFor(
            [&] {
                return !loggedSince(backAt, kX, QStringLiteral("setDevName")).isEmpty() &&
                       getDevDetail(kX).name == QLatin1String("Fixed X");
            },
            WaitLimits::kGenerousMs));
        QVERIFY(loggedSince(namedAt, host).isEmpty());
        QVERIFY2(m_sim.command(QStringLiteral("unimpersonate %1 %2").arg(kX, other), &error), qPrintable(error));
        win->close();
        QTRY_VERIFY_WITH_TIMEOUT(!m_window->devWindow(kX), WaitLimits::generousMs());
    }
};

QTEST_MAIN(TestMarkedMovesE2e)
#include "tst_markedmoves_e2e.moc"
