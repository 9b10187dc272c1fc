#pragma once

#include <QMutex>
#include <QString>
#include <QThread>

// The delay statistics page's poller: once a second it asks for the statistics of the selected
// receive stream. The selection and the run flag are written by the page (GUI thread) and read
// by the loop under one mutex.
class DataThread : public QThread
{
    Q_OBJECT

public:
    explicit DataThread(QObject *parent = nullptr);

    bool runFlag() const;
    QString ucastSdpId() const;
    QString mcastSdpId() const;
    // The request of one pass, or an empty text when nothing is selected.
    QString nextRequest() const;

signals:
    void sendRequest(QString);

public slots:
    void startThread();
    void stopThread();
    void recvDevInfo(QString devid, QString sdpid, bool isUcast);
    void recvFlag(bool flag);

protected:
    void run() override;

private:
    mutable QMutex m_mutex;
    bool m_runFlag = false;
    QString m_devId;
    QString m_ucastSdpId;
    QString m_mcastSdpId;
};
