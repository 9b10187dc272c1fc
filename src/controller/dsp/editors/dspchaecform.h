#pragma once

#include "dsp/editors/dspblockbaseform.h"

struct Device_t;

// Editor of one channel echo-cancellation block; its controls come with the editor's own work.
class DspChAecForm : public DspBlockBaseForm
{
    Q_OBJECT

public:
    DspChAecForm(QWidget *parent, CDeviceDspData *dspData, QString devId, int chIndex, int procIndex,
                 bool isInput);
    // Offline the channel names come from the offline device.
    void setOfflineDevAndUpdate(Device_t *dev);

    QString devId() const { return m_devId; }
    Device_t *offlineDev() const { return m_offlineDev; }
    void updateUI() override;

public slots:
    void handleMessage(QString msg) override;

private:
    QString m_devId;
    Device_t *m_offlineDev = nullptr;
};
