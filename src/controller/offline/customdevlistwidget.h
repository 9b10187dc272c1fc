#pragma once

#include "offline/offlinedeviceref.h"
#include "offline/offlinetypes.h"

#include <QHash>
#include <QList>
#include <QListWidget>
#include <QMap>
#include <QPoint>
#include <QSize>
#include <QString>
#include <QStringList>

class FormCustomListWidget;
class FormCustomListWidgetTitle;

// The offline project's device list in the top menu: one title row per device type of the
// catalogue and under it one row per project device of that type. Adding and copying put a device
// into the list and into the project at positions that keep the project grouped by type and model.
class CustomDevListWidget : public QListWidget
{
    Q_OBJECT

public:
    explicit CustomDevListWidget(QWidget *parent = nullptr);

    // Rebuilds the list from the catalogue's type list and the project's devices.
    void loadTypeList();
    // Adds the device's row under its type title; insertIntoProject also puts it into the project.
    void addDevItem(int type, Device_t *dev, bool insertIntoProject);
    // Shows the device's current name in its row.
    void refreshDevName(Device_t *dev);
    // Type names again, in the current language.
    void refreshTitles();
    // The catalogue folder (another one only for tests).
    void setCatalogueRoot(const QString &root) { m_catalogueRoot = root; }

    // For tests and the top menu.
    FormCustomListWidgetTitle *titleRow(int type) const;
    // The device ids of the device rows, top to bottom.
    QStringList deviceRowIds() const;
    FormCustomListWidget *deviceRow(const QString &devId) const;
    QString currentDeviceId() const { return m_curDevId; }

public slots:
    void slot_showChild(bool isShow, int type);
    void slot_showAddDetail(int type);
    void slot_customContextMenuRequested();
    // Delete and copy act on the device whose pop-up was asked for last. While a save or a
    // project job reads the project they wait for it. Delete asks first; the answer acts on the
    // device it named, whatever the list became meanwhile.
    void slot_del_widget();
    void slot_copy_widget();

signals:
    void signal_showAddDetail(int type);
    // One device more (fewer) of this model.
    void signal_copyDev(QString model);
    void signal_removeDev(QString model);
    // A copy was added; a device was deleted.
    void signal_addDev(QString devId);
    void signal_delDev(QString devId);
    // A device is about to be deleted: its windows must close now, they hold its record.
    void signal_closeDevWindows(QString devId);
    void signal_showLoading(int ms = -1, QString text = QString());
    void signal_hideLoading();
    void move_signal(QPoint point, QSize size);
    void hide_signal();

protected:
    void mousePressEvent(QMouseEvent *event) override;

private:
    int projectIndexFor(Device_t *dev);
    int rowIndexFor(const QString &devModel, const QString &devId, int type);
    void loadDevices();
    void clearRows();
    void refreshCounts();
    FormCustomListWidget *newDeviceRow(const QString &objectName);
    void dropRow(QListWidgetItem *item);
    QListWidgetItem *itemOfDevice(const QString &devId, int *type) const;
    QListWidgetItem *itemOfDevice(const Device_t *dev, int *type) const;
    // The device whose pop-up was asked for last.
    OfflineDeviceRef currentDevice() const;
    void deleteDevice(const OfflineDeviceRef &target);
    void copyDevice(const OfflineDeviceRef &source);

    QMap<int, QList<QListWidgetItem *>> m_typeRows;
    QMap<int, QListWidgetItem *> m_titleItems;
    int m_curType = 0;
    QString m_curModel;
    QString m_curDevId;
    // The device each row stands for: a row acts on its own record, never on another device that
    // happens to carry the same id.
    QHash<const QWidget *, Device_t *> m_rowDevices;
    Device_t *m_curDevice = nullptr;
    QString m_catalogueRoot;
};
