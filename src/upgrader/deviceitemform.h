#pragma once

#include <QWidget>

namespace Ui {
class DeviceItemForm;
}

// One line of the device list: a check box and the device's address, name, id, model, firmware
// and upgrade state.
class DeviceItemForm : public QWidget
{
    Q_OBJECT

public:
    explicit DeviceItemForm(QWidget *parent = nullptr);
    ~DeviceItemForm() override;

    void setData(int index, const QString &ip, const QString &model, const QString &name,
                 const QString &devId, const QString &firmware);
    // Shows the state text of one status word; any other text leaves the state as it is.
    void setStatus(const QString &status);
    // The state text of a device that has not answered yet.
    void showOnline();
    void setChecked(bool checked);

signals:
    void signal_checkChanged(int index, bool isChecked);

private slots:
    void on_cb_select_stateChanged(int state);

private:
    Ui::DeviceItemForm *ui;
    int index = 0;
};
