#pragma once

#include <QWidget>

class CDeviceDspData;
struct Device_t;

// Page 1 of the DSP window: input, output and group fader strips. For now it holds the
// configuration it is given and the bindings the window makes.
class Channel : public QWidget
{
    Q_OBJECT

public:
    explicit Channel(QWidget *parent = nullptr);

    void handleMessage(QString msg);
    void initLocks();
    void setDevId(QString devId);
    void setOfflineDev(Device_t *dev);
    void refreshData(CDeviceDspData *data);
    void refresh();
    void refreshGroupList();
    void refreshLock();
    void syncIdStart();
    void setIdStart(int idStart, int inOrOut);

    CDeviceDspData *dspData() const { return m_dspData; }
    int idStart(int inOrOut) const { return inOrOut == 0 ? m_idStartIn : m_idStartOut; }

signals:
    void haveSignal(int index, int inOrOut, bool haveSignal);
    void signal_changeIdStart(int idStart, int inOrOut);

private:
    CDeviceDspData *m_dspData = nullptr;
    Device_t *m_offlineDev = nullptr;
    QString m_devId;
    int m_idStartIn = 0;
    int m_idStartOut = 0;
};
