#pragma once

#include <QWidget>

// The device window's hidden maintenance page. Its controls come with the maintenance tools.
class devtest : public QWidget
{
    Q_OBJECT

public:
    explicit devtest(QWidget *parent = nullptr);

    void copyData(const QString &devId);
    // The device's lock: 0 no overlay, 1 read-only overlay, 2 hiding overlay.
    void refreshLock();
    void updateData();

public slots:
    void handleMessage(QString str);
    // Empty text: asks for the maintenance access code; other texts do nothing.
    void slot_customControl(QString text);

signals:
    void sendChangeData(QString);
    void signal_info(QString text, bool flag);
    void signal_userModeChanged();

private:
    QString m_devId;
};
