#pragma once

#include "routing/core/routegridtypes.h"
#include "routing/core/scrollaxis.h"

#include <QHash>
#include <QMap>
#include <QPair>
#include <QSet>
#include <QVector>

// The routing grid without its view: row headers (transmit side: streams, then devices), column
// headers (receive side: devices), the expanded sets, the window of crosspoints that the page
// draws, and their looks and route states.
//
// Only the crosspoints of the window (at most 60 rows by 100 columns) are stored: a crosspoint
// outside it is never read, so a grid of thousands of channels a side costs no more than a
// small one.
class RouteGridModel
{
public:
    static constexpr int kWindowRows = 60;
    static constexpr int kWindowColumns = 100;

    RouteGridModel();

    // What the headers are built from; call buildHeaders() afterwards.
    void setSource(const GridSource &source);
    const GridSource &source() const { return m_source; }

    // Fills the row or column headers from the source and the expanded sets.
    void buildTxHeaders();
    void buildRxHeaders();
    void buildHeaders()
    {
        buildTxHeaders();
        buildRxHeaders();
    }
    // Forgets headers, cells, expanded sets and the source.
    void resetData();

    const QVector<RouteHeader> &txHeaders() const { return m_tx; }
    const QVector<RouteHeader> &rxHeaders() const { return m_rx; }
    int rowCount() const { return m_rowCount; }
    int columnCount() const { return m_columnCount; }
    // The header at a row or column; null beyond the counts.
    const RouteHeader *txHeader(int row) const;
    const RouteHeader *rxHeader(int column) const;

    QMap<QString, bool> expandedTx;
    QMap<QString, bool> expandedRx;
    // Toggles one device's (or stream's) key in its side's expanded set.
    void toggleExpanded(bool tx, const QString &key);
    // Every device and stream of the side in its expanded set, or none.
    void setAllExpanded(bool tx, bool expanded);
    // All of the side's devices (and streams) expanded, counted as the list button counts them.
    bool allExpanded(bool tx) const;
    // Forgets a removed device's expanded keys (its headers go with the next build).
    void removeDevice(const QString &devId);

    ScrollAxis rows{6, true};
    ScrollAxis columns{10, false};
    void setCellSize(int cs);

    // Refills the window's crosspoints from the headers and gives each its base look (corners,
    // header crossings, free crosspoints); route states start at 0.
    void prepareWindow();
    // The crosspoint at a grid row and column while the window shows it, else null.
    RouteCell *cellAt(int row, int column);
    const RouteCell *cellAt(int row, int column) const;
    CellLook lookAt(int row, int column) const;
    // First and one-past-last row and column of the window that exist in the grid.
    int windowRowBegin() const;
    int windowRowEnd() const;
    int windowColumnBegin() const;
    int windowColumnEnd() const;

    // Row * columnCount() + column of the shown crosspoint of these keys and channels, or -1
    // (64 bits: a grid of many large devices has more crosspoints than an int counts).
    qint64 findCellIndex(const QString &txKey, int txChannel, const QString &rxKey, int rxChannel) const;

    // Route marks. markRoute: the crosspoint of two channels is routed (state 2, routed look);
    // markLine: a header crossing on a route's line shows the routed picture.
    void markRoute(const QString &txKey, int txChannel, const QString &rxKey, int rxChannel);
    void markLine(const QString &txKey, int txChannel, const QString &rxKey, int rxChannel);
    // Transmitter (device id or stream key) and receiving device with at least one route.
    QSet<QPair<QString, QString>> routedPairs;
    // Corners of routed pairs get their routed pictures.
    void markRoutedCorners();

    // A completer entry ("device" or "device:channel") found on a side: the device expanded when
    // it was collapsed, the first header to scroll to and the header to mark (-1: none).
    struct Located
    {
        bool found = false;
        bool expanded = false;
        int scrollTo = -1;
        int hit = -1;
    };
    Located locate(const QString &entry, bool tx);

private:
    int windowIndex(int row, int column) const;
    void buildSide(bool tx);

    GridSource m_source;
    QVector<RouteHeader> m_tx;
    QVector<RouteHeader> m_rx;
    int m_rowCount = 0;
    int m_columnCount = 0;
    QHash<QString, int> m_firstRow;    // key -> first row of its header
    QHash<QString, int> m_firstColumn; // key -> first column
    QVector<RouteCell> m_cells;        // the window, kWindowRows x kWindowColumns
    QVector<CellLook> m_looks;
};
