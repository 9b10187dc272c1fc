#pragma once

#include <QWidget>

// The network information page: one row per device with its addresses, clock and stream figures.
// The rows come with the overview pages; the main window already wires the page.
class NetStateForm : public QWidget
{
    Q_OBJECT

public:
    explicit NetStateForm(QWidget *parent = nullptr);

    // Rows from the registry; asks each device for its debug information.
    void refreshData();
    // Rows of the offline project's devices.
    void refreshOfflineData();
    void showDeviceTips(const QString &devId, int type, bool isShow, const QString &msg);

public slots:
    void handleMessage(QString msg);
    void recvSortIndex(int index);
    // Forgets the device's entries in the page's own maps.
    void slot_removeDevId(QString devId);

signals:
    void sendChangedata(QString);
    void signal_showDevWindow(QString devId);
    void signal_unusualTips(QString devId, int type, bool isShow, QString msg);
    void signal_gobalTips(int type, bool isShow, QString msg);
};
