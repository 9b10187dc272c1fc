// The routing grid's model without a view: headers and counts, the scrolled window, and the
// route states derived from the device-manager library (online) and the offline project.

#include "core/appmode.h"
#include "core/deviceregistry.h"
#include "dispatchfixture.h"
#include "offline/offlinedata.h"
#include "routing/core/gridsource.h"
#include "routing/core/routederivation.h"
#include "routing/core/routegridmodel.h"
#include "routingfixture.h"

#include <QtTest>

#include <limits>

using namespace RoutingFixture;

namespace {

// Edge of a square cell in pixels. The tests think in cells and multiply by this where an axis
// takes or returns a position, so 200 * kCs is the top of row 200.
constexpr int kCs = 16;

// Builds the channel counts a device announces: n receive and n transmit channels, plus the number
// of multicast receive streams. The numbers go in as strings, the form used in the device's JSON.
QJsonObject channels(int n, int mcastRx = 0)
{
    return {{"chNumRx", QString::number(n)},
            {"chNumTx", QString::number(n)},
            {"mcastNumRx", QString::number(mcastRx)}};
}

} // namespace

Q_DECLARE_METATYPE(CellLook)

class TestRouteGridModel : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this before each test function and each data row, so the flag that
    // largeMatrixUnitsLeftOut sets to 1 does not carry over into the next row or test.
    void init() { g_hiddenFeatureFlag = 0; }

    void scrollWindow_data()
    {
        QTest::addColumn<bool>("columns");
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        // After the second scroll the target lies 10 to 19 cells past this origin, except near the
        // top, where the origin stops at 0. For example 99 gives 80 (19 past) and 250 gives 240
        // (10 past).
        QTest::addColumn<int>("origin"); // cells
        // Pool block shown at each place of the window, first to last. In these rows it starts at
        // (origin / 10) modulo the number of blocks: origin 190 with 6 row blocks gives 19 % 6 =
        // 1, origin 240 with 10 column blocks gives 24 % 10 = 4.
        QTest::addColumn<QVector<int>>("order");
        // Less than 20 cells past the origin moves nothing; 20 moves the first block to the end.
        QTest::newRow("rows 19") << false << 0 << 19 << 0 << QVector<int>{0, 1, 2, 3, 4, 5};
        QTest::newRow("rows 20") << false << 0 << 20 << 10 << QVector<int>{1, 2, 3, 4, 5, 0};
        // A drag to 200 re-places the window at 180 and shifts it once more.
        QTest::newRow("rows 0 to 200") << false << 0 << 200 << 190 << QVector<int>{1, 2, 3, 4, 5, 0};
        // Back up to exactly 10 cells: the window ends at the top, blocks in order.
        QTest::newRow("rows 300 to 10") << false << 300 << 10 << 0 << QVector<int>{0, 1, 2, 3, 4, 5};
        QTest::newRow("rows 300 to 5") << false << 300 << 5 << 0 << QVector<int>{0, 1, 2, 3, 4, 5};
        QTest::newRow("columns 0 to 250")
            << true << 0 << 250 << 240 << QVector<int>{4, 5, 6, 7, 8, 9, 0, 1, 2, 3};
        // A jump that does not end on a block boundary: 99 is 19 cells past 80, one short of the
        // 20 that would move another block, so the origin stays at 80.
        QTest::newRow("columns 99") << true << 0 << 99 << 80 << QVector<int>{8, 9, 0, 1, 2, 3, 4, 5, 6, 7};
    }
    void scrollWindow()
    {
        QFETCH(bool, columns);
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(int, origin);
        QFETCH(QVector<int>, order);
        // Rows use 6 blocks and columns 10. A block is 10 lines, which is why the origin moves in
        // tens and firstBlock() is origin / 10.
        ScrollAxis axis(columns ? 10 : 6, !columns);
        axis.setCellSize(kCs);
        // The first scroll only sets up the starting window; the second is the move under test.
        // Going through "from" matters because a scroll works from the window already in place, as
        // with 300 back to 10.
        axis.scrollTo(from * kCs, [] {});
        axis.scrollTo(to * kCs, [] {});
        QCOMPARE(axis.origin(), origin * kCs);
        QCOMPARE(axis.firstBlock(), origin / 10);
        QCOMPARE(axis.order(), order);
        // Every pooled line shows a line of the window, each exactly once.
        QSet<int> lines;
        for (int i = 0; i < axis.span(); ++i)
            lines.insert(axis.lineOfPool(i));
        // These three checks together prove a one-to-one mapping: span() distinct lines whose
        // smallest is the origin and largest is origin + span() - 1 leave no gap and no duplicate.
        QCOMPARE(lines.size(), axis.span());
        QCOMPARE(*std::min_element(lines.begin(), lines.end()), origin);
        QCOMPARE(*std::max_element(lines.begin(), lines.end()), origin + axis.span() - 1);
    }

    // Three devices of 256 channels, two announced streams; Dev2 receives Dev1's transmit
    // channel 182 on its first receive channel by unicast, and position 3 of stream B on its
    // second by multicast.
    void routesOfTheLibraryInTheWindow()
    {
        DispatchFixture fixture;
        addStream(QStringLiteral("A stream"), QStringLiteral("239.1.1.1"), 8);
        addStream(QStringLiteral("B stream"), QStringLiteral("239.1.1.2"), 8);
        DispatchFixture::addDevice("Dev1", "192.0.2.11", channels(256));
        DispatchFixture::addDevice("Dev2", "192.0.2.12", channels(256, 1));
        DispatchFixture::addDevice("Dev3", "192.0.2.13", channels(256));
        // Each pair is a receive channel and the id it listens to, both counted from 0. The next
        // call says what each id carries: id 0 is Dev1's channel 181, shown as 182, and id 1 names
        // no device because its audio comes from a stream.
        feedRxChannels("192.0.2.12", 256, {{0, 0}, {1, 1}});
        feedRtpChannels("192.0.2.12", 256, {{0, "Dev1", 181}, {1, "", 2}});
        // The list is indexed by position in the stream, with -1 for a position that is not
        // received. The 1 at index 2 is therefore the stream's third channel going to the second
        // receive channel.
        feedMcastRx("192.0.2.12", {{"239.1.1.2", {-1, -1, 1}}});
        // Ids past the announced count read as empty whatever a device sends.
        feedRxChannels("192.0.2.13", 256, {{0, 4095}});

        RouteGridModel model;
        model.setCellSize(kCs);
        model.setSource(GridSourceBuilder::fromRegistry());
        // The first argument picks the side: true for the transmit rows, false for the receive
        // columns. Expansion has to be set before buildHeaders(), which lays out one line per
        // device or stream plus one per channel of those expanded.
        model.setAllExpanded(true, true);
        model.setAllExpanded(false, true);
        model.buildHeaders();
        // Rows: stream A 0..8, stream B 9..17, Dev1 18..274, Dev2 275..531, Dev3 532..788.
        QCOMPARE(model.rowCount(), 2 * 9 + 3 * 257);
        QCOMPARE(model.columnCount(), 3 * 257);
        QCOMPARE(model.txHeader(18)->key, QStringLiteral("Dev1"));
        // Dev1's header is row 18 and its channels follow from 1, so row 200 is channel 182. In
        // the same way Dev2's header is column 257 and its first channel column 258.
        QCOMPARE(model.txHeader(200)->text, QStringLiteral("NetOut182"));
        QCOMPARE(model.rxHeader(258)->text, QStringLiteral("NetIn1"));

        model.rows.scrollTo(200 * kCs, [] {});
        model.columns.scrollTo(250 * kCs, [] {});
        QCOMPARE(model.rows.origin(), 190 * kCs);
        QCOMPARE(model.rows.firstBlock(), 19);
        // The window must be prepared after the scrolls and before the routes are derived, since
        // cells exist only for the lines in it: here columns 240 to 339 and rows from 190.
        model.prepareWindow();
        RouteDerivation::refreshRoute(model, g_deviceRegistry->devDetailListCopy());

        // Unicast: receive channel 0 is column channel 1.
        QCOMPARE(model.cellAt(200, 258)->state, 2);
        QCOMPARE(model.lookAt(200, 258), CellLook::Routed);
        QCOMPARE(model.cellAt(200, 259)->state, 0);
        QCOMPARE(model.cellAt(201, 258)->state, 0);
        // Where a channel line crosses a device's header line, the look tells whether that channel
        // has a route with the device: row 200 has one with Dev2, row 201 has none.
        QCOMPARE(model.lookAt(200, 257), CellLook::GrayRouted); // Dev2's own column
        QCOMPARE(model.lookAt(201, 257), CellLook::Gray);
        QVERIFY(model.routedPairs.contains(qMakePair(QStringLiteral("Dev1"), QStringLiteral("Dev2"))));
        QVERIFY(!model.routedPairs.contains(qMakePair(QStringLiteral("Dev1"), QStringLiteral("Dev3"))));
        // Only the window is kept.
        QVERIFY(!model.cellAt(100, 258));
        // Column 340 is the first one past the window of 100 columns that starts at 240.
        QVERIFY(!model.cellAt(200, 240 + 100));

        // Multicast: stream B's third channel into Dev2's second receive channel.
        model.rows.scrollTo(0, [] {});
        QCOMPARE(model.rows.origin(), 0);
        model.prepareWindow();
        RouteDerivation::refreshRoute(model, g_deviceRegistry->devDetailListCopy());
        QCOMPARE(model.cellAt(12, 259)->state, 2);
        QCOMPARE(model.cellAt(12, 258)->state, 0);
        QCOMPARE(model.lookAt(9, 259), CellLook::GrayRouted);
        QCOMPARE(model.lookAt(12, 257), CellLook::GrayRouted);
        // A crossing of two header lines is a corner. Its look combines two things: Decrease while
        // expanded or Increase while collapsed, and a Route variant if the pair has any route.
        // Stream B feeds Dev2, stream A does not.
        QCOMPARE(model.lookAt(9, 257), CellLook::CornerDecreaseRoute);
        QCOMPARE(model.lookAt(0, 257), CellLook::CornerDecrease);

        // Collapsed, the corners tell which pairs have routes.
        model.setAllExpanded(true, false);
        model.setAllExpanded(false, false);
        // Collapsed, the grid has just 3 columns, so a window left at column 240 would hold none
        // of them. The rows are already at 0.
        model.columns.scrollTo(0, [] {});
        model.buildHeaders();
        QCOMPARE(model.rowCount(), 5);
        QCOMPARE(model.columnCount(), 3);
        model.prepareWindow();
        RouteDerivation::refreshRoute(model, g_deviceRegistry->devDetailListCopy());
        QCOMPARE(model.lookAt(2, 1), CellLook::CornerIncreaseRoute); // Dev1 -> Dev2
        QCOMPARE(model.lookAt(1, 1), CellLook::CornerIncreaseRoute); // stream B -> Dev2
        QCOMPARE(model.lookAt(0, 1), CellLook::CornerIncrease);
        QCOMPARE(model.lookAt(2, 2), CellLook::CornerIncrease);
    }

    // A multicast route is shown only while the registry knows the stream.
    void multicastRouteOfAnUnknownGroupIsNotShown()
    {
        DispatchFixture fixture;
        DispatchFixture::addDevice("Dev1", "192.0.2.11", channels(8, 1));
        feedRxChannels("192.0.2.11", 8, {{0, 0}});
        feedRtpChannels("192.0.2.11", 8, {{0, "", 0}});
        // The device reports a stream at an address no registered stream has, so there is neither
        // a row for it nor a crosspoint to mark.
        feedMcastRx("192.0.2.11", {{"239.5.5.5", {0}}});
        RouteGridModel model;
        model.setCellSize(kCs);
        model.setSource(GridSourceBuilder::fromRegistry());
        model.setAllExpanded(true, true);
        model.setAllExpanded(false, true);
        model.buildHeaders();
        model.prepareWindow();
        RouteDerivation::refreshRoute(model, g_deviceRegistry->devDetailListCopy());
        QCOMPARE(model.rowCount(), 9); // no stream rows
        // The 9 by 9 grid fits in the window, so cellAt() gives a cell for each pair and can be
        // dereferenced without a check.
        for (int r = 0; r < model.rowCount(); ++r) {
            for (int c = 0; c < model.columnCount(); ++c)
                QCOMPARE(model.cellAt(r, c)->state, 0);
        }

        addStream(QStringLiteral("S"), QStringLiteral("239.5.5.5"), 2);
        // The device's tables are not fed again: the route received earlier appears once the
        // source is rebuilt with the stream in it.
        model.setSource(GridSourceBuilder::fromRegistry());
        // The stream is a new group of rows and must be expanded too. Collapsed, row 1 would be
        // Dev1's header rather than the first channel of S.
        model.setAllExpanded(true, true);
        model.buildHeaders();
        model.prepareWindow();
        RouteDerivation::refreshRoute(model, g_deviceRegistry->devDetailListCopy());
        QCOMPARE(model.cellAt(1, 1)->state, 2);
    }

    void largeMatrixUnitsLeftOut_data()
    {
        QTest::addColumn<QString>("devId");
        QTest::addColumn<int>("hidden");
        QTest::addColumn<int>("rxHeaders");
        QTest::addColumn<int>("rxEntriesWithChannel");
        // Of the host's 8 channels each way, 2 receive and 3 transmit channels are left out: 1 + 6
        // = 7 receive headers and 1 + 5 = 6 transmit headers. With the switch on all 8 stay,
        // giving 9.
        QTest::newRow("host, switch off") << "Q128C32D-1" << 0 << 7 << 6;
        QTest::newRow("host, switch on") << "Q128C32D-1" << 1 << 9 << 8;
        // This device gets the same unit entry and the switch is off, yet nothing is left out: the
        // entry alone does not make a device a host.
        QTest::newRow("not a host") << "KVR-1" << 0 << 9 << 8;
    }
    void largeMatrixUnitsLeftOut()
    {
        QFETCH(QString, devId);
        QFETCH(int, hidden);
        QFETCH(int, rxHeaders);
        QFETCH(int, rxEntriesWithChannel);
        // The registry is global, so devices of earlier tests would add to the counts. It is
        // cleared here as well as at the end because a failing QCOMPARE returns before the last
        // line.
        g_deviceRegistry->clear();
        s_dev_detail d;
        d.devId = devId;
        d.name = QStringLiteral("Host");
        for (int k = 1; k <= 8; ++k) {
            d.rxChNameList << QStringLiteral("In%1").arg(k);
            d.txChNameList << QStringLiteral("Out%1").arg(k);
        }
        g_deviceRegistry->insertDevDetail(d);
        // A device without channel names gets no header online, not even its own line; otherwise
        // each expected count would be one higher.
        s_dev_detail silent;
        silent.devId = QStringLiteral("NoCh-1");
        silent.name = QStringLiteral("No channels");
        g_deviceRegistry->insertDevDetail(silent);
        g_deviceRegistry->qhbUnitMap.insert(devId, s_unit_info{1, 2, 3});
        // Must be set before fromRegistry(), which decides which channels go into the source.
        g_hiddenFeatureFlag = hidden;

        const GridSource source = GridSourceBuilder::fromRegistry();
        QCOMPARE(GridSourceBuilder::countRxHeaders(source), rxHeaders);
        QCOMPARE(GridSourceBuilder::countTxHeaders(source), hidden || !devId.startsWith('Q') ? 9 : 6);
        // The colon restricts the count to entries of the form "device:channel", so it is one less
        // than the headers, which include the device's own line.
        QCOMPARE(GridSourceBuilder::rxSearchEntries(source).filter(QStringLiteral("Host:")).size(),
                 rxEntriesWithChannel);
        RouteGridModel model;
        model.setSource(source);
        model.setAllExpanded(false, true);
        model.buildHeaders();
        QCOMPARE(model.columnCount(), rxHeaders);
        g_deviceRegistry->clear();
    }

    // Offline every device has its row and column, and the project's routes mark the grid.
    void offlineProject()
    {
        OfflineData project;
        auto *a = new Device_t;
        a->devId = QStringLiteral("A-1");
        a->devName = QStringLiteral("A");
        a->txChNameList = QStringList{QStringLiteral("o1"), QStringLiteral("o2")};
        a->rxChNameList = QStringList{QStringLiteral("i1"), QStringLiteral("i2")};
        // B has no channels on purpose: offline it still takes one row and one column.
        auto *b = new Device_t;
        b->devId = QStringLiteral("B-1");
        b->devName = QStringLiteral("B");
        project.insertDevice(a, 0);
        project.insertDevice(b, 1);
        OfflineMcast stream;
        stream.mcastName = QStringLiteral("m");
        stream.ip = QStringLiteral("239.2.2.2");
        stream.chNum = 2;
        stream.srcDevId = QStringLiteral("A-1");
        project.addMcast(stream);
        // A route is stored with the device that receives it: source device, source channel,
        // destination channel, channels counted from 0. {A-1, 1, 0} is out2 to in1, which is row 3
        // + 1 + 1 = 5 and column 0 + 0 + 1 = 1.
        a->ucastRouteList.append(new OfflineUcastRoute{QStringLiteral("A-1"), 1, 0});
        auto *viaStream = new OfflineMcastRoute;
        // For a route from a stream this field holds the stream's address, not the id of the
        // device that sends it.
        viaStream->srcDevId = QStringLiteral("239.2.2.2");
        viaStream->srcChId = 0;
        viaStream->dstChId = 1;
        a->mcastRouteList.append(viaStream);

        const GridSource source = GridSourceBuilder::fromOffline(&project);
        QCOMPARE(GridSourceBuilder::countTxHeaders(source), 3 + 3 + 1);
        QCOMPARE(GridSourceBuilder::countRxHeaders(source), 3 + 1);
        // One entry each for m, A and B; channels are not counted.
        QCOMPARE(GridSourceBuilder::sendListCount(source), 3);
        RouteGridModel model;
        model.setCellSize(kCs);
        model.setSource(source);
        model.setAllExpanded(true, true);
        model.setAllExpanded(false, true);
        model.buildHeaders();
        QCOMPARE(model.txHeader(1)->text, QStringLiteral("out1"));
        model.prepareWindow();
        RouteDerivation::refreshOfflineRoute(model, &project);
        // Rows: m 0..2, A 3..5, B 6; columns: A 0..2, B 3.
        QCOMPARE(model.cellAt(5, 1)->state, 2); // A out2 -> A in1
        QCOMPARE(model.cellAt(1, 2)->state, 2); // m out1 -> A in2
        QCOMPARE(model.cellAt(4, 1)->state, 0);
        // A routes to itself, so its own corner shows a route. B's corners have the expanded look
        // although B has no channels.
        QCOMPARE(model.lookAt(3, 0), CellLook::CornerDecreaseRoute);
        QCOMPARE(model.lookAt(6, 3), CellLook::CornerDecrease);
        QCOMPARE(model.lookAt(6, 0), CellLook::CornerDecrease);
    }

    // Channel numbers of a project file may be any int: none routes a crosspoint, none overflows.
    void offlineRoutesBeyondTheGrid_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<int>("srcCh");
        QTest::addColumn<int>("dstCh");
        const int top = std::numeric_limits<int>::max();
        const int bottom = std::numeric_limits<int>::min();
        // A line number is the header's line plus the channel plus 1, so INT_MAX overflows already
        // at the + 1.
        QTest::newRow("source INT_MAX") << "A-1"
                                        << "A-1" << top << 0;
        QTest::newRow("destination INT_MAX") << "A-1"
                                             << "A-1" << 0 << top;
        // INT_MAX - 1 survives the + 1 but not the header's line, which is 3 for the second device
        // and 0 for the first. That is why this case needs B-1.
        QTest::newRow("source INT_MAX - 1, second device") << "B-1"
                                                           << "A-1" << top - 1 << 0;
        QTest::newRow("destination INT_MAX - 1, second device") << "A-1"
                                                                << "B-1" << 0 << top - 1;
        // A has channels 0 and 1. Channel 2 would compute to row 0 + 2 + 1 = 3, B's header row, so
        // the bound has to be the device's channel count and not the size of the grid.
        QTest::newRow("source one past the device") << "A-1"
                                                    << "B-1" << 2 << 0;
        QTest::newRow("INT_MIN") << "B-1"
                                 << "B-1" << bottom << bottom;
    }
    void offlineRoutesBeyondTheGrid()
    {
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(int, srcCh);
        QFETCH(int, dstCh);
        OfflineData project;
        for (const char *id : {"A-1", "B-1"}) {
            auto *d = new Device_t;
            d->devId = QLatin1String(id);
            d->devName = d->devId.left(1);
            d->txChNameList = QStringList{QStringLiteral("o1"), QStringLiteral("o2")};
            d->rxChNameList = QStringList{QStringLiteral("i1"), QStringLiteral("i2")};
            project.insertDevice(d, project.deviceList()->size());
        }
        // The route goes into the list of the receiving device; devices sit in the list in the
        // order they were inserted.
        Device_t *dst = project.deviceList()->at(to == QLatin1String("A-1") ? 0 : 1);
        dst->ucastRouteList.append(new OfflineUcastRoute{from, srcCh, dstCh});

        RouteGridModel model;
        model.setCellSize(kCs);
        model.setSource(GridSourceBuilder::fromOffline(&project));
        model.setAllExpanded(true, true);
        model.setAllExpanded(false, true);
        model.buildHeaders();
        QCOMPARE(model.rowCount(), 6);
        QCOMPARE(model.columnCount(), 6);
        model.prepareWindow();
        RouteDerivation::refreshOfflineRoute(model, &project);
        for (int r = 0; r < model.rowCount(); ++r) {
            for (int c = 0; c < model.columnCount(); ++c)
                QCOMPARE(model.cellAt(r, c)->state, 0);
        }
    }

    void locateExpandsAndFindsTheChannel_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<bool>("found");
        // Column to bring into view, or -1 if the device is unknown. For a channel it is the
        // column before the hit, so In3 at column 4 gives 3; for the device alone it is the
        // header's column, 1.
        QTest::addColumn<int>("scrollTo");
        QTest::addColumn<int>("hit");
        QTest::newRow("device") << "Dev1" << true << 1 << -1;
        QTest::newRow("channel") << "Dev1:In3" << true << 3 << 4;
        // The device part is still used when the channel is not found: Dev1 is expanded and
        // scrolled to, but found is false and there is no hit.
        QTest::newRow("unknown channel") << "Dev1:In9" << false << 1 << -1;
        QTest::newRow("unknown device") << "Nobody" << false << -1 << -1;
    }
    void locateExpandsAndFindsTheChannel()
    {
        QFETCH(QString, entry);
        QFETCH(bool, found);
        QFETCH(int, scrollTo);
        QFETCH(int, hit);
        GridSource source;
        for (const char *name : {"Dev0", "Dev1"}) {
            GridDevice d;
            d.devId = QString::fromLatin1(name) + QStringLiteral("-id");
            d.name = QString::fromLatin1(name);
            d.rxNames = QStringList{QStringLiteral("In1"), QStringLiteral("In2"), QStringLiteral("In3")};
            d.hasRxNames = d.hasTxNames = true;
            source.devices.append(d);
        }
        RouteGridModel model;
        model.setSource(source);
        // Nothing is expanded yet, so Dev0 is column 0 and Dev1 column 1.
        model.buildHeaders();
        // The false selects the receive side. locate() expands the device and rebuilds the headers
        // itself: column 4 is read below without another buildHeaders(), though the collapsed grid
        // had only 2 columns.
        const RouteGridModel::Located at = model.locate(entry, false);
        QCOMPARE(at.found, found);
        QCOMPARE(at.scrollTo, scrollTo);
        QCOMPARE(at.hit, hit);
        QCOMPARE(model.expandedRx.contains(QStringLiteral("Dev1-id")), scrollTo >= 0);
        if (hit >= 0)
            QCOMPARE(model.rxHeader(hit)->text, QStringLiteral("In3"));
    }
};

// Runs with a QCoreApplication only, so nothing these tests reach may need a widget or a screen.
QTEST_GUILESS_MAIN(TestRouteGridModel)
#include "tst_routegridmodel.moc"
