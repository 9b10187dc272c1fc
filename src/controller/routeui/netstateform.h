#pragma once

#include "core/devdetail.h"
#include "netstateitemform.h"
#include "overview/core/netwarnings.h"

#include <QHash>
#include <QMap>
#include <QVector>
#include <QWidget>

class QListWidget;
class QListWidgetItem;
class QTimer;
class QUdpSocket;
struct Device_t;

// The network information page: one row per device with its stream settings, firmware,
// temperature and uptime. Online it asks every device for its debug information every 5 s,
// warns about hot or silent devices, and finds the second address of the models that have one.
class NetStateForm : public QWidget
{
    Q_OBJECT

public:
    explicit NetStateForm(QWidget *parent = nullptr);
    ~NetStateForm() override;

    // Rows from the registry; asks each device for its debug information.
    void refreshData();
    // Rows of the offline project's devices.
    void refreshOfflineData();
    // The warning stays with the device when a refresh moves it to another row.
    void showDeviceTips(const QString &devId, int type, bool isShow, const QString &msg);
    // The text discovery of the second units: one at a time; the answers of the next second count.
    void updateAllTambrelDev();
    bool isProbing() const { return m_probeSocket != nullptr; }

    QListWidget *listWidget() const { return m_list; }
    // The row widget at index, built from its record when it has none.
    NetStateItemForm *row(int index);
    // Row widgets that exist now (rows in view while the page shows, or asked for by row()).
    int builtRowCount() const;
    // The device each visible row shows, in row order.
    QStringList shownDeviceIds() const;
    const NetWarnings &warnings() const { return m_warnings; }
    // The 5 s refresh: it asks every device again and clears the runtime cells until they answer.
    QTimer *refreshTimer() const { return m_refreshTimer; }

public slots:
    void handleMessage(QString msg);
    void recvSortIndex(int index);
    void on_listWidget_itemDoubleClicked(QListWidgetItem *item);
    // Forgets the device's entries in the page's own maps.
    void slot_removeDevId(QString devId);

signals:
    void sendChangedata(QString);
    void signal_showDevWindow(QString devId);
    void signal_unusualTips(QString devId, int type, bool isShow, QString msg);
    void signal_gobalTips(int type, bool isShow, QString msg);

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void growRows(int n);
    // Shows row i's record on its widget, if it has one.
    void showRecord(int i);
    void buildRowsInView();
    void applyTip(int i, const QString &devId);
    // Device ids of the visible rows ordered by their uptime cells.
    QStringList sortedIds() const;
    void emitOutcome(const NetWarnings::Outcome &outcome);
    void readProbeAnswers();

    QListWidget *m_list;
    int sortIndex = 0;
    QVector<NetStateRowRecord> m_records; // one per list row
    QMap<QListWidgetItem *, QString> itemDevIds;
    // The same rows by device id: every reply and warning finds its rows without walking the list.
    QHash<QString, QVector<QListWidgetItem *>> itemsByDevId;
    QMap<QString, s_dev_detail> recordCache;
    QMap<QString, Device_t *> offlineDevices;
    NetWarnings m_warnings;
    RowTipBook m_tips;
    QTimer *m_refreshTimer;
    QUdpSocket *m_probeSocket = nullptr; // while a probe waits for answers
};
