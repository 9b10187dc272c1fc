#pragma once

#include <QWidget>

class ClockForm;
class QLabel;
class QPushButton;
struct Device_t;
struct OfflineMcast;
struct s_lib_dev;

// One row of the clock page: name, type, id, address, sync state, PPM, role, priority with its
// edit button, bandwidth estimate and warning button.
class ClockItemForm : public QWidget
{
    Q_OBJECT

public:
    explicit ClockItemForm(ClockForm *parent);

    void setDeviceInfo(const QString &devId, const QString &name, const QString &ip, const QString &type);
    void setClockInfo(const QString &sync, const QString &ppm, const QString &masterSlave,
                      const QString &priority);
    // Online estimate from the library's stream tables.
    void setBandwidth(const s_lib_dev *dev);
    // Offline estimate from the project's routes and streams.
    void setOfflineBandwidth(const Device_t *dev, const QList<Device_t *> &devices,
                             const QList<OfflineMcast *> &streams);
    QPushButton *editButton() const { return m_edit; }
    QPushButton *tipButton() const { return m_tip; }
    void setWarningTip(int type, bool isShow, const QString &msg);
    void hideWarningTip();

    QString text(const char *labelName) const;

private:
    QLabel *m_devName;
    QLabel *m_model;
    QLabel *m_devId;
    QLabel *m_ip;
    QLabel *m_sync;
    QLabel *m_ppm;
    QLabel *m_master;
    QLabel *m_priority;
    QLabel *m_bandwidth;
    QPushButton *m_edit;
    QPushButton *m_tip;
};
