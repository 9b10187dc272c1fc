#pragma once

#include "offline/offlinetypes.h"

#include <QListWidget>
#include <QPoint>
#include <QSize>

// The offline project's device list in the top menu, grouped under device-type titles.
// Its rows come with the offline project; the top menu already wires its signals.
class CustomDevListWidget : public QListWidget
{
    Q_OBJECT

public:
    explicit CustomDevListWidget(QWidget *parent = nullptr);

    // Adds the device's row under its type title; insert also puts it into the project.
    void addDevItem(int type, Device_t *device, bool insert);
    void refreshDevName(const QString &devId);
    // Type title rows from "offlineConfig/typeList.dt".
    void loadTypeList();
    void refreshTitles();

public slots:
    void slot_copy_widget();
    void slot_del_widget();

signals:
    void signal_showAddDetail(int type);
    void signal_copyDev(QString model);
    void signal_removeDev(QString model);
    void signal_addDev(QString devId);
    void signal_delDev(QString devId);
    void signal_showLoading(int ms, QString text);
    void signal_hideLoading();
    void move_signal(QPoint point, QSize size);
    void hide_signal();
};
