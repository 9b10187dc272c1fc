#pragma once

#include <QWidget>

#include <cstdint>

// The routing grid: transmit channels of every device as columns, receive channels as rows.
// The grid itself comes with the routing work; the main window already wires its signals and calls.
class CellRouteForm : public QWidget
{
    Q_OBJECT

public:
    explicit CellRouteForm(QWidget *parent = nullptr);

    // Headers and cells again from the registry (online) or the offline project.
    void rebuildGrid();
    // Empties headers, cells and device lists without redrawing.
    void resetData();
    void drawCells();
    void blinkDevice(const QString &devId);
    void unblinkDevice(const QString &devId);

public slots:
    void refreshAll(QString unused = QString());
    void slot_addDev(QString devId);
    void slot_delDev(QString devId);

signals:
    void signal_sendUdp(QString msg, QString devId);
    void signal_showDevWindow(QString devId);
    void signal_showMcastWindow(uint32_t dstIp);
    void signal_showOfflineMcastWindow(QString dstIp);
    void signal_refreshData();
    void signal_refreshBandWidth();
};
