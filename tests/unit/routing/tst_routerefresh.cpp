// The main window over a device whose route tables are complete: replies that change nothing
// (a device answering a repeated poll late, or twice) cost one grid redraw and one "refreshRoute"
// to the device windows, not one each; a real route change still reaches the grid.

#include "app/appglobals.h"
#include "core/appmode.h"
#include "core/coreevents.h"
#include "core/deviceaddress.h"
#include "core/deviceregistry.h"
#include "dialoganswerer.h"
#include "dispatchfixture.h"
#include "ipaddr.h"
#include "mainwindow.h"
#include "pvo_lib/DevManager.h"
#include "routing/cellrouteform.h"
#include "routingfixture.h"
#include "waitlimits.h"

#include <QGraphicsRectItem>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

using namespace RoutingFixture;

class TestRouteRefresh : public QObject
{
    Q_OBJECT

private slots:
    void repeatedRepliesRedrawOnce()
    {
        g_workMode = 0;
        MainWindow window;
        // No adapter choice and so no receive thread: the test stands in for it.
        for (QTimer *timer : window.findChildren<QTimer *>()) {
            if ((timer->isSingleShot() && timer->interval() == 300) || timer->interval() == 5000)
                timer->stop();
        }
        DispatchFixture fixture;
        auto *grid = qobject_cast<CellRouteForm *>(window.pageWidget(0));
        QVERIFY(grid);
        const QString dev1 = QStringLiteral("192.0.2.11");
        const QString dev2 = QStringLiteral("192.0.2.12");
        DispatchFixture::announce(QStringLiteral("Dev1"), dev1);
        DispatchFixture::announce(QStringLiteral("Dev2"), dev2);
        QTRY_COMPARE_WITH_TIMEOUT(grid->model().source().devices.size(), 2, WaitLimits::generousMs());
        grid->on_pb_sendList_clicked();
        grid->on_pb_recvList_clicked();
        // Rows Dev1 0..8, Dev2 9..17; columns the same. Dev1's second transmit channel feeds
        // Dev2's first receive channel.
        const auto routed = [grid](int row, int column) {
            const QGraphicsRectItem *rect = grid->rectForCell(row, column);
            return rect && rect->data(2).toString() == QLatin1String("checked");
        };
        feedRxChannels(dev2, 8, {{0, 0}});
        feedRtpChannels(dev2, 8, {{0, "Dev1", 1}});
        QTRY_VERIFY_WITH_TIMEOUT(routed(2, 10), WaitLimits::generousMs());

        // Let the grid settle (its pending rebuild done), then a burst of replies that leave the
        // tables as they are.
        QTest::qWait(100);
        QTRY_VERIFY_WITH_TIMEOUT(!grid->rebuildPending(), WaitLimits::generousMs());
        const int redraws = grid->redrawCount();
        QSignalSpy back(&window, &MainWindow::sendBackDataSignal);
        const auto refreshTexts = [&back] {
            int n = 0;
            for (const QList<QVariant> &args : qAsConst(back))
                n += args.at(0).toString() == QLatin1String("refreshRoute") ? 1 : 0;
            return n;
        };
        const QByteArray noActive = R"({"ops":"getAllActiveUcastId","idStart":"0","idNext":"0","arr":[]})";
        for (int i = 0; i < 20; ++i) {
            feedRxChannels(dev2, 8, {{0, 0}});
            userCallLib_handleUdp_gui(noActive.constData(), noActive.size(), ipOf("192.0.2.12"));
        }
        QTRY_COMPARE_WITH_TIMEOUT(grid->redrawCount(), redraws + 1, WaitLimits::generousMs());
        QTRY_COMPARE_WITH_TIMEOUT(refreshTexts(), 1, WaitLimits::generousMs());
        QTest::qWait(100); // nothing more follows
        QCOMPARE(grid->redrawCount(), redraws + 1);
        QCOMPARE(refreshTexts(), 1);
        QVERIFY(routed(2, 10));

        // The device announces new routes and its tables are polled again: the grid shows them.
        const QByteArray changed = R"({"ops":"updateRoute"})";
        userCallLib_handleUdp_mcast(changed.constData(), changed.size(), ipOf("192.0.2.12"), 9996);
        QVERIFY(!isRouteComplete(userCallLib_getDevById("Dev2")));
        feedRxChannels(dev2, 8, {{1, 0}});
        feedRtpChannels(dev2, 8, {{0, "Dev1", 1}});
        QTRY_VERIFY_WITH_TIMEOUT(routed(2, 11), WaitLimits::generousMs());
        QVERIFY(!routed(2, 10));
        QCOMPARE(grid->redrawCount(), redraws + 2);
        QTRY_COMPARE_WITH_TIMEOUT(refreshTexts(), 2, WaitLimits::generousMs());
    }

    // Dev1's third transmit channel to Dev2's fourth receive channel (row 3, column 13), pressed
    // where the user sees it; then what happens to the change. Nothing redraws the grid meanwhile.
    void requestLookEnds_data()
    {
        QTest::addColumn<QString>("then");
        QTest::addColumn<bool>("ends");
        QTest::newRow("refused") << "refused" << true;
        QTest::newRow("refused, no channel named") << "refusedAnyChannel" << true;
        QTest::newRow("refused, locked") << "locked" << true;
        QTest::newRow("refused for another channel") << "otherChannel" << false;
        QTest::newRow("refusal from another device") << "otherDevice" << false;
        QTest::newRow("accepted") << "accepted" << false;
        QTest::newRow("address taken: not sent") << "notSent" << true;
        QTest::newRow("given up by the send path") << "givenUp" << true;
    }
    void requestLookEnds()
    {
        QFETCH(QString, then);
        QFETCH(bool, ends);
        g_workMode = 0;
        MainWindow window;
        for (QTimer *timer : window.findChildren<QTimer *>()) {
            if ((timer->isSingleShot() && timer->interval() == 300) || timer->interval() == 5000)
                timer->stop();
        }
        DispatchFixture fixture;
        DialogAnswerer answerer;
        auto *grid = qobject_cast<CellRouteForm *>(window.pageWidget(0));
        QVERIFY(grid);
        const QString dev1 = QStringLiteral("192.0.2.21");
        const QString dev2 = QStringLiteral("192.0.2.22");
        DispatchFixture::announce(QStringLiteral("Dev1"), dev1);
        DispatchFixture::announce(QStringLiteral("Dev2"), dev2);
        DispatchFixture::announce(QStringLiteral("Dev3"), QStringLiteral("192.0.2.23"));
        QTRY_COMPARE_WITH_TIMEOUT(grid->model().source().devices.size(), 3, WaitLimits::generousMs());
        feedRxChannels(dev2, 8, {});
        feedRtpChannels(dev2, 8, {});
        grid->on_pb_sendList_clicked();
        grid->on_pb_recvList_clicked();
        QTRY_VERIFY_WITH_TIMEOUT(!grid->rebuildPending(), WaitLimits::generousMs());
        const int row = 3;     // Dev1 channel 3
        const int column = 13; // Dev2 channel 4
        QCOMPARE(grid->model().txHeader(row)->key, QStringLiteral("Dev1"));
        QCOMPARE(grid->model().rxHeader(column)->key, QStringLiteral("Dev2"));
        QCOMPARE(grid->model().rxHeader(column)->channel, 4);
        const auto look = [&] {
            const QGraphicsRectItem *rect = grid->rectForCell(row, column);
            return rect ? rect->data(1).toString() : QStringLiteral("no rectangle");
        };
        if (then == QLatin1String("notSent"))
            DispatchFixture::announce(QStringLiteral("INTRUDER"), dev2);
        // The new devices' own reads and redraws are over before the press (the point below is
        // that nothing else redraws the grid).
        for (int n = -1, tries = 0; n != grid->redrawCount() && tries < 50; ++tries) {
            n = grid->redrawCount();
            QTest::qWait(200);
        }
        const int redraws = grid->redrawCount();
        fixture.clearSent();
        const auto routesSent = [&fixture] {
            QStringList out;
            for (const SentDatagram &d : fixture.sent()) {
                if (d.text.contains(QLatin1String("\"setUcastRx\"")))
                    out << d.text;
            }
            return out;
        };
        const int cs = grid->cellSize();
        grid->slot_cellSceneMousePressed(int((column + 0.5) * cs), int((row + 0.5) * cs));
        if (then == QLatin1String("notSent")) {
            QVERIFY(routesSent().isEmpty());
            QCOMPARE(look(), QString());
        } else {
            QCOMPARE(routesSent(),
                     QStringList{QStringLiteral(R"({"dstChId":"3","ops":"setUcastRx","srcChId":"2","srcDevId":"Dev1"})")});
            QCOMPARE(look(), QStringLiteral("checking"));
        }
        const auto answer = [&](const QString &from, const QString &text) { DispatchFixture::reply(text, from); };
        if (then == QLatin1String("refused"))
            answer(dev2, R"({"dstChId":"3","ops":"setUcastRx","reason":"busy","result":"fail"})");
        else if (then == QLatin1String("refusedAnyChannel"))
            answer(dev2, R"({"ops":"setUcastRx","result":"fail"})");
        else if (then == QLatin1String("locked"))
            answer(dev2, R"({"dstChId":"3","ops":"setUcastRx","reason":"LOCK_UCAST_MCAST","result":"fail"})");
        else if (then == QLatin1String("otherChannel"))
            answer(dev2, R"({"dstChId":"2","ops":"setUcastRx","reason":"busy","result":"fail"})");
        else if (then == QLatin1String("otherDevice"))
            answer(QStringLiteral("192.0.2.23"), R"({"dstChId":"3","ops":"setUcastRx","reason":"busy","result":"fail"})");
        else if (then == QLatin1String("accepted"))
            answer(dev2, R"({"dstChId":"3","ops":"setUcastRx","result":"succ"})");
        else if (then == QLatin1String("givenUp"))
            emit coreEvents()->signal_deviceChangeNotSent(QStringLiteral("Dev2"), QPointer<QObject>(grid), true, false);
        if (ends) {
            QTRY_COMPARE_WITH_TIMEOUT(look(), QString(), WaitLimits::generousMs());
        } else {
            QTest::qWait(100); // replies and notices of a turn of the event loop are in
            QCOMPARE(grid->redrawCount(), redraws);
            QCOMPARE(look(), QStringLiteral("checking"));
        }
        // Painted from the device's tables as they are: a free crosspoint, and no redraw needed
        // (the lock's refusal redraws the grid, as it always did).
        QCOMPARE(grid->rectForCell(row, column)->data(2).toString(), QString());
        if (then != QLatin1String("locked"))
            QCOMPARE(grid->redrawCount(), redraws);
    }
};

QTEST_MAIN(TestRouteRefresh)
#include "tst_routerefresh.moc"
