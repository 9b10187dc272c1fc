#pragma once

#include <QWidget>

// The device window's channel volume page with its level poller. Its strips come with the channel
// volume work; the device window already creates it, feeds it and starts and stops its poller.
class channelVoice : public QWidget
{
    Q_OBJECT

public:
    explicit channelVoice(QWidget *parent = nullptr);
    ~channelVoice() override;

    void copyData(const QString &devId);
    // Channel names of the device again.
    void refreshNames(const QString &devId);
    void refreshLock();
    void startLevelPolling();
    // Harmless when the poller does not run.
    void stopLevelPolling();
    void updateData();

    bool isPolling() const { return m_polling; }

public slots:
    void handleMessage(QString str);

signals:
    void sendChangeData(QString);
    void refreshDataSignal();
    void signal_showLoading(int seconds, QString text);
    void signal_hideLoading();

private:
    QString m_devId;
    bool m_polling = false;
};
