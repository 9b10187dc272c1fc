/*
 * Shows the level values of the devices in a list and polls for them once a second while visible.
 * Each tick first matches the rows to the registry and then sends the requests; the replies come
 * back through handleMessage, which stores them in the row's record. Records exist for all rows,
 * but row widgets are built only for rows in view and dropped when the page is left. Row index i
 * means the same device in devIdList, nameList and m_records, so these must change together.
 */
#include "devvolumeform.h"

#include "app/appglobals.h"
#include "core/deviceregistry.h"
#include "core/devicesend.h"
#include "devvolumeitemform.h"
#include "overviewwidgets.h"

#include <QHideEvent>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QListWidget>
#include <QShowEvent>
#include <QTimer>
#include <QVBoxLayout>

#include <cstring>

DevVolumeForm::DevVolumeForm(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("DevVolumeForm"));
    resize(1070, 570);
    auto *layout = new QVBoxLayout(this);
    layout->setObjectName(QStringLiteral("verticalLayout"));
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("listWidget"));
    m_list->setStyleSheet(overviewListStyle());
    layout->addWidget(m_list);
    connect(m_list, &QListWidget::itemDoubleClicked, this, &DevVolumeForm::on_listWidget_itemDoubleClicked);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scaleFormChildren(this);
    // Scrolling and the like can bring rows without a widget into view, and this callback builds
    // them.
    watchRowsInView(m_list, [this] { buildRowsInView(); });

    // The timer has no parent, so the destructor has to delete it.
    m_pollTimer = new QTimer;
    m_pollTimer->setInterval(1000);
    connect(m_pollTimer, &QTimer::timeout, this, &DevVolumeForm::slot_updateVolume);
    m_pollTimer->start();
}

DevVolumeForm::~DevVolumeForm()
{
    m_pollTimer->stop();
    delete m_pollTimer;
}

DevVolumeItemForm *DevVolumeForm::row(int index)
{
    // Gives null for an index outside the list, and an existing widget is returned as it is, so
    // calling this repeatedly is harmless.
    QListWidgetItem *item = m_list->item(index);
    if (!item || index >= m_records.size())
        return nullptr;
    if (auto *rowForm = qobject_cast<DevVolumeItemForm *>(m_list->itemWidget(item)))
        return rowForm;
    auto *rowForm = new DevVolumeItemForm(this);
    rowForm->setObjectName(QStringLiteral("item_") + QString::number(index));
    // Fills the new widget from the record, which may have received levels while the row had no
    // widget.
    rowForm->showRecord(m_records.at(index));
    m_list->setItemWidget(item, rowForm);
    return rowForm;
}

int DevVolumeForm::builtRowCount() const
{
    return rowWidgetCount(m_list);
}

void DevVolumeForm::showRecord(int i)
{
    QListWidgetItem *item = m_list->item(i);
    // A row without a widget is skipped; its record keeps the values until row builds one. The
    // caller must pass an index that m_records holds.
    if (auto *rowForm = item ? qobject_cast<DevVolumeItemForm *>(m_list->itemWidget(item)) : nullptr)
        rowForm->showRecord(m_records.at(i));
}

void DevVolumeForm::buildRowsInView()
{
    // Avoids building widgets for a hidden page, which hideEvent would have dropped; showEvent
    // calls this again.
    if (!isVisible())
        return;
    for (int i : rowsInView(m_list))
        row(i);
}

void DevVolumeForm::hideEvent(QHideEvent *event)
{
    // A minimised window comes back as it was; a page left for another drops its row widgets.
    if (!event->spontaneous())
        dropRowWidgets(m_list);
    QWidget::hideEvent(event);
}

void DevVolumeForm::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    buildRowsInView();
}

void DevVolumeForm::slot_updateVolume()
{
    // The timer keeps running while the page is hidden, but its ticks then send nothing.
    if (!isVisible())
        return;
    // Comes before the requests, so that devIdList already holds the devices whose replies are
    // expected.
    refreshRows();
    // Four requests go to each device: physical and network levels, each for receive and transmit.
    static const char *const requests[] = {
        R"({"ops":"getAllPhyVolumeDbRx","idStart":"0"})", R"({"ops":"getAllVolumeDbRx","idStart":"0"})",
        R"({"ops":"getAllPhyVolumeDbTx","idStart":"0"})", R"({"ops":"getAllVolumeDbTx","idStart":"0"})"};
    for (const s_dev_detail &d : g_deviceRegistry->devDetailListCopy()) {
        // Addressed as each leaves, not where the registry last saw it.
        const DeviceTarget target{d.devId, DeviceBoard::Own};
        for (const char *request : requests)
            DeviceSend::send(target, quint16(d.port), QByteArray(request));
    }
}

void DevVolumeForm::refreshRows()
{
    // The old order is kept to detect rows that change their device below.
    const QStringList before = devIdList;
    devIdList.clear();
    nameList.clear();
    for (const s_dev_detail &d : g_deviceRegistry->devDetailListCopy()) {
        devIdList << d.devId;
        nameList << d.name;
    }
    const int n = devIdList.size();
    // Items and records are added in pairs and not removed here, so both counts stay equal; when
    // devices leave, the surplus rows are hidden and reused later.
    for (int i = m_list->count(); i < n; ++i) {
        auto *item = new QListWidgetItem;
        item->setSizeHint(QSize(int(1005 * adjScale), int(66 * newAdjScale)));
        m_list->addItem(item);
        m_records.append(DevVolumeRowRecord());
    }
    for (int i = 0; i < m_list->count(); ++i) {
        m_list->item(i)->setHidden(i >= n);
        if (i >= n)
            continue;
        // Rows follow the registry's order: if B leaves A, B, C, row 1 changes from B to C and
        // loses its levels, while row 0 keeps them. For a row beyond the old list, before.value
        // gives an empty id, so it starts empty too.
        DevVolumeRowRecord &rec = m_records[i];
        // Levels belong to a device: a row that now shows another one starts empty.
        if (before.value(i) != devIdList.at(i))
            rec = DevVolumeRowRecord();
        rec.devName = nameList.at(i);
        showRecord(i);
    }
    // Rows added or unhidden above may now be in view without a widget.
    buildRowsInView();
}

void DevVolumeForm::handleMessage(QString msg)
{
    const QJsonObject o = QJsonDocument::fromJson(msg.toUtf8()).object();
    const QString ops = o.value(QLatin1String("ops")).toString();
    const bool phy = ops == QLatin1String("getAllPhyLevel");
    if ((!phy && ops != QLatin1String("getAllNetLevel")) ||
        o.value(QLatin1String("result")).toString() != QLatin1String("succ"))
        return;
    // A reply from a device that is no longer listed gives -1 and is dropped.
    const int index = devIdList.indexOf(o.value(QLatin1String("devId")).toString());
    if (index < 0 || index >= m_records.size())
        return;
    QStringList values;
    for (const QJsonValue &v : o.value(QLatin1String("arr")).toArray())
        values << v.toString();
    // Only the text "0" means input; any other value, or none, is stored as output.
    const bool in = o.value(QLatin1String("inOrOut")).toString() == QLatin1String("0");
    DevVolumeRowRecord &rec = m_records[index];
    // The reference picks one of the record's four cells, so a reply replaces that cell and leaves
    // the other three as they were.
    DevVolumeRowRecord::Levels &cell = phy ? (in ? rec.phyIn : rec.phyOut) : (in ? rec.netIn : rec.netOut);
    // Set even when the array is empty, which keeps an empty reply distinct from no reply yet.
    cell.reported = true;
    cell.values = values;
    showRecord(index);
}

void DevVolumeForm::on_listWidget_itemDoubleClicked(QListWidgetItem *item)
{
    // The row number is checked against devIdList because the list can hold more items than there
    // are devices.
    const int n = item ? m_list->row(item) : -1;
    if (n >= 0 && n < devIdList.size())
        emit signal_showDevWindow(devIdList.at(n));
}

void DevVolumeForm::recvChangeData(QString str)
{
    Q_UNUSED(str)
}
