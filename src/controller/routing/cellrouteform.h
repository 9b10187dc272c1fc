#pragma once

#include "core/devdetail.h"
#include "routing/core/pendingroutes.h"
#include "routing/core/routegridmodel.h"

#include <QBrush>
#include <QHash>
#include <QIcon>
#include <QList>
#include <QMap>
#include <QPixmap>
#include <QSet>
#include <QVector>
#include <QWidget>

#include <cstdint>

class CellGraphicsScene;
class MyHorizontalScrollBar;
class MyVerticalScrollBar;
class QCompleter;
class QGraphicsItemGroup;
class QGraphicsProxyWidget;
class QGraphicsRectItem;
class QGraphicsScene;
class QGraphicsView;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollBar;
class QTimer;

// The routing grid page: transmit side (announced streams, then devices) down the left as rows,
// receive side (devices) along the top as columns, crosspoints between them. However large the
// network, it draws from fixed pools (6000 cell rectangles, 60 row and 100 column header
// buttons) that are moved block by block and refilled as the view scrolls. The rules live in
// RouteGridModel; this class keeps the views in step with it.
class CellRouteForm : public QWidget
{
    Q_OBJECT

public:
    explicit CellRouteForm(QWidget *parent = nullptr);
    ~CellRouteForm() override;

    // Headers again from the registry (online) or the offline project, list buttons relabelled,
    // crosspoints redrawn.
    void rebuildGrid();
    // rebuildGrid() unless the grid already shows what the registry (or the project) holds: the
    // same streams, devices, names and channels. True when it rebuilt.
    bool rebuildIfChanged();
    // rebuildIfChanged() once, a moment later: a burst of device events costs one rebuild.
    void requestRebuild();
    bool rebuildPending() const;
    // Header builds from a new source so far (rebuildGrid and refreshAll), for tests and benchmarks.
    int rebuildCount() const { return m_rebuildCount; }
    // Crosspoint redraws so far (drawCells), for tests and benchmarks.
    int redrawCount() const { return m_redrawCount; }
    // Empties headers, cells and expanded sets without redrawing.
    void resetData();
    // The window's crosspoints again from the headers, then their routes.
    void drawCells();
    // The identify look on the device's header buttons that are on screen, and back.
    void blinkDevice(const QString &devId);
    void unblinkDevice(const QString &devId);

    const RouteGridModel &model() const { return m_model; }
    int cellSize() const { return m_cs; }
    QGraphicsView *cellGraphicsView() const { return cellView; }
    QPushButton *sendListButton() const { return pb_sendList; }
    QPushButton *recvListButton() const { return pb_recvList; }
    QLineEdit *txSearchEdit() const { return find_outCh_le; }
    QLineEdit *rxSearchEdit() const { return find_InCh_le; }
    QCompleter *txSearchCompleter() const { return txCompleter; }
    QCompleter *rxSearchCompleter() const { return rxCompleter; }
    QScrollBar *pageVerticalBar() const;
    QScrollBar *pageHorizontalBar() const;
    // The pooled button that shows a row (column) header, or null.
    QPushButton *txButtonForRow(int row) const;
    QPushButton *rxButtonForColumn(int column) const;
    // The rectangle that shows a crosspoint of the window, or null.
    QGraphicsRectItem *rectForCell(int row, int column) const;
    // The request-sent look on a crosspoint of the window, until the next drawCells().
    void showRequestSent(int row, int column);
    // Picks a search entry as the completer does.
    void locateHeader(const QString &entry, bool tx);

public slots:
    // Names may have changed: rebuilds on the rebuild timer when the source differs.
    void refreshAll(QString unused = QString());
    void on_pb_sendList_clicked();
    void on_pb_recvList_clicked();
    void slipUpOrDown();
    void slot_addDev(QString devId);
    void slot_delDev(QString devId);
    void slot_cellSceneMousePressed(int x, int y);
    void slot_cellSceneMouseMoved(int x, int y);
    // The receiver refused the route of its receive channel dstChId (from 0): the crosspoint
    // shows what the grid knows of the device again.
    void slot_routeRefused(QString devId, int dstChId);
    // A route change for devId did not leave: the same for each of its crosspoints.
    void slot_changeNotSent(QString devId);

signals:
    void signal_sendUdp(QString msg, QString devId);
    void signal_showDevWindow(QString devId);
    void signal_showMcastWindow(uint32_t dstIp);
    void signal_showOfflineMcastWindow(QString dstIp);
    void signal_refreshData();
    void signal_refreshBandWidth();
    // A press on a crosspoint of two channels: the row and column of the grid, before the route
    // change is checked.
    void signal_crosspointPressed(int row, int column);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    bool event(QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    enum class Look {
        Channel,
        ChannelHover,
        Device,
        DeviceHover,
        OfflineDevice,
        OfflineDeviceHover,
        Stream,
        StreamHover,
        SearchHit,
        Identify
    };

    void setupUi();
    void retranslateUi();
    void buildLooks();
    void createRxButtonPool();
    void createTxButtonPool();
    void growRxButtonPool(int columns);
    void growTxButtonPool(int rows);
    void createCellPool();
    void scalePage();
    void connectScrolling();
    void setupCompleter(QCompleter *&completer, QLineEdit *edit);

    GridSource currentSource() const;
    void rebuildFrom(const GridSource &source);
    // Tells the device windows of a refreshAll waiting for this rebuild.
    void flushRefreshData();
    int wholeRows(int height) const;
    void buildTxHeaders();
    void buildRxHeaders();
    void fillButton(QPushButton *button, const RouteHeader &header, bool tx);
    void setHeaderFocus(QPushButton *button, Qt::FocusPolicy policy);
    void orderHeaderTabs(bool tx);
    void showFocusedHeader(QObject *watched);
    QPushButton *scrollToHeader(bool tx, int index);
    bool tabToHeader(bool tx, int index, bool forward);
    void placeHeaderViews();
    void moveRowPool();
    void moveColumnPool();
    void paintCells();
    void relabelListButtons();
    void updateListButtonMarker(bool tx);
    void updateCompleters();
    void prepareRedraw();
    void clearHover();
    void setLook(QPushButton *button, Look look);
    Look deviceLook(QPushButton *button) const;
    void markDevice(const QString &devId, Look look);
    QPushButton *poolButton(QObject *watched, bool *tx, int *index) const;
    bool headerKey(QObject *watched, QKeyEvent *event);
    void openHeaderWindow(const RouteHeader &header, bool tx);
    // The route change of a press on two channels: checked and sent online, edited offline.
    void changeRoute(int row, int column);
    void changeOfflineRoute(const RouteHeader &row, const RouteHeader &column, int state);
    // Ends the request-sent looks of routes: each cell on screen is painted from the model.
    void endLooks(const QList<PendingRoutes::Route> &routes);
    void endExpiredLooks();

    RouteGridModel m_model;
    int m_cs = 16;

    // Form.
    QWidget *cellListWidget = nullptr;
    QWidget *recvListWidget = nullptr;
    QWidget *sendListWidget = nullptr;
    QPushButton *pb_recvList = nullptr;
    QPushButton *pb_sendList = nullptr;
    QLineEdit *find_InCh_le = nullptr;
    QLineEdit *find_outCh_le = nullptr;
    MyVerticalScrollBar *verticalScrollBar = nullptr;
    MyHorizontalScrollBar *horizontalScrollBar = nullptr;
    QLabel *label = nullptr;
    QLabel *background_lab = nullptr;

    // Views and pools.
    CellGraphicsScene *cellScene = nullptr;
    QGraphicsView *cellView = nullptr;
    QGraphicsScene *rxHeaderScene = nullptr;
    QGraphicsView *rxHeaderView = nullptr;
    QGraphicsScene *txHeaderScene = nullptr;
    QGraphicsView *txHeaderView = nullptr;
    QVector<QGraphicsRectItem *> cellRects;
    QVector<QGraphicsItemGroup *> cellGroups;
    QVector<QPushButton *> rxButtons;
    QVector<QPushButton *> txButtons;
    QVector<QGraphicsProxyWidget *> rxProxies;
    QVector<QGraphicsProxyWidget *> txProxies;
    QVector<QGraphicsProxyWidget *> m_rxTabOrder; // the proxies as Tab walks them
    QVector<QGraphicsProxyWidget *> m_txTabOrder;
    QMap<QPushButton *, int> rxButtonColumns;
    QMap<QPushButton *, int> txButtonRows;

    QMap<Look, QString> m_looks;
    QMap<CellLook, QBrush> m_cellBrushes;
    QHash<QString, QIcon> m_icons;

    // Hover marks to restore.
    QList<QGraphicsRectItem *> hoverCells;
    QList<QPushButton *> hoverRowButtons;
    QList<QPushButton *> hoverColumnButtons;
    QList<QPushButton *> hoverDeviceButtons;
    QList<QPushButton *> hoverStreamButtons;
    int m_hoverRow = -1;
    int m_hoverColumn = -1;

    QList<s_dev_detail> deviceCopy;
    QCompleter *txCompleter = nullptr;
    QCompleter *rxCompleter = nullptr;
    int m_building = 0;
    QBrush m_checkingBrush;
    PendingRoutes m_pendingRoutes;
    QTimer *m_pendingTimer = nullptr;
    QSet<QString> m_identified; // devices asking to be identified, until their countdown ends
    // The header the last search found, marked until another search or its field is emptied.
    struct SearchHit
    {
        bool tx = false;
        QString key;
        int channel = -1;
    } m_searchHit;
    QStringList m_txEntries;
    QStringList m_rxEntries;
    QList<GridDevice> m_entriesSource; // the devices the search entries were made from
    bool m_entriesValid = false;
    QTimer *m_rebuildTimer = nullptr;
    // What the last whole rebuild showed; m_built is false until one and after resetData.
    GridSource m_builtSource;
    bool m_built = false;
    int m_rebuildCount = 0;
    int m_redrawCount = 0;
    // A refreshAll waits for the rebuild timer: the device windows are told after it.
    bool m_refreshDataPending = false;
};
