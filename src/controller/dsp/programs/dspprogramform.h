#pragma once

#include <QWidget>

class CDeviceDspData;
struct Device_t;

// Page 3 of the DSP window: the programs kept on the device. For now it holds what it is given
// and asks for the program list as the window expects.
class DspProgramForm : public QWidget
{
    Q_OBJECT

public:
    explicit DspProgramForm(QWidget *parent = nullptr);

    void initLocks();
    void refreshLock();
    // With a configuration, asks the device for its program list.
    void setDevice(QString devId, CDeviceDspData *data);
    void setOfflineDev(Device_t *dev);
    void setOfflineData(Device_t *dev, CDeviceDspData *curConfig);
    void refreshList();

    CDeviceDspData *dspData() const { return m_dspData; }

public slots:
    void handleMessage(QString msg);
    // A request of this page was not sent (link down): end any wait for its reply.
    void slot_sendFailed(QString ops);

signals:
    void signal_sendMsg(QString msg);
    void signal_sendTcpMsg(QString msg);
    void signal_import(CDeviceDspData *dspData);

private:
    CDeviceDspData *m_dspData = nullptr;
    Device_t *m_offlineDev = nullptr;
    QString m_devId;
};
