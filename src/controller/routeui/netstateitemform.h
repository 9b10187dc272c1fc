#pragma once

#include <QWidget>

class QLabel;
class QPushButton;

// What one row of the network page shows. The page keeps these for every device and builds a
// row widget only for a row in view: a thousand hidden rows of widgets cost far more than the
// texts.
struct NetStateRowRecord
{
    // Name, type, id and version; the virtual sound card shows "NA" for an unknown version.
    void setBaseInfo(const QString &version, const QString &devId, const QString &name,
                     const QString &displayModel, const QString &typeText);
    // Sample rate, packet time and latency; uptime and temperature wait for the next reply.
    void setStreamInfo(const QString &sampleRate, const QString &packetTime, const QString &latency);
    void setRuntimeInfo(const QString &uptime, const QString &temperature);
    // The uptime cell in seconds, -1 when it holds no time.
    qint64 uptimeSeconds() const;

    QString devName;
    QString type;
    QString devId;
    QString sampleRate;
    QString packetTime;
    QString latency;
    QString version;
    QString temperature;
    QString uptime;
    bool offline = false;
    bool tipShown = false;
    int tipType = 0;
    QString tipMsg;
};

// One row of the network information page: nine text cells and a warning button.
class NetStateItemForm : public QWidget
{
    Q_OBJECT

public:
    explicit NetStateItemForm(QWidget *parent = nullptr);

    void showRecord(const NetStateRowRecord &r);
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
