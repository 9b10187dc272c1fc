// The main window over a device whose route tables are complete: replies that change nothing
// (a device answering a repeated poll late, or twice) cost one grid redraw and one "refreshRoute"
// to the device windows, not one each; a real route change still reaches the grid.

#include "app/appglobals.h"
#include "core/appmode.h"
#include "core/deviceregistry.h"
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
};

QTEST_MAIN(TestRouteRefresh)
#include "tst_routerefresh.moc"
