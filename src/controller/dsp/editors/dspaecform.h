#pragma once

#include <QString>
#include <QWidget>

class CDeviceDspData;
struct Device_t;

// Editor of one function (echo cancellation, AGC or noise suppression) of the AEC node.
class DspAecForm : public QWidget
{
    Q_OBJECT

public:
    DspAecForm(QWidget *parent, CDeviceDspData *dspData, QString devId, int aecIndex, int funcIndex);
    // Offline the editor works on the project device and sends nothing.
    void setOfflineDev(Device_t *dev);

    int aecIndex() const { return m_aecIndex; }
    int funcIndex() const { return m_funcIndex; }

signals:
    void signal_sendMsg(QString msg);
    void signal_sendTcpMsg(QString msg);
    void signal_showTips(QString msg, bool isSucc);

public slots:
    void handleMessage(QString msg);

private:
    CDeviceDspData *m_dspData = nullptr;
    QString m_devId;
    int m_aecIndex = 0;
    int m_funcIndex = 0;
    Device_t *m_offlineDev = nullptr;
};
