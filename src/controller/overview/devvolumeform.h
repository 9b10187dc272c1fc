#pragma once

#include <QStringList>
#include <QWidget>

class DevVolumeItemForm;
class QListWidget;
class QListWidgetItem;
class QTimer;

// The level overview page: every device's levels, polled once a second while the page is visible.
class DevVolumeForm : public QWidget
{
    Q_OBJECT

public:
    explicit DevVolumeForm(QWidget *parent = nullptr);
    ~DevVolumeForm() override;

    QListWidget *listWidget() const { return m_list; }
    DevVolumeItemForm *row(int index) const;
    QStringList shownDeviceIds() const { return devIdList; }

public slots:
    // Every device reply (the level replies carry "inOrOut").
    void handleMessage(QString msg);
    void on_listWidget_itemDoubleClicked(QListWidgetItem *item);
    // One poll: rows from the registry, then the four level requests to every device.
    void slot_updateVolume();
    void recvChangeData(QString str);

signals:
    void sendChangedata(QString);
    void signal_showDevWindow(QString devId);

private:
    void refreshRows();

    QListWidget *m_list;
    QStringList devIdList;
    QStringList nameList;
    QTimer *m_pollTimer;
};
