#pragma once

#include "devicewindow/core/lockchanges.h"
#include "devicewindow/smalldialog.h"

#include <QDialog>

class QGridLayout;
class QLabel;
class QLineEdit;

// The password dialog: sets a first password (mode 0), asks for it to change the lock (mode 1) or
// changes or removes it (mode 2). In mode 1 it sends the new lock words, the DSP word first when
// the device has a DSP. Replies reach it through handleReply before any page sees them. A frameless
// child of the device window, run with execCentered.
class ManagePasswd : public QDialog
{
    Q_OBJECT

public:
    explicit ManagePasswd(QWidget *parent = nullptr);

    void setDevId(const QString &devId) { m_devId = devId; }
    // 0 set a password, 1 enter it (lock change), 2 change it.
    void setMode(int mode) { m_mode = mode; }
    int mode() const { return m_mode; }
    // The device's password state read while the dialog is open asks for another mode: the rows
    // it needs show, what was typed stays.
    void followMode(int mode);
    // Route first, as ManageLock::getLockModes gives them.
    void setLockModes(int routeLock, int devLock, int dspLock);
    void setDspFlag(bool hasDsp) { m_hasDsp = hasDsp; }
    bool dspFlag() const { return m_hasDsp; }
    // Shows the dialog centred over a view and returns when it hides.
    void execCentered(QWidget *over);
    // Whether the last run ended with the device's success.
    bool isAccepted() const { return m_accepted; }
    // Where the changes sent wait for their answers: the owner's, which outlive each opening of
    // the dialog (its own when none is given).
    void shareChanges(LockChanges *changes) { m_changes = changes ? changes : &m_ownChanges; }
    // Every reply of the device, before the pages see it, whether the dialog is shown or not.
    void handleReply(const QString &reply);
    // The device's and the DSP's "setLock" with the typed password.
    void sendDevRequest();
    void sendDspRequest();

    QLineEdit *oldPasswordEdit() const { return m_oldEdit; }
    QLineEdit *passwordEdit() const { return m_newEdit; }
    QLineEdit *confirmEdit() const { return m_confirmEdit; }
    QLabel *tipsLabel() const { return m_tips; }
    const SmallDialog::Parts &parts() const { return m_parts; }

signals:
    void signal_information(QString text, bool flag);
    // An answer wrote the device's lock codes into its record.
    void signal_lockChanged();

public slots:
    void on_ok_bt_clicked();
    void on_cancel_bt_clicked();
    void on_close_bt_clicked();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    struct Row
    {
        QLabel *label = nullptr;
        QLineEdit *edit = nullptr;
        QLabel *view = nullptr;
    };
    Row addRow(int row, const char *labelName, const char *editName, const char *viewName);
    void applyLook();
    void retranslate();
    void prepareMode();
    void succeeded(const QString &message);
    // A success: the dialog open for it closes; one of an earlier opening only tells the user.
    void report(const QString &message, bool live);
    void leave();
    void sendDevWord(const QString &password, const QString &word, int opening);
    // One "setLock" or "setPassword" to the device's current address, looked up as it leaves;
    // only a redacted copy reaches the log.
    void send(const QString &text, uint16_t port);
    void sendPassword(const QString &request, const QString &newPassword);
    // False, and the user told, while the device is gone (nothing is then sent).
    bool reachable();

    SmallDialog::Parts m_parts;
    QGridLayout *m_grid = nullptr;
    QLabel *m_tips = nullptr;
    Row m_oldRow;
    Row m_newRow;
    Row m_confirmRow;
    QLineEdit *m_oldEdit = nullptr;
    QLineEdit *m_newEdit = nullptr;
    QLineEdit *m_confirmEdit = nullptr;
    QString m_devId;
    int m_mode = 1;
    int m_routeLock = 0;
    int m_devLock = 0;
    int m_dspLock = 0;
    bool m_hasDsp = false;
    // Requests sent and not yet answered: the DSP lock word (its "succ" sends the device word),
    // the device lock word and the password. Leaving the dialog does not end their waits: an
    // answer that comes after Cancel still writes the record and tells the user.
    LockChanges m_ownChanges;
    LockChanges *m_changes = &m_ownChanges;
    int m_opening = 0; // of this showing of the dialog
    bool m_accepted = false;
};
