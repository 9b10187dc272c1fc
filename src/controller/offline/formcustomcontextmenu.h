#pragma once

#include <QWidget>

// The small delete / copy pop-up of the offline device list.
class FormCustomContextMenu : public QWidget
{
    Q_OBJECT

public:
    explicit FormCustomContextMenu(QWidget *parent = nullptr);

signals:
    void signal_del_bt_clicked();
    void signal_copy_bt_clicked();
};
