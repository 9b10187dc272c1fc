#pragma once

#include <QWidget>

class QLabel;
class QPushButton;

// One row of the network information page: nine text cells and a warning button.
class NetStateItemForm : public QWidget
{
    Q_OBJECT

public:
    explicit NetStateItemForm(QWidget *parent = nullptr);

    // Name, type, id and version; the virtual sound card shows "NA" for an unknown version.
    void setBaseInfo(const QString &version, const QString &devId, const QString &name,
                     const QString &displayModel, const QString &typeText);
    // Sample rate, packet time and latency; uptime and temperature wait for the next reply.
    void setStreamInfo(const QString &sampleRate, const QString &packetTime, const QString &latency);
    void setRuntimeInfo(const QString &uptime, const QString &temperature);
    QString devIdText() const;
    // The uptime cell in seconds, -1 when it holds no time.
    int uptimeSeconds() const;
    void setTipHidden(bool hidden);
    void setWarningTip(int type, bool isShow, const QString &msg);
    QPushButton *tipButton() const { return m_tip; }

    QString text(const char *labelName) const;

private:
    QLabel *m_devName;
    QLabel *m_type;
    QLabel *m_devId;
    QLabel *m_sampleRate;
    QLabel *m_packetTime;
    QLabel *m_latency;
    QLabel *m_version;
    QLabel *m_temperature;
    QLabel *m_uptime;
    QPushButton *m_tip;
};
