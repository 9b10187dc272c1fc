#pragma once

#include <QWidget>

// The device window's stream page (multicast transmit streams and receive routes). Its lists come
// with the routing work; the device window already creates, fills and feeds it.
class stream : public QWidget
{
    Q_OBJECT

public:
    explicit stream(QWidget *parent = nullptr);

    void copyData(const QString &devId);
    // The device's lock on this page: 0 no overlay, 1 read-only, 2 hidden.
    void refreshLock();
    // The page's copy of the device's library record again (after a sample width change, say).
    void updateDevRecord();

    QString devId() const { return m_devId; }

public slots:
    void handleMessage(QString str);

signals:
    void sendChangeData(QString);
    void signal_mcast();

private:
    QString m_devId;
};
