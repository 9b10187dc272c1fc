/*
 * Shows the project's devices as list items, each with a row widget, and keeps them in step with
 * OfflineData. loadTypeList() clears the list, builds the titles and then the device rows; adding,
 * copying and deleting afterwards change the list, m_typeRows, m_rowDevices and the project
 * together. A row's object name "type:model:id" carries what placing and lookup read, while
 * m_rowDevices ties the row to its record. A context menu request stores the current device; the
 * delete and copy slots take a reference to it, go through ProjectBusy and resolve it again before
 * they act.
 */
#include "offline/customdevlistwidget.h"

#include "app/appglobals.h"
#include "offline/formcustomlistwidget.h"
#include "offline/formcustomlistwidgettitle.h"
#include "offline/offlinecatalogue.h"
#include "offline/offlinedata.h"
#include "offline/offlinelog.h"
#include "offline/projectbusy.h"
#include "shell/messagedialogs.h"

#include <QDebug>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>

namespace {

// The id is the third part and whatever follows, so an id with colons stays whole: "3:AB:x:1"
// gives "x:1". No row gives an empty id.
QString deviceIdOf(const QWidget *row)
{
    return row ? row->objectName().section(QLatin1Char(':'), 2) : QString();
}

QString modelOf(const QWidget *row)
{
    return row ? row->objectName().section(QLatin1Char(':'), 1, 1) : QString();
}

// projectIndexFor() reads the model back from the part before the first colon, so the model has to
// stay in front.
QString rowText(const Device_t *dev)
{
    return dev->devModel + QStringLiteral(" : ") + dev->devName;
}

} // namespace

CustomDevListWidget::CustomDevListWidget(QWidget *parent)
    : QListWidget(parent)
{
    // The position sent with move_signal no longer fits once the rows scroll, so the pop-up goes.
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { emit hide_signal(); });
}

void CustomDevListWidget::mousePressEvent(QMouseEvent *event)
{
    emit hide_signal();
    QListWidget::mousePressEvent(event);
}

// A type without a title finds no item and gives null, which the callers test for.
FormCustomListWidgetTitle *CustomDevListWidget::titleRow(int type) const
{
    return qobject_cast<FormCustomListWidgetTitle *>(itemWidget(m_titleItems.value(type)));
}

QStringList CustomDevListWidget::deviceRowIds() const
{
    QStringList ids;
    for (int i = 0; i < count(); ++i) {
        if (auto *row = qobject_cast<FormCustomListWidget *>(itemWidget(item(i))))
            ids << deviceIdOf(row);
    }
    return ids;
}

FormCustomListWidget *CustomDevListWidget::deviceRow(const QString &devId) const
{
    // The type is not needed here, but itemOfDevice() writes it without testing the pointer.
    int type = 0;
    return qobject_cast<FormCustomListWidget *>(itemWidget(itemOfDevice(devId, &type)));
}

void CustomDevListWidget::loadTypeList()
{
    clearRows();
    const OfflineCatalogue catalogue(m_catalogueRoot.isEmpty() ? OfflineCatalogue::defaultRoot()
                                                               : m_catalogueRoot);
    bool fileEmpty = false;
    const QList<CatalogueType> types = catalogue.readTypeList(&fileEmpty);
    // With an empty type list the widget stays empty: without titles no device rows are added
    // either.
    if (fileEmpty)
        return;
    for (const CatalogueType &type : types) {
        const int i = type.type;
        auto *item = new QListWidgetItem;
        auto *title = new FormCustomListWidgetTitle(this);
        connect(title, &FormCustomListWidgetTitle::signal_showChild, this,
                &CustomDevListWidget::slot_showChild);
        connect(title, &FormCustomListWidgetTitle::signal_showAddDetail, this,
                &CustomDevListWidget::slot_showAddDetail);
        title->setIconPath(type.iconPath);
        title->showHideButton()->setObjectName(QString::number(i) + QStringLiteral(":bt"));
        title->setObjectName(QString::number(i) + QStringLiteral(":title"));
        title->setShowState(false);
        const QString name = type.displayName(g_isChinese);
        title->setTypeText(name);
        title->setTypeName(name);
        m_titleItems.insert(i, item);
        m_typeRows.insert(i, {});
        title->setCount(0);
        item->setSizeHint(QSize(int(200 * newAdjScale), int(35 * newAdjScale)));
        // The type number serves as the row, and rowIndexFor() counts on that: the title of type 2
        // stands at row 2 as long as no device rows are in. That is why the devices are loaded
        // only after this loop. A number past the end appends.
        insertItem(i, item);
        setItemWidget(item, title);
    }
    loadDevices();
}

void CustomDevListWidget::refreshTitles()
{
    const OfflineCatalogue catalogue(m_catalogueRoot.isEmpty() ? OfflineCatalogue::defaultRoot()
                                                               : m_catalogueRoot);
    for (const CatalogueType &type : catalogue.readTypeList()) {
        if (FormCustomListWidgetTitle *title = titleRow(type.type)) {
            const QString name = type.displayName(g_isChinese);
            title->setTypeName(name);
            title->setTypeText(name);
            title->setCount(m_typeRows.value(type.type).size());
        }
    }
}

void CustomDevListWidget::loadDevices()
{
    // A copy of the list: addDevItem does not insert here, but stay safe against changes.
    const QList<Device_t *> devices = *OfflineData::instance()->deviceList();
    // The devices come from the project, so false keeps them from being inserted there a second
    // time.
    for (Device_t *dev : devices)
        addDevItem(dev->devListInfo.type.toInt(), dev, false);
}

FormCustomListWidget *CustomDevListWidget::newDeviceRow(const QString &objectName)
{
    auto *row = new FormCustomListWidget(this);
    row->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(row, &QWidget::customContextMenuRequested, this,
            &CustomDevListWidget::slot_customContextMenuRequested);
    row->setObjectName(objectName);
    return row;
}

void CustomDevListWidget::addDevItem(int type, Device_t *dev, bool insertIntoProject)
{
    if (!dev)
        return;
    auto *item = new QListWidgetItem;
    FormCustomListWidget *row = newDeviceRow(QString::number(type) + QLatin1Char(':') + dev->devModel +
                                             QLatin1Char(':') + dev->devId);
    // Appended before rowIndexFor() is asked, which therefore counts the new item too and arrives
    // one past the type's present last row.
    m_typeRows[type].append(item);
    insertItem(rowIndexFor(dev->devModel, dev->devId, type), item);
    if (insertIntoProject) {
        OfflineData *project = OfflineData::instance();
        project->insertDevice(dev, projectIndexFor(dev));
    }
    if (FormCustomListWidgetTitle *title = titleRow(type))
        title->setShowState(true);
    // Sent for loaded devices as well as new ones, so a listener counting devices per model hears
    // of each row added here.
    emit signal_copyDev(dev->devModel);
    row->setUiLabelText(rowText(dev));
    item->setSizeHint(QSize(int(200 * newAdjScale), int(31 * newAdjScale)));
    // The item must already be in the list for this. Until now it had no widget, which is how
    // rowIndexFor() and projectIndexFor() pass over it.
    setItemWidget(item, row);
    m_rowDevices.insert(row, dev);
    refreshCounts();
}

int CustomDevListWidget::rowIndexFor(const QString &devModel, const QString &devId, int type)
{
    // Just after the type's last row, when every lower type has its title.
    int position = type;
    // Starts from one title for each lower type. For a new device of type 1, with two rows of type
    // 0 and one of type 1 present, it is 1 + 2 + 2 = 5: rows 0 to 4 are two titles and three
    // devices.
    for (auto it = m_typeRows.cbegin(); it != m_typeRows.cend() && it.key() <= type; ++it)
        position += it.value().size();
    // Then among the rows of the same model, by device id as text; the last such row decides.
    for (QListWidgetItem *item : m_typeRows.value(type)) {
        const QWidget *w = itemWidget(item);
        if (!w || modelOf(w) != devModel)
            continue;
        // If the last row of the model is "9" at row 4, a new "10" takes row 4, since "10" sorts
        // before "9" as text; a new "95" takes row 5.
        position = deviceIdOf(w) < devId ? row(item) + 1 : row(item);
    }
    return position;
}

int CustomDevListWidget::projectIndexFor(Device_t *dev)
{
    const QList<Device_t *> &devices = *OfflineData::instance()->deviceList();
    const QString typeText = dev->devListInfo.type;
    for (int i = 0; i < devices.size(); ++i) {
        const Device_t *listed = devices.at(i);
        // Types are compared as text too, so "10" comes before "2". Other models of the same type
        // are passed over, which puts the first device of a model behind the others of its type.
        if (typeText < listed->devListInfo.type)
            return i;
        if (listed->devModel != dev->devModel || listed->devListInfo.type != typeText)
            continue;
        const QList<QListWidgetItem *> rows = m_typeRows.value(typeText.toInt());
        if (rows.isEmpty())
            return i;
        // Counts the model's rows with a smaller id, as an offset from its first device in the
        // project. With that device at index 4 and rows "a1" and "a3", a new "a2" gets index 5.
        int before = 0;
        for (QListWidgetItem *item : rows) {
            const auto *w = qobject_cast<FormCustomListWidget *>(itemWidget(item));
            if (w && w->uiLabelText().section(QLatin1Char(':'), 0, 0).trimmed() == dev->devModel &&
                deviceIdOf(w) < dev->devId)
                ++before;
        }
        return i + before;
    }
    return devices.size();
}

void CustomDevListWidget::slot_customContextMenuRequested()
{
    auto *row = qobject_cast<QWidget *>(sender());
    if (!row || !row->objectName().contains(QLatin1Char(':')))
        return;
    const QString name = row->objectName();
    m_curType = name.section(QLatin1Char(':'), 0, 0).toInt();
    m_curModel = name.section(QLatin1Char(':'), 1, 1);
    m_curDevId = name.section(QLatin1Char(':'), 2);
    // The record is kept besides the id, because two rows may carry the same id.
    m_curDevice = m_rowDevices.value(row);
    // The position is relative to the list's viewport, which is the parent of the row widgets.
    emit move_signal(row->pos(), row->size());
    qDebug() << "context menu at" << row->pos() << "height" << row->height() << row->size();
}

QListWidgetItem *CustomDevListWidget::itemOfDevice(const QString &devId, int *type) const
{
    for (auto it = m_typeRows.cbegin(); it != m_typeRows.cend(); ++it) {
        for (QListWidgetItem *item : it.value()) {
            if (deviceIdOf(itemWidget(item)) == devId) {
                *type = it.key();
                return item;
            }
        }
    }
    return nullptr;
}

QListWidgetItem *CustomDevListWidget::itemOfDevice(const Device_t *dev, int *type) const
{
    for (auto it = m_typeRows.cbegin(); it != m_typeRows.cend(); ++it) {
        for (QListWidgetItem *item : it.value()) {
            // Without the test for null, an item that has no entry in m_rowDevices would match a
            // null device.
            if (dev && m_rowDevices.value(itemWidget(item)) == dev) {
                *type = it.key();
                return item;
            }
        }
    }
    return nullptr;
}

OfflineDeviceRef CustomDevListWidget::currentDevice() const
{
    return OfflineDeviceRef(g_offlineData.load(), m_curDevice, m_curDevId);
}

void CustomDevListWidget::slot_del_widget()
{
    // Like a menu: the pop-up has done its part once an entry is chosen.
    emit hide_signal();
    // Taken before the question is asked: another context menu request may change m_curDevice
    // while the dialog is open.
    const OfflineDeviceRef target = currentDevice();
    const Device_t *dev = target.resolve();
    if (!dev)
        return;
    const QString named =
        dev->devName == dev->devId ? dev->devId : dev->devName + QStringLiteral(" (") + dev->devId + QLatin1Char(')');
    if (!showConfirmDialog(this, tr("是否删除设备 %1？").arg(named)))
        return;
    // The reference is captured by value, since the deletion may run after this slot has returned.
    ProjectBusy::whenFree(this, [this, target] { deleteDevice(target); });
}

void CustomDevListWidget::deleteDevice(const OfflineDeviceRef &target)
{
    const QString devId = target.devId();
    if (!target.resolve()) {
        qCInfo(lcOffline) << "Device to delete has gone meanwhile:" << devId;
        return;
    }
    // The device's windows hold its record: they close before it goes.
    emit signal_closeDevWindows(devId);
    // Resolved again because the slots of the signal may have changed the project; the earlier
    // result must not be relied on.
    Device_t *dev = target.resolve();
    if (!dev)
        return;
    // Copied now, as signal_removeDev needs it after the record has been removed.
    const QString model = dev->devModel;

    int type = 0;
    if (QListWidgetItem *item = itemOfDevice(dev, &type)) {
        // Out of m_typeRows first: dropRow() deletes the item and would leave a dangling pointer
        // there.
        m_typeRows[type].removeOne(item);
        dropRow(item);
    } else {
        // The record goes anyway: a row without a device is harmless, a device kept would come back.
        qCWarning(lcOffline) << "No list row for the deleted device" << devId;
    }
    OfflineData::instance()->removeDeviceWithRoutes(dev);

    emit hide_signal();
    // Sent when list and project no longer hold the device, so both signals carry text and not the
    // record.
    emit signal_removeDev(model);
    emit signal_delDev(devId);
    refreshCounts();
}

void CustomDevListWidget::slot_copy_widget()
{
    emit hide_signal();
    const OfflineDeviceRef source = currentDevice();
    ProjectBusy::whenFree(this, [this, source] { copyDevice(source); });
}

void CustomDevListWidget::copyDevice(const OfflineDeviceRef &sourceRef)
{
    OfflineData *project = g_offlineData.load();
    const Device_t *source = sourceRef.resolve();
    if (!source)
        return;
    emit signal_showLoading(-1, g_isChinese ? QStringLiteral("加载中...") : QStringLiteral("Loading..."));
    Device_t *copy = nullptr;
    {
        // The copy lets events through; a delete of the source meanwhile waits for it.
        ProjectBusy::Scope busy;
        copy = project->copyDevice(source);
    }
    // The project may have been replaced while events ran. The copy is still owned here until
    // insertDevice() takes it, so it is deleted, and the loading display is ended on this way out
    // too.
    if (!copy || g_offlineData.load() != project) {
        delete copy;
        emit signal_hideLoading();
        return;
    }
    // Uses the rows as they are before the copy has one of its own.
    project->insertDevice(copy, projectIndexFor(copy));

    const int type = copy->devListInfo.type.toInt();
    auto *item = new QListWidgetItem;
    const int position = rowIndexFor(copy->devModel, copy->devId, type);
    insertItem(position, item);
    QList<QListWidgetItem *> &rows = m_typeRows[type];
    rows.insert(qBound(0, position, rows.size()), item);
    FormCustomListWidget *row = newDeviceRow(copy->devListInfo.type + QLatin1Char(':') + copy->devModel +
                                             QLatin1Char(':') + copy->devId);
    row->setUiLabelText(rowText(copy));
    item->setSizeHint(QSize(width(), int(26 * newAdjScale)));
    setItemWidget(item, row);
    m_rowDevices.insert(row, copy);

    emit hide_signal();
    emit signal_copyDev(copy->devModel);
    emit signal_addDev(copy->devId);
    refreshCounts();
    emit signal_hideLoading();
}

void CustomDevListWidget::slot_showChild(bool isShow, int type)
{
    // Hidden items keep their place in the list, so the row arithmetic of rowIndexFor() holds for
    // folded types as well.
    for (QListWidgetItem *item : m_typeRows.value(type))
        item->setHidden(!isShow);
}

void CustomDevListWidget::slot_showAddDetail(int type)
{
    emit signal_showAddDetail(type);
}

void CustomDevListWidget::refreshCounts()
{
    for (auto it = m_titleItems.cbegin(); it != m_titleItems.cend(); ++it) {
        if (FormCustomListWidgetTitle *title = titleRow(it.key()))
            title->setCount(m_typeRows.value(it.key()).size());
    }
}

void CustomDevListWidget::refreshDevName(Device_t *dev)
{
    if (!dev)
        return;
    int type = 0;
    // Looked up by record, so a namesake with the same id keeps its text; a device without a row
    // changes nothing.
    if (auto *row = qobject_cast<FormCustomListWidget *>(itemWidget(itemOfDevice(dev, &type))))
        row->setUiLabelText(rowText(dev));
}

void CustomDevListWidget::dropRow(QListWidgetItem *item)
{
    // Taking the item only schedules its widget's deletion: it goes now, with no stale row left.
    QPointer<QWidget> widget = itemWidget(item);
    // The current device must not outlive its row. Titles pass through here as well and have no
    // entry in m_rowDevices.
    if (m_rowDevices.value(widget) == m_curDevice)
        m_curDevice = nullptr;
    // The key is the widget's address, so the entry goes before the widget is deleted.
    m_rowDevices.remove(widget);
    // takeItem() hands the item over to the caller, who has to delete it.
    delete takeItem(row(item));
    delete widget.data();
}

void CustomDevListWidget::clearRows()
{
    // The pop-up belongs to a row that goes now.
    emit hide_signal();
    // From the end, so that removing a row does not shift those still to be visited.
    for (int i = count() - 1; i >= 0; --i) {
        QListWidgetItem *it = item(i);
        if (itemWidget(it))
            dropRow(it);
    }
    m_typeRows.clear();
    m_titleItems.clear();
    m_rowDevices.clear();
    m_curDevice = nullptr;
    refreshCounts();
}
