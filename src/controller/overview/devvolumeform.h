#pragma once

#include "devvolumeitemform.h"

#include <QStringList>
#include <QVector>
#include <QWidget>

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
    // The row widget at index, built from its record when it has none.
    DevVolumeItemForm *row(int index);
    // Row widgets that exist now (rows in view while the page shows, or asked for by row()).
    int builtRowCount() const;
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

protected:
    void hideEvent(QHideEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void refreshRows();
    // Shows row i's record on its widget, if it has one.
    void showRecord(int i);
    void buildRowsInView();

    QListWidget *m_list;
    QVector<DevVolumeRowRecord> m_records; // one per list row
    QStringList devIdList;
    QStringList nameList;
    QTimer *m_pollTimer;
};
