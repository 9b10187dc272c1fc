#pragma once

#include "core/devdetail.h"

#include <QMainWindow>

#include <cstdint>

class QTimer;

// The controller's main window: hosts the pages and relays device events and requests.
class MainWindow : public QMainWindow
{
    Q_OBJECT

public:
    explicit MainWindow(QWidget *parent = nullptr);
    ~MainWindow() override;

    // Every device and stream of the library expires at its next tick.
    void expireAllDevices();
    // The text of the version label: version, build tag and the receive thread's address.
    QString versionText() const { return m_versionText; }

signals:
    void signal_send_addDev(QString devId);
    void signal_send_updateDev(QString devId);
    void signal_send_delDev(QString devId);
    void signal_send_addMcast(QString ipAddr);
    void signal_send_delMcast(uint32_t dstIp);
    void signal_update_chName(int rxTx);
    void signal_refresh_route();
    void signal_recv_message(QString msg);
    void signal_showTips(QString tips);
    void sendBackDataSignal(QString);
    void signal_refreshUi();
    void signal_refreshDevInfoUi();
    void signal_refreshDevAndChName(QString msg);
    void signal_blinkingDev(QString devId);
    void signal_unBlinkingDev(QString devId);
    void signal_closeDev();
    void sendSortIndex(int);
    void signal_updateData(DevDetail_t devDetail);

public slots:
    // The windows' requests: turned into the device's own request on its port and sent.
    void recvChangeData(QString str);
    // A new adapter choice (the registry's curIp): every device expires and the receive thread
    // restarts on the new address.
    void on_selectIp_confirm();

    void slot_recv_addDev(QString devId);
    void slot_recv_updateDev(QString devId);
    void slot_recv_delDev(QString devId);
    void slot_recv_addMcast(QString ipAddr);
    void slot_recv_delMcast(uint32_t dstIp);
    void slot_recv_message(QString msg);
    void slot_refreshUi();
    void slot_refreshDevInfoUi();
    void slot_refresh_route();
    void slot_refreshDevAndChName(QString msg);
    void slot_update_chName(int rxTx);
    void slot_blinkingDev(QString devId);
    void slot_unBlinkingDev(QString devId);
    void slot_sendUdp(QString msg, QString devId);
    void slot_showTips(QString tips);
    void refreshUnitAddresses();

private:
    void connectCoreEvents();
    void autoChooseAdapter();
    void checkNetChange();
    // Pages of later subsystems; nothing to redraw until they exist.
    void rebuildRouteGrid() {}
    void drawRouteCells() {}
    void refreshRouteAll() {}
    void blinkRouteDevice(const QString &) {}
    void unblinkRouteDevice(const QString &) {}
    void refreshNetworkAndClockPages() {}
    void refreshClockPageIfShown() {}

    QTimer *netCheckTimer = nullptr;
    uint32_t m_shownBoundIp = 0;
    QString m_versionText;
};

// The main window, set by its constructor.
extern MainWindow *g_mainWindow;
