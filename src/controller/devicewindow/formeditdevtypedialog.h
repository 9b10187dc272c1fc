#pragma once

#include <QDialog>

// The device type dialog. It comes with the device type work; the settings page already opens it
// with the device's id, address and MAC address.
class FormEditDevTypeDialog : public QDialog
{
    Q_OBJECT

public:
    explicit FormEditDevTypeDialog(QWidget *parent = nullptr);

    void setDevInfo(const QString &devId, const QString &ip, const QString &mac);
    // Shows the dialog centred over a view and returns when it closes.
    void execCentered(QWidget *over);

private:
    QString m_devId;
    QString m_ip;
    QString m_mac;
};
