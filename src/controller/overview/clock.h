#pragma once

#include <QWidget>

// The device window's clock-event log. The log comes with the overview pages; the device window
// already creates and feeds it.
class Clock : public QWidget
{
    Q_OBJECT

public:
    explicit Clock(QWidget *parent = nullptr);

    void setDevId(const QString &devId);
    // The device address (dotted) whose clock events are logged.
    void setDevIp(const QString &ip);
    void refreshLock();

    QString devId() const { return m_devId; }
    QString devIp() const { return m_devIp; }

public slots:
    void handleMessage(QString str);

private:
    QString m_devId;
    QString m_devIp;
};
