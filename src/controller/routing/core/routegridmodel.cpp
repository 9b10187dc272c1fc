/*
 * Holds the routing grid as two header lists, rows for transmitters and columns for receivers,
 * plus a fixed window of cells around the visible part. A new source or a changed expansion takes
 * effect when the headers are rebuilt. prepareWindow() then copies the headers into the cells and
 * resets their looks, and only after that can routes be marked. Cells are stored relative to the
 * first visible line, so scrolling also calls for a new prepareWindow(). Lookups outside the
 * window return null, -1 or no look instead of failing.
 */
#include "routegridmodel.h"

#include "routing/core/gridsource.h"

RouteGridModel::RouteGridModel()
{
    m_cells.resize(kWindowRows * kWindowColumns);
    m_looks.fill(CellLook::None, kWindowRows * kWindowColumns);
}

void RouteGridModel::setSource(const GridSource &source)
{
    // The headers still describe the earlier source until both sides are rebuilt.
    m_source = source;
}

void RouteGridModel::setCellSize(int cs)
{
    rows.setCellSize(cs);
    columns.setCellSize(cs);
}

const RouteHeader *RouteGridModel::txHeader(int row) const
{
    // Checked against the row count, not the vector's size: the vector never shrinks on a rebuild
    // and may hold stale headers past the count. The pointer does not survive a rebuild that
    // enlarges the vector.
    return row >= 0 && row < m_rowCount ? &m_tx.at(row) : nullptr;
}

const RouteHeader *RouteGridModel::rxHeader(int column) const
{
    return column >= 0 && column < m_columnCount ? &m_rx.at(column) : nullptr;
}

void RouteGridModel::buildSide(bool tx)
{
    QVector<RouteHeader> &headers = tx ? m_tx : m_rx;
    QHash<QString, int> &first = tx ? m_firstRow : m_firstColumn;
    const QMap<QString, bool> &expanded = tx ? expandedTx : expandedRx;
    const int needed =
        tx ? GridSourceBuilder::countTxHeaders(m_source) : GridSourceBuilder::countRxHeaders(m_source);
    // Sized up front because add() writes by index without growing. needed therefore has to cover
    // each line written below.
    if (headers.size() < needed)
        headers.resize(needed);
    first.clear();
    int n = 0;
    const auto add = [&](const QString &key, const QString &name, const QStringList &channels, bool mcast) {
        const bool open = expanded.contains(key);
        // With a duplicate key the first line wins, and findCellIndex() will lead there.
        if (!first.contains(key))
            first.insert(key, n);
        RouteHeader &h = headers[n++];
        h.expanded = open;
        h.isMcast = mcast;
        h.key = key;
        h.name = name;
        h.text = name;
        h.channel = 0;
        if (!open)
            return;
        for (int k = 1; k <= channels.size(); ++k) {
            RouteHeader &c = headers[n++];
            c.expanded = true;
            c.isMcast = mcast;
            c.key = key;
            c.name = name;
            c.text = channels.at(k - 1);
            c.channel = k;
        }
    };
    if (tx) {
        for (const GridStream &s : qAsConst(m_source.streams))
            add(s.key, s.name, s.labels, true);
    }
    for (const GridDevice &d : qAsConst(m_source.devices)) {
        if (tx ? d.hasTxNames : d.hasRxNames)
            add(d.devId, d.name, tx ? d.txNames : d.rxNames, false);
    }
    (tx ? m_rowCount : m_columnCount) = n;
}

void RouteGridModel::buildTxHeaders()
{
    buildSide(true);
}

void RouteGridModel::buildRxHeaders()
{
    buildSide(false);
}

void RouteGridModel::resetData()
{
    m_source = GridSource();
    m_tx.clear();
    // clear() may keep the allocation, so squeeze() gives the memory back. The window arrays keep
    // their size, which windowIndex() relies on.
    m_rx.clear();
    m_tx.squeeze();
    m_rx.squeeze();
    m_firstRow.clear();
    m_firstColumn.clear();
    expandedTx.clear();
    expandedRx.clear();
    m_rowCount = 0;
    m_columnCount = 0;
    routedPairs.clear();
    m_cells.fill(RouteCell());
    m_looks.fill(CellLook::None);
}

void RouteGridModel::toggleExpanded(bool tx, const QString &key)
{
    QMap<QString, bool> &set = tx ? expandedTx : expandedRx;
    // Presence of the key is what counts, as buildSide() tests contains(). The lines change only
    // with the next rebuild.
    if (set.contains(key))
        set.remove(key);
    else
        set.insert(key, true);
}

void RouteGridModel::setAllExpanded(bool tx, bool expanded)
{
    QMap<QString, bool> &set = tx ? expandedTx : expandedRx;
    set.clear();
    if (!expanded)
        return;
    // Streams exist on the transmit side only.
    if (tx) {
        for (const GridStream &s : qAsConst(m_source.streams))
            set.insert(s.key, true);
    }
    for (const GridDevice &d : qAsConst(m_source.devices))
        set.insert(d.devId, true);
}

bool RouteGridModel::allExpanded(bool tx) const
{
    const int n =
        tx ? GridSourceBuilder::sendListCount(m_source) : GridSourceBuilder::recvListCount(m_source);
    // Compares numbers, not keys, so a key left behind by a device that is gone would distort the
    // answer; removeDevice() takes it out.
    return (tx ? expandedTx : expandedRx).size() == n;
}

void RouteGridModel::removeDevice(const QString &devId)
{
    expandedTx.remove(devId);
    expandedRx.remove(devId);
}

int RouteGridModel::windowRowBegin() const
{
    return rows.firstLine();
}

int RouteGridModel::windowRowEnd() const
{
    // The window ends early when fewer lines remain than it can hold.
    return qMin(m_rowCount, rows.firstLine() + kWindowRows);
}

int RouteGridModel::windowColumnBegin() const
{
    return columns.firstLine();
}

int RouteGridModel::windowColumnEnd() const
{
    return qMin(m_columnCount, columns.firstLine() + kWindowColumns);
}

int RouteGridModel::windowIndex(int row, int column) const
{
    if (row < windowRowBegin() || row >= windowRowEnd() || column < windowColumnBegin() ||
        column >= windowColumnEnd())
        return -1;
    // With the window starting at row 10 and column 20, cell (12, 25) has index 2 * kWindowColumns
    // + 5.
    return (row - windowRowBegin()) * kWindowColumns + (column - windowColumnBegin());
}

RouteCell *RouteGridModel::cellAt(int row, int column)
{
    const int i = windowIndex(row, column);
    return i < 0 ? nullptr : &m_cells[i];
}

const RouteCell *RouteGridModel::cellAt(int row, int column) const
{
    const int i = windowIndex(row, column);
    return i < 0 ? nullptr : &m_cells.at(i);
}

CellLook RouteGridModel::lookAt(int row, int column) const
{
    const int i = windowIndex(row, column);
    return i < 0 ? CellLook::None : m_looks.at(i);
}

void RouteGridModel::prepareWindow()
{
    m_looks.fill(CellLook::None);
    // Pairs from the previous pass would colour corners of routes that may no longer exist.
    routedPairs.clear();
    for (int r = windowRowBegin(); r < windowRowEnd(); ++r) {
        const RouteHeader &row = m_tx.at(r);
        for (int c = windowColumnBegin(); c < windowColumnEnd(); ++c) {
            const RouteHeader &column = m_rx.at(c);
            const int i = windowIndex(r, c);
            RouteCell &cell = m_cells[i];
            cell.txKey = row.key;
            cell.txName = row.name;
            cell.txText = row.text;
            cell.txChannel = row.channel;
            cell.rxKey = column.key;
            cell.rxName = column.name;
            cell.rxText = column.text;
            cell.rxChannel = column.channel;
            cell.expanded = row.expanded || column.expanded;
            cell.state = 0;
            // Channel 0 is the device or stream line itself. Two such lines meet in a corner, one
            // of them gives a gray cell, and two channel lines give a crosspoint that can be
            // routed.
            if (row.channel == 0 && column.channel == 0)
                m_looks[i] = cell.expanded ? CellLook::CornerDecrease : CellLook::CornerIncrease;
            else if (row.channel == 0 || column.channel == 0)
                m_looks[i] = CellLook::Gray;
            else
                m_looks[i] = CellLook::Free;
        }
    }
}

qint64 RouteGridModel::findCellIndex(const QString &txKey, int txChannel, const QString &rxKey,
                                     int rxChannel) const
{
    // Computes the cell from the entry's first line. If it starts at row 3 of 6, channel 2 is row
    // 5, while channel 3 is refused because 3 >= 6 - 3.
    const int j = m_firstRow.value(txKey, -1);
    const int k = m_firstColumn.value(rxKey, -1);
    // A channel number may be any int: past the grid's end it names no cell, and the sum is
    // never formed.
    if (j < 0 || k < 0 || txChannel < 0 || rxChannel < 0 || txChannel >= m_rowCount - j ||
        rxChannel >= m_columnCount - k)
        return -1;
    const int row = j + txChannel;
    const int column = k + rxChannel;
    const RouteCell *cell = cellAt(row, column);
    // When the entry is collapsed, the computed line belongs to another entry, so keys and
    // channels are compared before the cell is accepted. A cell outside the window is refused too.
    if (!cell || cell->txKey != txKey || cell->rxKey != rxKey || cell->txChannel != txChannel ||
        cell->rxChannel != rxChannel)
        return -1;
    // Widened before multiplying, as rows times columns can exceed an int.
    return qint64(row) * m_columnCount + column;
}

void RouteGridModel::markRoute(const QString &txKey, int txChannel, const QString &rxKey, int rxChannel)
{
    const qint64 index = findCellIndex(txKey, txChannel, rxKey, rxChannel);
    if (index < 0 || txChannel == 0 || rxChannel == 0)
        return;
    // Undoes the index: with 100 columns, 507 is row 5, column 7. findCellIndex() accepted the
    // cell, so it lies in the window.
    const int i = windowIndex(int(index / m_columnCount), int(index % m_columnCount));
    m_cells[i].state = 2;
    m_looks[i] = CellLook::Routed;
}

void RouteGridModel::markLine(const QString &txKey, int txChannel, const QString &rxKey, int rxChannel)
{
    const qint64 index = findCellIndex(txKey, txChannel, rxKey, rxChannel);
    if (index < 0)
        return;
    const int i = windowIndex(int(index / m_columnCount), int(index % m_columnCount));
    // Changes plain gray cells only, so repeated calls do no harm and corners are left to
    // markRoutedCorners().
    if (m_looks.at(i) == CellLook::Gray)
        m_looks[i] = CellLook::GrayRouted;
}

void RouteGridModel::markRoutedCorners()
{
    for (int r = windowRowBegin(); r < windowRowEnd(); ++r) {
        for (int c = windowColumnBegin(); c < windowColumnEnd(); ++c) {
            const int i = windowIndex(r, c);
            const CellLook look = m_looks.at(i);
            // Corners already marked as routed are skipped as well, which makes a second call
            // harmless.
            if (look != CellLook::CornerIncrease && look != CellLook::CornerDecrease)
                continue;
            const RouteCell &cell = m_cells.at(i);
            if (routedPairs.contains(qMakePair(cell.txKey, cell.rxKey)))
                m_looks[i] = look == CellLook::CornerIncrease ? CellLook::CornerIncreaseRoute
                                                              : CellLook::CornerDecreaseRoute;
        }
    }
}

// Takes "name" or "name:channel", split at the first colon, and opens the entry if it is
// collapsed. Opening rebuilds the headers but not the window, so prepareWindow() must follow when
// the result says expanded.
RouteGridModel::Located RouteGridModel::locate(const QString &entry, bool tx)
{
    Located result;
    const QVector<RouteHeader> &headers = tx ? m_tx : m_rx;
    QMap<QString, bool> &set = tx ? expandedTx : expandedRx;
    // Reads the count afresh on each pass, because buildSide() adds lines while the loop runs.
    const auto count = [&] { return tx ? m_rowCount : m_columnCount; };
    const int colon = entry.indexOf(QLatin1Char(':'));
    if (colon < 0) {
        for (int i = 0; i < count(); ++i) {
            const RouteHeader &h = headers.at(i);
            if (h.channel != 0 || h.name != entry)
                continue;
            if (!h.expanded) {
                set.insert(h.key, true);
                buildSide(tx);
                result.expanded = true;
            }
            result.found = true;
            result.scrollTo = i;
            return result;
        }
        return result;
    }
    const QString device = entry.left(colon);
    const QString channel = entry.mid(colon + 1);
    for (int i = 0; i < count(); ++i) {
        const RouteHeader &h = headers.at(i);
        if (h.name != device)
            continue;
        if (h.channel == 0 && !h.expanded) {
            set.insert(h.key, true);
            buildSide(tx);
            result.expanded = true;
            result.scrollTo = i;
        }
        // The list may have changed under h: read the header again.
        const RouteHeader &now = headers.at(i);
        if (now.name == device && now.text == channel) {
            result.found = true;
            result.scrollTo = qMax(0, i - 1);
            result.hit = i;
            return result;
        }
    }
    // Reached with found false when the device has no such channel; expanded and scrollTo may
    // still be set, as the device was opened on the way.
    return result;
}
