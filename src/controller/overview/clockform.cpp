/*
 * Keeps one record per list row and builds row widgets from the records only when they are needed.
 * A refresh fills the records by position from the device list, rebuilds the id lookups and
 * redraws the rows that have widgets. A priority edit remembers the device id, opens the dialog
 * and then either writes the offline project or sends a request. The online value is written only
 * when handleMessage matches an answer to a pending request, after which a refresh shows it.
 * Leaving the page drops the row widgets but not the records, so showing it again can rebuild
 * them.
 */
#include "clockform.h"

#include "app/appglobals.h"
#include "clockitemform.h"
#include "core/appmode.h"
#include "core/datagramjson.h"
#include "core/deviceregistry.h"
#include "core/devicewaitscope.h"
#include "core/userchange.h"
#include "dialogchangepriority.h"
#include "offline/offlinedata.h"
#include "overview/core/bandwidthestimate.h"
#include "overview/core/clockrowrules.h"
#include "overview/core/overviewtexts.h"
#include "overviewwidgets.h"
#include "pvo_lib/DevManager.h"
#include "shell/messagedialogs.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QHideEvent>
#include <QJsonDocument>
#include <QJsonObject>
#include <QListWidget>
#include <QLoggingCategory>
#include <QPushButton>
#include <QShowEvent>

#include <cstring>

namespace {

Q_LOGGING_CATEGORY(lcClockForm, "tl.clockform")

QString compact(const QJsonObject &o)
{
    return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact));
}

// strnlen stops at the end of the array, so a field filled to its last byte without a terminator
// is still read within bounds. N comes from the array type, which means a plain pointer does not
// compile here.
template<size_t N> QString fieldText(const char (&field)[N])
{
    return QString::fromUtf8(field, int(strnlen(field, N)));
}

} // namespace

ClockForm::ClockForm(QWidget *parent)
    : QWidget(parent)
{
    // A priority change asked of a device that then went or moved waits no more.
    connect(deviceWaitScope(), &DeviceWaitScope::signal_waitsEnded, this,
            [this](const QString &devId) { m_pending.take(QStringLiteral("setPtpPriority/") + devId); });
    setObjectName(QStringLiteral("ClockForm"));
    resize(1005, 570);
    setFocusPolicy(Qt::StrongFocus);
    setWindowTitle(tr("Form"));
    auto *layout = new QHBoxLayout(this);
    layout->setObjectName(QStringLiteral("horizontalLayout"));
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("listWidget"));
    m_list->setMouseTracking(true);
    m_list->setStyleSheet(overviewListStyle());
    layout->addWidget(m_list);
    connect(m_list, &QListWidget::itemDoubleClicked, this, &ClockForm::on_listWidget_itemDoubleClicked);

    // Needs m_list, so it runs after the list is set up. The page is not visible yet, so this
    // fills records and list items but builds no row widgets.
    refreshData();
    m_priorityDialog = new DialogChangePriority(this);
    m_priorityDialog->hide();
    connect(m_priorityDialog, &DialogChangePriority::changeData, this, &ClockForm::recvChangeData);
    m_list->installEventFilter(this);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scalePageChildren(this);
    watchRowsInView(m_list, [this] { buildRowsInView(); });
}

// Returns the existing widget or builds one from the record. An index outside the list or the
// records gives nullptr, so callers must check the result.
ClockItemForm *ClockForm::row(int index)
{
    QListWidgetItem *item = m_list->item(index);
    if (!item || index >= m_records.size())
        return nullptr;
    if (auto *rowForm = qobject_cast<ClockItemForm *>(m_list->itemWidget(item)))
        return rowForm;
    auto *rowForm = new ClockItemForm(this);
    rowForm->setObjectName(QStringLiteral("item_") + QString::number(index));
    connect(rowForm->editButton(), &QPushButton::clicked, this, &ClockForm::change_bt_clicked);
    // Also gives the edit button its index as object name, which change_bt_clicked needs to find
    // the device.
    rowForm->showRecord(m_records.at(index), index);
    // The list takes ownership of the widget here, and from now on itemWidget() finds it, so a
    // second call for this row builds nothing.
    m_list->setItemWidget(item, rowForm);
    return rowForm;
}

int ClockForm::builtRowCount() const
{
    return rowWidgetCount(m_list);
}

// Adds an item and a record together, so that index i means the same row in both. Nothing is ever
// removed: with 3 rows, n = 5 adds rows 3 and 4, while n = 2 adds none and leaves the surplus to
// be hidden by the caller.
void ClockForm::growRows(int n)
{
    const QString blank = QStringLiteral(" ");
    ClockRowRecord fresh;
    // A single space is not a null string, so it overwrites the caption a new row widget starts
    // with.
    fresh.devName = fresh.model = fresh.devId = fresh.ip = blank;
    fresh.sync = fresh.ppm = fresh.masterSlave = fresh.priority = blank;
    for (int i = m_list->count(); i < n; ++i) {
        auto *item = new QListWidgetItem;
        item->setSizeHint(QSize(int(1005 * adjScale), int(66 * newAdjScale)));
        m_list->addItem(item);
        m_records.append(fresh);
    }
}

// A row without a widget needs nothing here, because row() draws the current record when it builds
// the widget.
void ClockForm::showRecord(int i)
{
    QListWidgetItem *item = m_list->item(i);
    if (auto *rowForm = item ? qobject_cast<ClockItemForm *>(m_list->itemWidget(item)) : nullptr)
        rowForm->showRecord(m_records.at(i), i);
}

void ClockForm::buildRowsInView()
{
    // Hidden pages build nothing, so refreshes in the background stay cheap; showEvent calls this
    // again when the page appears.
    if (!isVisible())
        return;
    for (int i : rowsInView(m_list))
        row(i);
}

// Row i stands for device i of the copied list, so the id list and the id lookup are rebuilt from
// scratch before the records are filled. Record fields are written first, then the warning, then
// the widget, since each step reads what the one before it left.
void ClockForm::refreshData()
{
    devIdList.clear();
    rowsOfDevId.clear();
    const QList<s_dev_detail> devices = g_deviceRegistry->devDetailListCopy();
    const int n = devices.size();
    const int rowsBefore = m_list->count();
    growRows(n);
    for (int i = 0; i < n; ++i) {
        const s_dev_detail &r = devices.at(i);
        devIdList.append(r.devId);
        // A list of rows is kept per id, so an id that occurs twice still reaches both of its
        // rows.
        rowsOfDevId[r.devId].append(i);
        const s_lib_dev *lib = userCallLib_getDevById(r.devId.toUtf8().constData());
        // A device the library dropped keeps what its row showed.
        if (!lib)
            continue;
        m_list->item(i)->setHidden(false);
        emit sendChangedata(compact(
            {{QStringLiteral("ops"), QStringLiteral("getVersion")}, {QStringLiteral("devId"), r.devId}}));
        ClockRowRecord &rec = m_records[i];
        rec.offline = false;
        rec.devId = r.devId;
        rec.devName = r.name;
        rec.ip = QString::fromLatin1(ipToText(r.ip));
        rec.model = r.devModel;
        const BandwidthTotals bandwidth = BandwidthEstimate::online(lib);
        rec.bandwidth = OverviewTexts::bandwidthText(bandwidth.rx, bandwidth.tx);
        ClockRowInput in;
        in.model = r.model;
        in.ptpPriority = r.ptpPriority;
        in.ptpDomain = r.ptpDomain;
        in.myClkId = fieldText(lib->myClkId);
        in.gmClkId = fieldText(lib->gmClkId);
        in.ptpState = lib->ptpState;
        in.ppm = lib->ppm;
        const ClockRowTexts t = ClockRowRules::onlineTexts(in, g_isChinese);
        rec.sync = t.sync;
        rec.ppm = t.ppm;
        rec.masterSlave = t.masterSlave;
        rec.priority = t.priority;
        rec.editable = ClockRowRules::hasEditablePriority(r.model);
        applyTip(i);
        showRecord(i);
    }
    // Surplus rows are hidden, not deleted: going from 5 devices to 3 hides rows 3 and 4, and a
    // later refresh can show them again.
    for (int i = n; i < rowsBefore; ++i)
        m_list->item(i)->setHidden(true);
    m_tips.keepOnly(devIdList);
    buildRowsInView();
}

// Looks the warning up by the device id in the record, so rec.devId must be set before this is
// called.
void ClockForm::applyTip(int i)
{
    const NetWarnings::RowTip t = m_tips.tip(m_records.at(i).devId);
    ClockRowRecord &rec = m_records[i];
    rec.tipType = t.type;
    rec.tipShown = t.show;
    rec.tipMsg = t.msg;
}

// Fills the same records as refreshData, but from the project, and shows the no-value text for
// address, sync state, PPM and role. No request is sent.
void ClockForm::refreshOfflineData()
{
    devIdList.clear();
    rowsOfDevId.clear();
    OfflineData *project = OfflineData::instance();
    const QList<Device_t *> devices = *project->deviceList();
    const QList<OfflineMcast *> streams = *project->mcastList();
    const int n = devices.size();
    const int rowsBefore = m_list->count();
    growRows(n);
    for (int i = 0; i < n; ++i) {
        const Device_t *d = devices.at(i);
        devIdList.append(d->devId);
        rowsOfDevId[d->devId].append(i);
        m_list->item(i)->setHidden(false);
        ClockRowRecord &rec = m_records[i];
        rec.offline = true;
        rec.devId = d->devId;
        rec.devName = d->devName;
        rec.ip = noValueText();
        rec.model = offlineDeviceType(*d, d->oemModel);
        const BandwidthTotals bandwidth = BandwidthEstimate::offline(d, devices, streams);
        rec.bandwidth = OverviewTexts::bandwidthText(bandwidth.rx, bandwidth.tx);
        rec.sync = rec.ppm = rec.masterSlave = noValueText();
        rec.priority = QString::number(d->ptpPriority);
        // Only the record's flag is cleared. The warning book is left alone, so an online refresh
        // can apply its entries again.
        rec.tipShown = false;
        rec.editable = ClockRowRules::hasEditablePriority(d->model);
        showRecord(i);
    }
    for (int i = n; i < rowsBefore; ++i)
        m_list->item(i)->setHidden(true);
    buildRowsInView();
}

void ClockForm::change_bt_clicked()
{
    // sender() is null when the slot is called directly and not through a signal, and then there
    // is no row to edit.
    const QObject *button = sender();
    if (!button)
        return;
    bool ok = false;
    // The object name is the row index written by ClockItemForm::showRecord, such as "3". A name
    // that is not a number leaves ok false and the click is ignored.
    const int index = button->objectName().toInt(&ok);
    // The row's own device as of the refresh that drew it, never whatever sits at that index now.
    if (!ok || index < 0 || index >= devIdList.size())
        return;
    // The dialog answers later through recvChangeData, and a refresh may reorder the rows before
    // that, so the id is kept and not the index.
    selectedDevId = devIdList.at(index);
    // Centred on the page, then shifted left by 40 and up by 50 scaled pixels. With a page 1005
    // wide, a dialog 405 wide and adjScale 1, x is 300 - 40 = 260.
    m_priorityDialog->move(int((width() - m_priorityDialog->width()) / 2 - 40 * adjScale),
                           int((height() - m_priorityDialog->height()) / 2 - 50 * adjScale));
    m_priorityDialog->show();
    m_priorityDialog->raise();
}

// In work mode 3 the value goes straight into the project device and the page is redrawn.
// Otherwise only a request goes out, and the registry record stays unchanged until handleMessage
// accepts a success answer.
void ClockForm::recvChangeData(QString str)
{
    if (g_workMode == 3) {
        Device_t *d = getOfflineDevice(selectedDevId);
        if (!d)
            return;
        d->ptpPriority = str.toInt();
        refreshOfflineData();
        return;
    }
    if (selectedDevId.isEmpty())
        return;
    // The main window's request path would drop it with a log line: said here, where it was made.
    const QString devId = selectedDevId;
    UserChange change({[this](const QString &notice) { showReplyInformation(this, notice); },
                       [this, devId] {
                           for (int i : rowsOfDevId.value(devId))
                               showRecord(i);
                       }});
    // A refusal ends here, before anything is noted as pending, so no entry is left waiting for an
    // answer to a request that was never sent.
    if (change.refuseIfGone(DeviceTarget{devId}))
        return;
    // Noted before the emit: a directly connected receiver runs inside it, and an answer arriving
    // that early must find its request. The key has to match the ones used in handleMessage and in
    // the waits-ended handler.
    m_pending.sent(QStringLiteral("setPtpPriority/") + selectedDevId, str);
    emit sendChangedata(compact({{QStringLiteral("ops"), QStringLiteral("setPtpPriority")},
                                 {QStringLiteral("val"), str},
                                 {QStringLiteral("devId"), selectedDevId}}));
}

void ClockForm::handleMessage(QString msg)
{
    // A cheap text search keeps unrelated messages from being parsed. The exact check on "ops"
    // follows, since the word could also stand elsewhere in the text.
    if (!msg.contains(QLatin1String("setPtpPriority")))
        return;
    const QJsonObject o = QJsonDocument::fromJson(msg.toUtf8()).object();
    if (isDspPageReply(o) || o.value(QLatin1String("ops")).toString() != QLatin1String("setPtpPriority"))
        return;
    const QString result = o.value(QLatin1String("result")).toString();
    const QString devId = o.value(QLatin1String("devId")).toString();
    // Any other result leaves the pending request in place, so a later success or failure can
    // still match it.
    if (result != QLatin1String("succ") && result != QLatin1String("fail"))
        return;
    // Ours only while our newest request to that device waits, however late; the value is the
    // answer's own, or the one we sent when it carries none.
    const QJsonValue val = o.value(QLatin1String("val"));
    const std::optional<QString> taken = m_pending.take(
        QStringLiteral("setPtpPriority/") + devId,
        val.isString() ? std::optional<QString>(val.toString()) : std::nullopt);
    if (!taken) {
        qCWarning(lcClockForm).noquote() << "ClockForm: setPtpPriority reply to no request of ours dropped:"
                                         << devId << result;
        return;
    }
    // The registry is updated first because refreshData reads the priority from there. A failure
    // has used up the pending request too, but changes no record and only tells the user.
    if (result == QLatin1String("succ")) {
        const int value = taken->toInt();
        updateDevDetail(devId, [value](s_dev_detail &d) { d.ptpPriority = value; });
        refreshData();
    } else {
        showReplyInformation(this, tr("修改失败"));
    }
}

// The book is updated first, since applyTip reads the warning back from it. If the device has no
// row, the book is all that changes.
void ClockForm::showDeviceTips(const QString &devId, int type, bool isShow, const QString &msg)
{
    m_tips.set({devId, type, isShow, msg});
    const int rows = qMin(m_list->count(), devIdList.size());
    for (int i : rowsOfDevId.value(devId)) {
        if (i >= rows)
            continue;
        applyTip(i);
        showRecord(i);
    }
}

void ClockForm::on_listWidget_itemDoubleClicked(QListWidgetItem *item)
{
    // A null item becomes index -1, which the range check below rejects along with rows beyond the
    // current devices.
    const int index = item ? m_list->row(item) : -1;
    if (index >= 0 && index < devIdList.size())
        emit signal_showDevWindow(devIdList.at(index));
}

bool ClockForm::event(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange) {
        setWindowTitle(tr("Form"));
        // The online texts are produced for the current language, so the records have to be filled
        // again, not just redrawn.
        if (g_workMode != 3)
            refreshData();
    }
    return QWidget::event(event);
}

bool ClockForm::eventFilter(QObject *watched, QEvent *event)
{
    // Only the cursor is changed; the event still goes on to the list.
    if (watched == m_list && event->type() == QEvent::Enter)
        setCursor(Qt::ArrowCursor);
    return QWidget::eventFilter(watched, event);
}

void ClockForm::hideEvent(QHideEvent *event)
{
    m_list->clearSelection();
    // A minimised window comes back as it was; a page left for another drops its row widgets.
    if (!event->spontaneous())
        dropRowWidgets(m_list);
    QWidget::hideEvent(event);
}

void ClockForm::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Qt marks a widget visible before it delivers the show event, so the visibility check in
    // buildRowsInView passes here.
    buildRowsInView();
}
