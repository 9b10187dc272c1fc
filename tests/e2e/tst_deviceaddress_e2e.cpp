// Whose address a window talks to, against simulated devices in the network test bed: a
// two-address model's DSP window renames a channel through the companion board, and the board's
// answer renames it in the record and on every page; a device that moves to another address while
// its windows are open is followed there (status reads, the DSP link and its polls), and the
// device that then takes its old address is sent nothing of it; the same when the device goes
// silent, is dropped and comes back elsewhere while another wakes at its old address.

#include "app/appglobals.h"
#include "app/settingskeys.h"
#include "bedfixture.h"
#include "core/deviceeventhandler.h"
#include "core/deviceregistry.h"
#include "devicewindow/devicewindow.h"
#include "devicewindow/devicewindowform.h"
#include "devicewindow/devwin.h"
#include "dsp/diagram/dspdiagramform.h"
#include "dsp/diagram/formdspdiagramstrip.h"
#include "shell/mysnackbar.h"
#include "dsp/mixer/channel.h"
#include "dsp/mixer/dspinchannelform.h"
#include "dsp/mixer/formchannel.h"
#include "dsp/model/cdevicedspdata.h"
#include "dsp/window/devdspdialog.h"
#include "dsp/window/devdspdialogform.h"
#include "ipaddr.h"
#include "mainwindow.h"
#include "pvo_lib/DevManager.h"
#include "shell/managerbt.h"
#include "tools/devtest.h"
#include "waitlimits.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

namespace {

// A two-address model: its DSP service is on the companion board.
const QString kPair = QStringLiteral("PAIR-0101");
const QString kBoard = QStringLiteral("BOARD-0101");
// Moves away while its windows are open; the other takes its old address.
const QString kMover = QStringLiteral("DSP-0202");
const QString kTaker = QStringLiteral("DSP-0303");
// Falls silent and comes back elsewhere; the other wakes at its old address meanwhile.
const QString kGone = QStringLiteral("DSP-0404");
const QString kNew = QStringLiteral("DSP-0505");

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

} // namespace

class TestDeviceAddressE2e : public QObject
{
    Q_OBJECT

private:
    DevsimRun m_sim;
    MainWindow *m_window = nullptr;
    QStringList m_ips;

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

    // The device's window with its DSP window open and its configuration in place.
    DevDspDialog *openDsp(const QString &devId, QPointer<DevWin> *win)
    {
        m_window->slot_showDevWindow(devId);
        *win = m_window->devWindow(devId);
        if (!*win)
            return nullptr;
        DeviceWindow *dw = (*win)->deviceWindow();
        if (!QTest::qWaitFor([dw] { return dw->form().dsp_bt->isVisible(); }, WaitLimits::generousMs()))
            return nullptr;
        dw->form().dsp_bt->click();
        DevDspDialog *w = dw->dspWindow();
        if (!w ||
            !QTest::qWaitFor([w] { return w->dspData() && w->dspData()->getInputChannels().size() == 10; },
                             WaitLimits::generousMs()))
            return nullptr;
        return w;
    }

private slots:
    void initTestCase()
    {
        if (!DevsimRun::inBed())
            QSKIP("needs the network test bed (tests/bed/netbed.sh)");
        m_ips = DevsimRun::deviceAddresses();
        QVERIFY(m_ips.size() >= 6);
        // The companion board: no announcement of its own, the same channels as its device.
        QJsonObject board = device(kBoard, m_ips.at(1), QStringLiteral("board"));
        board.remove(QStringLiteral("announce"));
        board.remove(QStringLiteral("announceMs"));
        board.insert(QStringLiteral("hostname"), QStringLiteral("e") + kPair);
        QJsonObject taker = device(kTaker, m_ips.at(2), QStringLiteral("kvr208"));
        taker.insert(QStringLiteral("dormant"), true);
        QJsonObject newcomer = device(kNew, m_ips.at(4), QStringLiteral("kvr208"));
        newcomer.insert(QStringLiteral("dormant"), true);
        QString error;
        QVERIFY2(m_sim.start({device(kPair, m_ips.at(0), QStringLiteral("kvr0808p")), board,
                              device(kMover, m_ips.at(2), QStringLiteral("kvr208")), taker,
                              device(kGone, m_ips.at(4), QStringLiteral("kvr208")), newcomer},
                             &error),
                 qPrintable(error));
        SettingsKeys::writeLanguage(false);
        m_window = new MainWindow;
        m_window->show();
        QTRY_VERIFY_WITH_TIMEOUT(ready(kPair) && ready(kMover) && ready(kGone), WaitLimits::generousMs());
        // What the network information page's probe learns.
        QWriteLocker locker(&g_deviceRegistry->lock);
        g_deviceRegistry->companionIpMap.insert(kPair, ipStringToU32(m_ips.at(1).toLatin1().constData()));
    }

    void cleanupTestCase()
    {
        delete m_window;
        m_window = nullptr;
        m_sim.stop();
    }

    // Entries of devId since atMs (ms since the epoch).
    QList<QJsonObject> loggedSince(qint64 atMs, const QString &dir, const QString &devId,
                                   const QString &ops = QString()) const
    {
        QList<QJsonObject> result;
        for (const QJsonObject &e : logged(dir, devId, ops)) {
            if (e.value(QLatin1String("t")).toDouble() >= double(atMs))
                result << e;
        }
        return result;
    }

    // The rename goes to the board, the board answers it, and the device's name changes
    // everywhere; the device itself is asked nothing of it.
    void companionRenameShownEverywhere()
    {
        QPointer<DevWin> win;
        DevDspDialog *w = openDsp(kPair, &win);
        QVERIFY(w);
        QVERIFY(!logged(QStringLiteral("tcp-open"), kBoard).isEmpty());
        DspDiagramForm *diagram = w->form().pg_diagram;
        QLineEdit *name = diagram->inputForms.at(2)->name_le; // network input 1 after two analog ones
        QCOMPARE(name->objectName(), QStringLiteral("input:2:name"));
        const QString old = name->text();
        diagram->slot_hasFocus(true, name->objectName(), old);
        name->setText(QStringLiteral("Choir"));
        diagram->slot_hasFocus(false, name->objectName(), name->text());

        QTRY_VERIFY_WITH_TIMEOUT(
            !logged(QStringLiteral("in"), kBoard, QStringLiteral("setChNameRx")).isEmpty(),
            WaitLimits::generousMs());
        QTRY_COMPARE_WITH_TIMEOUT(getDevDetail(kPair).rxChNameList.value(0), QStringLiteral("Choir"),
                                  WaitLimits::generousMs());
        QVERIFY(logged(QStringLiteral("in"), kPair, QStringLiteral("setChNameRx")).isEmpty());
        // The DSP window's pages show it.
        w->form().pb_channelvoice->click();
        DspInChannelForm *in = w->form().pg_channelvoice->inChannel();
        QTRY_VERIFY_WITH_TIMEOUT(in->strips().size() > 2, WaitLimits::generousMs());
        QTRY_COMPARE_WITH_TIMEOUT(in->strips().at(2)->getChannelNameLe()->text(), QStringLiteral("Choir"),
                                  WaitLimits::generousMs());
        QCOMPARE(name->text(), QStringLiteral("Choir"));
        win->close();
        QTRY_VERIFY_WITH_TIMEOUT(!m_window->devWindow(kPair), WaitLimits::generousMs());
    }

    // The device window and the DSP window of a device that moves follow it to its new address;
    // the device that then takes the old address gets none of their requests and no DSP link.
    void windowsFollowAMovedDevice()
    {
        QPointer<DevWin> win;
        DevDspDialog *w = openDsp(kMover, &win);
        QVERIFY(w);
        QCOMPARE(logged(QStringLiteral("tcp-open"), kMover).size(), 1);
        const uint32_t oldIp = ipStringToU32(m_ips.at(2).toLatin1().constData());
        const uint32_t newIp = ipStringToU32(m_ips.at(3).toLatin1().constData());

        const qint64 movedAt = QDateTime::currentMSecsSinceEpoch();
        QString error;
        QVERIFY2(m_sim.command(QStringLiteral("move %1 %2").arg(kMover, m_ips.at(3)), &error),
                 qPrintable(error));
        // Once the library has heard it at the new address, another device takes the old one.
        QTRY_VERIFY_WITH_TIMEOUT(findDevRecordByDevId(kMover) && findDevRecordByDevId(kMover)->ip == newIp,
                                 WaitLimits::generousMs());
        QVERIFY2(m_sim.command(QStringLiteral("wake %1").arg(kTaker), &error), qPrintable(error));
        QTRY_VERIFY_WITH_TIMEOUT(getDevDetail(kMover).ip == newIp && getDevDetail(kTaker).ip == oldIp,
                                 WaitLimits::generousMs());
        const qint64 takenAt = QDateTime::currentMSecsSinceEpoch();

        // The DSP window opens its link at the new address and reads the configuration there; its
        // polls and the device window's status reads go there.
        QTRY_VERIFY_WITH_TIMEOUT(!loggedSince(movedAt, QStringLiteral("tcp-open"), kMover).isEmpty(),
                                 WaitLimits::generousMs());
        QTRY_VERIFY_WITH_TIMEOUT(
            !loggedSince(movedAt, QStringLiteral("tcp-in"), kMover, QStringLiteral("getConfig")).isEmpty(),
            WaitLimits::generousMs());
        QCOMPARE(w->address(), newIp);
        // The maintenance page's address, filled in by the program, follows.
        auto *console = qobject_cast<QLineEdit *>(win->deviceWindow()->devtestPage()->child("sb_udpip"));
        QVERIFY(console);
        QTRY_COMPARE_WITH_TIMEOUT(console->text(), m_ips.at(3), WaitLimits::generousMs());
        QTRY_VERIFY_WITH_TIMEOUT(
            !loggedSince(takenAt, QStringLiteral("in"), kMover, QStringLiteral("getVolumeDb")).isEmpty(),
            WaitLimits::generousMs());
        QTRY_VERIFY_WITH_TIMEOUT(
            loggedSince(takenAt, QStringLiteral("in"), kMover, QStringLiteral("getVersion")).size() >= 2,
            WaitLimits::generousMs());

        // Over two status ticks and a reconnection delay (a lower bound) the newcomer was sent
        // nothing of the moved device: no request naming it, no DSP link, no DSP poll (its own
        // start-up lock reading is all that reaches its DSP port).
        QTest::qWait(11000);
        QVERIFY(logged(QStringLiteral("tcp-open"), kTaker).isEmpty());
        for (const QJsonObject &e : logged(QStringLiteral("in"), kTaker)) {
            const QString text = e.value(QLatin1String("text")).toString();
            QVERIFY2(!text.contains(kMover), qPrintable(text));
            const QString ops = parse(text).value(QLatin1String("ops")).toString();
            if (e.value(QLatin1String("port")).toInt() == 8999)
                QVERIFY2(ops == QLatin1String("getLock"), qPrintable(text));
        }
        QVERIFY(!win->deviceWindow()->dspWindow()->form().title_name_le->text().contains(
            QCoreApplication::translate("DevDspDialog", "未连接")));
        win->close();
        QTRY_VERIFY_WITH_TIMEOUT(!m_window->devWindow(kMover), WaitLimits::generousMs());
    }

    // The device falls silent and is dropped; another device wakes at its address; the first
    // comes back at another. While it is gone its windows send nothing (a user's request is
    // refused with a notice); once back, the DSP link, the polls and the maintenance page's
    // address follow it, and the newcomer is sent nothing of it throughout.
    void windowsFollowADeviceThatWentAndCameBack()
    {
        QPointer<DevWin> win;
        DevDspDialog *w = openDsp(kGone, &win);
        QVERIFY(w);
        const uint32_t oldIp = ipStringToU32(m_ips.at(4).toLatin1().constData());
        const uint32_t newIp = ipStringToU32(m_ips.at(5).toLatin1().constData());
        // The notice: on the diagram while it is the page shown, else on the device window.
        QSignalSpy told(w, &DevDspDialog::signal_showDialog);
        const auto toldOnDiagram = [w] {
            MySnackbar *toast = w->form().pg_diagram->findChild<MySnackbar *>();
            return toast && toast->isVisible() ? toast->button()->text() : QString();
        };

        QString error;
        QVERIFY2(m_sim.command(QStringLiteral("vanish %1").arg(kGone), &error), qPrintable(error));
        // Its 120 s of silence, cut short: the library drops it at its next tick.
        if (s_lib_dev *lib = findDevRecordByDevId(kGone))
            lib->ttl = 0;
        QTRY_VERIFY_WITH_TIMEOUT(getDevDetail(kGone).devId.isEmpty(), WaitLimits::generousMs());
        QVERIFY2(m_sim.command(QStringLiteral("wake %1").arg(kNew), &error), qPrintable(error));
        QTRY_COMPARE_WITH_TIMEOUT(getDevDetail(kNew).ip, oldIp, WaitLimits::generousMs());

        // The user's "load the system default program" while the device is gone.
        w->sendUdpRequest(QStringLiteral("{\"ops\":\"loadFromFactory\"}"));
        const QString notice =
            told.isEmpty() ? toldOnDiagram() : told.last().first().toString();
        QCOMPARE(notice, QStringLiteral("Not connected, not sent"));
        QCOMPARE(w->address(), 0u);

        const qint64 backAt = QDateTime::currentMSecsSinceEpoch();
        QVERIFY2(m_sim.command(QStringLiteral("wake %1 %2").arg(kGone, m_ips.at(5)), &error), qPrintable(error));
        QTRY_COMPARE_WITH_TIMEOUT(getDevDetail(kGone).ip, newIp, WaitLimits::generousMs());
        QTRY_VERIFY_WITH_TIMEOUT(!loggedSince(backAt, QStringLiteral("tcp-open"), kGone).isEmpty(),
                                 WaitLimits::generousMs());
        QTRY_VERIFY_WITH_TIMEOUT(
            !loggedSince(backAt, QStringLiteral("tcp-in"), kGone, QStringLiteral("getConfig")).isEmpty(),
            WaitLimits::generousMs());
        QCOMPARE(w->address(), newIp);
        QTRY_VERIFY_WITH_TIMEOUT(
            !loggedSince(backAt, QStringLiteral("in"), kGone, QStringLiteral("getVolumeDb")).isEmpty(),
            WaitLimits::generousMs());
        auto *console = qobject_cast<QLineEdit *>(win->deviceWindow()->devtestPage()->child("sb_udpip"));
        QVERIFY(console);
        QTRY_COMPARE_WITH_TIMEOUT(console->text(), m_ips.at(5), WaitLimits::generousMs());

        // Over a status tick and a reconnection delay (a lower bound) the newcomer was sent
        // nothing of the device: no request naming it, no DSP link, no DSP request but its own
        // start-up lock reading.
        QTest::qWait(6000);
        QVERIFY(logged(QStringLiteral("tcp-open"), kNew).isEmpty());
        for (const QJsonObject &e : logged(QStringLiteral("in"), kNew)) {
            const QString text = e.value(QLatin1String("text")).toString();
            QVERIFY2(!text.contains(kGone), qPrintable(text));
            if (e.value(QLatin1String("port")).toInt() == 8999)
                QVERIFY2(parse(text).value(QLatin1String("ops")).toString() == QLatin1String("getLock"),
                         qPrintable(text));
        }
        win->close();
        QTRY_VERIFY_WITH_TIMEOUT(!m_window->devWindow(kGone), WaitLimits::generousMs());
    }
};

QTEST_MAIN(TestDeviceAddressE2e)
#include "tst_deviceaddress_e2e.moc"
