#pragma once

#include "devicewindow/smalldialog.h"

#include <QDialog>

class QButtonGroup;
class QCheckBox;
class QGridLayout;
class QLabel;

// The lock dialog: the user picks the mode of the routes, device detail and DSP sections. It sends
// nothing itself: OK emits signal_lockMode, and the device window runs the password dialog, which
// sends the new lock words. A frameless child of the device window, run with execCentered.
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
    // Checks, in each group, the box of the chosen code.
    void refreshChecks();
    void setShowDsp(bool show) { m_showDsp = show; }
    bool showDsp() const { return m_showDsp; }
    // The device took the new codes: success message, then hide.
    void onLockApplied();

    QButtonGroup *routeGroup() const { return m_routeGroup; }
    QButtonGroup *devGroup() const { return m_devGroup; }
    QButtonGroup *dspGroup() const { return m_dspGroup; }
    const SmallDialog::Parts &parts() const { return m_parts; }

signals:
    void signal_information(QString text, bool flag);
    void signal_lockMode();

public slots:
    void on_ok_bt_clicked();
    void on_cancel_bt_clicked();
    void on_close_bt_clicked();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    QButtonGroup *addRow(int row, const char *labelName, const QList<QPair<int, const char *>> &boxes);
    void applyLook();
    void retranslate();
    void leave();

    SmallDialog::Parts m_parts;
    QGridLayout *m_grid = nullptr;
    QLabel *m_heading = nullptr;
    QButtonGroup *m_routeGroup = nullptr;
    QButtonGroup *m_devGroup = nullptr;
    QButtonGroup *m_dspGroup = nullptr;
    LockModes m_modes;
    bool m_showDsp = false;
};
