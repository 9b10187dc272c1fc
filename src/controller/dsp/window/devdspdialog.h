#pragma once

#include <QWidget>

class CDeviceDspData;

// The device's DSP window, on the device window's DSP page. Its link, diagram and pages come with
// the DSP work; the device window already creates it when it is first wanted and hands it the DSP
// replies.
class DevDspDialog : public QWidget
{
    Q_OBJECT

public:
    DevDspDialog(QWidget *parent, const QString &devId);

    void initOnlineUi(const QString &devId);
    void initOfflineUi(const QString &devId);
    void refreshLock();
    void refreshData();
    // Shows the given configuration (offline).
    void slot_import_offline(CDeviceDspData *cfg);
    void refreshProgramList();

    QString devId() const { return m_devId; }

public slots:
    void handleDeviceMsg(QString str);
    // Only "dsp_control" is taken: passed on to the diagram.
    void slot_customControl(QString text);

signals:
    void signal_showDialog(QString str, bool flag);
    void refreshDataSignal();
    void signal_customControl(QString text);

private:
    QString m_devId;
};
