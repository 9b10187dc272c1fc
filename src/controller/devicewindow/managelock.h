#pragma once

#include <QDialog>

// The lock dialog: the user picks the mode of the routes, device detail and DSP sections. The
// dialog itself comes with the lock work; the device window already owns it, hands it the device's
// codes and follows its signals.
class ManageLock : public QDialog
{
    Q_OBJECT

public:
    struct LockModes
    {
        int routeLock = 0;
        int devLock = 0;
        int dspLock = 0;
    };

    explicit ManageLock(QWidget *parent = nullptr);

    // Device detail first.
    void setLockModes(int devLock, int routeLock, int dspLock);
    // Route first, as the password dialog takes them.
    LockModes getLockModes() const { return m_modes; }
    // Shows the dialog centred over a view and returns when it hides.
    void execCentered(QWidget *over);
    void refreshChecks();
    void setShowDsp(bool show) { m_showDsp = show; }
    bool showDsp() const { return m_showDsp; }
    // The device took the new codes: success message, then hide.
    void onLockApplied();

signals:
    void signal_information(QString text, bool flag);
    void signal_lockMode();

private:
    LockModes m_modes;
    bool m_showDsp = false;
};
