// Devices whose IP settings the user changes, against simulated devices in the network test bed:
// switched to an automatic address, a device that takes its new lease without a restart (or after
// a short silence) is followed there within a few seconds, never in dispute with itself; given a
// fixed address it does not take, it is where it is heard (and the user is told); a change typed
// while a device is followed through a move waits for it; a pick between two addresses heard from
// start-up can be changed while both announce; a device in dispute with another
// host is never moved to that host by a stranger's announcement from its own address; a device
// whose old address announces on a few seconds beside its new one has moved, not two hosts; and
// another host naming a device after it was heard at its new address is not where it went.

#include "app/appglobals.h"
#include "app/settingskeys.h"
#include "bedfixture.h"
#include "core/coreevents.h"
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
#include "waitlimits.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

#include <algorithm>

namespace {

// Switched to an automatic address; each takes its new lease in its own way.
const QString kOn = QStringLiteral("LEASEON-1401");
const QString kLate = QStringLiteral("LEASELATE-1402");
const QString kQuiet = QStringLiteral("LEASEQUIET-1403");
// Given a fixed address it does not take: back where it was.
const QString kKept = QStringLiteral("NOTTAKEN-1404");
const QString kStays = QStringLiteral("NOTTAKEN-1407");
// Announced by another host as well; a stranger (an id never heard before) announces from both.
const QString kShared = QStringLiteral("SHARED-1405");
const QString kStranger = QStringLiteral("STRANGER-1406");
// Restarted by the user; back at a new address, it moves on once more while the user types.
const QString kTwice = QStringLiteral("TWICE-1408");
// Heard from two interfaces (two addresses) from start-up.
const QString kTwoFaced = QStringLiteral("TWOFACED-1409");
// New leases whose old address announces on a few seconds: by itself, and after the IP page.
const QString kLingers = QStringLiteral("LINGERS-1410");
const QString kLingersAsked = QStringLiteral("LINGERS-1411");
// Followed to its lease, then another host names it from a third address; it announces every
// kSlowPeriodMs, so that it is heard twice at its lease while still in question.
const QString kFollowed = QStringLiteral("FOLLOWED-1412");
// Renamed while in question just before the IP page closes its window (it announces every
// kSlowPeriodMs, so that it is in question a while).
const QString kHeldName = QStringLiteral("HELDNAME-1413");
constexpr int kPeriodMs = 1000;
constexpr int kSlowPeriodMs = 4000;
// How long the old address announces on beside the new one.
constexpr int kLingerMs = 3000;

uint32_t u32(const QString &ip)
{
    return ipStringToU32(ip.toLatin1().constData());
}

QJsonObject device(const QString &id, const QString &ip, bool dormant = false, int periodMs = kPeriodMs)
{
    return QJsonObject{{"devId", id},           {"ip", ip},           {"name", id + QStringLiteral(" box")},
                       {"model", "kvr208"},     {"firmware", "3.1.10"}, {"announce", true},
                       {"announceMs", periodMs}, {"chNumRx", 4},      {"chNumTx", 4},
                       {"phyChNumRx", 2},       {"phyChNumTx", 2},    {"dormant", dormant}};
}

bool ready(const QString &devId)
{
    const s_dev_detail d = getDevDetail(devId);
    return d.version == QLatin1String("3.1.10") && d.rxChNameList.size() == 4 && d.phyTxChNameList.size() == 2;
}

bool twoHosts(const QString &devId)
{
    const DeviceAccounts::State s = DeviceAccounts::state(devId);
    return s == DeviceAccounts::State::Disputed || s == DeviceAccounts::State::Unclear;
}

} // namespace

class TestReaddressE2e : public QObject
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

    bool command(const QString &line)
    {
        QString error;
        if (m_sim.command(line, &error))
            return true;
        qWarning("devsim %s: %s", qPrintable(line), qPrintable(error));
        return false;
    }

    QPointer<DevWin> openWindow(const QString &devId)
    {
        return DeviceWindowSteps::openWindow(m_window, devId);
    }

    static bool renameByKeys(DevWin *win, const QString &name)
    {
        return DeviceWindowSteps::renameByKeys(win, name);
    }

    // Opens the device's window, renames it by keys, and waits for the device to take the name.
    bool renameReaches(const QString &devId, const QString &name, qint64 sinceMs)
    {
        QPointer<DevWin> win = openWindow(devId);
        if (!win || !renameByKeys(win, name))
            return false;
        const bool reached = DevsimRun::waitFor(
            [&] {
                return !loggedSince(sinceMs, devId, QStringLiteral("setDevName")).isEmpty() &&
                       getDevDetail(devId).name == name;
            },
            WaitLimits::kGenerousMs);
        win->close();
        return reached && DevsimRun::waitFor([&] { return !m_window->devWindow(devId); }, WaitLimits::kGenerousMs);
    }

    // The user switches the device to an automatic address on its IP page and it says yes; its
    // answer closes the window.
    bool askForAnAutomaticAddress(const QString &devId)
    {
        QPointer<DevWin> win = openWindow(devId);
        if (!win)
            return false;
        const qint64 askedAt = QDateTime::currentMSecsSinceEpoch();
        {
            DialogAnswerer answerer;
            QTest::mouseClick(win->deviceWindow()->form().pb_resetip, Qt::LeftButton);
            if (!DevsimRun::waitFor([&] { return !loggedSince(askedAt, devId, QStringLiteral("setIp")).isEmpty(); },
                                    WaitLimits::kGenerousMs))
                return false;
        }
        return DevsimRun::waitFor([&] { return !win; }, WaitLimits::kGenerousMs);
    }

    // When devsim last logged the device's announcement, since atMs; 0 for none.
    qint64 lastAnnouncedSince(qint64 atMs, const QString &devId) const
    {
        qint64 last = 0;
        for (const QJsonObject &e : m_sim.entries(QStringLiteral("out"), devId, QStringLiteral("iAmTambrel"))) {
            const qint64 t = qint64(e.value(QLatin1String("t")).toDouble());
            if (t >= atMs)
                last = std::max(last, t);
        }
        return last;
    }

private slots:
    void initTestCase()
    {
        if (!DevsimRun::inBed())
            QSKIP("needs the network test bed (tests/bed/netbed.sh)");
        for (int last = 210; last <= 236; ++last) {
            const QString cidr = QStringLiteral("192.0.2.%1/32").arg(last);
            QVERIFY(DevsimRun::bedAddress(cidr, true));
            m_added << cidr;
        }
        const QJsonArray devices{device(kOn, QStringLiteral("192.0.2.210")),
                                 device(kLate, QStringLiteral("192.0.2.212")),
                                 device(kQuiet, QStringLiteral("192.0.2.214")),
                                 device(kKept, QStringLiteral("192.0.2.216")),
                                 device(kStays, QStringLiteral("192.0.2.222")),
                                 device(kShared, QStringLiteral("192.0.2.218")),
                                 device(kStranger, QStringLiteral("192.0.2.221"), true),
                                 device(kTwice, QStringLiteral("192.0.2.223")),
                                 device(kTwoFaced, QStringLiteral("192.0.2.226")),
                                 device(kLingers, QStringLiteral("192.0.2.228")),
                                 device(kLingersAsked, QStringLiteral("192.0.2.230")),
                                 device(kFollowed, QStringLiteral("192.0.2.232"), false, kSlowPeriodMs),
                                 device(kHeldName, QStringLiteral("192.0.2.235"), false, kSlowPeriodMs)};
        QString error;
        QVERIFY2(m_sim.start(devices, &error), qPrintable(error));
        // Both announce before the program hears either.
        QVERIFY(command(QStringLiteral("impersonate %1 192.0.2.227").arg(kTwoFaced)));
        SettingsKeys::writeLanguage(false);
        m_window = new MainWindow;
        m_window->show();
        QVERIFY(DevsimRun::waitFor(
            [] {
                return ready(kOn) && ready(kLate) && ready(kQuiet) && ready(kKept) && ready(kStays) && ready(kShared) &&
                       ready(kTwice) && ready(kLingers) && ready(kLingersAsked) && ready(kFollowed) &&
                       ready(kHeldName);
            },
            WaitLimits::kGenerousMs));
        // Heard for a few periods (a lower bound), so that their periods are known (the slow ones'
        // by the time their cases run, the last).
        QTest::qWait(3 * kPeriodMs);
    }

    void cleanupTestCase()
    {
        delete m_window;
        m_window = nullptr;
        m_sim.stop();
        for (const QString &cidr : qAsConst(m_added))
            DevsimRun::bedAddress(cidr, false);
    }

    // The user switches the device to an automatic address on its IP page; it says yes, announces
    // on where it was for a while, and takes its new lease without a restart (or after a short
    // silence). Nobody else names it: it is followed there within a few seconds, never in
    // dispute with itself, and the user's rename reaches it at its new address.
    void automaticAddressIsFollowed_data()
    {
        QTest::addColumn<QString>("devId");
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("lease");
        QTest::addColumn<int>("announcingOnMs");
        QTest::addColumn<int>("silentMs");
        QTest::newRow("its lease 1.5 s later") << kOn << QStringLiteral("192.0.2.210")
                                               << QStringLiteral("192.0.2.211") << 1500 << 0;
        QTest::newRow("its lease 5 s later") << kLate << QStringLiteral("192.0.2.212")
                                             << QStringLiteral("192.0.2.213") << 5000 << 0;
        QTest::newRow("silent 2 s, then its lease") << kQuiet << QStringLiteral("192.0.2.214")
                                                    << QStringLiteral("192.0.2.215") << 500 << 2000;
    }

    void automaticAddressIsFollowed()
    {
        QFETCH(QString, devId);
        QFETCH(QString, before);
        QFETCH(QString, lease);
        QFETCH(int, announcingOnMs);
        QFETCH(int, silentMs);
        QCOMPARE(DeviceAccounts::sendAddress(devId), u32(before));
        QPointer<DevWin> win = openWindow(devId);
        QVERIFY(win);
        const qint64 askedAt = QDateTime::currentMSecsSinceEpoch();
        {
            DialogAnswerer answerer;
            QTest::mouseClick(win->deviceWindow()->form().pb_resetip, Qt::LeftButton);
            QVERIFY(DevsimRun::waitFor([&] { return !loggedSince(askedAt, devId, QStringLiteral("setIp")).isEmpty(); },
                                       WaitLimits::kGenerousMs));
        }
        // Its answer closes the window.
        QVERIFY(DevsimRun::waitFor([&] { return !win; }, WaitLimits::kGenerousMs));
        // It announces on where it was (a lower bound), then takes its lease.
        QTest::qWait(announcingOnMs);
        if (silentMs == 0) {
            QVERIFY(command(QStringLiteral("move %1 %2").arg(devId, lease)));
        } else {
            QVERIFY(command(QStringLiteral("vanish %1").arg(devId)));
            QTest::qWait(silentMs);
            QVERIFY(command(QStringLiteral("wake %1 %2").arg(devId, lease)));
        }
        const qint64 movedAt = QDateTime::currentMSecsSinceEpoch();
        bool disputed = false;
        QVERIFY(DevsimRun::waitFor(
            [&] {
                disputed = disputed || twoHosts(devId);
                return DeviceAccounts::sendAddress(devId) == u32(lease) && getDevDetail(devId).ip == u32(lease);
            },
            WaitLimits::kGenerousMs));
        const qint64 followedAt = QDateTime::currentMSecsSinceEpoch();
        QVERIFY2(!disputed, "in dispute with itself");
        QVERIFY(renameReaches(devId, QStringLiteral("Leased"), movedAt));
        const qint64 reachedAt = QDateTime::currentMSecsSinceEpoch();
        qInfo("automatic address, %s: followed %lld ms after the move, the rename reached it after %lld ms",
              QTest::currentDataTag(), followedAt - movedAt, reachedAt - movedAt);
        QVERIFY(!twoHosts(devId));
    }

    // The user gives the device a fixed address; it says yes, takes it (or cannot), restarts and
    // comes back where it was (the address was not kept). It is where it is heard: never in
    // dispute with itself, the user is told that the address was not taken, and the user's rename
    // reaches it there.
    void fixedAddressNotTaken_data()
    {
        QTest::addColumn<QString>("devId");
        QTest::addColumn<QString>("own");
        QTest::addColumn<QString>("fixed");
        QTest::addColumn<bool>("takenFirst");
        QTest::newRow("taken, then given up")
            << kKept << QStringLiteral("192.0.2.216") << QStringLiteral("192.0.2.217") << true;
        // Not an address of the bed: the device cannot take it and stays.
        QTest::newRow("never taken") << kStays << QStringLiteral("192.0.2.222") << QStringLiteral("192.0.2.240")
                                     << false;
    }

    void fixedAddressNotTaken()
    {
        QFETCH(QString, devId);
        QFETCH(QString, own);
        QFETCH(QString, fixed);
        QFETCH(bool, takenFirst);
        QVERIFY(DevsimRun::waitFor([&] { return DeviceAccounts::sendAddress(devId) == u32(own); },
                                   WaitLimits::kGenerousMs));
        QPointer<DevWin> win = openWindow(devId);
        QVERIFY(win);
        const DeviceWindowForm &ui = win->deviceWindow()->form();
        ui.choose_ip_comb->setCurrentIndex(1); // manual
        QTest::mouseClick(ui.changeIp_bt, Qt::LeftButton); // edit
        ui.ip_le->setText(fixed);
        ui.netmask_le->setText(QStringLiteral("255.255.255.0"));
        ui.dns_le->setText(QStringLiteral("192.0.2.1"));
        ui.gateway_le->setText(QStringLiteral("192.0.2.1"));
        const qint64 appliedAt = QDateTime::currentMSecsSinceEpoch();
        {
            DialogAnswerer answerer;
            QTest::mouseClick(ui.changeIp_bt, Qt::LeftButton); // apply
            QVERIFY2(answerer.questions.isEmpty(), qPrintable(answerer.questions.join(QLatin1Char('\n'))));
        }
        // Its answer is taken (the device leaves the lists until heard again); the window closes,
        // or the user closes it.
        QVERIFY(DevsimRun::waitFor(
            [&] {
                return !win || (!loggedSince(appliedAt, devId, QStringLiteral("setIp")).isEmpty() &&
                                !findDevRecordByDevId(devId));
            },
            WaitLimits::kGenerousMs));
        if (win)
            win->close();
        QVERIFY(DevsimRun::waitFor([&] { return !m_window->devWindow(devId); }, WaitLimits::kGenerousMs));
        if (takenFirst)
            QVERIFY(DevsimRun::waitFor([&] { return DeviceAccounts::sendAddress(devId) == u32(fixed); },
                                       WaitLimits::kGenerousMs));
        QSignalSpy tips(coreEvents(), &CoreEvents::signal_showTips);
        // It restarts: silent past two periods (a lower bound), then back at its old address.
        QVERIFY(command(QStringLiteral("vanish %1").arg(devId)));
        QTest::qWait(3 * kPeriodMs);
        QVERIFY(command(QStringLiteral("wake %1 %2").arg(devId, own)));
        const qint64 backAt = QDateTime::currentMSecsSinceEpoch();
        bool disputed = false;
        QVERIFY(DevsimRun::waitFor(
            [&] {
                disputed = disputed || twoHosts(devId);
                return DeviceAccounts::sendAddress(devId) == u32(own) && findDevRecordByDevId(devId) &&
                       getDevDetail(devId).ip == u32(own);
            },
            WaitLimits::kGenerousMs));
        QVERIFY(renameReaches(devId, QStringLiteral("Kept"), backAt));
        qInfo("fixed address %s: the rename reached it %lld ms after it was back", QTest::currentDataTag(),
              QDateTime::currentMSecsSinceEpoch() - backAt);
        QVERIFY2(!disputed && !twoHosts(devId), "in dispute with itself");
        QStringList told;
        for (const QList<QVariant> &t : qAsConst(tips)) {
            if (t.value(0).toString().contains(QLatin1String("was not taken")))
                told << t.value(0).toString();
        }
        QCOMPARE(told, QStringList{devId + QStringLiteral(" box is back at ") + own +
                                   QStringLiteral(": the fixed address ") + fixed + QStringLiteral(" was not taken")});
        // The user reads the main window's box and closes it (open, it would hold off the next
        // window's own close).
        DialogAnswerer reader;
        QVERIFY(DevsimRun::waitFor([&] { return reader.messages.contains(told.value(0)); }, WaitLimits::kGenerousMs));
    }

    // Restarted by the user, the device comes back at a new address and moves on once more (a
    // link-local address, then its lease). A rename typed while it is followed there waits
    // until its address is settled, and then reaches it.
    void changeWhileFollowedThroughAMove()
    {
        const QString first = QStringLiteral("192.0.2.224");
        const QString lease = QStringLiteral("192.0.2.225");
        const qint64 askedAt = QDateTime::currentMSecsSinceEpoch();
        RequestDispatcher::dispatch(QStringLiteral(R"({"devId":"%1","ops":"reboot"})").arg(kTwice));
        QVERIFY(DevsimRun::waitFor([&] { return !loggedSince(askedAt, kTwice, QStringLiteral("reboot")).isEmpty(); },
                                   WaitLimits::kGenerousMs));
        QVERIFY(DevsimRun::waitFor([] { return !findDevRecordByDevId(kTwice); }, WaitLimits::kGenerousMs));
        QVERIFY(command(QStringLiteral("vanish %1").arg(kTwice)));
        // Silent for a few periods, as a restart is (a lower bound).
        QTest::qWait(4 * kPeriodMs);
        QVERIFY(command(QStringLiteral("wake %1 %2").arg(kTwice, first)));
        QVERIFY(DevsimRun::waitFor(
            [&] { return DeviceAccounts::sendAddress(kTwice) == u32(first) && getDevDetail(kTwice).ip == u32(first); },
            WaitLimits::kGenerousMs));
        QPointer<DevWin> win = openWindow(kTwice);
        QVERIFY(win);
        QVERIFY(command(QStringLiteral("move %1 %2").arg(kTwice, lease)));
        const qint64 movedAt = QDateTime::currentMSecsSinceEpoch();
        QVERIFY(DevsimRun::waitFor(
            [] { return DeviceAccounts::state(kTwice) == DeviceAccounts::State::Questioned; },
            WaitLimits::kGenerousMs));
        QVERIFY(renameByKeys(win, QStringLiteral("Twice")));
        const qint64 typedAt = QDateTime::currentMSecsSinceEpoch();
        QVERIFY(DevsimRun::waitFor(
            [&] {
                return !loggedSince(movedAt, kTwice, QStringLiteral("setDevName")).isEmpty() &&
                       getDevDetail(kTwice).name == QLatin1String("Twice");
            },
            WaitLimits::kGenerousMs));
        const qint64 reachedAt = QDateTime::currentMSecsSinceEpoch();
        qInfo("moved on once more: the rename typed %lld ms after the move reached it %lld ms after it was typed",
              typedAt - movedAt, reachedAt - typedAt);
        QCOMPARE(DeviceAccounts::sendAddress(kTwice), u32(lease));
        win->close();
        QVERIFY(DevsimRun::waitFor([&] { return !m_window->devWindow(kTwice); }, WaitLimits::kGenerousMs));
    }

    // Heard from two addresses from start-up, the device is sent nothing until the user picks one
    // on the window's bar. A wrong pick can be changed there while both announce: from the other
    // address's next announcement its requests go there, and the user's rename reaches it.
    void pickOnTheBarChanged()
    {
        const QString own = QStringLiteral("192.0.2.226");
        const QString second = QStringLiteral("192.0.2.227");
        const QString host = kTwoFaced + QLatin1Char('@') + second;
        QVERIFY(DevsimRun::waitFor(
            [] { return DeviceAccounts::state(kTwoFaced) == DeviceAccounts::State::Unclear; },
            WaitLimits::kGenerousMs));
        QPointer<DevWin> win = openWindow(kTwoFaced);
        QVERIFY(win);
        AddressChoiceBar *bar = win->addressChoice();
        QVERIFY(DevsimRun::waitFor([&] { return bar->isVisible(); }, WaitLimits::kGenerousMs));
        const auto button = [&](const QString &ip) -> QPushButton * {
            for (int i = 0; i < 2; ++i) {
                if (bar->choiceButton(i)->text() == ip + QStringLiteral(" is the device") &&
                    bar->choiceButton(i)->isEnabled())
                    return bar->choiceButton(i);
            }
            return nullptr;
        };
        // The wrong one first.
        QVERIFY(button(second));
        QTest::mouseClick(button(second), Qt::LeftButton);
        QVERIFY(DevsimRun::waitFor(
            [&] { return DeviceAccounts::sendAddress(kTwoFaced) == u32(second) && button(own); },
            WaitLimits::kGenerousMs));
        QTest::mouseClick(button(own), Qt::LeftButton);
        QVERIFY(DevsimRun::waitFor(
            [&] {
                return DeviceAccounts::sendAddress(kTwoFaced) == u32(own) &&
                       DeviceAccounts::state(kTwoFaced) == DeviceAccounts::State::Disputed && button(second);
            },
            WaitLimits::kGenerousMs));
        const qint64 changedAt = QDateTime::currentMSecsSinceEpoch();
        QVERIFY2(bar->textLabel()->text().startsWith(QStringLiteral("You chose ") + own),
                 qPrintable(bar->textLabel()->text()));
        QVERIFY(renameByKeys(win, QStringLiteral("Two Faced")));
        QVERIFY(DevsimRun::waitFor(
            [&] {
                return !loggedSince(changedAt, kTwoFaced, QStringLiteral("setDevName")).isEmpty() &&
                       getDevDetail(kTwoFaced).name == QLatin1String("Two Faced");
            },
            WaitLimits::kGenerousMs));
        QVERIFY(loggedSince(changedAt, host, QStringLiteral("setDevName")).isEmpty());
        QVERIFY(command(QStringLiteral("unimpersonate %1 %2").arg(kTwoFaced, second)));
        win->close();
        QVERIFY(DevsimRun::waitFor([&] { return !m_window->devWindow(kTwoFaced); }, WaitLimits::kGenerousMs));
    }

    // Another host names the device from a second address (the two are in dispute); then a
    // stranger's id is announced from that host's address and from the device's own, while the
    // device announces on. Nothing of the device goes to the other host, and its rename reaches it.
    void strangerAtTheDevicesOwnAddress()
    {
        const QString own = QStringLiteral("192.0.2.218");
        const QString other = QStringLiteral("192.0.2.219");
        const QString host = kShared + QLatin1Char('@') + other;
        QVERIFY(command(QStringLiteral("impersonate %1 %2").arg(kShared, other)));
        QVERIFY(DevsimRun::waitFor(
            [] { return DeviceAccounts::state(kShared) == DeviceAccounts::State::Disputed; },
            WaitLimits::kGenerousMs));
        QCOMPARE(DeviceAccounts::sendAddress(kShared), u32(own));
        const qint64 strangerAt = QDateTime::currentMSecsSinceEpoch();
        // One announcement of the stranger from the other host's address...
        // (The stranger holds an address only until the device's next datagram from there, which
        // may come in the same read as its own: what is sure in every order is that it was heard.)
        QVERIFY(command(QStringLiteral("impersonate %1 %2").arg(kStranger, other)));
        QVERIFY(DevsimRun::waitFor([&] { return DeviceAccounts::lastHeardAt(kStranger) == u32(other); },
                                   WaitLimits::kGenerousMs));
        QVERIFY(command(QStringLiteral("unimpersonate %1 %2").arg(kStranger, other)));
        // ...the other host names the device again...
        QVERIFY(DevsimRun::waitFor([&] { return DeviceAccounts::otherAddress(kShared) == u32(other); },
                                   WaitLimits::kGenerousMs));
        // From here that address is the other host's alone: what it gets is the device's.
        const qint64 strangerGoneAt = QDateTime::currentMSecsSinceEpoch();
        // ...and one from the device's own, while the device announces on.
        QVERIFY(command(QStringLiteral("impersonate %1 %2").arg(kStranger, own)));
        QVERIFY(DevsimRun::waitFor([&] { return DeviceAccounts::lastHeardAt(kStranger) == u32(own); },
                                   WaitLimits::kGenerousMs));
        QVERIFY(command(QStringLiteral("unimpersonate %1 %2").arg(kStranger, own)));
        // A few periods (a lower bound), looked at often: never sent to the other host.
        bool wentThere = false;
        const qint64 untilMs = QDateTime::currentMSecsSinceEpoch() + 6 * kPeriodMs;
        while (QDateTime::currentMSecsSinceEpoch() < untilMs) {
            wentThere = wentThere || DeviceAccounts::sendAddress(kShared) == u32(other);
            QTest::qWait(10);
        }
        QVERIFY(renameReaches(kShared, QStringLiteral("Shared"), strangerAt));
        QVERIFY2(!wentThere, "its requests went to the other host");
        QVERIFY2(loggedSince(strangerGoneAt, host).isEmpty(),
                 qPrintable(QStringLiteral("%1 datagrams to the other host, the first: %2")
                                .arg(loggedSince(strangerGoneAt, host).size())
                                .arg(loggedSince(strangerGoneAt, host).value(0).value(QLatin1String("text")).toString())));
        QVERIFY(command(QStringLiteral("unimpersonate %1 %2").arg(kShared, other)));
    }

    // The device takes a new lease and its firmware keeps the old address a few seconds,
    // announcing from both, then only from the new one: it has moved (by itself, or after the
    // user's automatic address on the IP page). It is followed within a few seconds, not held in
    // dispute with itself, and the user's rename reaches it at its new address.
    void oldAddressHeardBesideTheLease_data()
    {
        QTest::addColumn<QString>("devId");
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("lease");
        QTest::addColumn<bool>("asked");
        QTest::newRow("by itself") << kLingers << QStringLiteral("192.0.2.228") << QStringLiteral("192.0.2.229")
                                   << false;
        QTest::newRow("after the IP page") << kLingersAsked << QStringLiteral("192.0.2.230")
                                           << QStringLiteral("192.0.2.231") << true;
    }

    void oldAddressHeardBesideTheLease()
    {
        QFETCH(QString, devId);
        QFETCH(QString, before);
        QFETCH(QString, lease);
        QFETCH(bool, asked);
        QVERIFY(DevsimRun::waitFor([&] { return DeviceAccounts::sendAddress(devId) == u32(before); },
                                   WaitLimits::kGenerousMs));
        if (asked) {
            QVERIFY(askForAnAutomaticAddress(devId));
            // Heard where it was again before it takes its lease.
            QVERIFY(DevsimRun::waitFor([&] { return findDevRecordByDevId(devId) != nullptr; },
                                       WaitLimits::kGenerousMs));
        }
        QVERIFY(command(QStringLiteral("move %1 %2 %3").arg(devId, lease).arg(kLingerMs)));
        const qint64 movedAt = QDateTime::currentMSecsSinceEpoch();
        // Both announce (a lower bound): heard at both, it may be in question meanwhile.
        QVERIFY(DevsimRun::waitFor([&] { return DeviceAccounts::lastHeardAt(devId) == u32(lease); },
                                   WaitLimits::kGenerousMs));
        QVERIFY(DevsimRun::waitFor(
            [&] { return DeviceAccounts::sendAddress(devId) == u32(lease) && getDevDetail(devId).ip == u32(lease); },
            WaitLimits::kGenerousMs));
        const qint64 followedAt = QDateTime::currentMSecsSinceEpoch();
        QVERIFY(!twoHosts(devId));
        QVERIFY(renameReaches(devId, QStringLiteral("Lingered"), movedAt));
        qInfo("old address announcing %d ms beside the lease, %s: followed %lld ms after the move, the rename "
              "reached it after %lld ms",
              kLingerMs, QTest::currentDataTag(), followedAt - movedAt, QDateTime::currentMSecsSinceEpoch() - movedAt);
        QVERIFY(!twoHosts(devId));
    }

    // Switched to an automatic address, the device takes its lease and is heard there twice while
    // its new address is still in question; then another host names it from a third address. The
    // address already heard is where it went: nothing goes to the other host, and the user's
    // rename reaches the device at its lease.
    void anotherHostAfterTheLeaseIsNotTheDevice()
    {
        const QString lease = QStringLiteral("192.0.2.233");
        const QString third = QStringLiteral("192.0.2.234");
        const QString host = kFollowed + QLatin1Char('@') + third;
        QVERIFY(askForAnAutomaticAddress(kFollowed));
        // It announces where it was once more, and takes its lease at once after that.
        const qint64 answeredAt = QDateTime::currentMSecsSinceEpoch();
        QVERIFY(DevsimRun::waitFor([&] { return lastAnnouncedSince(answeredAt, kFollowed) != 0; },
                                   WaitLimits::kGenerousMs));
        QVERIFY(command(QStringLiteral("move %1 %2").arg(kFollowed, lease)));
        const qint64 lastOldMs = lastAnnouncedSince(answeredAt, kFollowed);
        const qint64 movedAt = QDateTime::currentMSecsSinceEpoch();
        // Heard at its lease twice, and its old address silent past one period (lower bounds).
        QVERIFY(DevsimRun::waitFor([&] { return DeviceAccounts::lastHeardAt(kFollowed) == u32(lease); },
                                   WaitLimits::kGenerousMs));
        QTest::qWait(int(std::max<qint64>(0, lastOldMs + kSlowPeriodMs + 600 - QDateTime::currentMSecsSinceEpoch())));
        QVERIFY(command(QStringLiteral("impersonate %1 %2").arg(kFollowed, third)));
        const qint64 strangerAt = QDateTime::currentMSecsSinceEpoch();
        QVERIFY(DevsimRun::waitFor([&] { return DeviceAccounts::lastHeardAt(kFollowed) == u32(third); },
                                   WaitLimits::kGenerousMs));
        // A few periods (a lower bound), looked at often: never sent to the other host.
        bool wentThere = false;
        const qint64 untilMs = QDateTime::currentMSecsSinceEpoch() + 2 * kSlowPeriodMs;
        while (QDateTime::currentMSecsSinceEpoch() < untilMs) {
            wentThere = wentThere || DeviceAccounts::sendAddress(kFollowed) == u32(third);
            QTest::qWait(10);
        }
        QVERIFY2(!wentThere, "its requests went to the other host");
        QVERIFY(renameReaches(kFollowed, QStringLiteral("Followed"), movedAt));
        QCOMPARE(DeviceAccounts::sendAddress(kFollowed), u32(lease));
        QVERIFY2(loggedSince(strangerAt, host).isEmpty(),
                 qPrintable(QStringLiteral("%1 datagrams to the other host, the first: %2")
                                .arg(loggedSince(strangerAt, host).size())
                                .arg(loggedSince(strangerAt, host).value(0).value(QLatin1String("text")).toString())));
        QVERIFY(command(QStringLiteral("unimpersonate %1 %2").arg(kFollowed, third)));
    }

    // The user switches the device to an automatic address on its IP page; it says yes and takes
    // its lease at once. While its new address is in question the user renames it, and the page
    // closes its own window. The rename outlives the window: it reaches the device at its lease.
    void renameHeldWhenThePageClosesItsWindow()
    {
        const QString lease = QStringLiteral("192.0.2.236");
        QPointer<DevWin> win = openWindow(kHeldName);
        QVERIFY(win);
        const qint64 askedAt = QDateTime::currentMSecsSinceEpoch();
        {
            DialogAnswerer answerer;
            QTest::mouseClick(win->deviceWindow()->form().pb_resetip, Qt::LeftButton);
            QVERIFY(DevsimRun::waitFor(
                [&] { return !loggedSince(askedAt, kHeldName, QStringLiteral("setIp")).isEmpty(); },
                WaitLimits::kGenerousMs));
        }
        QVERIFY(command(QStringLiteral("move %1 %2").arg(kHeldName, lease)));
        const qint64 movedAt = QDateTime::currentMSecsSinceEpoch();
        QVERIFY(DevsimRun::waitFor(
            [&] { return !win || DeviceAccounts::state(kHeldName) == DeviceAccounts::State::Questioned; },
            WaitLimits::kGenerousMs));
        QVERIFY2(win, "the window closed before the address came into question");
        QVERIFY(renameByKeys(win, QStringLiteral("Held")));
        const qint64 typedAt = QDateTime::currentMSecsSinceEpoch();
        const bool heldThen = DeviceAccounts::state(kHeldName) == DeviceAccounts::State::Questioned;
        // The page closes its own window.
        QVERIFY(DevsimRun::waitFor([&] { return !win; }, WaitLimits::kGenerousMs));
        const qint64 closedAt = QDateTime::currentMSecsSinceEpoch();
        QVERIFY(DevsimRun::waitFor(
            [&] {
                return !loggedSince(typedAt, kHeldName, QStringLiteral("setDevName")).isEmpty() &&
                       getDevDetail(kHeldName).name == QLatin1String("Held");
            },
            WaitLimits::kGenerousMs));
        qInfo("rename typed %lld ms after the move (%s), window closed %lld ms later, the rename reached the device "
              "%lld ms after it was typed",
              typedAt - movedAt, heldThen ? "in question" : "already settled", closedAt - typedAt,
              QDateTime::currentMSecsSinceEpoch() - typedAt);
        QCOMPARE(DeviceAccounts::sendAddress(kHeldName), u32(lease));
    }
};

QTEST_MAIN(TestReaddressE2e)
#include "tst_readdress_e2e.moc"
