// The stream page's multicast tab: channel chooser, stream list, creation and deletion.

#include "app/appglobals.h"
#include "core/appmode.h"
#include "core/deviceregistry.h"
#include "core/devicesend.h"
#include "devicewindow/core/reasontomessage.h"
#include "formmcast.h"
#include "formstream.h"
#include "offline/offlinedata.h"
#include "routing/core/requestqueue.h"
#include "shell/customlistwidget.h"
#include "shell/informationdialog.h"
#include "shell/messagedialogs.h"
#include "shell/modalscope.h"
#include "shell/myverticalscrollbar.h"
#include "stream.h"

#include <QCheckBox>
#include <QIntValidator>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QListWidgetItem>
#include <QLoggingCategory>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QTimer>

#include <algorithm>

// Runs the multicast part of the page: it ticks source channels, creates streams, lists them and
// deletes them. Offline mode (g_workMode 3) edits the project at once. Online, a request goes out,
// m_pairing remembers it, and the list changes when the reply, a timeout or a fresh read of the
// device's table settles it. Nearly every online path ends in syncWithDevice, whose read is picked
// up by checkReread, which reloads m_header, rebuilds the list and reports creations still
// undecided. List rows are addressed by index, so selections and pending deletions hold only until
// the list is rebuilt or rows are removed.
Q_LOGGING_CATEGORY(lcStreamPage, "tl.routing.stream")

namespace {

QString compact(const QJsonObject &o)
{
    return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact));
}

} // namespace

// Makes at most eight row widgets, however many channels there are; the tick states live in
// m_channelItems and refreshData paints a window of them. With 20 channels there are 8 widgets and
// m_maxFirstRow is 12, so the last scroll position shows indexes 12 to 19.
void stream::createWidget(int count)
{
    m_channelList->clearSelection();
    m_channelItems.clear();
    m_channelList->clear();
    // Keeps the count between 0 and the library's table size, so a negative or oversized count
    // cannot drive the loops below.
    count = std::max(0, std::min(count, LIB_TABLE_SIZE));
    int rows = count;
    m_firstRow = 0;
    m_maxFirstRow = 0;
    // Eight channels fit without scrolling. The ninth brings the bar up with a maximum of 1, that
    // is, two positions.
    if (count < 9) {
        m_channelBar->hide();
    } else {
        m_channelBar->show();
        m_maxFirstRow = count - 8;
        m_channelBar->setMaximum(m_maxFirstRow);
        rows = 8;
    }
    for (int r = 0; r < rows; ++r) {
        auto *row = new FormStream(m_channelList);
        row->setFixedHeight(int(newAdjScale * 35));
        auto *item = new QListWidgetItem(m_channelList);
        item->setSizeHint(QSize(int(newAdjScale * 450), int(newAdjScale * 35)));
        m_channelList->setItemWidget(item, row);
        connect(row->uiWidgetAt2(), &QCheckBox::toggled, this, &stream::onToggled);
    }
    QStringList names;
    if (g_workMode == 3) {
        if (m_offlineDevice)
            names = m_offlineDevice->txChNameList;
    } else {
        const s_dev_detail record = getDevDetail(m_devId, "stream::createWidget", __LINE__);
        if (record.devId.isEmpty())
            return;
        names = record.txChNameList;
    }
    for (int i = 0; i < count; ++i) {
        ChannelItem item;
        // A name list shorter than the count is filled up from the index: a missing entry at index
        // 8 becomes "out9". An entry that exists but is blank is kept as it is.
        item.name = names.value(i, QStringLiteral("out%1").arg(i + 1));
        // The number after the colon is the channel index. onToggled and checkedChannels read it
        // back, so the format has to stay the same in all three places.
        item.objectName = QStringLiteral("channel_cb:%1").arg(i);
        m_channelItems.append(item);
    }
    refreshData(0);
}

// Paints the channels from value onward into the fixed row widgets. Callers that changed only
// ticks or names pass m_firstRow to repaint in place. The value is clamped to m_maxFirstRow, which
// is 0 when all channels fit.
void stream::refreshData(int value)
{
    m_firstRow = std::max(0, std::min(value, m_maxFirstRow));
    if (m_channelBar->value() != m_firstRow)
        m_channelBar->setValue(m_firstRow);
    for (int r = 0; r < m_channelList->count(); ++r) {
        auto *row = qobject_cast<FormStream *>(m_channelList->itemWidget(m_channelList->item(r)));
        const int index = m_firstRow + r;
        if (!row || index >= m_channelItems.size())
            continue;
        const ChannelItem &item = m_channelItems.at(index);
        row->uiWidgetAt0()->setText(item.name);
        QCheckBox *box = row->uiWidgetAt2();
        box->setObjectName(item.objectName);
        // Without the blocker, setChecked would emit toggled when a reused box changes state, and
        // onToggled would start another refresh from inside this loop. The object name is set
        // first, so the box already stands for its new channel.
        const QSignalBlocker block(box);
        box->setChecked(item.checked);
    }
}

// Finds the channel through the name refreshData gave the box, because a widget stands for
// different channels as the list scrolls. "channel_cb:5" yields index 5. A direct call has no
// sender and does nothing.
void stream::onToggled(bool checked)
{
    const QObject *box = sender();
    if (!box)
        return;
    bool ok = false;
    const int index = box->objectName().section(QLatin1Char(':'), 1).toInt(&ok);
    if (!ok || index < 0 || index >= m_channelItems.size())
        return;
    m_channelItems[index].checked = checked;
    refreshData(m_firstRow);
}

// Reads the model and not the widgets, so ticked channels that are scrolled out of view count too.
// The result is in ascending channel order, since createWidget appends the items by index.
QList<int> stream::checkedChannels() const
{
    QList<int> out;
    for (const ChannelItem &item : m_channelItems) {
        if (item.checked)
            out << item.objectName.section(QLatin1Char(':'), 1).toInt();
    }
    return out;
}

// Adds one row at the end of the list for a stream that is already settled; it neither checks for
// duplicates nor touches the device or the project. The number in the widget name equals the row
// index only while m_streamCount agrees with the list, so renameRows follows wherever rows were
// removed.
void stream::appendStreamRow(const QString &name, const QString &ipPort, const QString &channels)
{
    auto *row = new FormMcast(m_sendList);
    row->uiWidgetAt3()->setText(name);
    row->uiWidgetAt4()->setText(ipPort);
    row->uiWidgetAt5()->setText(channels);
    const int height = int(newAdjScale * 55);
    row->setMinimumHeight(height);
    row->uiWidgetAt1()->setObjectName(QStringLiteral("widget:%1").arg(m_streamCount));
    auto *item = new QListWidgetItem(m_sendList);
    item->setSizeHint(QSize(m_sendList->width(), height));
    m_sendList->setItemWidget(item, row);
    ++m_streamCount;
    updateTotal();
}

// Brings the numbers in the widget names back in line with the row positions. After row 1 of three
// is removed the names say 0 and 2; this turns them into 0 and 1.
void stream::renameRows()
{
    for (int r = 0; r < m_sendList->count(); ++r) {
        if (auto *row = qobject_cast<FormMcast *>(m_sendList->itemWidget(m_sendList->item(r))))
            row->uiWidgetAt1()->setObjectName(QStringLiteral("widget:%1").arg(r));
    }
}

// Rebuilds the whole list from the offline device or from the library's table with the confirmed
// changes laid over it. Every row index held elsewhere is stale afterwards, and m_selectedRows is
// not cleared here: callers do that themselves.
void stream::refreshItem()
{
    m_streamCount = 0;
    m_sendList->clearSelection();
    m_sendList->clear();
    if (g_workMode == 3) {
        if (m_offlineDevice) {
            for (const OfflineMcast *m : m_offlineDevice->mcastList) {
                if (!m || m->mcastName.isEmpty())
                    continue;
                appendStreamRow(m->mcastName, m->ip + QLatin1Char('/') + QString::number(m->port),
                                StreamTables::channelText(m->srcChIdArr));
            }
        }
    } else if (libRecord()) {
        bool readAgain = false;
        for (const StreamTables::McastRow &row : deviceRows(&readAgain))
            appendStreamRow(row.name, row.ipPort, row.channels);
        if (readAgain) {
            qCInfo(lcStreamPage) << "table read older than confirmed changes; reading it again";
            // While this timer runs, rereadOnItsWay is true, so followDeviceTable leaves the list
            // alone until the newer read has been dealt with.
            m_readAgainTimer->start();
        }
    }
    // Needed although appendStreamRow updates the total as well: with no streams to list, no row
    // is appended and the old total would stay on screen.
    updateTotal();
}

// Gives the rows the list should show: the library's multicast transmit table, less the groups
// m_pairing hides, plus the creations it adds. readAgain is written on each call and must not be
// null.
QList<StreamTables::McastRow> stream::deviceRows(bool *readAgain)
{
    QList<StreamTables::McastRow> rows = StreamTables::mcastTxRows(libRecord(), m_header.mcastNumTx);
    QList<quint32> groups;
    for (const StreamTables::McastRow &row : rows)
        groups << row.group;
    // The read may predate changes the device has confirmed since: those count over it.
    const McastReplyPairing::Overlay overlay = m_pairing.applyConfirmed(
        groups, userCallLib_mcastTxReadStored(m_devId.toUtf8().constData()), m_clock.elapsed());
    // Matching is by group number alone, so every row of a hidden group goes, whatever its name or
    // port.
    rows.erase(
        std::remove_if(rows.begin(), rows.end(),
                       [&](const StreamTables::McastRow &r) { return overlay.hidden.contains(r.group); }),
        rows.end());
    // Confirmed creations the read lacks come after the device's own rows, with their texts taken
    // from the request. The address and port are joined with a slash, the form rowAddress splits
    // again.
    for (const McastReplyPairing::Creation &c : overlay.added) {
        StreamTables::McastRow row;
        row.name = c.name;
        row.ipPort = c.groupIp + QLatin1Char('/') + c.port;
        row.channels = c.channelText;
        rows << row;
    }
    *readAgain = overlay.readAgain;
    return rows;
}

// Reads the rows back from the labels, so the widgets themselves are the record of what is shown
// and no second copy can drift from them. The group number is not filled in, as no label holds it.
QList<StreamTables::McastRow> stream::shownRows() const
{
    QList<StreamTables::McastRow> rows;
    for (int r = 0; r < m_sendList->count(); ++r) {
        if (auto *f = qobject_cast<FormMcast *>(m_sendList->itemWidget(m_sendList->item(r)))) {
            StreamTables::McastRow row;
            row.name = f->uiWidgetAt3()->text();
            row.ipPort = f->uiWidgetAt4()->text();
            row.channels = f->uiWidgetAt5()->text();
            rows << row;
        }
    }
    return rows;
}

// Relists the streams when the device's table no longer matches what is shown. Comparing first
// matters: a rebuild drops the selection, so an unchanged table must leave the list untouched.
void stream::followDeviceTable()
{
    if (g_workMode == 3 || !m_haveRecord || m_header.mcastNumTx == 0)
        return;
    // A request of ours that waits lists or removes its row with its answer, and a read we
    // asked for lists the table once it is in.
    if (!m_pairing.pendingCreateGroups().isEmpty() || !m_pairing.pendingDeleteIps().isEmpty() ||
        rereadOnItsWay())
        return;
    const s_lib_dev *d = libRecord();
    if (!d || !isRouteComplete(d))
        return;
    bool readAgain = false;
    if (deviceRows(&readAgain) != shownRows()) {
        qCInfo(lcStreamPage) << "the device's stream table changed; listing it";
        m_selectedRows.clear();
        refreshItem();
    } else if (readAgain) {
        // The rows agree, but the read is still older than a confirmed change. On the other branch
        // refreshItem has started this timer itself.
        m_readAgainTimer->start();
    }
}

// Appends the stream createOffline has just stored. It depends on m_groupIpText and m_portText
// being set and on the name box not being cleared yet. The channel text is gathered before the
// ticks are cleared; channels 0 and 2 with default names give "out1 out3 ".
void stream::addItem()
{
    QString channels;
    for (const ChannelItem &item : m_channelItems) {
        if (item.checked)
            channels += item.name + QLatin1Char(' ');
    }
    for (ChannelItem &item : m_channelItems)
        item.checked = false;
    refreshData(m_firstRow);
    appendStreamRow(m_nameEdit->text(), m_groupIpText + QLatin1Char('/') + m_portText, channels);
    renameRows();
}

QString stream::rowAddress(int row) const
{
    QListWidgetItem *item = m_sendList->item(row);
    auto *form = item ? qobject_cast<FormMcast *>(m_sendList->itemWidget(item)) : nullptr;
    return form ? form->uiWidgetAt4()->text().section(QLatin1Char('/'), 0, 0) : QString();
}

// Turns an address noted earlier back into a row number, since rows may have moved in between. The
// first match wins; -1 means the stream is no longer listed.
int stream::rowOfAddress(const QString &address) const
{
    for (int r = 0; r < m_sendList->count(); ++r) {
        if (rowAddress(r) == address)
            return r;
    }
    return -1;
}

void stream::setSelectedRows(QList<int> rows)
{
    m_selectedRows = rows;
}

// Online, the rows come from the deletions the device confirmed and not from the selection, which
// may have changed while the answers were awaited.
void stream::removeItem()
{
    QList<int> rows = g_workMode == 3 ? m_selectedRows : m_pairing.deletedRows();
    // Removal runs from the highest row down, because taking a row out shifts those below it: for
    // rows 1 and 3, removing 1 first would leave the wanted row at 2. Duplicates are dropped so
    // that a neighbour is not removed in place of a row already gone.
    std::sort(rows.begin(), rows.end(), std::greater<int>());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    for (int r : rows) {
        QListWidgetItem *item = m_sendList->item(r);
        if (!item)
            continue;
        --m_streamCount;
        // The widget has to be fetched before removeItemWidget, after which the list no longer
        // knows it. takeItem hands the item over to the caller, so it is deleted here.
        QWidget *row = m_sendList->itemWidget(item);
        m_sendList->removeItemWidget(item);
        delete row;
        delete m_sendList->takeItem(r);
    }
    // Qt moves the current row to a neighbour when the current one is removed. Resetting it makes
    // the delete button ask for a new choice.
    m_sendList->setCurrentRow(-1);
    updateTotal();
    if (g_workMode != 3)
        m_selectedRows.clear();
    renameRows();
}

// Looks through the streams of the whole project, not just this device's, because a group address
// has to be unique across devices. Without a project nothing is in use.
bool stream::isMcastIpUsedOffline(const QString &ip) const
{
    OfflineData *project = g_offlineData.load();
    if (!project)
        return false;
    for (const OfflineMcast *m : *project->mcastList()) {
        if (m && m->ip == ip)
            return true;
    }
    return false;
}

bool stream::isMcastNameUsedOffline(const Device_t *device, const QString &name) const
{
    if (!device)
        return false;
    for (const OfflineMcast *m : device->mcastList) {
        if (m && m->mcastName == name)
            return true;
    }
    return false;
}

// Tells checkOnline whether a group is taken. Text that does not parse as an address counts as
// taken, so it cannot pass as a free one.
bool stream::knownGroup(const QString &ip) const
{
    quint32 group = 0;
    if (!McastStreamRules::parseDotted(ip, &group))
        return true;
    if (userCallLib_getMcastByIp(group))
        return true;
    // A creation still waiting for its answer is in no table yet. Without this test, two quick
    // creations could be given the same group.
    if (m_pairing.pendingCreateGroups().contains(ip))
        return true;
    // The device's own streams, announced or not yet.
    if (const s_lib_dev *d = libRecord()) {
        for (int i = 0; i < m_header.mcastNumTx; ++i) {
            if (libTxStreamAt(d, true, i)->sdp.dstIp == group)
                return true;
        }
    }
    return false;
}

// Copies the form into one value so that the checks and the request work on the same input. Rules
// common to both modes are tested first; createOffline and createOnline then test what depends on
// the project or the network.
void stream::on_creat_bt_clicked()
{
    McastCreateForm form;
    form.name = m_nameEdit->text();
    form.channels = checkedChannels();
    form.automatic = m_autoRadio->isChecked();
    for (QLineEdit *e : m_ipEdits)
        form.octets << e->text();
    form.port = m_portEdit->text();
    form.offsetMs = m_offsetEdit->text();
    const McastCheck common = McastStreamRules::checkCommon(form);
    if (common == McastCheck::TooManyChannels) {
        InformationDialog dialog;
        dialog.setText(McastStreamRules::message(common));
        ModalScope::exec(this, &dialog);
        return;
    }
    if (common != McastCheck::Ok) {
        showToast(McastStreamRules::message(common), false);
        return;
    }
    if (g_workMode == 3)
        createOffline(form);
    else
        createOnline(form);
}

// Callers ask this before they note a request as pending, so a refused change leaves nothing
// behind that would later time out. ops only labels the log entry.
bool stream::reachableForChange(const char *ops)
{
    if (DeviceSend::reachable(DeviceTarget{m_devId, DeviceBoard::Own}))
        return true;
    qCWarning(lcStreamPage) << m_devId << "has no address now;" << ops << "not sent";
    showToast(refusedMessage(m_devId), false);
    return false;
}

// Checks the form, remembers what is asked for and sends it. No row is added here: onSetMcastTx
// does that on success, or a re-read of the table shows the stream.
void stream::createOnline(const McastCreateForm &form)
{
    if (!reachableForChange("setMcastTx"))
        return;
    const s_dev_detail record = getDevDetail(m_devId, "stream::on_creat_bt_clicked", __LINE__);
    if (record.devId.isEmpty())
        return;
    const McastCreateResult r = McastStreamRules::checkOnline(
        form, m_generator, [this](const QString &ip) { return knownGroup(ip); });
    if (r.check != McastCheck::Ok) {
        showToast(McastStreamRules::message(r.check), false);
        return;
    }
    m_groupIpText = r.groupIp;
    m_portText = r.port;
    // The row shows what this request asked for, whatever the form holds when the answer comes.
    McastReplyPairing::Creation creation;
    creation.name = form.name;
    creation.groupIp = r.groupIp;
    creation.port = r.port;
    for (int ch : form.channels)
        creation.channelText += m_channelItems.value(ch).name + QLatin1Char(' ');
    creation.sentMs = m_clock.elapsed();
    const QJsonObject request =
        McastStreamRules::setMcastTxRequest(m_devId, form.name, form.channels, m_header.sampleRate,
                                            r.offsetMs, record.sampleByteNum, record.ip, r.groupIp, r.port);
    creation.entry = McastStreamRules::requestedEntry(request);
    // Has to be looked up before sending. Once the request is out, a stream of this group in the
    // table could be the old one or the new one.
    for (const StreamTables::McastTxEntry &e : StreamTables::mcastTxEntries(libRecord(), m_header.mcastNumTx))
        creation.groupHeldBefore = creation.groupHeldBefore || e.group == creation.entry.group;
    // The mark is taken before the request leaves. syncWithDevice passes it on, so that a read
    // begun too early is not taken as showing the outcome.
    m_pairing.noteSentMark(userCallLib_mcastTxReadMark(m_devId.toUtf8().constData()));
    // The creation is registered and its timeout armed before the emit: a reply that finds no
    // pending creation is dropped as not ours, even if it arrives while the signal is still being
    // handled.
    m_pairing.addCreation(creation);
    armReplyTimer();
    emit sendChangeData(compact(request));
}

// Stores the stream in the project directly, with no answer to wait for. Names are collected from
// this device only, while addresses are checked against the whole project.
void stream::createOffline(const McastCreateForm &form)
{
    if (!m_offlineDevice)
        return;
    OfflineMcastContext context;
    for (const OfflineMcast *m : m_offlineDevice->mcastList) {
        if (m)
            context.ownNames << m->mcastName;
    }
    context.sampleByteNum = m_offlineDevice->sampleByteNum;
    context.pFrameNum = m_offlineDevice->pFrameNum;
    context.ipUsed = [this](const QString &ip) { return isMcastIpUsedOffline(ip); };
    const McastCreateResult r = McastStreamRules::checkOffline(form, m_generator, context);
    if (r.check != McastCheck::Ok) {
        showToast(McastStreamRules::message(r.check), false);
        return;
    }
    m_groupIpText = r.groupIp;
    m_portText = r.port;
    OfflineMcast record;
    record.mcastName = form.name.trimmed();
    record.srcChIdArr = form.channels;
    record.chNum = uint32_t(form.channels.size());
    record.isFixIp = form.automatic ? 0 : 1;
    record.sampleRate = uint32_t(m_offlineDevice->sampleRate);
    record.ip = r.groupIp;
    record.port = uint16_t(r.port.trimmed().toUInt());
    record.srcDevId = m_offlineDevice->devId;
    // The device's list owns this heap copy, which on_send_del_bt_1_clicked deletes again.
    // OfflineData is given the record separately, so both places have to be updated together.
    m_offlineDevice->mcastList.append(new OfflineMcast(record));
    OfflineData::instance()->addMcast(record);
    addItem();
    showToast(tr("创建成功"), true);
    m_nameEdit->clear();
    emit signal_mcast();
}

// Deletes the selected streams. Offline they leave the project at once and the list is rebuilt;
// online each becomes a pending deletion plus a request in the queue, and the rows stay until the
// answers are in.
void stream::on_send_del_bt_1_clicked()
{
    if ((m_sendList->count() > 0 && m_sendList->currentRow() < 0) || m_selectedRows.isEmpty()) {
        showToast(tr("请选择要删除的组播"), false);
        return;
    }
    // The streams are taken by address before asking: while the dialog is open the list may be
    // rebuilt from the device's table, which moves rows and clears the selection.
    QStringList chosen;
    for (int r : m_selectedRows) {
        const QString address = rowAddress(r);
        if (!address.isEmpty())
            chosen << address;
    }
    if (!showConfirmDialog(this, tr("删除组播流？"))) {
        m_sendList->setCurrentRow(-1);
        return;
    }
    if (g_workMode != 3 && !reachableForChange("clrMcastTx"))
        return;
    QStringList texts;
    bool removed = false;
    // Each address is looked up again after the dialog. A stream that vanished meanwhile is
    // skipped rather than letting its old row number hit another one.
    for (const QString &address : chosen) {
        const int r = rowOfAddress(address);
        if (r < 0)
            continue;
        if (g_workMode == 3) {
            if (!m_offlineDevice)
                break;
            for (int i = 0; i < m_offlineDevice->mcastList.size(); ++i) {
                OfflineMcast *m = m_offlineDevice->mcastList.at(i);
                if (m && m->ip == address) {
                    // The project's entry is removed first because the call reads *m, which the
                    // next line frees. The break is needed as the list has changed under the
                    // index.
                    OfflineData::instance()->removeMcast(*m);
                    delete m_offlineDevice->mcastList.takeAt(i);
                    removed = true;
                    break;
                }
            }
            continue;
        }
        const s_lib_dev *d = libRecord();
        if (!d)
            continue;
        // The name and group come from the library's record and not from the labels, so the
        // request names the stream as the device holds it.
        for (int i = 0; i < m_header.mcastNumTx; ++i) {
            const s_lib_tx_stream *s = libTxStreamAt(d, true, i);
            if (McastStreamRules::dotted(s->sdp.dstIp) != address)
                continue;
            const QString name = StreamTables::fieldText(s->name, sizeof s->name);
            // The group goes in as decimal text, the form in which onClrMcastTx and
            // withdrawDeletion look it up. The row number is kept so that removeItem knows what to
            // take out once the batch is settled.
            m_pairing.addDeletion(QString::number(s->sdp.dstIp), r, m_clock.elapsed());
            texts << compact(McastStreamRules::clrMcastTxRequest(m_devId, name, s->sdp.dstIp));
            break;
        }
    }
    if (g_workMode == 3) {
        // Rebuilt from the project, so that a row without its stream cannot stay behind or go alone.
        refreshItem();
        if (removed)
            showToast(tr("删除成功"), true);
        m_selectedRows.clear();
        emit signal_mcast();
        return;
    }
    // Started only after every deletion is registered, so the first answer cannot make the batch
    // look finished while others are still to be added.
    m_requestQueue->start(texts);
    armReplyTimer();
}

// Takes one deletion back out of the batch, given the text of its queued request. The dstIp inside
// that text is the key under which the deletion was registered.
void stream::withdrawDeletion(const QString &text)
{
    const QString group =
        QJsonDocument::fromJson(text.toUtf8()).object().value(QLatin1String("dstIp")).toString();
    // The rows of the batch's deletions that were answered "succ" go once no other one waits.
    if (m_pairing.withdrawDeletion(group) == PendingDeletes::Done)
        removeItem();
}

// Switches between a typed and an automatic group address. Going back to automatic empties only
// the last two address boxes; the first two keep their content.
void stream::rad_bt_group_clicked()
{
    const bool custom = !m_autoRadio->isChecked();
    if (custom) {
        showInformation(
            this, g_isChinese ? QStringLiteral(
                                    "请确保IP地址和网络上的组播流不冲突\nIP范围：224.0.0.0~239.255.255.255")
                              : QStringLiteral("Make sure the IP does not conflict\nIP range: "
                                               "224.0.0.0~239.255.255.255"));
        for (QLineEdit *e : m_ipEdits) {
            // Validators stay on the boxes after the first switch; without this test each further
            // click would add another object to the box.
            if (!e->validator())
                e->setValidator(new QIntValidator(0, 255, e));
        }
        if (!m_portEdit->validator())
            m_portEdit->setValidator(
                new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d+")), m_portEdit));
    } else {
        m_ipEdits[2]->clear();
        m_ipEdits[3]->clear();
    }
    styleAddressBoxes(custom);
}

// Settles one creation. A reply paired for certain adds the row or shows the reason for refusal,
// while an unsure one changes nothing here and leaves the verdict to the table. Each reply of ours
// leads to a re-read, failures included.
void stream::onSetMcastTx(const StreamReply &r)
{
    McastReplyPairing::Creation c;
    const McastReplyPairing::Pairing pairing =
        m_pairing.answerCreate(m_clock.elapsed(), &c, r.succ, r.reason);
    if (pairing == McastReplyPairing::Pairing::NotOurs) {
        qCDebug(lcStreamPage) << "setMcastTx reply without a creation of ours";
        return;
    }
    armReplyTimer();
    if (pairing == McastReplyPairing::Pairing::Unsure) {
        // Which creation it answers is not known: the device's table, read again, tells what
        // became of them (tellCreations).
        syncWithDevice();
        return;
    }
    if (!r.succ) {
        showToast(reasonToMessage(r.reason), false);
        syncWithDevice();
        return;
    }
    // Noted before the re-read is asked for: if the list is rebuilt from a table read too early to
    // contain the stream, deviceRows can still add it.
    m_pairing.creationConfirmed(c, m_clock.elapsed());
    for (ChannelItem &item : m_channelItems)
        item.checked = false;
    refreshData(m_firstRow);
    appendStreamRow(c.name, c.groupIp + QLatin1Char('/') + c.port, c.channelText);
    renameRows();
    m_nameEdit->clear();
    showToast(tr("创建成功"), true);
    syncWithDevice();
}

// Settles one deletion of a batch. Rows are not removed one by one, because the batch remembers
// them by index and an early removal would shift the rest; they go together once the outcome is
// Done.
void stream::onClrMcastTx(const StreamReply &r)
{
    PendingDeletes::Outcome outcome = PendingDeletes::NotPending;
    const McastReplyPairing::Pairing pairing =
        m_pairing.answerDelete(r.dstIp, r.succ, m_clock.elapsed(), &outcome);
    if (pairing == McastReplyPairing::Pairing::NotOurs) {
        qCDebug(lcStreamPage) << "clrMcastTx reply without a deletion of ours:" << r.dstIp;
        return;
    }
    armReplyTimer();
    bool isGroup = false;
    const quint32 group = r.dstIp.toUInt(&isGroup, 10);
    // Only a certain success with a readable group number may hide that group from older table
    // reads. After a refusal or an unsure match the stream may still exist.
    if (r.succ && isGroup && pairing == McastReplyPairing::Pairing::Paired)
        m_pairing.deletionConfirmed(group, m_clock.elapsed());
    if (!r.succ)
        showToast(reasonToMessage(r.reason), false);
    if (pairing == McastReplyPairing::Pairing::Unsure) {
        // A deletion that had timed out: the device's table tells what is left.
        if (r.succ)
            showToast(tr("删除成功"), true);
        syncWithDevice();
        return;
    }
    if (outcome == PendingDeletes::Done) {
        // False when no deletion of the batch succeeded. Together with r.succ it also keeps a
        // success message from covering the failure just shown for the last reply.
        const bool any = !m_pairing.deletedRows().isEmpty();
        removeItem();
        if (any && r.succ)
            showToast(tr("删除成功"), true);
    }
    syncWithDevice();
}

// One timer serves all pending requests by aiming at the nearest deadline. It therefore has to be
// set again whenever a request is added, answered or expired; a negative time means there is
// nothing to wait for.
void stream::armReplyTimer()
{
    const qint64 next = m_pairing.msUntilExpiry(m_clock.elapsed());
    if (next < 0)
        m_replyTimer->stop();
    else
        m_replyTimer->start(int(next));
}

// Gives up on requests whose time has run out, possibly several at once. An unanswered creation is
// only logged, since tellCreations reports it after the re-read, whereas unanswered deletions are
// told right away.
void stream::onReplyTimeout()
{
    const McastReplyPairing::Expired expired = m_pairing.expire(m_clock.elapsed());
    for (const McastReplyPairing::Creation &c : expired.creations)
        qCWarning(lcStreamPage) << "no answer to setMcastTx for" << c.groupIp;
    if (expired.deletions > 0)
        qCWarning(lcStreamPage) << expired.deletions << "clrMcastTx without an answer";
    // The rows of the deletions that did answer "succ" go; the unanswered ones stay listed.
    if (expired.deleteOutcome == PendingDeletes::Done)
        removeItem();
    // A creation may have been made all the same: the re-read tells (tellCreations).
    if (expired.deletions > 0)
        showToast(tr("设备未应答"), false);
    // Requests sent later may still be within their time, so the timer is aimed at the next of
    // them.
    armReplyTimer();
    syncWithDevice();
}

// Asks the library for a fresh read of the multicast table and returns at once; checkReread
// collects the result. Offline, without a device, or when m_pairing sees no need, nothing happens.
void stream::syncWithDevice()
{
    if (g_workMode == 3 || m_devId.isEmpty() || !m_pairing.shouldAskReread())
        return;
    // A read the library began after our latest request went out will do; one is begun only
    // when there is none.
    const int since = userCallLib_rereadMcastTx(m_devId.toUtf8().constData(), m_pairing.sentMark());
    if (since < 0)
        return; // the device has left the library; nothing to read
    // checkReread hands this value back to the library to learn whether the read that was asked
    // for has finished, so it must stay unchanged while one is awaited.
    m_rereadSince = since;
    m_pairing.rereadAsked();
    m_rereadTimer->start();
}

bool stream::rereadOnItsWay() const
{
    return m_pairing.rereadOnItsWay() || m_readAgainTimer->isActive();
}

// Does nothing until the awaited read is in. Then it reloads the header, relists the streams and
// decides the open creations.
void stream::checkReread()
{
    if (!m_pairing.rereadOnItsWay() ||
        !userCallLib_mcastTxReadSince(m_devId.toUtf8().constData(), m_rereadSince))
        return;
    m_rereadTimer->stop();
    // A finished read may already be outdated by a request sent in the meantime. In that case it
    // is not shown and another one is asked for.
    if (!m_pairing.rereadDone()) {
        syncWithDevice();
        return;
    }
    // The header comes first, because refreshItem and tellCreations both use its stream count. The
    // selection is cleared as its row numbers belong to the old list.
    m_haveRecord = m_header.load(m_devId);
    m_selectedRows.clear();
    refreshItem();
    tellCreations();
}

// Decides the creations no reply could be matched to by looking for them in the table just read.
// Each ends up as made, missing or unknown, the last meaning that the device holds a different
// stream of the same group.
void stream::tellCreations()
{
    if (m_pairing.undecidedCount() == 0)
        return;
    const McastReplyPairing::Verdict verdict =
        m_pairing.decideCreations(StreamTables::mcastTxEntries(libRecord(), m_header.mcastNumTx));
    for (const McastReplyPairing::Creation &c : verdict.made)
        qCInfo(lcStreamPage) << "the device holds" << c.groupIp << "of an unpaired setMcastTx";
    for (const McastReplyPairing::Creation &c : verdict.missing)
        qCInfo(lcStreamPage) << "the device does not hold" << c.groupIp << "of an unpaired setMcastTx";
    for (const McastReplyPairing::Creation &c : verdict.unknown)
        qCInfo(lcStreamPage) << "the device holds another stream of" << c.groupIp
                             << "of an unpaired setMcastTx";
    // The failure is said last, so that it is the message left on the bar.
    // The form is left as it is: the user may be filling in the next stream by now.
    if (!verdict.made.isEmpty())
        showToast(tr("创建成功"), true);
    if (!verdict.unknown.isEmpty())
        showToast(tr("创建结果未知"), false);
    // A failure reason the device gave is shown if the verdict carries one; otherwise the message
    // is that the device did not answer.
    if (!verdict.missing.isEmpty())
        showToast(verdict.failReason.isEmpty() ? tr("设备未应答") : reasonToMessage(verdict.failReason),
                  false);
}
