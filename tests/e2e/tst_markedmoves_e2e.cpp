// Devices the user restarts or readdresses, and ids two hosts announce from the start, against
// simulated devices in the network test bed: a device back at a new address with nobody else
// naming it is in the lists and gets its requests at once; a device that announces on after its
// restart's answer and only then falls silent is not taken by another host naming it meanwhile;
// an id announced by two hosts when the program starts goes to neither, and its window names both.

#include "app/settingskeys.h"
#include "bedfixture.h"
#include "core/deviceaccount.h"
#include "core/deviceeventhandler.h"
#include "core/deviceregistry.h"
#include "core/requestdispatcher.h"
#include "devicewindow/devicewindow.h"
#include "devicewindow/devicewindowform.h"
#include "devicewindow/devwin.h"
#include "ipaddr.h"
#include "mainwindow.h"
#include "pvo_lib/DevManager.h"
#include "shell/mysnackbar.h"
#include "waitlimits.h"

#include <QDateTime>
#include <QJsonArray>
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
        QVERIFY(addAddresses({QStringLiteral("192.0.2.50"), QStringLiteral("192.0.2.51"),
                              QStringLiteral("192.0.2.52"), QStringLiteral("192.0.2.53"),
                              QStringLiteral("192.0.2.54"), QStringLiteral("192.0.2.55"),
                              QStringLiteral("192.0.2.56")}));
        const QJsonArray devices{device(kS, QStringLiteral("192.0.2.50"), false),
                                 device(kN, QStringLiteral("192.0.2.52"), false),
                                 device(kL, QStringLiteral("192.0.2.54"), false)};
        QString error;
        QVERIFY2(m_sim.start(devices, &error), qPrintable(error));
        // Both announce before the program hears either.
        QVERIFY2(m_sim.command(QStringLiteral("impersonate %1 192.0.2.51").arg(kS), &error), qPrintable(error));
        SettingsKeys::writeLanguage(false);
        m_window = new MainWindow;
        m_window->show();
        QVERIFY(DevsimRun::waitFor([] { return ready(kN) && ready(kL); }, WaitLimits::kGenerousMs));
    }

    void cleanupTestCase()
    {
        delete m_window;
        m_window = nullptr;
        m_sim.stop();
        for (const QString &cidr : qAsConst(m_added))
            DevsimRun::bedAddress(cidr, false);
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
};

QTEST_MAIN(TestMarkedMovesE2e)
#include "tst_markedmoves_e2e.moc"
