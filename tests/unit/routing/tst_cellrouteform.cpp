// The routing grid page offscreen: crosspoint pictures and looks, the list buttons, search,
// header clicks, scrolling of the pooled items and the identify highlight.

#include "app/appglobals.h"
#include "core/appmode.h"
#include "core/coreeventpump.h"
#include "core/deviceregistry.h"
#include "core/pendingdevicereplies.h"
#include "dialoganswerer.h"
#include "dispatchfixture.h"
#include "core/deviceeventhandler.h"
#include "core/mythread.h"
#include "ipaddr.h"
#include "mainwindow.h"
#include "offline/offlinedata.h"
#include "pvo_lib/DevManager.h"
#include "pvo_lib/libhooks.h"
#include "routing/cellrouteform.h"
#include "routingfixture.h"

#include "waitlimits.h"

#include <QCompleter>
#include <QGraphicsProxyWidget>
#include <QGraphicsRectItem>
#include <QGraphicsView>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSet>
#include <QSignalSpy>
#include <QTextDocument>
#include <QTimer>
#include <QtTest>

using namespace RoutingFixture;

namespace {

// The picture a crosspoint shows, as the page scales it.
QImage picture(const char *path, int cs)
{
    return QPixmap(QString::fromLatin1(path))
        .scaled(cs, cs, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
        .toImage();
}

bool shows(const QGraphicsRectItem *rect, const char *path, int cs)
{
    return rect && rect->brush().style() == Qt::TexturePattern &&
           rect->brush().texture().toImage() == picture(path, cs);
}

// Registry devices without library records: names and channel lists only.
void addNamedDevice(const QString &id, const QString &name, int channels)
{
    s_dev_detail d;
    d.devId = id;
    d.name = name;
    for (int k = 1; k <= channels; ++k) {
        d.rxChNameList << QStringLiteral("In%1").arg(k);
        d.txChNameList << QStringLiteral("Out%1").arg(k);
    }
    g_deviceRegistry->insertDevDetail(d);
}

QString sheet(QPushButton *b)
{
    return b ? b->styleSheet() : QString();
}

} // namespace

class TestCellRouteForm : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        g_workMode = 0;
        g_isChinese = false;
    }

    // Dev1 sends its second transmit channel to Dev2's first receive channel.
    void cornerPicturesAndCheckedLook()
    {
        DispatchFixture fixture;
        DispatchFixture::addDevice("Dev1", "192.0.2.11");
        DispatchFixture::addDevice("Dev2", "192.0.2.12");
        feedRxChannels("192.0.2.12", 8, {{0, 0}});
        feedRtpChannels("192.0.2.12", 8, {{0, "Dev1", 1}});
        CellRouteForm page;
        page.resize(1280, 771);
        page.show();
        page.rebuildGrid();
        const int cs = page.cellSize();
        // Collapsed: rows Dev1, Dev2; columns the same.
        QCOMPARE(page.sendListButton()->text(), QStringLiteral("+ SendList 2"));
        QCOMPARE(page.recvListButton()->text(), QStringLiteral("+ \nRecv\nList\n2"));
        QVERIFY(shows(page.rectForCell(0, 1), ":/pic/increaseRoute.png", cs));
        QCOMPARE(page.rectForCell(0, 1)->data(222).toString(), QStringLiteral("increase"));
        QVERIFY(shows(page.rectForCell(0, 0), ":/pic/increase.png", cs));
        QVERIFY(shows(page.rectForCell(1, 0), ":/pic/increase.png", cs));

        page.on_pb_sendList_clicked();
        page.on_pb_recvList_clicked();
        QCOMPARE(page.sendListButton()->text(), QStringLiteral("- SendList 2"));
        QCOMPARE(page.recvListButton()->text(), QStringLiteral("- \nRecv\nList\n2"));
        // Rows: Dev1 0..8, Dev2 9..17; columns the same.
        QVERIFY(shows(page.rectForCell(0, 9), ":/pic/decreaseRoute.png", cs));
        QCOMPARE(page.rectForCell(0, 9)->data(111).toString(), QStringLiteral("decrease"));
        QGraphicsRectItem *routed = page.rectForCell(2, 10);
        QVERIFY(shows(routed, ":/pic/checked.png", cs));
        QCOMPARE(routed->data(2).toString(), QStringLiteral("checked"));
        QCOMPARE(routed->data(0).toString(), QStringLiteral("route"));
        QVERIFY(shows(page.rectForCell(0, 10), ":/pic/checked.png", cs)); // Dev1's row header
        QVERIFY(shows(page.rectForCell(2, 9), ":/pic/checked.png", cs));  // Dev2's column header
        QCOMPARE(page.rectForCell(0, 10)->data(3).toString(), QStringLiteral("gray"));
        QGraphicsRectItem *free = page.rectForCell(3, 10);
        QCOMPARE(free->brush().color(), QColor(QStringLiteral("#FF212227")));
        QCOMPARE(free->data(2).toString(), QString());
        QCOMPARE(page.rectForCell(0, 11)->brush().color(), QColor(QStringLiteral("#667C89FA")));

        // The route goes: the next redraw shows the crosspoint free.
        feedRxChannels("192.0.2.12", 8, {});
        page.drawCells();
        QCOMPARE(page.rectForCell(2, 10)->data(2).toString(), QString());
        QVERIFY(shows(page.rectForCell(0, 9), ":/pic/decrease.png", cs));
    }

    // Hovering marks the crosspoint, its row and column; leaving the cells restores them, except
    // routed ones. A press is reported for channel crosspoints; a corner opens or closes a pair.
    void hoverLeaveAndPress()
    {
        DispatchFixture fixture;
        DispatchFixture::addDevice("Dev1", "192.0.2.11");
        DispatchFixture::addDevice("Dev2", "192.0.2.12");
        feedRxChannels("192.0.2.12", 8, {{0, 0}});
        feedRtpChannels("192.0.2.12", 8, {{0, "Dev1", 1}});
        CellRouteForm page;
        page.resize(1280, 771);
        page.show();
        page.on_pb_sendList_clicked();
        page.on_pb_recvList_clicked();
        const int cs = page.cellSize();
        const auto centre = [cs](int row, int column) {
            return QPoint(column * cs + cs / 2, row * cs + cs / 2);
        };
        const auto colour = [&](int row, int column) {
            return page.rectForCell(row, column)->brush().color();
        };

        page.slot_cellSceneMouseMoved(centre(3, 10).x(), centre(3, 10).y());
        QCOMPARE(colour(3, 10), QColor(QStringLiteral("#C9FFFFFF")));
        QCOMPARE(colour(3, 12), QColor(QStringLiteral("#FF34343E")));
        QCOMPARE(colour(5, 10), QColor(QStringLiteral("#FF34343E")));
        QCOMPARE(colour(4, 11), QColor(QStringLiteral("#FF212227")));
        QVERIFY(shows(page.rectForCell(2, 10), ":/pic/checked.png", cs));
        QVERIFY(sheet(page.txButtonForRow(3)).contains(QLatin1String("#FF34343E")));
        QVERIFY(sheet(page.rxButtonForColumn(10)).contains(QLatin1String("#FF34343E")));
        // The tip shows the names as written (never read as markup).
        QTextDocument tip;
        tip.setHtml(page.rectForCell(3, 10)->toolTip());
        QCOMPARE(tip.toPlainText(), QStringLiteral("name-Dev1:NetOut3 -> name-Dev2:NetIn1"));

        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(page.cellGraphicsView(), &leave);
        QCOMPARE(colour(3, 10), QColor(QStringLiteral("#FF212227")));
        QCOMPARE(colour(3, 12), QColor(QStringLiteral("#FF212227")));
        QVERIFY(shows(page.rectForCell(2, 10), ":/pic/checked.png", cs));
        QVERIFY(sheet(page.txButtonForRow(3)).contains(QLatin1String("#212227;")));

        QSignalSpy pressed(&page, &CellRouteForm::signal_crosspointPressed);
        QSignalSpy sent(&page, &CellRouteForm::signal_sendUdp);
        DialogAnswerer answerer;
        answerer.answers = {true, false};
        // Dev1 announces no unicast slot and Dev2's channel is fed already: cancelled at the
        // second question, nothing is sent.
        page.slot_cellSceneMousePressed(centre(3, 10).x(), centre(3, 10).y());
        const QStringList questions{
            QStringLiteral("The device streams have reached the limit, it maybe failed to create stream. "
                           "Create route?"),
            QStringLiteral(
                "Current receiving channel already has a route:name-Dev1:NetOut2,Whether to replace?")};
        QCOMPARE(answerer.questions, questions);
        QCOMPARE(sent.size(), 0);
        QCOMPARE(page.rectForCell(3, 10)->data(1).toString(), QString());
        // Confirmed: the request goes to the receiving device and the crosspoint shows it.
        answerer.clear();
        page.slot_cellSceneMousePressed(centre(3, 10).x(), centre(3, 10).y());
        QCOMPARE(answerer.questions, questions);
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent.first().at(0).toString(),
                 QStringLiteral(R"({"dstChId":"0","ops":"setUcastRx","srcChId":"2","srcDevId":"Dev1"})"));
        QCOMPARE(sent.first().at(1).toString(), QStringLiteral("Dev2"));
        QCOMPARE(page.rectForCell(3, 10)->data(1).toString(), QStringLiteral("checking"));
        QVERIFY(shows(page.rectForCell(3, 10), ":/pic/checking1.png", cs));
        // The routed crosspoint clears its route without a question of replacing it.
        answerer.clear();
        page.slot_cellSceneMousePressed(centre(2, 10).x(), centre(2, 10).y());
        QCOMPARE(answerer.questions, QStringList{questions.first()});
        QCOMPARE(sent.last().at(0).toString(), QStringLiteral(R"({"dstChId":"0","ops":"clrRxCh"})"));
        QCOMPARE(pressed.size(), 3);
        QCOMPARE(pressed.first().at(0).toInt(), 3);
        QCOMPARE(pressed.first().at(1).toInt(), 10);
        page.drawCells();
        page.slot_cellSceneMousePressed(centre(3, 9).x(), centre(3, 9).y()); // a header crossing
        QCOMPARE(pressed.size(), 3);
        QCOMPARE(page.model().rowCount(), 18);
        // The corner of Dev1's row and Dev2's column: both open, so both close.
        page.slot_cellSceneMousePressed(centre(0, 9).x(), centre(0, 9).y());
        QVERIFY(!page.model().expandedTx.contains(QStringLiteral("Dev1")));
        QVERIFY(!page.model().expandedRx.contains(QStringLiteral("Dev2")));
        QVERIFY(page.model().expandedTx.contains(QStringLiteral("Dev2")));
        QCOMPARE(page.sendListButton()->text(), QStringLiteral("+ SendList 2"));
        QCOMPARE(pressed.size(), 3);
    }

    void searchExpandsScrollsToAndMarksTheHeader_data()
    {
        QTest::addColumn<bool>("tx");
        QTest::addColumn<QString>("entry");
        QTest::newRow("receive side") << false << "Dev1:In3";
        QTest::newRow("transmit side") << true << "Dev1:Out3";
    }
    void searchExpandsScrollsToAndMarksTheHeader()
    {
        QFETCH(bool, tx);
        QFETCH(QString, entry);
        g_deviceRegistry->clear();
        // 150 devices sort before Dev1 and 150 after it.
        for (int i = 0; i < 150; ++i) {
            addNamedDevice(QStringLiteral("A-%1").arg(i),
                           QStringLiteral("A%1").arg(i, 3, 10, QLatin1Char('0')), 4);
            addNamedDevice(QStringLiteral("Z-%1").arg(i),
                           QStringLiteral("Z%1").arg(i, 3, 10, QLatin1Char('0')), 4);
        }
        addNamedDevice(QStringLiteral("D-1"), QStringLiteral("Dev1"), 8);
        CellRouteForm page;
        page.resize(1280, 771);
        page.show();
        page.rebuildGrid();
        QCompleter *completer = tx ? page.txSearchCompleter() : page.rxSearchCompleter();
        QVERIFY(completer->model()
                    ->match(completer->model()->index(0, 0), Qt::DisplayRole, entry, 1, Qt::MatchExactly)
                    .size() == 1);
        QLineEdit *edit = tx ? page.txSearchEdit() : page.rxSearchEdit();
        edit->setText(entry);
        emit completer->activated(entry);

        const RouteGridModel &m = page.model();
        QVERIFY((tx ? m.expandedTx : m.expandedRx).contains(QStringLiteral("D-1")));
        // Dev1 is header 150, In3/Out3 header 153; one header stays before it.
        const int cs = page.cellSize();
        QScrollBar *bar = tx ? page.cellGraphicsView()->verticalScrollBar()
                             : page.cellGraphicsView()->horizontalScrollBar();
        QCOMPARE(bar->value(), cs * 152);
        QPushButton *hit = tx ? page.txButtonForRow(153) : page.rxButtonForColumn(153);
        QVERIFY(hit);
        QCOMPARE(hit->text(), tx ? QStringLiteral("Out3") : QStringLiteral("In3"));
        QVERIFY(sheet(hit).contains(QLatin1String("rgb(155,139,11)")));
        // The window followed: the header and crosspoints there are drawn.
        QCOMPARE(tx ? m.rows.origin() : m.columns.origin(), cs * 140);
        QVERIFY(tx ? page.rectForCell(153, 0) != nullptr : page.rectForCell(0, 153) != nullptr);
        // Device events refill the buttons meanwhile; the mark goes with the search text.
        page.rebuildGrid();
        const auto marked = [&] {
            return sheet(tx ? page.txButtonForRow(153) : page.rxButtonForColumn(153))
                .contains(QLatin1String("rgb(155,139,11)"));
        };
        QVERIFY(marked());
        edit->clear();
        QVERIFY(!marked());
        g_deviceRegistry->clear();
    }

    // Scrolling the crosspoints moves the pooled buttons and rectangles with them.
    void scrollingRecyclesThePools()
    {
        g_deviceRegistry->clear();
        for (int i = 0; i < 40; ++i)
            addNamedDevice(QStringLiteral("D-%1").arg(i),
                           QStringLiteral("D%1").arg(i, 2, 10, QLatin1Char('0')), 16);
        CellRouteForm page;
        page.resize(1280, 771);
        page.show();
        page.on_pb_sendList_clicked();
        page.on_pb_recvList_clicked();
        const int cs = page.cellSize();
        QCOMPARE(page.model().rowCount(), 40 * 17);
        page.cellGraphicsView()->verticalScrollBar()->setValue(cs * 300);
        page.cellGraphicsView()->horizontalScrollBar()->setValue(cs * 150);
        QCOMPARE(page.pageVerticalBar()->value(), cs * 300);
        // Row 306 is D18's fifth channel (18 * 17 = 306 is its own header).
        QPushButton *row = page.txButtonForRow(306);
        QVERIFY(row);
        QCOMPARE(row->text(), QStringLiteral(" D18"));
        QCOMPARE(page.txButtonForRow(310)->text(), QStringLiteral("Out4"));
        QVERIFY(!page.txButtonForRow(100));
        QCOMPARE(page.rxButtonForColumn(153)->text(), QStringLiteral(" D09"));
        QGraphicsRectItem *rect = page.rectForCell(310, 160);
        QVERIFY(rect);
        QCOMPARE(rect->sceneBoundingRect().topLeft().toPoint(), QPoint(160 * cs, 310 * cs));
        QCOMPARE(rect->data(0).toString(), QStringLiteral("route"));
        // And back to the top.
        page.cellGraphicsView()->verticalScrollBar()->setValue(0);
        QCOMPARE(page.model().rows.origin(), 0);
        QCOMPARE(page.txButtonForRow(0)->text(), QStringLiteral(" D00"));
        g_deviceRegistry->clear();
    }

    // Scrolled to the end, the first row shown starts at the top edge (no sliver of the row
    // before it under the headers), at the scale of a 1920 and of a 1366 pixel wide screen.
    void scrolledToTheEndShowsWholeRows_data()
    {
        QTest::addColumn<double>("scale");
        QTest::newRow("1920") << 1.0;
        QTest::newRow("1366") << 1366.0 / 1920.0;
    }
    void scrolledToTheEndShowsWholeRows()
    {
        QFETCH(double, scale);
        const double oldScale = adjScale;
        adjScale = scale;
        g_deviceRegistry->clear();
        for (int i = 0; i < 6; ++i)
            addNamedDevice(QStringLiteral("D-%1").arg(i), QStringLiteral("D%1").arg(i), 8);
        {
            CellRouteForm page;
            page.resize(1280, 771);
            page.show();
            page.on_pb_sendList_clicked();
            const int cs = page.cellSize();
            QScrollBar *bar = page.cellGraphicsView()->verticalScrollBar();
            QVERIFY(bar->maximum() > 0);
            bar->setValue(bar->maximum());
            QCOMPARE(page.cellGraphicsView()->viewport()->height() % cs, 0);
            QCOMPARE(bar->value() % cs, 0);
        }
        adjScale = oldScale;
        g_deviceRegistry->clear();
    }

    void headerButtons()
    {
        g_deviceRegistry->clear();
        addNamedDevice(QStringLiteral("D-1"), QStringLiteral("D1"), 4);
        addStream(QStringLiteral("S"), QStringLiteral("239.3.4.5"), 2);
        CellRouteForm page;
        page.resize(1280, 771);
        page.show();
        QSignalSpy devWindow(&page, &CellRouteForm::signal_showDevWindow);
        QSignalSpy streamWindow(&page, &CellRouteForm::signal_showMcastWindow);
        // Rows: stream S 0, D1 1; column: D1 0.
        QPushButton *device = page.txButtonForRow(1);
        QCOMPARE(device->text(), QStringLiteral(" D1"));
        const QPoint expandEnd(int(adjScale * 10), 5);
        const QPoint textPart(int(adjScale * 60), 5);
        QTest::mouseRelease(device, Qt::LeftButton, {}, expandEnd);
        QVERIFY(page.model().expandedTx.contains(QStringLiteral("D-1")));
        QCOMPARE(page.model().rowCount(), 2 + 4);
        QCOMPARE(page.txButtonForRow(2)->text(), QStringLiteral("Out1"));
        QCOMPARE(page.sendListButton()->text(), QStringLiteral("+ SendList 2")); // the stream is still closed
        QTest::mouseRelease(page.txButtonForRow(1), Qt::LeftButton, {}, expandEnd);
        QVERIFY(!page.model().expandedTx.contains(QStringLiteral("D-1")));

        QTest::mouseDClick(page.txButtonForRow(1), Qt::LeftButton, {}, textPart);
        QCOMPARE(devWindow.size(), 1);
        QCOMPARE(devWindow.first().first().toString(), QStringLiteral("D-1"));
        QTest::mouseDClick(page.txButtonForRow(0), Qt::LeftButton, {}, textPart);
        QCOMPARE(streamWindow.size(), 1);
        QCOMPARE(streamWindow.first().first().value<uint32_t>(), ipStringToU32("239.3.4.5"));
        QTest::mouseDClick(page.rxButtonForColumn(0), Qt::LeftButton, {}, textPart);
        QCOMPARE(devWindow.size(), 2);
        g_deviceRegistry->clear();
    }

    // Return in a search field on a name typed whole (in any case) finds it as the list does; a
    // part of a name finds nothing.
    void searchByReturn_data()
    {
        QTest::addColumn<bool>("tx");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("found");
        QTest::addColumn<QString>("hit"); // the header marked, empty for a device
        QTest::newRow("send channel") << true << "dev1:out3" << true << "Out3";
        QTest::newRow("receive channel") << false << "Dev1:In3" << true << "In3";
        QTest::newRow("device") << false << "DEV1" << true << "";
        QTest::newRow("part of a name") << true << "dev" << false << "";
    }

    void searchByReturn()
    {
        QFETCH(bool, tx);
        QFETCH(QString, typed);
        QFETCH(bool, found);
        QFETCH(QString, hit);
        g_deviceRegistry->clear();
        addNamedDevice(QStringLiteral("A-1"), QStringLiteral("A1"), 2);
        addNamedDevice(QStringLiteral("D-1"), QStringLiteral("Dev1"), 8);
        CellRouteForm page;
        page.resize(1280, 771);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page, WaitLimits::generousMs()));
        QLineEdit *edit = tx ? page.txSearchEdit() : page.rxSearchEdit();
        edit->setFocus();
        QTest::keyClicks(edit, typed);
        // The list the completer offers is closed first, as a user who reads it and goes on typing.
        if (QWidget *popup = (tx ? page.txSearchCompleter() : page.rxSearchCompleter())->popup();
            popup->isVisible())
            QTest::keyClick(popup, Qt::Key_Escape);
        QTest::keyClick(edit, Qt::Key_Return);
        const RouteGridModel &m = page.model();
        QCOMPARE((tx ? m.expandedTx : m.expandedRx).contains(QStringLiteral("D-1")), found);
        if (!hit.isEmpty()) {
            // A1 0, Dev1 1, its third channel 4.
            QPushButton *b = tx ? page.txButtonForRow(4) : page.rxButtonForColumn(4);
            QVERIFY(b);
            QCOMPARE(b->text(), hit);
            QVERIFY(sheet(b).contains(QLatin1String("rgb(155,139,11)")));
        }
        g_deviceRegistry->clear();
    }

    // The list buttons as the user presses them: a click on each expands its side, a second one
    // closes it again.
    void listButtonsByMouse_data()
    {
        QTest::addColumn<bool>("tx");
        QTest::newRow("send list") << true;
        QTest::newRow("receive list") << false;
    }

    void listButtonsByMouse()
    {
        QFETCH(bool, tx);
        g_deviceRegistry->clear();
        addNamedDevice(QStringLiteral("D-1"), QStringLiteral("D1"), 4);
        addNamedDevice(QStringLiteral("D-2"), QStringLiteral("D2"), 2);
        CellRouteForm page;
        page.resize(1280, 771);
        page.show();
        QPushButton *button = tx ? page.sendListButton() : page.recvListButton();
        const auto expanded = [&] { return tx ? page.model().expandedTx : page.model().expandedRx; };
        const auto lines = [&] { return tx ? page.model().rowCount() : page.model().columnCount(); };
        QCOMPARE(lines(), 2);
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(expanded().size(), 2);
        QCOMPARE(lines(), 2 + 4 + 2);
        QVERIFY(button->text().startsWith(QLatin1Char('-')));
        QTest::mouseClick(button, Qt::LeftButton);
        QVERIFY(expanded().isEmpty());
        QCOMPARE(lines(), 2);
        QVERIFY(button->text().startsWith(QLatin1Char('+')));
        g_deviceRegistry->clear();
    }

    // The header buttons from the keyboard: Space does what a click on the expand end does,
    // Return what a double click on the name does; a channel header takes no focus.
    void headerButtonKeys_data()
    {
        QTest::addColumn<bool>("tx");
        QTest::addColumn<int>("line");     // the device's or stream's header
        QTest::addColumn<QString>("key");  // its key in the expanded set
        QTest::addColumn<int>("channels"); // lines its expansion adds
        QTest::addColumn<bool>("stream");
        // Rows: stream S 0, D1 1; column: D1 0.
        QTest::newRow("row of a device") << true << 1 << QStringLiteral("D-1") << 4 << false;
        QTest::newRow("row of a stream") << true << 0 << QStringLiteral("239.3.4.5") << 2 << true;
        QTest::newRow("column of a device") << false << 0 << QStringLiteral("D-1") << 4 << false;
    }

    void headerButtonKeys()
    {
        QFETCH(bool, tx);
        QFETCH(int, line);
        QFETCH(QString, key);
        QFETCH(int, channels);
        QFETCH(bool, stream);
        g_deviceRegistry->clear();
        addNamedDevice(QStringLiteral("D-1"), QStringLiteral("D1"), 4);
        addStream(QStringLiteral("S"), QStringLiteral("239.3.4.5"), 2);
        CellRouteForm page;
        page.resize(1280, 771);
        page.show();
        QSignalSpy devWindow(&page, &CellRouteForm::signal_showDevWindow);
        QSignalSpy streamWindow(&page, &CellRouteForm::signal_showMcastWindow);
        const auto header = [&](int at) { return tx ? page.txButtonForRow(at) : page.rxButtonForColumn(at); };
        const auto expanded = [&] {
            return (tx ? page.model().expandedTx : page.model().expandedRx).contains(key);
        };
        const auto lines = [&] { return tx ? page.model().rowCount() : page.model().columnCount(); };
        const int before = lines();
        QPushButton *button = header(line);
        QVERIFY(button);
        QVERIFY(button->focusPolicy() & Qt::TabFocus);
        QTest::keyClick(button, Qt::Key_Space);
        QVERIFY(expanded());
        QCOMPARE(lines(), before + channels);
        QCOMPARE(devWindow.size() + streamWindow.size(), 0);
        // The first channel under it: nothing to do from the keyboard, so no focus.
        QPushButton *channel = header(line + 1);
        QVERIFY(channel);
        QCOMPARE(channel->focusPolicy(), Qt::NoFocus);
        QTest::keyClick(header(line), Qt::Key_Space);
        QVERIFY(!expanded());
        QCOMPARE(lines(), before);

        QTest::keyClick(header(line), Qt::Key_Return);
        QTest::keyClick(header(line), Qt::Key_Enter, Qt::KeypadModifier);
        QCOMPARE(stream ? streamWindow.size() : devWindow.size(), 2);
        QCOMPARE(stream ? devWindow.size() : streamWindow.size(), 0);
        if (stream)
            QCOMPARE(streamWindow.first().first().value<uint32_t>(), ipStringToU32("239.3.4.5"));
        else
            QCOMPARE(devWindow.first().first().toString(), key);
        QVERIFY(!expanded());
        g_deviceRegistry->clear();
    }

    // Tab through the page as a keyboard user: every stop is a search field or a device's or
    // stream's header, each of which answers Space; nothing else takes the focus.
    void tabStopsAnswerTheKeys()
    {
        g_deviceRegistry->clear();
        addNamedDevice(QStringLiteral("D-1"), QStringLiteral("D1"), 4);
        addNamedDevice(QStringLiteral("D-2"), QStringLiteral("D2"), 2);
        addStream(QStringLiteral("S"), QStringLiteral("239.3.4.5"), 2);
        QWidget window;
        window.resize(1280, 771);
        auto *page = new CellRouteForm(&window);
        page->resize(1280, 771);
        // Both sides open: channel headers between the devices.
        QTest::mouseClick(page->sendListButton(), Qt::LeftButton);
        QTest::mouseClick(page->recvListButton(), Qt::LeftButton);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window, WaitLimits::generousMs()));
        window.activateWindow();
        page->rxSearchEdit()->setFocus();
        QTRY_VERIFY_WITH_TIMEOUT(page->rxSearchEdit()->hasFocus(), WaitLimits::generousMs());
        QStringList stops;
        QStringList wrong;
        QSet<QWidget *> seen;
        for (int i = 0; i < 40; ++i) {
            QWidget *w = QApplication::focusWidget();
            if (!w)
                break;
            QWidget *key = w; // where the keys go
            // In a header view the keys go to the button its scene has focused.
            if (auto *view = qobject_cast<QGraphicsView *>(w); view && view->scene()) {
                if (auto *proxy = qgraphicsitem_cast<QGraphicsProxyWidget *>(view->scene()->focusItem()))
                    w = proxy->widget()->focusWidget() ? proxy->widget()->focusWidget() : proxy->widget();
            }
            if (auto *edit = qobject_cast<QLineEdit *>(w)) {
                stops << edit->objectName();
            } else if (auto *b = qobject_cast<QPushButton *>(w);
                       b && (b->objectName().startsWith(QLatin1String("tx_")) ||
                             b->objectName().startsWith(QLatin1String("rx_")))) {
                stops << b->text().trimmed();
                const bool tx = b->objectName().startsWith(QLatin1String("tx_"));
                const int index = b->objectName().mid(3).toInt();
                const RouteHeader *h = tx ? page->model().txHeader(index) : page->model().rxHeader(index);
                if (!h || h->channel != 0)
                    wrong << QStringLiteral("channel header ") + b->text();
            } else {
                const QString what =
                    w == page->cellGraphicsView() ? QStringLiteral("the crosspoints") : w->objectName();
                if (!wrong.contains(what))
                    wrong << QLatin1String(w->metaObject()->className()) + QLatin1Char(' ') + what;
            }
            if (seen.contains(w) && stops.size() > 1)
                break;
            seen.insert(w);
            QTest::keyClick(key, Qt::Key_Tab);
        }
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QStringLiteral(", ")) + QStringLiteral(" | stops: ") +
                                             stops.join(QStringLiteral(", "))));
        QVERIFY2(stops.contains(QStringLiteral("D2")), qPrintable(stops.join(QStringLiteral(", "))));
        g_deviceRegistry->clear();
    }

    // Tab through more device headers than the page shows, and Shift+Tab back: each one reached
    // is scrolled into view and comes next in order, however the pool has moved.
    void tabWalksHeadersInOrderIntoView()
    {
        g_deviceRegistry->clear();
        for (int i = 0; i < 90; ++i)
            addNamedDevice(QStringLiteral("D-%1").arg(i, 2, 10, QLatin1Char('0')),
                           QStringLiteral("D%1").arg(i, 2, 10, QLatin1Char('0')), 2);
        QWidget window;
        window.resize(1280, 771);
        auto *page = new CellRouteForm(&window);
        page->resize(1280, 771);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window, WaitLimits::generousMs()));
        window.activateWindow();
        const int cs = page->cellSize();
        QScrollBar *bar = page->cellGraphicsView()->verticalScrollBar();
        QPushButton *first = page->txButtonForRow(0);
        QVERIFY(first);
        first->setFocus(Qt::TabFocusReason);
        QStringList wrong;
        QPushButton *current = first;
        // Down to the last device, then back up with Shift+Tab.
        QList<int> walk;
        for (int row = 1; row < 90; ++row)
            walk << row;
        for (int row = 88; row >= 0; --row)
            walk << row;
        for (int i = 0; i < walk.size(); ++i) {
            const int row = walk.at(i);
            QTest::keyClick(current, Qt::Key_Tab, i < 89 ? Qt::NoModifier : Qt::ShiftModifier);
            QPushButton *b = page->txButtonForRow(row);
            const bool focused = b && b->graphicsProxyWidget() && b->graphicsProxyWidget()->hasFocus();
            const int shownFrom = bar->value() / cs;
            const int shownTo = (bar->value() + page->cellGraphicsView()->height()) / cs;
            if (!focused || row < shownFrom || row >= shownTo) {
                wrong << QStringLiteral("row %1: %2, shown %3..%4")
                             .arg(row)
                             .arg(focused ? QStringLiteral("focused") : QStringLiteral("not focused"))
                             .arg(shownFrom)
                             .arg(shownTo - 1);
                break;
            }
            current = b;
        }
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QStringLiteral("; "))));
        QCOMPARE(bar->value(), 0);
        g_deviceRegistry->clear();
    }

    // The windows' name and channel refreshes (one for each window opened): a burst of them costs
    // at most one rebuild, none while the grid already shows what the registry holds, and the
    // device windows are told once; a rename shows after the burst.
    void nameRefreshesRebuildOnlyForChanges()
    {
        g_deviceRegistry->clear();
        addNamedDevice(QStringLiteral("D-1"), QStringLiteral("D1"), 4);
        addNamedDevice(QStringLiteral("D-2"), QStringLiteral("D2"), 4);
        CellRouteForm page;
        page.resize(1280, 771);
        page.show();
        QSignalSpy told(&page, &CellRouteForm::signal_refreshData);
        const auto settle = [&page] {
            QDeadlineTimer deadline(WaitLimits::generousMs());
            while (page.rebuildPending() && !deadline.hasExpired())
                QTest::qWait(5);
            return !page.rebuildPending();
        };
        QVERIFY(settle());
        int rebuilds = page.rebuildCount();

        for (int i = 0; i < 10; ++i)
            page.refreshAll(QStringLiteral("D1"));
        QVERIFY(settle());
        QCOMPARE(page.rebuildCount(), rebuilds);
        QCOMPARE(told.size(), 1);

        QVERIFY(updateDevDetail(QStringLiteral("D-2"), [](s_dev_detail &d) { d.name = QStringLiteral("Stage"); }));
        for (int i = 0; i < 5; ++i)
            page.refreshAll(QStringLiteral("Stage"));
        QVERIFY(settle());
        QCOMPARE(page.rebuildCount(), rebuilds + 1);
        QCOMPARE(page.txButtonForRow(1)->text(), QStringLiteral(" Stage"));
        QCOMPARE(told.size(), 2);
        g_deviceRegistry->clear();
    }

    // Offline the project is the source: every device has its row and column, in the offline look,
    // and a stream opens its offline window by its address text.
    void offlineProjectOnThePage()
    {
        g_deviceRegistry->clear();
        OfflineData *project = OfflineData::instance();
        auto *a = new Device_t;
        a->devId = QStringLiteral("A-1");
        a->devName = QStringLiteral("A");
        a->txChNameList = QStringList{QStringLiteral("o1"), QStringLiteral("o2")};
        a->rxChNameList = QStringList{QStringLiteral("i1"), QStringLiteral("i2")};
        a->ucastRouteList.append(new OfflineUcastRoute{QStringLiteral("A-1"), 1, 0});
        auto *b = new Device_t;
        b->devId = QStringLiteral("B-1");
        b->devName = QStringLiteral("B");
        project->insertDevice(a, 0);
        project->insertDevice(b, 1);
        OfflineMcast stream;
        stream.mcastName = QStringLiteral("m");
        stream.ip = QStringLiteral("239.2.2.2");
        stream.chNum = 2;
        project->addMcast(stream);
        g_workMode = 3;
        {
            CellRouteForm page;
            page.resize(1280, 771);
            page.show();
            page.resetData();
            page.rebuildGrid();
            QSignalSpy offlineWindow(&page, &CellRouteForm::signal_showOfflineMcastWindow);
            // Rows: m 0, A 1, B 2; columns: A 0, B 1.
            QCOMPARE(page.model().rowCount(), 3);
            QCOMPARE(page.model().columnCount(), 2);
            QCOMPARE(page.sendListButton()->text(), QStringLiteral("+ SendList 3"));
            QVERIFY(sheet(page.txButtonForRow(2)).contains(QLatin1String("rgb(199,199,199)")));
            QVERIFY(sheet(page.txButtonForRow(0)).contains(QLatin1String("rgb(79,139,75)")));
            QVERIFY(shows(page.rectForCell(1, 0), ":/pic/increaseRoute.png", page.cellSize()));
            QTest::mouseDClick(page.txButtonForRow(0), Qt::LeftButton, {}, QPoint(int(adjScale * 60), 5));
            QCOMPARE(offlineWindow.size(), 1);
            QCOMPARE(offlineWindow.first().first().toString(), QStringLiteral("239.2.2.2"));
            page.on_pb_sendList_clicked();
            page.on_pb_recvList_clicked();
            // Rows: m 0..2, A 3..5, B 6; columns: A 0..2, B 3.
            QCOMPARE(page.rectForCell(5, 1)->data(2).toString(), QStringLiteral("checked"));
        }
        g_workMode = 0;
        OfflineData::destroyInstance();
    }

    void identifyHighlightStaysUntilItEnds()
    {
        g_deviceRegistry->clear();
        addNamedDevice(QStringLiteral("D-1"), QStringLiteral("D1"), 4);
        addNamedDevice(QStringLiteral("D-2"), QStringLiteral("D2"), 4);
        CellRouteForm page;
        page.resize(1280, 771);
        page.show();
        page.blinkDevice(QStringLiteral("D-2"));
        const auto blue = [](QPushButton *b) { return sheet(b).contains(QLatin1String("rgb(0, 0, 255)")); };
        QVERIFY(blue(page.txButtonForRow(1)));
        QVERIFY(blue(page.rxButtonForColumn(1)));
        QVERIFY(!blue(page.txButtonForRow(0)));
        // Device events rebuild the grid meanwhile.
        page.rebuildGrid();
        QVERIFY(blue(page.txButtonForRow(1)));
        page.unblinkDevice(QStringLiteral("D-2"));
        QVERIFY(!blue(page.txButtonForRow(1)));
        QVERIFY(!blue(page.rxButtonForColumn(1)));
        QVERIFY(sheet(page.txButtonForRow(1)).contains(QLatin1String("#34343E")));
        page.blinkDevice(QStringLiteral("nobody"));
        g_deviceRegistry->clear();
    }

    // The main window's device events: a burst of them costs one rebuild, announcements repeated
    // unchanged cost none, and each change the grid shows (a device back with other channels, new
    // channel names, a rename) one. Last: it leaves the main window's globals behind.
    void deviceEventsRebuildOnlyForChanges()
    {
        MainWindow window;
        // No adapter choice and so no receive thread: the test stands in for it.
        for (QTimer *timer : window.findChildren<QTimer *>()) {
            if ((timer->isSingleShot() && timer->interval() == 300) || timer->interval() == 5000)
                timer->stop();
        }
        DispatchFixture fixture;
        auto *grid = qobject_cast<CellRouteForm *>(window.pageWidget(0));
        QVERIFY(grid);
        // Every event the pump holds delivered (it hands them over in slices, and a busy machine can
        // end a slice between a device's removal and its return), every queued slot run, one
        // refresh period of the receive thread's tick, and the pending rebuild (if any) done.
        auto *pump = window.findChild<CoreEventPump *>();
        QVERIFY(pump);
        const auto settle = [grid, pump] {
            QCoreApplication::sendPostedEvents();
            QDeadlineTimer drained(WaitLimits::generousMs());
            while (pump->pending() > 0 && !drained.hasExpired())
                QTest::qWait(1);
            QCoreApplication::sendPostedEvents();
            for (int i = 0; i <= 50; ++i)
                MyThread::onTick();
            QCoreApplication::sendPostedEvents();
            QDeadlineTimer deadline(WaitLimits::generousMs());
            while (grid->rebuildPending() && !deadline.hasExpired())
                QTest::qWait(5);
            return !grid->rebuildPending();
        };
        const QStringList ids = {QStringLiteral("Dev1"), QStringLiteral("Dev2"), QStringLiteral("Dev3")};
        const QStringList ips = {QStringLiteral("192.0.2.11"), QStringLiteral("192.0.2.12"),
                                 QStringLiteral("192.0.2.13")};
        const auto announceAll = [&] {
            for (int i = 0; i < ids.size(); ++i)
                DispatchFixture::announce(ids.at(i), ips.at(i));
        };
        const auto device = [grid](const QString &id) {
            for (const GridDevice &d : grid->model().source().devices) {
                if (d.devId == id)
                    return d;
            }
            return GridDevice();
        };
        QVERIFY(settle());
        int rebuilds = grid->rebuildCount();

        announceAll();
        QVERIFY(settle());
        QCOMPARE(g_deviceRegistry->devDetailListCopy().size(), 3);
        QCOMPARE(grid->sendListButton()->text(), QStringLiteral("+ SendList 3"));
        QCOMPARE(grid->rebuildCount(), rebuilds + 1);
        rebuilds = grid->rebuildCount();

        for (int round = 0; round < 5; ++round) {
            announceAll();
            QVERIFY(settle());
        }
        QCOMPARE(grid->rebuildCount(), rebuilds);

        // Dev2 drops out and comes back with 4 receive channels.
        findDevRecordByDevId(ids.at(1))->ttl = 0;
        userCallLib_tick(20);
        DispatchFixture::announce(ids.at(1), ips.at(1), {{"chNumRx", "4"}});
        QVERIFY(settle());
        QCOMPARE(grid->rebuildCount(), rebuilds + 1);
        QCOMPARE(device(ids.at(1)).rxNames.size(), 4);
        rebuilds = grid->rebuildCount();
        // With 8 again: the record follows the count it announces, and the grid rebuilds once;
        // the same announcements again change nothing.
        announceAll();
        QVERIFY(settle());
        QCOMPARE(grid->rebuildCount(), rebuilds + 1);
        QCOMPARE(device(ids.at(1)).rxNames.size(), 8);
        QCOMPARE(getDevDetail(ids.at(1)).rxChNameList.size(), 8);
        rebuilds = grid->rebuildCount();
        announceAll();
        QVERIFY(settle());
        QCOMPARE(grid->rebuildCount(), rebuilds);

        // New transmit channel names: the name chain ends and the next refresh rebuilds once.
        const auto names = [](const char *ops, int count, const QString &prefix) {
            QJsonArray arr;
            for (int k = 0; k < count; ++k)
                arr.append(QJsonObject{{"id", QString::number(k)}, {"name", prefix + QString::number(k + 1)}});
            return QString::fromUtf8(QJsonDocument(QJsonObject{{"ops", ops},
                                                               {"idStart", "0"},
                                                               {"idNext", QString::number(count)},
                                                               {"arr", arr},
                                                               {"result", "succ"}})
                                         .toJson(QJsonDocument::Compact));
        };
        // Each page answers our read of it; the chain asks for the next lists itself.
        const auto askTxNames = [&ips] {
            const QByteArray read = R"({"idStart":"0","ops":"getAllChNameTx"})";
            sendUdp(read.constData(), read.size(), ipStringToU32(qPrintable(ips.at(0))), 9998);
        };
        askTxNames();
        DispatchFixture::reply(names("getAllChNameTx", 8, QStringLiteral("Mic ")), ips.at(0));
        DispatchFixture::reply(names("getAllPhyChNameTx", 2, QStringLiteral("Line ")), ips.at(0));
        DispatchFixture::reply(names("getAllPhyChNameRx", 2, QStringLiteral("Jack ")), ips.at(0));
        QVERIFY(settle());
        QCOMPARE(grid->rebuildCount(), rebuilds + 1);
        QCOMPARE(device(ids.at(0)).txNames.value(2), QStringLiteral("Mic 3"));
        rebuilds = grid->rebuildCount();
        // The same names again (a chain that changes nothing the grid shows): no rebuild.
        askTxNames();
        DispatchFixture::reply(names("getAllChNameTx", 8, QStringLiteral("Mic ")), ips.at(0));
        DispatchFixture::reply(names("getAllPhyChNameTx", 2, QStringLiteral("Line ")), ips.at(0));
        DispatchFixture::reply(names("getAllPhyChNameRx", 2, QStringLiteral("Jack ")), ips.at(0));
        QVERIFY(settle());
        QCOMPARE(grid->rebuildCount(), rebuilds);

        // A rename the device confirmed: its answer counts while our request waits.
        const QByteArray rename = R"({"name":"Stage","ops":"setDevName"})";
        sendUdp(rename.constData(), rename.size(), ipOf(ips.at(2).toLatin1().constData()), 9998);
        DispatchFixture::reply(QStringLiteral(R"({"ops":"setDevName","name":"Stage","result":"succ"})"),
                               ips.at(2));
        QVERIFY(settle());
        QCOMPARE(grid->rebuildCount(), rebuilds + 1);
        QCOMPARE(device(ids.at(2)).name, QStringLiteral("Stage"));
    }
};

QTEST_MAIN(TestCellRouteForm)
#include "tst_cellrouteform.moc"
