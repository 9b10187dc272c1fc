#pragma once

#include <QWidget>

// The PTP clock page of the main window: one row per device with its clock state.
// The rows come with the overview pages; the main window already wires the page.
class ClockForm : public QWidget
{
    Q_OBJECT

public:
    explicit ClockForm(QWidget *parent = nullptr);

    // Rows of the online devices from the registry and the library records.
    void refreshData();
    // Rows of the offline project's devices.
    void refreshOfflineData();
    // Shows or hides the warning button of a device's row (type: error or warning icon).
    void showDeviceTips(const QString &devId, int type, bool isShow, const QString &msg);

public slots:
    void handleMessage(QString msg);

signals:
    // A request with "devId" for the main window's request path.
    void sendChangedata(QString);
    void signal_showDevWindow(QString devId);
};
