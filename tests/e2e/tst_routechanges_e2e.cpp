// Route changes from the routing grid against simulated devices in the network test bed: a press
// on a free crosspoint sends "setUcastRx" to the receiver, the device's new route comes back on
// the grid once its tables are polled, a second press clears it, and a locked receiver refuses.
// A refused, unanswered or unsent change ends the crosspoint's request-sent look.

#include "app/settingskeys.h"
#include "bedfixture.h"
#include "core/deviceaddress.h"
#include "core/deviceregistry.h"
#include "devicewindow/core/reasontomessage.h"
#include "dialoganswerer.h"
#include "mainwindow.h"
#include "pvo_lib/DevManager.h"
#include "routing/cellrouteform.h"
#include "waitlimits.h"

#include <QGraphicsRectItem>
#include <QGraphicsView>
#include <QPushButton>
#include <QtTest>

namespace {

const QString kSource = QStringLiteral("SRC-0101");
const QString kReceiver = QStringLiteral("RCV-0202");
const QString kLocked = QStringLiteral("LCK-0303");
const QString kRefuser = QStringLiteral("RFS-0404"); // refuses every route change ("busy")
const QString kSilent = QStringLiteral("SIL-0505");  // carries out routes and never answers
const QString kNewcomer = QStringLiteral("NEW-0606"); // dormant; takes the silent one's address

bool polled(const QString &devId)
{
    const s_lib_dev *d = userCallLib_getDevById(devId.toUtf8().constData());
    return d && isRouteComplete(d) && !getDevDetail(devId).devId.isEmpty();
}

} // namespace

class TestRouteChangesE2e : public QObject
{
    Q_OBJECT

private:
    DevsimRun m_sim;
    MainWindow *m_window = nullptr;
    CellRouteForm *m_grid = nullptr;
    DialogAnswerer *m_answerer = nullptr;

    int headerIndex(const QString &devId, int channel, bool tx) const
    {
        const RouteGridModel &m = m_grid->model();
        const int n = tx ? m.rowCount() : m.columnCount();
        for (int i = 0; i < n; ++i) {
            const RouteHeader &h = tx ? m.txHeaders().at(i) : m.rxHeaders().at(i);
            if (h.channel == channel && h.key == devId)
                return i;
        }
        return -1;
    }

    // The crosspoint of a transmit channel and a receive channel, as it is drawn now.
    const QGraphicsRectItem *cell(int txChannel, const QString &rxDevId, int rxChannel) const
    {
        return m_grid->rectForCell(headerIndex(kSource, txChannel, true),
                                   headerIndex(rxDevId, rxChannel, false));
    }

    // A click on the crosspoint, where the user sees it.
    void press(int txChannel, const QString &rxDevId, int rxChannel)
    {
        const int cs = m_grid->cellSize();
        const QPointF scenePos((headerIndex(rxDevId, rxChannel, false) + 0.5) * cs,
                               (headerIndex(kSource, txChannel, true) + 0.5) * cs);
        QGraphicsView *view = m_grid->cellGraphicsView();
        QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, view->mapFromScene(scenePos));
    }

    // Route requests the device received so far, as their texts.
    QStringList routeRequests(const QString &devId) const
    {
        QStringList out;
        for (const QJsonObject &e : m_sim.entries(QStringLiteral("in"), devId)) {
            const QString text = e.value(QLatin1String("text")).toString();
            if (text.contains(QLatin1String("Rx")) && !text.contains(QLatin1String("getAll")))
                out << QStringLiteral("%1 %2").arg(e.value(QLatin1String("port")).toInt()).arg(text);
        }
        return out;
    }

private slots:
    void initTestCase()
    {
        if (!DevsimRun::inBed())
            QSKIP("needs the network test bed (tests/bed/netbed.sh)");
        const QStringList ips = DevsimRun::deviceAddresses();
        QVERIFY(ips.size() >= 6);
        const auto device = [](const QString &id, const QString &ip, const QString &name) {
            return QJsonObject{{"devId", id},         {"ip", ip},         {"name", name},
                               {"model", "kvr232"},   {"announce", true}, {"announceMs", 1000},
                               {"emptyRoutes", true}, {"mcastNumTx", 0},  {"sapMs", 0}};
        };
        QJsonObject locked = device(kLocked, ips.at(2), QStringLiteral("Locked"));
        locked.insert(QStringLiteral("fail"), QJsonArray{"setUcastRx"});
        locked.insert(QStringLiteral("failReason"), QStringLiteral("LOCK_UCAST_MCAST"));
        QJsonObject refuser = device(kRefuser, ips.at(3), QStringLiteral("Refuser"));
        refuser.insert(QStringLiteral("fail"), QJsonArray{"setUcastRx", "clrRxCh"});
        refuser.insert(QStringLiteral("emptyRoutes"), false);
        refuser.insert(QStringLiteral("routeSrcDevId"), kSource);
        QJsonObject silent = device(kSilent, ips.at(4), QStringLiteral("Silent"));
        silent.insert(QStringLiteral("silent"), QJsonArray{"setUcastRx"});
        QJsonObject newcomer = device(kNewcomer, ips.at(5), QStringLiteral("Newcomer"));
        newcomer.insert(QStringLiteral("dormant"), true);
        QString error;
        QVERIFY2(m_sim.start({device(kSource, ips.at(0), QStringLiteral("Source")),
                              device(kReceiver, ips.at(1), QStringLiteral("Receiver")), locked, refuser, silent,
                              newcomer},
                             &error),
                 qPrintable(error));
        SettingsKeys::writeLanguage(false);
        m_window = new MainWindow;
        m_window->show();
        m_grid = qobject_cast<CellRouteForm *>(m_window->pageWidget(0));
        QVERIFY(m_grid);
        m_answerer = new DialogAnswerer;
        QVERIFY(DevsimRun::waitFor(
            [] {
                return polled(kSource) && polled(kReceiver) && polled(kLocked) && polled(kRefuser) &&
                       polled(kSilent);
            },
            WaitLimits::kGenerousMs));
        // Both sides expanded, every crosspoint of the three devices on screen.
        if (m_grid->sendListButton()->text().startsWith(QLatin1Char('+')))
            m_grid->on_pb_sendList_clicked();
        if (m_grid->recvListButton()->text().startsWith(QLatin1Char('+')))
            m_grid->on_pb_recvList_clicked();
        QVERIFY(cell(8, kLocked, 8));
        QVERIFY(cell(8, kSilent, 8));
    }

    void cleanupTestCase()
    {
        delete m_answerer;
        delete m_window;
        m_window = nullptr;
        m_sim.stop();
    }

    void pressMakesThenClearsARoute()
    {
        QVERIFY(cell(3, kReceiver, 2));
        QCOMPARE(cell(3, kReceiver, 2)->data(2).toString(), QString());
        press(3, kReceiver, 2);
        QCOMPARE(cell(3, kReceiver, 2)->data(1).toString(), QStringLiteral("checking"));
        const QString set =
            QStringLiteral(R"(9991 {"dstChId":"1","ops":"setUcastRx","srcChId":"2","srcDevId":"%1"})")
                .arg(kSource);
        QVERIFY(
            DevsimRun::waitFor([&] { return !routeRequests(kReceiver).isEmpty(); }, WaitLimits::kGenerousMs));
        QCOMPARE(routeRequests(kReceiver), QStringList{set});
        // The device announces its new route; the grid shows it once the tables are polled again.
        QVERIFY(DevsimRun::waitFor(
            [&] {
                const QGraphicsRectItem *r = cell(3, kReceiver, 2);
                return r && r->data(2).toString() == QLatin1String("checked");
            },
            WaitLimits::kGenerousMs));
        QVERIFY(m_answerer->questions.isEmpty() && m_answerer->messages.isEmpty());
        // The source's unicast transmit slot now sends to the receiver.
        const s_lib_dev *source = userCallLib_getDevById(kSource.toUtf8().constData());
        QVERIFY(DevsimRun::waitFor(
            [&] { return libTxStreamAt(source, false, 0)->sdp.dstIp == getDevDetail(kReceiver).ip; },
            WaitLimits::kGenerousMs));

        press(3, kReceiver, 2);
        const QString clear = QStringLiteral(R"(9991 {"dstChId":"1","ops":"clrRxCh"})");
        QVERIFY(DevsimRun::waitFor([&] { return routeRequests(kReceiver).size() == 2; },
                                   WaitLimits::kGenerousMs));
        QCOMPARE(routeRequests(kReceiver).last(), clear);
        QVERIFY(DevsimRun::waitFor(
            [&] {
                const QGraphicsRectItem *r = cell(3, kReceiver, 2);
                return r && r->data(2).toString().isEmpty() && r->data(1).toString().isEmpty();
            },
            WaitLimits::kGenerousMs));
        QCOMPARE(routeRequests(kReceiver).size(), 2);
    }

    void lockedReceiverRefuses()
    {
        m_answerer->clear();
        press(1, kLocked, 1);
        QVERIFY(DevsimRun::waitFor([&] { return !m_answerer->messages.isEmpty(); }, WaitLimits::kGenerousMs));
        // The lock message through the program's translator ("Device locked" in English).
        QCOMPARE(m_answerer->messages, QStringList{QCoreApplication::translate("MyThread", "设备已加锁")});
        QVERIFY(m_answerer->messages.first() != routeRefusedMessage(QString()));
        QCOMPARE(routeRequests(kLocked).size(), 1);
        // Redrawn after the refusal: the crosspoint is free again, and stays so.
        QVERIFY(DevsimRun::waitFor(
            [&] {
                const QGraphicsRectItem *r = cell(1, kLocked, 1);
                return r && r->data(1).toString().isEmpty();
            },
            WaitLimits::kGenerousMs));
        QTest::qWait(1500);
        QCOMPARE(cell(1, kLocked, 1)->data(2).toString(), QString());
        const s_lib_dev *locked = userCallLib_getDevById(kLocked.toUtf8().constData());
        QCOMPARE(libRxChMapAt(locked, 0), -1);
    }

    // A refusal other than the lock: the message, and the crosspoint shows the device's value
    // again at once (its tables do not change, so no redraw would end the look). A refused
    // clearing of a route the device holds likewise.
    void refusedRouteEndsItsLook_data()
    {
        QTest::addColumn<int>("rxChannel");
        QTest::addColumn<QString>("was");
        QTest::newRow("route refused") << 1 << QString();
        QTest::newRow("clearing refused") << 2 << QStringLiteral("checked");
    }
    void refusedRouteEndsItsLook()
    {
        QFETCH(int, rxChannel);
        QFETCH(QString, was);
        // The refuser's receive channel n takes the source's channel n.
        QVERIFY(DevsimRun::waitFor(
            [&] {
                const QGraphicsRectItem *r = cell(rxChannel, kRefuser, rxChannel);
                return r && r->data(2).toString() == QLatin1String("checked");
            },
            WaitLimits::kGenerousMs));
        const int tx = was.isEmpty() ? 5 : rxChannel;
        QCOMPARE(cell(tx, kRefuser, rxChannel)->data(2).toString(), was);
        m_answerer->clear();
        const int before = routeRequests(kRefuser).size();
        press(tx, kRefuser, rxChannel);
        QCOMPARE(cell(tx, kRefuser, rxChannel)->data(1).toString(), QStringLiteral("checking"));
        QVERIFY(DevsimRun::waitFor([&] { return routeRequests(kRefuser).size() == before + 1; },
                                   WaitLimits::kGenerousMs));
        QTRY_VERIFY_WITH_TIMEOUT(cell(tx, kRefuser, rxChannel)->data(1).toString().isEmpty(),
                                 WaitLimits::generousMs());
        QCOMPARE(cell(tx, kRefuser, rxChannel)->data(2).toString(), was);
        // A refused route is told ("setRx fail"); a refused clearing is the stream page's to tell.
        if (was.isEmpty())
            QVERIFY(DevsimRun::waitFor([&] { return !m_answerer->messages.isEmpty(); }, WaitLimits::kGenerousMs));
    }

    // A device that never answers: the look ends on its own and the crosspoint is free again.
    void unansweredRouteEndsItsLook()
    {
        m_answerer->clear();
        press(2, kSilent, 3);
        QCOMPARE(cell(2, kSilent, 3)->data(1).toString(), QStringLiteral("checking"));
        QVERIFY(DevsimRun::waitFor([&] { return !routeRequests(kSilent).isEmpty(); }, WaitLimits::kGenerousMs));
        QVERIFY(DevsimRun::waitFor(
            [&] {
                const QGraphicsRectItem *r = cell(2, kSilent, 3);
                return r && r->data(1).toString().isEmpty();
            },
            WaitLimits::kGenerousMs + 10000));
        QVERIFY(m_answerer->messages.isEmpty());
    }

    // The silent receiver switched off and a newcomer announcing from its address: the receiver
    // holds no address and nothing goes to it. The press says so and leaves no look of a change
    // on its way.
    void unsentRouteLeavesNoLook()
    {
        const QString at = DevsimRun::deviceAddresses().at(4);
        QString error;
        QVERIFY2(m_sim.command(QStringLiteral("vanish %1").arg(kSilent), &error), qPrintable(error));
        QVERIFY2(m_sim.command(QStringLiteral("wake %1 %2").arg(kNewcomer, at), &error), qPrintable(error));
        QVERIFY(DevsimRun::waitFor([] { return DeviceAddress::current(kSilent) == 0; }, WaitLimits::kGenerousMs));
        m_answerer->clear();
        const int before = routeRequests(kSilent).size();
        press(6, kSilent, 6);
        QVERIFY(cell(6, kSilent, 6));
        QCOMPARE(cell(6, kSilent, 6)->data(1).toString(), QString());
        QVERIFY(DevsimRun::waitFor([&] { return !m_answerer->messages.isEmpty(); }, WaitLimits::kGenerousMs));
        QVERIFY2(m_answerer->messages.first().contains(QStringLiteral("Not connected")),
                 qPrintable(m_answerer->messages.first()));
        QTest::qWait(300); // had it gone, devsim would have logged it by now (not a pass condition)
        QCOMPARE(routeRequests(kSilent).size(), before);
        QVERIFY(routeRequests(kNewcomer).isEmpty());
    }
};

QTEST_MAIN(TestRouteChangesE2e)
#include "tst_routechanges_e2e.moc"
