#include "devvolumeform.h"

#include "app/appglobals.h"
#include "core/deviceregistry.h"
#include "devvolumeitemform.h"
#include "overviewwidgets.h"
#include "pvo_lib/libhooks.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QListWidget>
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

DevVolumeItemForm *DevVolumeForm::row(int index) const
{
    QListWidgetItem *item = m_list->item(index);
    return item ? qobject_cast<DevVolumeItemForm *>(m_list->itemWidget(item)) : nullptr;
}

void DevVolumeForm::slot_updateVolume()
{
    if (!isVisible())
        return;
    refreshRows();
    static const char *const requests[] = {
        R"({"ops":"getAllPhyVolumeDbRx","idStart":"0"})", R"({"ops":"getAllVolumeDbRx","idStart":"0"})",
        R"({"ops":"getAllPhyVolumeDbTx","idStart":"0"})", R"({"ops":"getAllVolumeDbTx","idStart":"0"})"};
    for (const s_dev_detail &d : g_deviceRegistry->devDetailListCopy()) {
        for (const char *request : requests)
            sendUdp(request, int(strlen(request)), d.ip, uint16_t(d.port));
    }
}

void DevVolumeForm::refreshRows()
{
    const QStringList before = devIdList;
    devIdList.clear();
    nameList.clear();
    for (const s_dev_detail &d : g_deviceRegistry->devDetailListCopy()) {
        devIdList << d.devId;
        nameList << d.name;
    }
    const int n = devIdList.size();
    for (int i = m_list->count(); i < n; ++i) {
        auto *rowForm = new DevVolumeItemForm(this);
        rowForm->setObjectName(QStringLiteral("item_") + QString::number(i));
        auto *item = new QListWidgetItem;
        item->setSizeHint(QSize(int(1005 * adjScale), int(66 * newAdjScale)));
        m_list->addItem(item);
        m_list->setItemWidget(item, rowForm);
    }
    for (int i = 0; i < m_list->count(); ++i) {
        m_list->item(i)->setHidden(i >= n);
        DevVolumeItemForm *rowForm = row(i);
        if (i >= n || !rowForm)
            continue;
        // Levels belong to a device: a row that now shows another one starts empty.
        if (before.value(i) != devIdList.at(i))
            rowForm->clearLevels();
        rowForm->setDevName(nameList.at(i));
    }
}

void DevVolumeForm::handleMessage(QString msg)
{
    const QJsonObject o = QJsonDocument::fromJson(msg.toUtf8()).object();
    const QString ops = o.value(QLatin1String("ops")).toString();
    const bool phy = ops == QLatin1String("getAllPhyLevel");
    if ((!phy && ops != QLatin1String("getAllNetLevel")) ||
        o.value(QLatin1String("result")).toString() != QLatin1String("succ"))
        return;
    const int index = devIdList.indexOf(o.value(QLatin1String("devId")).toString());
    DevVolumeItemForm *rowForm = index >= 0 ? row(index) : nullptr;
    if (!rowForm)
        return;
    QStringList values;
    for (const QJsonValue &v : o.value(QLatin1String("arr")).toArray())
        values << v.toString();
    const bool in = o.value(QLatin1String("inOrOut")).toString() == QLatin1String("0");
    if (phy)
        in ? rowForm->setPhyInLevels(values) : rowForm->setPhyOutLevels(values);
    else
        in ? rowForm->setNetInLevels(values) : rowForm->setNetOutLevels(values);
}

void DevVolumeForm::on_listWidget_itemDoubleClicked(QListWidgetItem *item)
{
    QWidget *w = item ? m_list->itemWidget(item) : nullptr;
    if (!w)
        return;
    bool ok = false;
    const int n = w->objectName().section(QLatin1Char('_'), 1, 1).toInt(&ok);
    if (ok && n >= 0 && n < devIdList.size())
        emit signal_showDevWindow(devIdList.at(n));
}

void DevVolumeForm::recvChangeData(QString str)
{
    Q_UNUSED(str)
}
