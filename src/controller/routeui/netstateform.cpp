/*
 * Keeps one text record per list row and shows it through row widgets that are built when their
 * rows come into view. Online, a timer refills the records from the registry and asks each
 * reachable device for getDebugInfo; handleMessage() later writes temperature and uptime from the
 * replies into the same records. Sorting reads the uptimes back from the records, so it must run
 * before they are refilled. Tips are kept by device id and copied to whichever row the device has.
 * A separate broadcast, sent at most one at a time, finds the second addresses.
 */
#include "netstateform.h"

#include "app/appglobals.h"
#include "core/appmode.h"
#include "core/datagramjson.h"
#include "core/deviceports.h"
#include "core/deviceregistry.h"
#include "core/devmodellists.h"
#include "core/logtext.h"
#include "core/mythread.h"
#include "core/devicesend.h"
#include "netstateitemform.h"
#include "offline/offlinedata.h"
#include "overview/core/companionprobe.h"
#include "overview/core/overviewtexts.h"
#include "overview/overviewwidgets.h"
#include "pvo_lib/DevManager.h"

#include <QEvent>
#include <QHideEvent>
#include <QHostAddress>
#include <QJsonDocument>
#include <QJsonObject>
#include <QListWidget>
#include <QLoggingCategory>
#include <QNetworkDatagram>
#include <QShowEvent>
#include <QTimer>
#include <QUdpSocket>
#include <QVBoxLayout>
#include <QWriteLocker>

#include <cstring>

Q_LOGGING_CATEGORY(lcNetPage, "tl.netpage")

namespace {

// Serves both as the probe socket's local port and as the port the question is broadcast to.
constexpr quint16 kLinkPort = 9999;

// Stops at the first zero byte or at the array's end, so a field that fills its array without a
// terminator is still read within bounds: four letters in a char[4] give four characters.
template<size_t N> QString fieldText(const char (&field)[N])
{
    return QString::fromUtf8(field, int(strnlen(field, N)));
}

QString withoutLineBreaks(QString text)
{
    return text.remove(QLatin1Char('\n'));
}

} // namespace

NetStateForm::NetStateForm(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("NetStateForm"));
    resize(1035, 570);
    setMouseTracking(true);
    setWindowTitle(tr("Form"));
    auto *layout = new QVBoxLayout(this);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("listWidget"));
    m_list->setMouseTracking(true);
    m_list->setStyleSheet(overviewListStyle());
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    layout->addWidget(m_list);
    connect(m_list, &QListWidget::itemDoubleClicked, this, &NetStateForm::on_listWidget_itemDoubleClicked);

    // The page is not visible yet, so buildRowsInView() returns at once: this makes list items and
    // records and sends the first requests, but builds no row widgets.
    refreshData();
    m_list->installEventFilter(this);
    scalePageChildren(this);
    watchRowsInView(m_list, [this] { buildRowsInView(); });
    // Created without a parent, so the destructor has to delete it.
    m_refreshTimer = new QTimer;
    m_refreshTimer->setInterval(5000);
    connect(m_refreshTimer, &QTimer::timeout, this, [this] {
        // In mode 3 the rows come from refreshOfflineData(); an online refresh would overwrite
        // them.
        if (g_workMode != 3)
            refreshData();
    });
    m_refreshTimer->start();
}

NetStateForm::~NetStateForm()
{
    m_refreshTimer->stop();
    delete m_refreshTimer;
}

// Returns the row's widget, building it from the record on first use, or null for an index outside
// the list. The widget holds nothing the record lacks, so it can be dropped and built again.
NetStateItemForm *NetStateForm::row(int index)
{
    QListWidgetItem *item = m_list->item(index);
    if (!item || index >= m_records.size())
        return nullptr;
    if (auto *rowForm = qobject_cast<NetStateItemForm *>(m_list->itemWidget(item)))
        return rowForm;
    auto *rowForm = new NetStateItemForm(this);
    rowForm->setObjectName(QStringLiteral("item_") + QString::number(index));
    rowForm->showRecord(m_records.at(index));
    m_list->setItemWidget(item, rowForm);
    return rowForm;
}

int NetStateForm::builtRowCount() const
{
    return rowWidgetCount(m_list);
}

// A row without a widget needs nothing here: its record is already up to date, and row() reads it
// when the widget is built.
void NetStateForm::showRecord(int i)
{
    QListWidgetItem *item = m_list->item(i);
    if (auto *rowForm = item ? qobject_cast<NetStateItemForm *>(m_list->itemWidget(item)) : nullptr)
        rowForm->showRecord(m_records.at(i));
}

void NetStateForm::buildRowsInView()
{
    // A hidden page builds nothing; showEvent() calls this again once it is visible.
    if (!isVisible())
        return;
    for (int i : rowsInView(m_list))
        row(i);
}

QStringList NetStateForm::shownDeviceIds() const
{
    QStringList ids;
    for (int i = 0; i < m_list->count(); ++i) {
        if (!m_list->item(i)->isHidden())
            ids << itemDevIds.value(m_list->item(i));
    }
    return ids;
}

// Only ever adds rows, one list item together with one record, so that m_records[i] always belongs
// to list row i. With n at or below the present count it does nothing.
void NetStateForm::growRows(int n)
{
    // What a new row showed before its first refresh.
    const QString blank = QStringLiteral(" ");
    NetStateRowRecord fresh;
    fresh.devName = fresh.type = fresh.devId = fresh.sampleRate = fresh.packetTime = fresh.latency =
        fresh.version = blank;
    fresh.temperature = fresh.uptime = noValueText();
    for (int i = m_list->count(); i < n; ++i) {
        auto *item = new QListWidgetItem;
        item->setSizeHint(QSize(int(30 * adjScale), int(66 * newAdjScale)));
        m_list->addItem(item);
        m_records.append(fresh);
    }
}

// Hidden rows are left out, as their records are leftovers from a longer list.
QStringList NetStateForm::sortedIds() const
{
    QList<QPair<qint64, QString>> keys;
    for (int i = 0; i < m_list->count() && i < m_records.size(); ++i) {
        if (!m_list->item(i)->isHidden())
            keys.append({m_records.at(i).uptimeSeconds(), m_records.at(i).devId});
    }
    return OverviewTexts::sortByUptime(keys, sortIndex);
}

void NetStateForm::emitOutcome(const NetWarnings::Outcome &outcome)
{
    for (const NetWarnings::RowTip &t : outcome.rows)
        emit signal_unusualTips(t.devId, t.type, t.show, t.msg);
    if (outcome.hasGlobal)
        emit signal_gobalTips(outcome.global.type, outcome.global.show, outcome.global.msg);
}

// Settles the row order first, then refills the records and asks the devices in one pass, and last
// hides the rows left over. The order has to come first because sortedIds() reads the records that
// the pass overwrites.
void NetStateForm::refreshData()
{
    const QList<s_dev_detail> listed = g_deviceRegistry->devDetailListCopy();
    QList<s_dev_detail> rows;
    if (sortIndex == 1 || sortIndex == 2) {
        // The rows' last order by uptime; devices listed since then follow, gone ones drop out.
        QMap<QString, s_dev_detail> byId;
        for (const s_dev_detail &d : listed)
            byId.insert(d.devId, d);
        // take() removes each device as it is placed, so byId ends up with the newcomers only.
        // With the rows sorted B, C, A and A, B, D listed, the result is B, A and then D.
        for (const QString &id : sortedIds()) {
            if (byId.contains(id))
                rows << byId.take(id);
        }
        for (const s_dev_detail &d : listed) {
            if (byId.contains(d.devId))
                rows << d;
        }
    } else {
        rows = listed;
    }

    const int n = rows.size();
    growRows(n);
    // Rebuilt from nothing, so a late reply from a device that is gone finds no row to write to.
    itemDevIds.clear();
    itemsByDevId.clear();
    recordCache.clear();
    bool probeDue = false;
    for (int i = 0; i < n; ++i) {
        const s_dev_detail &r = rows.at(i);
        const s_lib_dev *lib = userCallLib_getDevById(r.devId.toUtf8().constData());
        if (!lib)
            continue;
        // The announced part, copied once: the receive thread may rewrite the record.
        const QString libDevId = fieldText(lib->devId);
        const QString libName = fieldText(lib->name);
        const QString libModel = fieldText(lib->model);
        const int sampleRate = lib->sampleRate;
        const int frames = lib->pFrameNum;
        const int delayUs = lib->delayUs;
        // One flag for the whole pass: several such models still lead to a single broadcast after
        // the loop.
        if (CompanionProbe::hasCompanion(libModel))
            probeDue = true;

        QListWidgetItem *item = m_list->item(i);
        item->setHidden(false);
        NetStateRowRecord &rec = m_records[i];
        rec.offline = false;
        rec.setBaseInfo(withoutLineBreaks(r.version), libDevId, r.name,
                        DevModelLists::modelDisplayName(r.model), r.devModel);
        if (sampleRate <= 0 || frames <= 0)
            qCDebug(lcNetPage) << "no packet time for" << r.devId << "rate" << sampleRate << "frames"
                               << frames;
        rec.setStreamInfo(QString::number(sampleRate), OverviewTexts::packetTimeText(sampleRate, frames),
                          OverviewTexts::latencyText(delayUs));
        // The record still carries the tip of the device that had this row before, so the tip is
        // looked up again by id before the row is shown.
        applyTip(i, r.devId);
        showRecord(i);
        itemDevIds.insert(item, r.devId);
        itemsByDevId[r.devId].append(item);
        recordCache.insert(r.devId, r);

        // Addressed as the read leaves (nothing while its address is in question): the library's
        // record may still hold an address another device announces from.
        const DeviceTarget target{r.devId, DeviceBoard::Own};
        if (!DeviceSend::reachable(target))
            continue;
        // Named as the program knows it now: a rename the device confirmed shows before its next
        // announcement does.
        const QString shownName = r.name.isEmpty() ? libName : r.name;
        // Comes after the reachability test, so a device that is not asked in this pass is not
        // reported as asked.
        emitOutcome(
            m_warnings.requestSent(r.devId, shownName, !DevModelLists::isNotVirtualCard(r.model), g_isChinese));
        const QByteArray request =
            QJsonDocument(QJsonObject{{QStringLiteral("ops"), QStringLiteral("getDebugInfo")},
                                      {QStringLiteral("devId"), r.devId},
                                      {QStringLiteral("devName"), libName}})
                .toJson(QJsonDocument::Compact);
        DeviceSend::send(target, DevicePorts::kSettings, request);
    }
    // Surplus rows are hidden, not removed, which keeps the records in step and lets a longer list
    // use them again.
    for (int i = n; i < m_list->count(); ++i)
        m_list->item(i)->setHidden(true);
    // Taken from the registry's whole list and not from the rows filled above, so a device the
    // loop passed over still counts as listed.
    QStringList listedIds;
    for (const s_dev_detail &d : listed)
        listedIds << d.devId;
    m_tips.keepOnly(listedIds);
    buildRowsInView();

    if (probeDue)
        updateAllTambrelDev();
}

// Works like refreshData() on the project's devices, but sends no requests and starts no probe.
void NetStateForm::refreshOfflineData()
{
    OfflineData *project = OfflineData::instance();
    QList<Device_t *> rows;
    const QList<Device_t *> listed = *project->deviceList();
    if (sortIndex == 1 || sortIndex == 2) {
        for (const QString &id : sortedIds()) {
            // The pointer is from the last refresh and its device may have left the project since.
            // It is only compared with the listed pointers and not followed until it is found
            // among them.
            if (Device_t *d = offlineDevices.value(id); d && listed.contains(d))
                rows << d;
        }
        for (Device_t *d : listed) {
            if (!rows.contains(d))
                rows << d;
        }
    } else {
        rows = listed;
    }

    const int n = rows.size();
    growRows(n);
    itemDevIds.clear();
    itemsByDevId.clear();
    offlineDevices.clear();
    for (int i = 0; i < n; ++i) {
        Device_t *d = rows.at(i);
        QListWidgetItem *item = m_list->item(i);
        item->setHidden(false);
        NetStateRowRecord &rec = m_records[i];
        rec.offline = true;
        // The records are shared with online mode, so a tip left there must be switched off.
        // m_tips keeps it, and the next online refresh applies it again.
        rec.tipShown = false;
        rec.setBaseInfo(withoutLineBreaks(d->version), d->devId, d->devName,
                        DevModelLists::modelDisplayName(d->model), offlineDeviceType(*d, d->oemModel));
        // The packet time has two decimals, so 1 shows as 1.00ms.
        rec.setStreamInfo(QString::number(d->sampleRate),
                          QString::number(d->packetTime, 'f', 2) + QStringLiteral("ms"),
                          QString::number(d->delayMs) + QStringLiteral("ms"));
        showRecord(i);
        itemDevIds.insert(item, d->devId);
        itemsByDevId[d->devId].append(item);
        offlineDevices.insert(d->devId, d);
    }
    for (int i = n; i < m_list->count(); ++i)
        m_list->item(i)->setHidden(true);
    buildRowsInView();
}

void NetStateForm::handleMessage(QString msg)
{
    // A quick test on the raw text that spares parsing other messages. The word may also stand in
    // another field, so ops is compared exactly further down.
    if (!msg.contains(QLatin1String("getDebugInfo")))
        return;
    const QJsonObject o = QJsonDocument::fromJson(msg.toUtf8()).object();
    if (isDspPageReply(o))
        return;
    // A missing value or one that is not a string gives an empty text: "temp":"45" yields 45,
    // while a bare number 45 yields nothing.
    const auto text = [&o](const char *key) {
        const QJsonValue v = o.value(QLatin1String(key));
        return v.isString() ? v.toString() : QString();
    };
    if (text("ops") != QLatin1String("getDebugInfo") || text("result") != QLatin1String("succ"))
        return;
    const QString devId = text("devId");
    const double degrees = OverviewTexts::temperature(text("temp"));
    const QString uptime = OverviewTexts::uptimeText(text("uptime"));

    bool checked = false;
    // A device with no row gives an empty list, so its reply changes nothing and reaches no
    // warning check.
    for (QListWidgetItem *item : itemsByDevId.value(devId)) {
        const int i = m_list->row(item);
        if (i < 0 || i >= m_records.size())
            continue;
        // The reply is reported to m_warnings once, even when the device fills several rows; the
        // cells are updated in each of them.
        if (!checked) {
            checked = true;
            // Named by its record: the reply repeats the name the request carried, which may be
            // from before a rename; a device without a record name keeps the reply's.
            QString name = getDevDetail(devId, "NetStateForm::handleMessage", __LINE__).name;
            if (name.isEmpty())
                name = recordCache.value(devId).name;
            if (name.isEmpty())
                name = text("devName");
            emitOutcome(m_warnings.replied(devId, name, degrees, g_isChinese));
        }
        m_records[i].setRuntimeInfo(uptime, OverviewTexts::temperatureText(degrees));
        showRecord(i);
    }
}

void NetStateForm::recvSortIndex(int index)
{
    // Stored before the refresh, which reads it: 1 and 2 sort by uptime, any other value keeps the
    // source list's order.
    sortIndex = index;
    if (g_workMode == 3)
        refreshOfflineData();
    else
        refreshData();
}

void NetStateForm::on_listWidget_itemDoubleClicked(QListWidgetItem *item)
{
    // An item that no device is bound to is ignored.
    if (itemDevIds.contains(item))
        emit signal_showDevWindow(itemDevIds.value(item));
}

void NetStateForm::slot_removeDevId(QString devId)
{
    // Only m_warnings is told here. The row and the maps that lead to it stay until the next
    // refresh rebuilds them from the registry.
    emitOutcome(m_warnings.removed(devId));
}

void NetStateForm::showDeviceTips(const QString &devId, int type, bool isShow, const QString &msg)
{
    // Stored before the loop because applyTip() reads it back from m_tips. A device without a row
    // at the moment gets its tip when a refresh gives it one.
    m_tips.set({devId, type, isShow, msg});
    for (QListWidgetItem *item : itemsByDevId.value(devId)) {
        const int i = m_list->row(item);
        if (i < 0 || i >= m_records.size())
            continue;
        applyTip(i, devId);
        showRecord(i);
    }
}

void NetStateForm::applyTip(int i, const QString &devId)
{
    const NetWarnings::RowTip t = m_tips.tip(devId);
    NetStateRowRecord &rec = m_records[i];
    rec.tipType = t.type;
    rec.tipShown = t.show;
    rec.tipMsg = t.msg;
}

// Sends one broadcast question and leaves the socket open for the answers. A non-null
// m_probeSocket marks the probe as running, so calls made in that time return at once.
void NetStateForm::updateAllTambrelDev()
{
    if (m_probeSocket)
        return;
    const uint32_t local = g_selectedIp.load();
    // Returns before the socket exists, so the next refresh is free to try again.
    if (local == 0) {
        printFailureLine("routeui/netstateform", "NetStateForm::updateAllTambrelDev", __LINE__);
        return;
    }
    m_probeSocket = new QUdpSocket(this);
    // Bound to the chosen adapter, so the broadcast leaves by that adapter only.
    if (!m_probeSocket->bind(QHostAddress(local), kLinkPort,
                             QUdpSocket::ShareAddress | QUdpSocket::ReuseAddressHint))
        printFailureLine("routeui/netstateform", "NetStateForm::updateAllTambrelDev", __LINE__);
    const QByteArray question = CompanionProbe::question();
    // A failure is logged and the timer below still starts: readProbeAnswers() is what releases
    // the socket, and without it no later probe could begin.
    if (m_probeSocket->writeDatagram(question, QHostAddress::Broadcast, kLinkPort) < question.size())
        printFailureLine("routeui/netstateform", "NetStateForm::updateAllTambrelDev", __LINE__);
    // The answers are read after a second, without a local event loop: the refresh that asked may
    // run inside an event the page is handling (a language change passed down the widget tree).
    QTimer::singleShot(1000, this, &NetStateForm::readProbeAnswers);
}

void NetStateForm::readProbeAnswers()
{
    if (!m_probeSocket)
        return;
    while (m_probeSocket->hasPendingDatagrams()) {
        const QNetworkDatagram d = m_probeSocket->receiveDatagram(1500);
        // receiveDatagram() cuts at 1500 bytes, so a datagram that fills the limit may be
        // incomplete and is dropped; 1499 bytes still pass.
        if (d.data().size() >= 1500)
            continue;
        bool ok = false;
        const uint32_t sender = d.senderAddress().toIPv4Address(&ok);
        if (!ok)
            continue;
        const CompanionProbe::Answer a = CompanionProbe::parseAnswer(d.data(), sender);
        // Only devices the library knows get a second address; an answer without an id is passed
        // over as well.
        if (a.devId.isEmpty() || !userCallLib_getDevById(a.devId.toUtf8().constData()))
            continue;
        // An address a device announces itself from is that device's, never another's board.
        if (userCallLib_getDevByIp(a.ip)) {
            qCDebug(lcNetPage) << "board answer from" << QHostAddress(a.ip).toString()
                               << "ignored: a device announces from there";
            continue;
        }
        // Locked for each accepted answer and released at the end of the pass, so the registry is
        // not held while the next datagram is received and parsed.
        QWriteLocker locker(&g_deviceRegistry->lock);
        g_deviceRegistry->companionIpMap.insert(a.devId, a.ip);
        qCDebug(lcNetPage) << "second address of" << a.devId << QHostAddress(a.ip).toString();
    }
    m_probeSocket->close();
    delete m_probeSocket;
    // Must be cleared, as both isProbing() and the next updateAllTambrelDev() go by this pointer.
    m_probeSocket = nullptr;
}

bool NetStateForm::event(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange) {
        setWindowTitle(tr("Form"));
        // The records hold finished texts, so a new language reaches them only through a refill,
        // which also asks the devices again.
        if (g_workMode != 3)
            refreshData();
    }
    return QWidget::event(event);
}

bool NetStateForm::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_list && event->type() == QEvent::Enter)
        setCursor(Qt::ArrowCursor);
    // The event is only looked at; the base class returns false, so the list still handles it.
    return QWidget::eventFilter(watched, event);
}

void NetStateForm::hideEvent(QHideEvent *event)
{
    // A minimised window comes back as it was; a page left for another drops its row widgets.
    if (!event->spontaneous())
        dropRowWidgets(m_list);
    QWidget::hideEvent(event);
}

void NetStateForm::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Builds the widgets that hideEvent() dropped, from the records as they are now.
    buildRowsInView();
}
