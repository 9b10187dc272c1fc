#pragma once

#include "clockitemform.h"
#include "core/newestrequests.h"
#include "overview/core/netwarnings.h"

#include <QHash>
#include <QStringList>
#include <QVector>
#include <QWidget>

class DialogChangePriority;
class QListWidget;
class QListWidgetItem;

// The PTP clock page of the main window: one row per device with its clock state, priority and
// bandwidth estimate; online from the registry and the library, offline from the project.
class ClockForm : public QWidget
{
    Q_OBJECT

public:
    explicit ClockForm(QWidget *parent = nullptr);

    // Rows of the online devices from the registry and the library records; asks each device for
    // its version (which carries the priority and domain).
    void refreshData();
    // Rows of the offline project's devices.
    void refreshOfflineData();
    // Shows or hides the warning button of a device's row (type: error or warning icon); the
    // warning stays with the device when a refresh moves it to another row.
    void showDeviceTips(const QString &devId, int type, bool isShow, const QString &msg);

    QListWidget *listWidget() const { return m_list; }
    // The row widget at index, built from its record when it has none.
    ClockItemForm *row(int index);
    // Row widgets that exist now (rows in view while the page shows, or asked for by row()).
    int builtRowCount() const;
    QStringList shownDeviceIds() const { return devIdList; }
    DialogChangePriority *priorityDialog() const { return m_priorityDialog; }
    QString selectedDeviceId() const { return selectedDevId; }

public slots:
    void handleMessage(QString msg);
    void change_bt_clicked();
    void recvChangeData(QString str);
    void on_listWidget_itemDoubleClicked(QListWidgetItem *item);

signals:
    // A request with "devId" for the main window's request path.
    void sendChangedata(QString);
    void signal_showDevWindow(QString devId);

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    // Appends rows until the list has n; new rows are never hidden here.
    void growRows(int n);
    // Shows row i's record on its widget, if it has one.
    void showRecord(int i);
    void buildRowsInView();
    void applyTip(int i);

    QListWidget *m_list;
    QVector<ClockRowRecord> m_records; // one per list row
    QStringList devIdList;
    QHash<QString, QVector<int>> rowsOfDevId; // devIdList by id: a warning finds its rows at once
    RowTipBook m_tips;
    // Priority changes sent from here, by device, waiting for their answer: only such an answer
    // writes the record.
    NewestRequests m_pending;
    QString selectedDevId;
    DialogChangePriority *m_priorityDialog;
};
