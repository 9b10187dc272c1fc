#pragma once

#include <QWidget>

class CDeviceDspData;
struct Device_t;

// Page 2 of the DSP window: the crosspoint matrix. For now it holds the configuration it is
// given and the bindings the window makes.
class DspMatrixForm : public QWidget
{
    Q_OBJECT

public:
    explicit DspMatrixForm(QWidget *parent = nullptr);

    void handleMessage(QString msg);
    void handleSignal(int index, int inOrOut, bool haveSignal);
    void initLock();
    void initUI(QString devId);
    void setOfflineDev(Device_t *dev);
    void refreshData(CDeviceDspData *data);
    void refresh();
    void refreshLock();
    void syncIdStart();
    void onOpen() {}

    CDeviceDspData *dspData() const { return m_dspData; }

signals:
    void signal_changeIdStart(int idStart, int inOrOut);

private:
    CDeviceDspData *m_dspData = nullptr;
    Device_t *m_offlineDev = nullptr;
    QString m_devId;
};
