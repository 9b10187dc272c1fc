#pragma once

#include "offline/offlinetypes.h"

#include <QDialog>
#include <QElapsedTimer>

#include <cstdint>

class AddressChoiceBar;
class DeviceWindow;
class FramelessWidget;
class LoadingForm;
class QLabel;
class QPushButton;
class QScrollArea;
class QTimer;

// The top-level window of one device: a frameless dialog with its own title bar, the device's
// settings widget in a scroll area and a loading overlay. It relays the settings widget's
// requests to the main window, hands it the replies of its device, checks every 5 s that the
// device still answers, and shows the device's name and state in its title.
class DevWin : public QDialog
{
    Q_OBJECT

public:
    explicit DevWin(QWidget *parent = nullptr);
    ~DevWin() override;

    QString devId() const { return m_devId; }
    QString devName() const { return m_devName; }
    DeviceWindow *deviceWindow() const { return m_deviceWindow; }
    // The device left the network: the window stays, its waits for the device's answers end and
    // nothing is sent (no DSP link) until it is back.
    void deviceGone();
    // The device answers at another address now, or is back after it went (at any address): the
    // window and its pages send there, and what they waited for at the old address ends.
    void deviceMoved();
    // Its address came into question, or into dispute with another host, or out of it.
    void addressStateChanged();
    QLabel *titleLabel() const { return m_titleName; }
    // Shown while two hosts announce the device's id and nothing tells which is the device.
    AddressChoiceBar *addressChoice() const { return m_addressChoice; }
    LoadingForm *loadingForm() const { return m_loadingForm; }
    // The last verdict of the status tick.
    bool isOnline() const { return m_isOnline == 1; }
    // False when the user keeps the window for unsaved custom DSP edits (asked here).
    bool mayClose();
    // The user agreed elsewhere (the program's quit) to lose them.
    void agreeToClose() { m_closeAgreed = true; }

public slots:
    // Binds the window to a device: online only a device the registry holds.
    void setDevInfo(QString devId);
    void sendDataSlots(QString str);
    // Replies from the main window: "closeDev" closes the window, replies for other devices are dropped.
    void recvBackData(QString str);
    void updateData();
    // What its device announced changed: the pages show what it runs now.
    void followAnnouncedRecord();
    // The title follows the record's name, whichever answer set it (one taken after this
    // window's own wait ended, a name read back), and the channel page its channel names.
    void followRecordName();
    void refreshTitleSlot(QString str);
    // A change of this window's (ops, as the device names its answer) was not answered.
    void slot_changeNotAnswered(QString devId, QString ops);
    // The send path gave one up (told already in its box).
    void slot_changeNotSent(QString devId, QString ops);
    void recvCloseSignal();
    void on_close_bt_clicked();
    void on_min_bt_clicked();
    void on_max_min_bt_clicked();
    void on_pushButton_clicked();

signals:
    void sendDataSignal(QString);
    void sendBackDataSignal(QString);
    void devWinClosed(QString devId);
    void signal_customControl(QString text = QString());
    void signal_lock();
    void signal_mcast();
    void signal_refreshTitle(QString str);
    void signal_refreshCh();
    void signal_refreshDevName(Device_t *dev);
    void signal_refreshOfflineUi();

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    // What the title adds after the name: silent, address in question or in dispute.
    QString stateSuffix() const;
    // The note on its address (in question, in dispute, two addresses) as the accounts say now.
    void readAddressNote();
    void buildForm();
    void statusTick();
    void setTitle(const QString &text, bool offlineStyle);
    QString offlineSuffix() const;

    DeviceWindow *m_deviceWindow = nullptr;
    QString m_devId;
    QString m_devName;
    // The name last passed on by signal_refreshTitle.
    QString m_titleSignalled;
    // -1 not known yet, 0 silent, 1 answering.
    int m_isOnline = -1;
    QString m_addressNote;
    // Since the last "getVersion" reply (or the window's binding, before the first).
    QElapsedTimer m_lastSeen;
    bool m_isMax = true;
    QTimer *m_statusTimer = nullptr;
    LoadingForm *m_loadingForm = nullptr;
    QString m_titleStyleNormal = QStringLiteral("background-color:transparent;color:white;");
    QString m_titleStyleOffline = QStringLiteral("background-color:transparent;color:red;");
    uint16_t m_devPort = 0;
    bool m_goneLogged = false;
    bool m_askingClose = false; // the unsaved-edits question is open
    bool m_closeAgreed = false;

    FramelessWidget *m_central = nullptr;
    QWidget *m_titleWidget = nullptr;
    QLabel *m_logo = nullptr;
    QLabel *m_titleName = nullptr;
    QPushButton *m_infoButton = nullptr;
    QPushButton *m_minButton = nullptr;
    QPushButton *m_maxButton = nullptr;
    QPushButton *m_closeButton = nullptr;
    AddressChoiceBar *m_addressChoice = nullptr;
    QScrollArea *m_scrollArea = nullptr;
    QWidget *m_contents = nullptr;
};
