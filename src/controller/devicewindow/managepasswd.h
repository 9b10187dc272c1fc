#pragma once

#include <QDialog>

// The password dialog: sets, changes or asks for the device password and sends the lock words.
// The dialog itself comes with the password work; the device window already owns it, hands it the
// device and the wanted lock codes and passes it every reply first.
class ManagePasswd : public QDialog
{
    Q_OBJECT

public:
    explicit ManagePasswd(QWidget *parent = nullptr);

    void setDevId(const QString &devId) { m_devId = devId; }
    // 0 set a password, 1 enter it (lock change), 2 change it.
    void setMode(int mode) { m_mode = mode; }
    int mode() const { return m_mode; }
    void setLockModes(int routeLock, int devLock, int dspLock);
    void setDspFlag(bool hasDsp) { m_hasDsp = hasDsp; }
    bool dspFlag() const { return m_hasDsp; }
    // Shows the dialog centred over a view and returns when it hides.
    void execCentered(QWidget *over);
    // Whether the last run ended with the device's success.
    bool isAccepted() const { return m_accepted; }
    // Every reply of the device, before the pages see it.
    void handleReply(const QString &reply);

signals:
    void signal_information(QString text, bool flag);

private:
    QString m_devId;
    int m_mode = 0;
    int m_routeLock = 0;
    int m_devLock = 0;
    int m_dspLock = 0;
    bool m_hasDsp = false;
    bool m_accepted = false;
};
