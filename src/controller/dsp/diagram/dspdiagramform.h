#pragma once

#include <QWidget>

class CDeviceDspData;
class DspCpuUsage;
struct Device_t;

// Page 0 of the DSP window: the signal-flow diagram. For now it holds the configuration it is
// given and the bindings the window makes; its strips come with the diagram work.
class DspDiagramForm : public QWidget
{
    Q_OBJECT

public:
    explicit DspDiagramForm(QWidget *parent = nullptr);

    void handleMessage(QString msg);
    void handleSignal(int index, int inOrOut, bool haveSignal);
    void initLock();
    void refreshLock();
    void setDevId(QString devId);
    void setOfflineData(Device_t *dev);
    void refreshChannels();
    void syncIdStart();
    // The DSP window's load record (owned by the window).
    void setCpuUsage(DspCpuUsage *usage) { m_cpuUsage = usage; }
    // Whether the user has an open custom working copy, which a reload of the device's
    // configuration must not throw away.
    bool hasWorkingCopy() const { return false; }

    CDeviceDspData *dspData() const { return m_dspData; }
    QString devId() const { return m_devId; }

public slots:
    void refreshUI(CDeviceDspData *dspData);
    void slot_customControl(QString text);
    // A request of this page was not sent (link down): end any wait for its reply.
    void slot_sendFailed(QString ops);

signals:
    void refreshDataSignal();
    void showMatrix_signal();
    void signal_changeIdStart(int idStart, int inOrOut);
    void signal_sendMsg(QString msg);
    void signal_sendMsg(QString msg, int port);
    void signal_sendTcpMsg(QString msg);
    void signal_refreshGroupList();
    void signal_refreshOfflineData(CDeviceDspData *dspData);
    void signal_getVolumeTimeout();

private:
    CDeviceDspData *m_dspData = nullptr;
    DspCpuUsage *m_cpuUsage = nullptr;
    Device_t *m_offlineDev = nullptr;
    QString m_devId;
    int m_idStart = 0;
};
