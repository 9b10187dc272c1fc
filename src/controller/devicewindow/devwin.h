#pragma once

#include "offline/offlinetypes.h"

#include <QDialog>

class QLabel;

// The top-level window of one device. The settings pages come with the device window work; this
// frame already keeps the device id and title, relays requests and replies, and reports its closing
// so that the main window can forget and delete it.
class DevWin : public QDialog
{
    Q_OBJECT

public:
    explicit DevWin(QWidget *parent = nullptr);

    QString devId() const { return m_devId; }
    QString devName() const { return m_devName; }

public slots:
    // Binds the window to a device: online only a device the registry holds.
    void setDevInfo(QString devId);
    void sendDataSlots(QString str);
    // Replies from the main window: "closeDev" closes the window, replies for other devices are dropped.
    void recvBackData(QString str);
    void updateData();
    void refreshTitleSlot(QString str);
    void recvCloseSignal();
    void on_close_bt_clicked();

signals:
    void sendDataSignal(QString);
    void sendBackDataSignal(QString);
    void devWinClosed(QString devId);
    void signal_customControl(QString text = QString());
    void signal_lock();
    void signal_mcast();
    void signal_refreshTitle(QString str);
    void signal_refreshCh();
    void signal_refreshDevName(Device_t *dev);
    void signal_refreshOfflineUi();

protected:
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    QString m_devId;
    QString m_devName;
    QLabel *m_title = nullptr;
};
