#pragma once

#include "devicewindow/smalldialog.h"

#include <QDialog>
#include <QProcess>

class QLabel;
class QLineEdit;

// The device type dialog: the user types a model code, and the maker's provisioning tool
// ("tools/qorvex" beside the program) is run twice, to enable control of the device and to write
// the type with an id from the device's MAC address; on success the device is told to restart.
// Device id, address and MAC come from the network: they are checked before the tool runs. The
// dialog names the device by its id: its address is looked up again for each step.
class FormEditDevTypeDialog : public QDialog
{
    Q_OBJECT

public:
    explicit FormEditDevTypeDialog(QWidget *parent = nullptr);
    ~FormEditDevTypeDialog() override;

    // ip: the device's address as its page shows it while it uses automatic addressing, empty
    // with a fixed one. Only checked: the tool and the restart go where the device is now.
    void setDevInfo(const QString &devId, const QString &ip, const QString &mac);
    // Shows the dialog centred over a view and returns when it closes.
    void execCentered(QWidget *over);
    // One run of the tool each; true when its output holds "succ".
    bool enableControl(const QString &devId, const QString &ip);
    bool setDevType(const QString &ip, const QString &type, const QString &id);
    static QString makeRebootRequest();

    QLineEdit *typeEdit() const { return m_type; }
    QLabel *resultLabel() const { return m_result; }
    const SmallDialog::Parts &parts() const { return m_parts; }

public slots:
    void on_pb_ok_clicked();
    void on_pb_cancel_clicked();
    void on_close_bt_clicked();

protected:
    // Return or Enter in the type field confirms, as OK does; Escape closes, but not while the
    // tool runs.
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    bool runTool(const QStringList &arguments);
    // Where the device is now, dotted; empty while it has no address or it is in question.
    QString addressNow() const;
    void setInputsEnabled(bool enabled);
    void retranslate();
    void applyLook();

    QProcess m_process;
    SmallDialog::Parts m_parts;
    QLabel *m_typeLabel = nullptr;
    QLineEdit *m_type = nullptr;
    QLabel *m_result = nullptr;
    QString m_devId;
    QString m_ip;
    QString m_mac;
    bool m_running = false;
    bool m_hintShown = true;
};
