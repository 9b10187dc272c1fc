#pragma once

#include <QMutex>
#include <QString>
#include <QThread>

#include <cstdint>

// The channel volume page's level poller: every 250 ms, while the page is shown, one level
// request per channel kind, starting at the first channel of that kind the page shows. Most go
// to the page as text; the analog level requests of models with a companion board go straight
// to that board (port 8999). The page's settings reach the loop under one mutex.
class ShowDataThread : public QThread
{
    Q_OBJECT

public:
    explicit ShowDataThread(QObject *parent = nullptr);
    ~ShowDataThread() override;

    bool runFlag() const;

    // The datagrams and signals of one cycle; false when the device is gone (the loop ends).
    bool cycle();

signals:
    void sendRequest(QString);

public slots:
    void startThread();
    void stopThread();
    void recvDevInfo(QString devid);
    void recvFlag(bool flag);
    void recvChNums(int phyInNum, int phyOutNum, int netInNum, int netOutNum);
    void recvNetBeginNum(int num, QString name);

protected:
    void run() override;

private:
    struct Settings
    {
        bool running = false;
        QString devId;
        int phyInNum = 0;
        int phyOutNum = 0;
        int netInNum = 0;
        int netOutNum = 0;
        QString inBegin = QStringLiteral("0");
        QString outBegin = QStringLiteral("0");
        QString netInBegin = QStringLiteral("0");
        QString netOutBegin = QStringLiteral("0");
    };
    Settings settings() const;

    mutable QMutex m_mutex;
    Settings m_settings;
};
