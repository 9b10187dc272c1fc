#pragma once

#include <QString>
#include <QWidget>

class CDeviceDspData;
struct Device_t;

// Editor of one automixer node.
class DspAutomixForm : public QWidget
{
    Q_OBJECT

public:
    DspAutomixForm(QWidget *parent, CDeviceDspData *dspData, QString devId, int nodeIndex);
    // Offline the editor works on the project device and sends nothing.
    void setOfflineDev(Device_t *dev);

    int nodeIndex() const { return m_nodeIndex; }

signals:
    void signal_sendMsg(QString msg);
    void signal_sendTcpMsg(QString msg);
    void signal_showTips(QString msg, bool isSucc);

public slots:
    void handleMessage(QString msg);

private:
    CDeviceDspData *m_dspData = nullptr;
    QString m_devId;
    int m_nodeIndex = 0;
    Device_t *m_offlineDev = nullptr;
};
