// The routing grid page: headers, pooled buttons and the crosspoints of the window.

#include "app/appglobals.h"
#include "cellrouteform.h"
#include "core/appmode.h"
#include "core/deviceregistry.h"
#include "offline/offlinedata.h"
#include "routing/cellgraphicsscene.h"
#include "routing/core/gridsource.h"
#include "routing/core/routederivation.h"
#include "shell/myhorizontalscrollbar.h"
#include "shell/myverticalscrollbar.h"
#include "shell/widgethelpers.h"

#include <QDateTime>
#include <QDebug>
#include <QLoggingCategory>
#include <QGraphicsItemGroup>
#include <QGraphicsProxyWidget>
#include <QGraphicsRectItem>
#include <QGraphicsView>
#include <QPushButton>
#include <QReadLocker>
#include <QScrollBar>
#include <QTimer>

#include <algorithm>

namespace {

Q_LOGGING_CATEGORY(lcRouteGrid, "tl.routegrid")

// Data roles of a crosspoint's rectangle, read by the hover and click handling.
constexpr int kRoleRoute = 0;
constexpr int kRoleChecking = 1;
constexpr int kRoleChecked = 2;
constexpr int kRoleGray = 3;
constexpr int kRoleDecrease = 111;
constexpr int kRoleIncrease = 222;

// Writes each role on every call, empty ones included, so a rectangle reused for another
// crosspoint keeps nothing of the last one. Routed gives "route" and "checked"; GrayRouted gives
// only "gray", so a grayed route does not carry the mark of a live one.
void setRoles(QGraphicsRectItem *rect, CellLook look)
{
    // Every visible cell on every redraw: the values are made once.
    static const QVariant none;
    static const QVariant route(QStringLiteral("route"));
    static const QVariant checked(QStringLiteral("checked"));
    static const QVariant grayValue(QStringLiteral("gray"));
    static const QVariant decrease(QStringLiteral("decrease"));
    static const QVariant increase(QStringLiteral("increase"));
    // Compares first, so a cell whose look stayed the same costs reads only.
    const auto role = [rect](int r, const QVariant &v) {
        if (rect->data(r) != v)
            rect->setData(r, v);
    };
    const bool channels = look == CellLook::Free || look == CellLook::Routed;
    const bool gray = look == CellLook::Gray || look == CellLook::GrayRouted;
    role(kRoleRoute, channels ? route : none);
    // Cleared for whatever look comes in: the checking mark belongs to a sent request, not to a
    // look, and only showRequestSent() sets it.
    role(kRoleChecking, none);
    role(kRoleChecked, look == CellLook::Routed ? checked : none);
    role(kRoleGray, gray ? grayValue : none);
    role(kRoleDecrease,
         look == CellLook::CornerDecrease || look == CellLook::CornerDecreaseRoute ? decrease : none);
    role(kRoleIncrease,
         look == CellLook::CornerIncrease || look == CellLook::CornerIncreaseRoute ? increase : none);
}

} // namespace

// Work mode 3 reads the offline project, any other mode the device registry. The result is a value
// that can be compared with m_builtSource.
GridSource CellRouteForm::currentSource() const
{
    if (g_workMode == 3)
        return GridSourceBuilder::fromOffline(OfflineData::instance());
    return GridSourceBuilder::fromRegistry();
}

void CellRouteForm::rebuildGrid()
{
    rebuildFrom(currentSource());
}

bool CellRouteForm::rebuildIfChanged()
{
    // This call answers a waiting request itself, so the timer must not fire a second check after
    // it.
    m_rebuildTimer->stop();
    const GridSource source = currentSource();
    // m_built is tested as well as the source: after resetData() the stored source is an empty
    // one, and an equally empty new source would otherwise pass for a grid already built.
    if (m_built && source == m_builtSource) {
        // A waiting refreshAll() is answered even when nothing changed, otherwise its signal would
        // stay pending until some later rebuild.
        flushRefreshData();
        return false;
    }
    rebuildFrom(source);
    return true;
}

bool CellRouteForm::rebuildPending() const
{
    return m_rebuildTimer->isActive();
}

// A running timer is left alone rather than restarted: the first request of a burst fixes the
// moment, and a steady stream of events cannot keep pushing the rebuild back.
void CellRouteForm::requestRebuild()
{
    if (!m_rebuildTimer->isActive())
        m_rebuildTimer->start();
}

// The order matters: the model takes the source first, the headers are built from it, and
// drawCells() then sizes the scene from the row and column counts those builds leave.
void CellRouteForm::rebuildFrom(const GridSource &source)
{
    // A counter and not a flag, because drawCells() raises and lowers it too: inside this call it
    // goes 1, 2, 1, and reaches 0 only once the completers are updated.
    ++m_building;
    ++m_rebuildCount;
    m_rebuildTimer->stop();
    m_built = true;
    m_builtSource = source;
    // The lists are dropped without restoring looks: the pooled buttons are about to be filled
    // with other headers, and fillButton() sets the look of each one shown.
    hoverColumnButtons.clear();
    hoverRowButtons.clear();
    m_model.setSource(source);
    buildTxHeaders();
    buildRxHeaders();
    relabelListButtons();
    drawCells();
    updateCompleters();
    --m_building;
    slipUpOrDown();
    // Comes last, so whoever receives the signal finds the headers and crosspoints already
    // rebuilt.
    flushRefreshData();
}

void CellRouteForm::resetData()
{
    clearHover();
    m_searchHit = SearchHit();
    m_model.resetData();
    // Makes the next rebuildIfChanged() rebuild whatever the source holds.
    m_built = false;
    m_builtSource = GridSource();
    m_model.rows.reset();
    m_model.columns.reset();
    moveRowPool();
    txButtonRows.clear();
    rxButtonColumns.clear();
    qDebug() << "CellRouteForm resetData offlineDevList->size"
             << (g_workMode == 3 ? OfflineData::instance()->deviceCount() : 0);
}

// The row headers and the crosspoints show whole rows: scrolled to the end, the first row shown
// starts at the top edge instead of a sliver of the row before it.
int CellRouteForm::wholeRows(int height) const
{
    // With 16 pixel cells a height of 100 gives 100 - 4 = 96, six rows. A height of 10 would give
    // 0, so one cell is the least returned.
    return qMax(m_cs, height - height % m_cs);
}

// Refills the whole row pool: each button gets the grid row its pool line stands for now, then
// text, look, position and size. The pool is grown after the model has counted its rows and before
// the loop walks it.
void CellRouteForm::buildTxHeaders()
{
    m_model.buildTxHeaders();
    growTxButtonPool(m_model.rowCount());
    txButtonRows.clear();
    for (int k = 0; k < txButtons.size(); ++k) {
        QPushButton *b = txButtons.at(k);
        const int row = m_model.rows.lineOfPool(k);
        b->setObjectName(QStringLiteral("tx_%1").arg(row));
        // Entered before the header is looked up, so a hidden button without a header has its row
        // in the map too.
        txButtonRows.insert(b, row);
        const RouteHeader *h = m_model.txHeader(row);
        txProxies.at(k)->setVisible(h != nullptr);
        if (!h)
            continue;
        fillButton(b, *h, true);
        // Device and stream headers start at the left edge and are 150 wide; channel headers are
        // 100 wide and start at 50, so both end at the same right edge (figures at adjScale 1).
        const int x = h->channel == 0 ? 0 : int((150 - 100) * adjScale);
        txProxies.at(k)->setPos(x, m_model.rows.buttonPosition(k, false));
        // fillButton() has just resized the button, as a channel is narrower than a device, and
        // the proxy has to follow.
        txProxies.at(k)->resize(b->size());
    }
    orderHeaderTabs(true);
    const QRectF rect(0, 0, int(150 * adjScale), m_model.rowCount() * m_cs);
    txHeaderScene->setSceneRect(rect);
    // The view shrinks to the scene when there are few rows, and otherwise stops at its maximum,
    // cut to whole rows.
    txHeaderView->resize(qMin(txHeaderView->maximumWidth(), int(rect.width())),
                         qMin(wholeRows(txHeaderView->maximumHeight()), int(rect.height())));
}

// The column counterpart of buildTxHeaders(), with the channel offset applied downwards. The
// view's width is not cut to whole columns as the height of the row headers is.
void CellRouteForm::buildRxHeaders()
{
    m_model.buildRxHeaders();
    growRxButtonPool(m_model.columnCount());
    rxButtonColumns.clear();
    for (int k = 0; k < rxButtons.size(); ++k) {
        QPushButton *b = rxButtons.at(k);
        const int column = m_model.columns.lineOfPool(k);
        b->setObjectName(QStringLiteral("rx_%1").arg(column));
        rxButtonColumns.insert(b, column);
        const RouteHeader *h = m_model.rxHeader(column);
        rxProxies.at(k)->setVisible(h != nullptr);
        if (!h)
            continue;
        fillButton(b, *h, false);
        const int y = h->channel == 0 ? 0 : int((150 - 100) * adjScale);
        rxProxies.at(k)->setPos(m_model.columns.buttonPosition(k, true), y);
        rxProxies.at(k)->resize(b->size());
    }
    orderHeaderTabs(false);
    const QRectF rect(0, 0, m_model.columnCount() * m_cs, int(150 * adjScale));
    rxHeaderScene->setSceneRect(rect);
    rxHeaderView->resize(qMin(rxHeaderView->maximumWidth(), int(rect.width())),
                         qMin(rxHeaderView->maximumHeight(), int(rect.height())));
}

// Tab walks the headers in the order they stand, not in the order the pool made their buttons
// (blocks of the pool move from one end to the other as the grid scrolls).
void CellRouteForm::orderHeaderTabs(bool tx)
{
    const QVector<QGraphicsProxyWidget *> &proxies = tx ? txProxies : rxProxies;
    const ScrollAxis &axis = tx ? m_model.rows : m_model.columns;
    QVector<QPair<int, QGraphicsProxyWidget *>> byLine;
    byLine.reserve(proxies.size());
    for (int k = 0; k < proxies.size(); ++k)
        byLine.append({axis.lineOfPool(k), proxies.at(k)});
    std::sort(byLine.begin(), byLine.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    QVector<QGraphicsProxyWidget *> order;
    order.reserve(byLine.size());
    for (const auto &entry : qAsConst(byLine))
        order.append(entry.second);
    QVector<QGraphicsProxyWidget *> &last = tx ? m_txTabOrder : m_rxTabOrder;
    // Scrolling inside a block leaves the order as it was, and relinking the whole chain is then
    // skipped. A grown pool gives a longer list, so it never counts as equal.
    if (order == last)
        return;
    last = order;
    for (int i = 1; i < order.size(); ++i)
        QGraphicsWidget::setTabOrder(order.at(i - 1), order.at(i));
}

// A header the keys reach is scrolled into view; the pool may move meanwhile, so the focus goes to
// the button that shows that header afterwards.
void CellRouteForm::showFocusedHeader(QObject *watched)
{
    bool tx = false;
    int index = -1;
    if (!poolButton(watched, &tx, &index))
        return;
    QPushButton *now = scrollToHeader(tx, index);
    // Focus moves only when a different button shows the header now; if the pool did not move, the
    // watched button already has it.
    if (now && now != watched)
        now->setFocus(Qt::TabFocusReason);
}

// Scrolls by the least distance that shows the whole header, and returns the button that shows it
// afterwards, or null. With 16 pixel cells and a 160 pixel view at 0, header 12 spans 192 to 208,
// so the bar goes to 48 and the header is the last one shown. Going back to header 2 from there
// sets 32, its own start.
QPushButton *CellRouteForm::scrollToHeader(bool tx, int index)
{
    QScrollBar *bar = tx ? cellView->verticalScrollBar() : cellView->horizontalScrollBar();
    const int length = tx ? txHeaderView->height() : rxHeaderView->width();
    const int at = index * m_cs;
    int value = bar->value();
    if (at < value)
        value = at;
    else if (at + m_cs > value + length)
        value = at + m_cs - length;
    value = qBound(bar->minimum(), value, bar->maximum());
    if (value != bar->value())
        bar->setValue(value);
    // Looked up after the bar is set, since scrolling can give the header to another button.
    return tx ? txButtonForRow(index) : rxButtonForColumn(index);
}

// Tab and Shift+Tab go to the next device or stream header of the side, also past the lines the
// pool holds now; false past the last one, where the focus leaves the headers.
bool CellRouteForm::tabToHeader(bool tx, int index, bool forward)
{
    const int count = tx ? m_model.rowCount() : m_model.columnCount();
    // Channel headers are stepped over because fillButton() gives them no focus. With a device at
    // 0, its channels at 1 to 4 and the next device at 5, Tab from 0 lands on 5.
    for (int i = index + (forward ? 1 : -1); i >= 0 && i < count; i += forward ? 1 : -1) {
        const RouteHeader *h = tx ? m_model.txHeader(i) : m_model.rxHeader(i);
        if (!h || h->channel != 0)
            continue;
        QPushButton *b = scrollToHeader(tx, i);
        if (!b)
            return false;
        b->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
        return true;
    }
    return false;
}

// The scene's Tab chain asks the proxy, which copied the button's policy only when it was made.
void CellRouteForm::setHeaderFocus(QPushButton *button, Qt::FocusPolicy policy)
{
    if (button->focusPolicy() != policy)
        button->setFocusPolicy(policy);
    QGraphicsProxyWidget *proxy = button->graphicsProxyWidget();
    if (proxy && proxy->focusPolicy() != policy)
        proxy->setFocusPolicy(policy);
}

// Brings a pooled button from whatever it showed before to this header, so each branch also undoes
// what the other sets: icon, cursor, focus policy and size. The caller must resize the proxy
// afterwards.
void CellRouteForm::fillButton(QPushButton *button, const RouteHeader &header, bool tx)
{
    const bool offline = g_workMode == 3;
    if (header.channel != 0) {
        if (!button->icon().isNull())
            button->setIcon(QIcon());
        button->setText(header.text);
        button->resize(int(100 * adjScale), int(16 * adjScale));
        const bool hit =
            m_searchHit.tx == tx && m_searchHit.channel == header.channel && m_searchHit.key == header.key;
        setLook(button, hit ? Look::SearchHit : Look::Channel);
        button->unsetCursor();
        // Nothing to do from the keyboard on a channel.
        setHeaderFocus(button, Qt::NoFocus);
        button->setToolTip(plainToolTip(header.name + QLatin1Char(':') + header.text));
        return;
    }
    QString icon;
    if (!offline)
        icon = header.expanded ? QStringLiteral(":/pic/decrease_bt.png")
                               : QStringLiteral(":/pic/increase_bt.png");
    else if (tx && header.isMcast)
        icon = header.expanded ? QStringLiteral(":/offline/offlinePic/decrease_white.png")
                               : QStringLiteral(":/offline/offlinePic/increase_white.png");
    else
        icon = header.expanded ? QStringLiteral(":/offline/offlinePic/decrease.png")
                               : QStringLiteral(":/offline/offlinePic/increase.png");
    const int iconSize = offline ? int(10 * newAdjScale) : int(15 * adjScale);
    // Loaded once: the buttons are refilled on every scroll step.
    auto cached = m_icons.constFind(icon);
    if (cached == m_icons.cend())
        cached = m_icons.insert(icon, QIcon(icon));
    // Copies of one QIcon share a cache key, so a button that already has this icon is left
    // untouched.
    if (button->icon().cacheKey() != cached->cacheKey())
        button->setIcon(*cached);
    if (button->iconSize() != QSize(iconSize, iconSize))
        button->setIconSize(QSize(iconSize, iconSize));
    button->setText(QLatin1Char(' ') + header.name);
    button->resize(int(150 * adjScale), int(16 * adjScale));
    button->setToolTip(plainToolTip(header.name));
    // The order is the precedence: a search hit hides the stream and identify looks, and a device
    // being identified shows that instead of its plain look.
    if (m_searchHit.tx == tx && m_searchHit.channel == header.channel && m_searchHit.key == header.key)
        setLook(button, Look::SearchHit);
    else if (tx && header.isMcast)
        setLook(button, Look::Stream);
    else if (m_identified.contains(header.key))
        setLook(button, Look::Identify);
    else
        setLook(button, offline ? Look::OfflineDevice : Look::Device);
    button->setCursor(Qt::PointingHandCursor);
    setHeaderFocus(button, Qt::StrongFocus);
}

// Forgets the hovered cells without repainting them, because drawCells() paints the whole pool
// right after. The device copy is renewed only online.
void CellRouteForm::prepareRedraw()
{
    hoverCells.clear();
    m_hoverRow = m_hoverColumn = -1;
    if (g_workMode != 3)
        deviceCopy = g_deviceRegistry->devDetailListCopy();
}

void CellRouteForm::drawCells()
{
    ++m_redrawCount;
    ++m_building;
    prepareRedraw();
    const int sceneWidth = m_model.columnCount() * m_cs;
    const int sceneHeight = m_model.rowCount() * m_cs;
    // The scene spans the whole grid while the view shows part of it: 40 rows of 16 pixels make
    // 640, and a view limited to 500 gets 496.
    cellScene->setSceneRect(0, 0, sceneWidth, sceneHeight);
    const int w = qMin(cellView->maximumWidth(), sceneWidth);
    const int h = qMin(wholeRows(cellView->maximumHeight()), sceneHeight);
    cellView->setGeometry(0, 0, w, h);
    const QPoint at = cellListWidget->pos();
    // Both bars are placed from the size the view really got, so they stay beside a small grid
    // instead of at the edge of the page.
    horizontalScrollBar->setGeometry(at.x(), at.y() + h + int(7 * adjScale), w, int(8 * adjScale));
    verticalScrollBar->setGeometry(at.x() + w + int(4 * adjScale), at.y(), int(8 * adjScale), h);

    // Every cell is painted from the device's tables again: no request-sent look is left.
    m_pendingRoutes.clear();
    m_pendingTimer->stop();
    // The window is prepared before routes are derived into it, and paintCells() comes after both
    // because it reads the looks they produce.
    m_model.prepareWindow();
    if (g_workMode == 3)
        RouteDerivation::refreshOfflineRoute(m_model, OfflineData::instance());
    else
        RouteDerivation::refreshRoute(m_model, g_deviceRegistry->devDetailListCopy());
    paintCells();
    --m_building;
    slipUpOrDown();
}

// Rectangles are numbered by group of 10 by 10 cells, with ten groups to a band of rows. Rectangle
// 3274 is group 32, row 7, column 4 in it: pool row 37 and pool column 24. Which grid lines these
// are depends on where the blocks stand now.
void CellRouteForm::paintCells()
{
    for (int i = 0; i < cellRects.size(); ++i) {
        const int g = i / 100;
        const int r = (i % 100) / 10;
        const int c = i % 10;
        const int row = m_model.rows.lineOfPool((g / 10) * 10 + r);
        const int column = m_model.columns.lineOfPool((g % 10) * 10 + c);
        const CellLook look = m_model.lookAt(row, column);
        QGraphicsRectItem *rect = cellRects.at(i);
        rect->setBrush(m_cellBrushes.value(look));
        setRoles(rect, look);
    }
}

QGraphicsRectItem *CellRouteForm::rectForCell(int row, int column) const
{
    if (!m_model.cellAt(row, column))
        return nullptr;
    const int poolRow = row - m_model.rows.firstLine();
    const int poolColumn = column - m_model.columns.firstLine();
    // The pooled line that shows a grid line: its block is the one placed over it.
    int rowBlock = -1;
    for (int b = 0; b < m_model.rows.blocks(); ++b) {
        if (m_model.rows.lineOfPool(b * 10) == row - row % 10)
            rowBlock = b;
    }
    int columnBlock = -1;
    for (int b = 0; b < m_model.columns.blocks(); ++b) {
        if (m_model.columns.lineOfPool(b * 10) == column - column % 10)
            columnBlock = b;
    }
    if (rowBlock < 0 || columnBlock < 0 || poolRow < 0 || poolColumn < 0)
        return nullptr;
    const int g = rowBlock * 10 + columnBlock;
    // value() gives null for an index beyond the pool.
    return cellRects.value(g * 100 + (row % 10) * 10 + column % 10);
}

void CellRouteForm::showRequestSent(int row, int column)
{
    QGraphicsRectItem *rect = rectForCell(row, column);
    if (!rect)
        return;
    rect->setBrush(m_checkingBrush);
    rect->setData(kRoleChecking, QStringLiteral("checking"));
    // The cell no longer counts as checked while its request is out; setRoles() puts the mark back
    // if the model still has the route.
    rect->setData(kRoleChecked, QVariant());
}

// The callers have already taken these routes out of m_pendingRoutes, so the emptiness test at the
// end tells whether others are still waiting.
void CellRouteForm::endLooks(const QList<PendingRoutes::Route> &routes)
{
    for (const PendingRoutes::Route &r : routes) {
        const qint64 index = m_model.findCellIndex(r.txKey, r.txChannel, r.rxKey, r.rxChannel);
        // The route may have left the grid since it was sent, for instance when a header was
        // collapsed. The column count is tested because it divides below.
        if (index < 0 || m_model.columnCount() <= 0)
            continue;
        // Cells are numbered row by row: with 25 columns, index 78 is row 3, column 3.
        const int row = int(index / m_model.columnCount());
        const int column = int(index % m_model.columnCount());
        QGraphicsRectItem *rect = rectForCell(row, column);
        if (!rect)
            continue;
        const CellLook look = m_model.lookAt(row, column);
        rect->setBrush(m_cellBrushes.value(look));
        setRoles(rect, look);
    }
    if (m_pendingRoutes.isEmpty())
        m_pendingTimer->stop();
}

void CellRouteForm::endExpiredLooks()
{
    const QList<PendingRoutes::Route> ended = m_pendingRoutes.takeExpired(QDateTime::currentMSecsSinceEpoch());
    if (!ended.isEmpty())
        qCDebug(lcRouteGrid) << ended.size() << "route requests without a redraw since they left: shown as before";
    endLooks(ended);
}

void CellRouteForm::slot_routeRefused(QString devId, int dstChId)
{
    // A negative channel names no single route, so the looks of the whole device end.
    endLooks(dstChId < 0 ? m_pendingRoutes.takeDevice(devId) : m_pendingRoutes.takeRefused(devId, dstChId));
}

void CellRouteForm::slot_changeNotSent(QString devId)
{
    endLooks(m_pendingRoutes.takeDevice(devId));
}

void CellRouteForm::refreshAll(QString unused)
{
    Q_UNUSED(unused)
    // Names may have changed. Every window opened sends one: the headers are built again on the
    // rebuild timer, once for a burst and only when what they show changed.
    m_refreshDataPending = true;
    requestRebuild();
}

void CellRouteForm::flushRefreshData()
{
    if (!m_refreshDataPending)
        return;
    // Lowered before the signal goes out, so a refreshAll() called by a receiver raises it again
    // and is not lost.
    m_refreshDataPending = false;
    emit signal_refreshData();
}

void CellRouteForm::slot_addDev(QString devId)
{
    Q_UNUSED(devId)
    rebuildGrid();
}

void CellRouteForm::slot_delDev(QString devId)
{
    m_model.removeDevice(devId);
    // Otherwise a device that comes back under the same id would be shown with the identify look
    // at once.
    m_identified.remove(devId);
    rebuildGrid();
}
