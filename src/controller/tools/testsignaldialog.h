#pragma once

#include <QDialog>

// The factory test and provisioning dialog, opened by an access code from the main window.
// Its pages come with the maintenance tools; the main window already creates and wires it.
class TestSignalDialog : public QDialog
{
    Q_OBJECT

public:
    explicit TestSignalDialog(QWidget *parent = nullptr);

    // true hides the device-type tab; false leaves it as it is (a hidden tab stays hidden).
    void setModifyTypeHidden(bool hidden);
    bool isModifyTypeHidden() const { return m_modifyTypeHidden; }

public slots:
    void handleMessage(QString msg);

signals:
    void sendChangedata(QString);

private:
    bool m_modifyTypeHidden = false;
};
