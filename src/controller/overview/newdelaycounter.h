#pragma once

#include <QWidget>

// The device window's delay statistics page with its 1000 ms poller. The statistics come with the
// overview pages; the device window already creates it, feeds it and starts and stops its poller.
class NewDelayCounter : public QWidget
{
    Q_OBJECT

public:
    explicit NewDelayCounter(QWidget *parent = nullptr);
    ~NewDelayCounter() override;

    // The device's active streams as the page's stream choice.
    void refreshChannels(const QString &devId);
    void refreshLock();
    void startPolling();
    // Harmless when the poller does not run.
    void stopPolling();

    bool isPolling() const { return m_polling; }

public slots:
    void handleMessage(QString str);

signals:
    void sendChangeData(QString);

private:
    QString m_devId;
    bool m_polling = false;
};
